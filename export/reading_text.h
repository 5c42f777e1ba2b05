#pragma once
// The text of a pane as assistive technology reads it: the article's export
// text in reading order, one line a paragraph, and the ranges of characters
// the pane shows now and highlights, with the way back from a character to
// the article offset that brings it into view.
//
// The text is the one Copy makes with the default settings (the Unicode
// letters, Reverse off), each CR LF made one '\n', and the letters in the
// letter base in force: every text record's run reversed with its brackets
// mirrored (a letter stays itself, even the last one of base 97, '{'), a
// rule as its dashes, the indent as spaces, one more line after
// a record flagged blank after. The Reverse setting and the letter base
// change how runs are drawn, not the order in which the page is read, so the
// text reads in reading order under every setting.

#include <cstdint>
#include <string>
#include <vector>

#include "content/article.h"
#include "pane/pane.h"
#include "platform/accessible.h"

// An article's reading text and the maps between its characters and the
// article's bytes, built together in one walk.
struct ReadingText {
  std::u16string text;
  // For each article byte up to the flags byte 0 that ends the article: the
  // character it becomes. A record's two header bytes and its text's 0 stand
  // for the start of its line; a rule's for its dashes.
  std::vector<int32_t> characterAt;
  // For each character of text: the article offset it comes from. The
  // spaces and line breaks after a text stand for its first stored byte
  // (the last read), a rule's dashes and line breaks for its row's offset.
  std::vector<uint16_t> offsetOf;
};

// Builds the reading text of an article in the given letter base, reusing
// out's storage. Nothing else is allocated.
void BuildReadingText(const ArticleBuffer& article, int32_t letterBase, ReadingText* out);

// A range of characters, start included, end excluded.
struct CharacterRange {
  int32_t start = 0;
  int32_t end = 0;
};

// The characters of the rows the pane drew last, from its top line: from the
// first character of any of them to the last (empty before the pane drew).
CharacterRange VisibleCharacters(const TextPane& pane, const ReadingText& reading);

// The characters of the highlighted bytes (a search hit); empty without a
// highlight.
CharacterRange HighlightedCharacters(const TextPane& pane, const ReadingText& reading);

// The article offset that ShowOffset takes to bring a character into view;
// -1 for an offset outside the text.
int32_t ArticleOffsetOf(const ReadingText& reading, int32_t character);

// The pane's text as assistive technology is given it, in the letter base in
// force: false when the pane shows no article. Builds into *scratch.
bool DescribePaneText(const TextPane* pane, ReadingText* scratch, AccessibleText* out);
