// The reading text of a pane. Sections: the text and its maps; the ranges.
#include "export/reading_text.h"

#include <algorithm>

#include "content/letters.h"
#include "content/records.h"

namespace {

constexpr uint8_t kSpace = 0x20;

// The dashes of a rule record, as the export writes them.
int32_t RuleDashes(uint8_t param) { return param <= 160 ? param : (param - 160) * 2; }

// The bytes a row shows, as an article range: its body, and its hanging word
// when it hangs one (after the body in a run stored reversed, before it
// otherwise).
void RowBytes(const TextPane& pane, const LineEntry& line, size_t* first, size_t* end) {
  const uint8_t* bytes = pane.article.bytes.get();
  const size_t limit = pane.article.size;
  *first = line.offset;
  *end = size_t{line.offset} + line.length;
  if (line.hangWidth == 0) return;
  if (line.flags & kFlagStoredReversed) {
    size_t e = *end;
    while (e < limit && bytes[e] != 0) ++e;
    *end = e;
  } else {
    size_t body = line.offset;
    while (body < limit && bytes[body] != 0 && bytes[body] != kSpace) ++body;
    while (body < limit && bytes[body] == kSpace) ++body;
    *end = body + line.length;
  }
  *end = std::min(*end, limit);
}

}  // namespace

// --- The text and its maps -------------------------------------------------------------

void BuildReadingText(const ArticleBuffer& article, int32_t letterBase, ReadingText* out) {
  out->text.clear();
  out->offsetOf.clear();
  const size_t size = article ? size_t{article.size} : 0;
  // Every byte of the article and the place one past its end.
  out->characterAt.assign(size + 1, 0);
  if (!article) return;
  // The text has one character per text byte, a little more for the line
  // breaks, and the rules' dashes: room for all of it is made once.
  out->text.reserve(size + size / 2 + 1);
  out->offsetOf.reserve(size + size / 2 + 1);
  const uint8_t* bytes = article.bytes.get();
  const std::span<const uint8_t> records = article.records();

  auto append = [out](char16_t c, int32_t n, uint16_t offset) {
    out->text.append(static_cast<size_t>(n), c);
    out->offsetOf.insert(out->offsetOf.end(), static_cast<size_t>(n), offset);
  };

  TextRecord record;
  size_t offset = 0;
  while (ReadRecord(records, offset, &record)) {
    const auto lineStart = static_cast<int32_t>(out->text.size());
    const size_t next = std::min(NextRecordOffset(record), size);
    // The header, the text's 0 and anything the walk steps over stand for the line's start.
    std::fill(out->characterAt.begin() + static_cast<std::ptrdiff_t>(offset),
              out->characterAt.begin() + static_cast<std::ptrdiff_t>(std::max(next, offset)), lineStart);
    if (IsRule(record.flags)) {
      append(u'-', RuleDashes(record.param), record.text);
      append(u'\n', 1, record.text);
      if (record.flags & kFlagBlankAfter) append(u'\n', 1, record.text);
    } else {
      // The run reversed, brackets mirrored: the stored byte i is character n - 1 - i of the line.
      const int32_t n = record.textLength;
      for (int32_t i = n - 1; i >= 0; --i) {
        const auto at = static_cast<uint16_t>(record.text + i);
        out->characterAt[at] = static_cast<int32_t>(out->text.size());
        // Brackets turn to face the other way; a letter never does, not even the last one of base 97, '{'.
        const char16_t c = DisplayCharacter(bytes[at], letterBase);
        const bool letter = bytes[at] >= kFirstLetter && bytes[at] <= kLastLetter;
        out->text.push_back(letter ? c : MirroredBracket(c));
        out->offsetOf.push_back(at);
      }
      append(u' ', record.param & kIndentMask, record.text);
      append(u'\n', 1, record.text);
      if (record.flags & kFlagBlankAfter) append(u'\n', 1, record.text);
    }
    offset = NextRecordOffset(record);
  }
  // The end of the article and past it: the end of the text.
  const auto end = static_cast<int32_t>(out->text.size());
  std::fill(out->characterAt.begin() + static_cast<std::ptrdiff_t>(std::min(offset, size)), out->characterAt.end(),
            end);
}

// --- The ranges -----------------------------------------------------------------------------

CharacterRange VisibleCharacters(const TextPane& pane, const ReadingText& reading) {
  CharacterRange range{};
  if (!pane.article || !pane.lines || pane.drawnUnits <= 0) return range;
  // The first row drawn, as the drawing finds it, without pulling topLine back.
  const int32_t top = pane.topLine > pane.unitCount ? pane.maxTopLine : pane.topLine;
  int32_t units = 0;
  int32_t row = 0;
  while (units < top && pane.lines[static_cast<size_t>(row)].flags != 0) {
    units += RowUnits(pane.lines[static_cast<size_t>(row)].flags);
    ++row;
  }
  const auto last = static_cast<int32_t>(reading.characterAt.size()) - 1;
  bool any = false;
  for (int32_t walked = 0; walked < pane.drawnUnits; ++row) {
    const LineEntry& line = pane.lines[static_cast<size_t>(row)];
    if (line.flags == 0) break;
    walked += RowUnits(line.flags);
    int32_t start = 0;
    int32_t end = 0;
    if (IsRule(line.flags)) {
      start = reading.characterAt[static_cast<size_t>(std::min<int32_t>(line.offset, last))];
      const size_t lineEnd = reading.text.find(u'\n', static_cast<size_t>(start));
      end = lineEnd == std::u16string::npos ? static_cast<int32_t>(reading.text.size()) : static_cast<int32_t>(lineEnd);
    } else {
      size_t first = 0;
      size_t after = 0;
      RowBytes(pane, line, &first, &after);
      if (after <= first || static_cast<int32_t>(after) > last + 1) continue;
      const int32_t a = reading.characterAt[first];
      const int32_t b = reading.characterAt[after - 1];
      start = std::min(a, b);
      end = std::max(a, b) + 1;
    }
    range.start = any ? std::min(range.start, start) : start;
    range.end = any ? std::max(range.end, end) : end;
    any = true;
  }
  return range;
}

CharacterRange HighlightedCharacters(const TextPane& pane, const ReadingText& reading) {
  CharacterRange range{};
  if (pane.highlightStart == 0 && pane.highlightEnd == 0) return range;
  const size_t limit = reading.characterAt.size() - 1;
  const size_t end = std::min<size_t>(pane.highlightEnd, limit);
  bool any = false;
  for (size_t at = pane.highlightStart; at < end; ++at) {
    const int32_t c = reading.characterAt[at];
    range.start = any ? std::min(range.start, c) : c;
    range.end = any ? std::max(range.end, c + 1) : c + 1;
    any = true;
  }
  return range;
}

int32_t ArticleOffsetOf(const ReadingText& reading, int32_t character) {
  if (character < 0 || static_cast<size_t>(character) >= reading.offsetOf.size()) return -1;
  return reading.offsetOf[static_cast<size_t>(character)];
}

bool DescribePaneText(const TextPane* pane, ReadingText* scratch, AccessibleText* out) {
  if (!pane || !pane->article) return false;
  BuildReadingText(pane->article, CurrentLetterBase(), scratch);
  out->text = scratch->text;
  const CharacterRange visible = VisibleCharacters(*pane, *scratch);
  const CharacterRange highlight = HighlightedCharacters(*pane, *scratch);
  out->visibleStart = visible.start;
  out->visibleEnd = visible.end;
  out->selectionStart = highlight.start;
  out->selectionEnd = highlight.end;
  return true;
}
