// The text a pane gives assistive technology, on the headless backend: the
// reading text of crafted records under every letter base and the Reverse
// setting; the volume's articles against the text Copy makes; the
// characters the pane shows after scrolling and those of a highlight; and
// the way from a character back to the article offset that shows it.
//
// Sections: helpers; the text; the ranges; from a character to its row.
#include <string>
#include <vector>

#include "export/export.h"
#include "export/reading_text.h"
#include "platform/memory.h"
#include "tests/pane_fixture.h"

namespace {

// --- Helpers -----------------------------------------------------------------------------------

std::u16string ReadingOf(const ArticleBuffer& article, int32_t base) {
  ReadingText reading;
  BuildReadingText(article, base, &reading);
  return reading.text;
}

using ReadingTextTest = PaneTest;

// --- The text ----------------------------------------------------------------------------------

// Each record is one line: a text record's letters in reading order (the
// stored run reversed, brackets mirrored), its indent as spaces after them;
// a rule as its dashes; one more line after a record flagged blank after.
// The letter base gives the letters; Reverse changes only the drawing.
TEST_F(ReadingTextTest, OneLinePerRecordInReadingOrderUnderEveryBase) {
  struct Case {
    const char* what;
    std::vector<TestRecord> records;
    int32_t base;
    bool reverse;
    std::u16string expected;
  };
  // clang-format off
  const Case cases[] = {
      {"Unicode letters, reversed run, brackets mirrored", {{0xB1, 0, "a(b"}}, kUnicodeLetterBase, false,
       u"\u05D1)\u05D0\n\n"},
      {"the same under Reverse", {{0xB1, 0, "a(b"}}, kUnicodeLetterBase, true, u"\u05D1)\u05D0\n\n"},
      {"the code page's positions", {{0xB1, 0, "a(b{"}}, kCodePageLetterBase, false,
       u"\u00FA\u00E1)\u00E0\n\n"},
      {"the code page's positions under Reverse", {{0xB1, 0, "a(b"}}, kCodePageLetterBase, true,
       u"\u00E1)\u00E0\n\n"},
      {"the letter code's own letters, the escaped bracket mirrored, the last letter not",
       {{0x11, 0, "a{[~"}}, kLatinLetterBase, false, u"}]{a\n"},
      {"a record in stored order is read as the copy reads it", {{0x82, 0, "ab"}}, kUnicodeLetterBase, false,
       u"\u05D1\u05D0\n\n"},
      {"lines without and with a blank line after", {{0x51, 0, "ab"}, {0xB2, 0, "c"}, {0x51, 0, "d"}},
       kLatinLetterBase, false, u"ba\nc\n\nd\n"},
      {"the indent as spaces after the text", {{0x11, 3, "ab"}, {0x11, 0xC2, "c"}}, kLatinLetterBase, false,
       u"ba   \nc  \n"},
      {"rules of 170, 3 and 0, one with a blank line after", {{0x07, 170, ""}, {0x87, 3, ""}, {0x27, 0, ""},
       {0x11, 0, "a"}}, kLatinLetterBase, false, u"--------------------\n---\n\n\na\n"},
      {"an empty text keeps its line", {{0x11, 0, "a"}, {0x11, 0, ""}, {0x11, 0, "b"}}, kLatinLetterBase, false,
       u"a\n\nb\n"},
      {"an article of no records", {}, kUnicodeLetterBase, false, u""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    letterBase = c.base;
    flags = c.reverse ? kFlagReverse : 0;
    const ArticleBuffer article = MakeArticle(c.records);
    ReadingText reading;
    BuildReadingText(article, CurrentLetterBase(), &reading);
    EXPECT_EQ(reading.text, c.expected);
    ASSERT_EQ(reading.offsetOf.size(), reading.text.size());
    // Every letter comes from its own byte: the two maps undo each other there.
    for (size_t at = 0; at < reading.characterAt.size(); ++at) {
      const int32_t character = reading.characterAt[at];
      ASSERT_LE(character, static_cast<int32_t>(reading.text.size()));
      if (article.bytes[at] >= kFirstLetter && article.bytes[at] <= kLastLetter) {
        EXPECT_EQ(reading.offsetOf[static_cast<size_t>(character)], at);
      }
    }
    EXPECT_EQ(flags, c.reverse ? kFlagReverse : 0u);
  }
}

// With the default settings every article of the volume reads as Copy puts
// it on the clipboard (as the command-line tool's cat prints it), one line
// break for each CR LF; under the other bases the letters differ and
// nothing else.
TEST_F(ReadingTextTest, EveryArticleReadsAsItsCopy) {
  flags = 0;
  for (int32_t number = 1; number <= kArticleCount; ++number) {
    SCOPED_TRACE(number);
    const ArticleBuffer article = LoadArticle(number, nullptr);
    ASSERT_TRUE(article);
    letterBase = kUnicodeLetterBase;
    const std::u16string unicode = ReadingOf(article, kUnicodeLetterBase);
    ASSERT_EQ(unicode, CopiedText(article));
    for (const int32_t base : {kCodePageLetterBase, kLatinLetterBase}) {
      std::u16string expected = unicode;
      for (char16_t& c : expected) {
        if (c >= 0x5D0 && c <= 0x5EA) c = static_cast<char16_t>(base + (c - 0x5D0));
      }
      ASSERT_EQ(ReadingOf(article, base), expected) << base;
    }
  }
}

// --- The ranges --------------------------------------------------------------------------------

// Rows 20 high, characters 10 wide, spaces 5: four one-row records, and a
// paragraph stored reversed that breaks into two rows, whose first row
// holds the last stored word: the first words read.
TEST_F(ReadingTextTest, VisibleCharactersFollowTheTopLine) {
  letterBase = kLatinLetterBase;
  // Reading text: "cba\ned\nhgf\nji\nbbb aaa\n" (0..3, 4..6, 7..10, 11..13, 14..21).
  ASSERT_EQ(
      LayOut(MakeArticle({{0x51, 0, "abc"}, {0x51, 0, "de"}, {0x51, 0, "fgh"}, {0x51, 0, "ij"}, {0x51, 0, "aaa bbb"}}),
             40, 40),
      kPaneOk);
  ReadingText reading;
  BuildReadingText(pane->article, CurrentLetterBase(), &reading);
  ASSERT_EQ(reading.text, u"cba\ned\nhgf\nji\nbbb aaa\n");
  ASSERT_EQ(pane->lineCount, 6);

  struct Case {
    int32_t topLine;
    int32_t start, end;
  };
  const Case cases[] = {{0, 0, 6}, {1, 4, 10}, {3, 11, 17}, {4, 14, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topLine);
    pane->topLine = static_cast<uint16_t>(c.topLine);
    ASSERT_EQ(DrawPane(pane, true), kPaneOk);
    const CharacterRange visible = VisibleCharacters(*pane, reading);
    EXPECT_EQ(visible.start, c.start);
    EXPECT_EQ(visible.end, c.end);
  }
  // Two units on from the third, by the pane itself: beyond maxTopLine, only the last row, the last word read.
  pane->topLine = 3;
  ASSERT_EQ(ScrollPane(pane, 2, true), kPaneOk);
  const CharacterRange last = VisibleCharacters(*pane, reading);
  EXPECT_EQ(reading.text.substr(static_cast<size_t>(last.start), static_cast<size_t>(last.end - last.start)), u"aaa");
}

// A highlight of stored bytes reads as the same letters in reading order;
// none gives an empty range.
TEST_F(ReadingTextTest, HighlightedCharactersAreTheHitsLetters) {
  letterBase = kLatinLetterBase;
  // Record 0 at 0, text at 2 ("abc"); record 1 at 6, text at 8 ("dd efg").
  ASSERT_EQ(LayOut(MakeArticle({{0xB1, 0, "abc"}, {0xB1, 0, "dd efg"}}), 300), kPaneOk);
  ReadingText reading;
  BuildReadingText(pane->article, CurrentLetterBase(), &reading);
  ASSERT_EQ(reading.text, u"cba\n\ngfe dd\n\n");
  struct Case {
    uint16_t start, end;
    std::u16string_view read;
  };
  const Case cases[] = {{11, 14, u"gfe"}, {8, 10, u"dd"}, {3, 4, u"b"}, {2, 5, u"cba"}, {0, 0, u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    pane->highlightStart = c.start;
    pane->highlightEnd = c.end;
    const CharacterRange hit = HighlightedCharacters(*pane, reading);
    EXPECT_EQ(reading.text.substr(static_cast<size_t>(hit.start), static_cast<size_t>(hit.end - hit.start)), c.read);
  }
}

// --- From a character to its row -------------------------------------------------------------------

// Every character of the text, brought into view through ShowOffset, puts
// the row that shows it at the top (or the pane as far down as it goes),
// and the character is then among those the pane shows.
TEST_F(ReadingTextTest, EveryCharacterCanBeBroughtIntoView) {
  letterBase = kUnicodeLetterBase;
  ASSERT_EQ(
      LayOut(MakeArticle(
                 {{0xDC, 0, "abc"}, {0xB1, 0, "aaa bbb ccc ddd"}, {0x07, 30, ""}, {0x51, 2, "ee ff"}, {0x82, 0, "g"}}),
             40, 40),
      kPaneOk);
  ReadingText reading;
  BuildReadingText(pane->article, CurrentLetterBase(), &reading);
  ASSERT_GT(pane->maxTopLine, 0);
  for (int32_t c = 0; c < static_cast<int32_t>(reading.text.size()); ++c) {
    SCOPED_TRACE(c);
    const int32_t offset = ArticleOffsetOf(reading, c);
    ASSERT_GE(offset, 0);
    pane->topLine = 0;
    ASSERT_EQ(ShowOffset(pane, static_cast<uint16_t>(offset)), 1);
    ASSERT_EQ(DrawPane(pane, true), kPaneOk);
    const CharacterRange visible = VisibleCharacters(*pane, reading);
    // A line's indent, break and blank line stand after its last letter, and
    // the space where a row breaks belongs to neither row: some row near
    // them shows. Every other character is among those shown.
    const char16_t shown = reading.text[static_cast<size_t>(c)];
    if (shown != u'\n' && shown != u' ') {
      EXPECT_LE(visible.start, c);
      EXPECT_LT(c, visible.end);
    }
  }
  EXPECT_EQ(ArticleOffsetOf(reading, -1), -1);
  EXPECT_EQ(ArticleOffsetOf(reading, static_cast<int32_t>(reading.text.size())), -1);
}

}  // namespace
