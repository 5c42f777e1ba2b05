// The search across the articles: the next hit of the stored pattern after
// the current hit or the current view of the focused pane, then through the
// following articles in number order, wrapping after the last and coming
// back to the start; a hit shown highlighted at the top of its pane, with
// the title banner at the pane's foot.
#include "search/search.h"

#include <algorithm>
#include <optional>
#include <span>

#include "content/records.h"
#include "reader/calls.h"
#include "reader/state.h"
#include "search/matcher.h"

namespace {

// Rings of the banner's frame, from the outside in.
constexpr Colour kBannerRings[] = {0x0000FF, 0x0000FF, 0xFFFFFF, 0xFF0000, 0xFF0000};
constexpr Colour kBannerFill = 0x00FFFF;
constexpr Colour kBannerText = 0x0000FF;
constexpr uint8_t kBannerStyle = kFlagSmall;

// The hit found: where its last byte lies and how many bytes it covers.
struct Hit {
  uint16_t end = 0;
  uint16_t length = 0;
};

Hit Find(const ArticleBuffer& article, uint16_t start) {
  Hit hit;
  hit.end = FindInArticle(article, start, &hit.length);
  return hit;
}

// Shows the hit in the focused pane: its line at the top, highlighted, with
// the banner.
void ShowHit(const Hit& hit) {
  TextPane* pane = ActingPane();
  ShowOffset(pane, hit.end);
  RepaintPanes(nullptr, kPaintEverything);
  pane->highlightStart = static_cast<uint16_t>(hit.end - hit.length + 1);
  pane->highlightEnd = static_cast<uint16_t>(hit.end + 1);
  RepaintPanes(nullptr, kPaintHighlight);
  SyncBookmarkCheck();
  DrawTitleBanner(pane);
}

// Where the search goes on after a highlighted hit that begins at its
// record's first text byte: the next record's flags byte, from which that
// record is searched in full and the hit's own record is passed over.
// Nothing for a hit that begins higher in its record, or no highlight.
std::optional<uint16_t> RecordAfterHit(const TextPane& pane) {
  if (!pane.article || (pane.highlightStart == 0 && pane.highlightEnd == 0)) return std::nullopt;
  const std::span<const uint8_t> bytes = pane.article.records();
  TextRecord record;
  for (size_t at = 0; ReadRecord(bytes, at, &record); at = NextRecordOffset(record)) {
    // The first record whose text holds the hit is the one the matcher found it in.
    if (pane.highlightStart < record.text || pane.highlightStart >= record.text + record.textLength) continue;
    if (pane.highlightStart != record.text) return std::nullopt;
    return static_cast<uint16_t>(std::min<size_t>(NextRecordOffset(record), UINT16_MAX));
  }
  return std::nullopt;
}

}  // namespace

uint16_t SearchStartOffset() {
  const TextPane* pane = ActingPane();
  // The line at the top: the first whose first unit is at or past topLine.
  const LineEntry* lines = pane->lines.get();
  uint32_t unit = 0;
  uint32_t e = 0;
  while (lines[e].flags != 0 && unit < pane->topLine) {
    unit += static_cast<uint32_t>(RowUnits(lines[e].flags));
    ++e;
  }
  const LineEntry& top = lines[e];
  const uint32_t topEnd = uint32_t{top.offset} + top.length;
  const bool hitOnTop = pane->highlightEnd >= top.offset && pane->highlightEnd <= topEnd;
  if (!hitOnTop && pane->topLine < pane->maxTopLine) {
    // The hit was scrolled away: start from the last byte the user sees at the top.
    return static_cast<uint16_t>(topEnd - 1);
  }
  // The walk ended on the table's terminating entry without a highlight:
  // there is no entry after it, and the article is searched from its start.
  if (top.flags == 0 && pane->highlightStart == top.offset) return 0;
  // A hit that begins at its record's first text byte has that record's
  // param byte just below it, and a start there would search the whole
  // record again, this hit included: the search goes on at the next record.
  if (const std::optional<uint16_t> after = RecordAfterHit(*pane)) return *after;
  if (pane->highlightStart == top.offset && top.flags != 0) {
    // The hit begins the top line: go on from the end of the line after it,
    // when that line lies below the hit. A word broken without a space, or a
    // record stored in reading order, puts that line's end at or above the
    // hit's first byte, from where the hit itself would be found again; and
    // after the last line, the table's terminating entry would start the
    // article again from its beginning, where the hit may be the first.
    const LineEntry& next = lines[e + 1];
    const uint32_t nextEnd = uint32_t{next.offset} + next.length;
    if (next.flags != 0 && nextEnd < pane->highlightStart) return static_cast<uint16_t>(nextEnd);
  }
  return static_cast<uint16_t>(pane->highlightStart - 1);
}

void ShowSearchHit(WindowHandle owner, uint16_t startArticle, bool sameArticle) {
  if (sameArticle && Reader.FocusedPane == Reader.BottomPane && Reader.BottomPane) ++Reader.Lesson;
  const uint16_t hitArticle = Reader.Lesson;
  // Odd articles are main text (top pane), each even one the commentary on the one before (bottom pane).
  if (hitArticle % 2 == 1) {
    Reader.ActiveScrollBar = Reader.TopScrollBar;
    Reader.FocusedPane = Reader.TopPane;
    if (startArticle != hitArticle && startArticle != hitArticle + 1) LoadCommentary(owner);
  } else {
    Reader.ActiveScrollBar = Reader.BottomScrollBar;
    Reader.FocusedPane = Reader.BottomPane;
    Reader.Lesson = static_cast<uint16_t>(hitArticle - 1);
    if (startArticle != hitArticle - 1 && startArticle != hitArticle) GoToArticle(owner, KeepArticle);
  }
}

int SearchAgain(WindowHandle owner) {
  const uint16_t startArticle = static_cast<uint16_t>(
      Reader.FocusedPane && Reader.FocusedPane == Reader.BottomPane ? Reader.Lesson + 1 : Reader.Lesson);
  if (Reader.SearchString[0] == 0) return 0;
  TextPane* start = ActingPane();
  if (!start) return 0;

  // The rest of the focused pane's article.
  if (start->article) {
    if (const Hit hit = Find(start->article, SearchStartOffset()); hit.end != 0) {
      ShowSearchHit(owner, startArticle, true);
      ShowHit(hit);
      return 1;
    }
  }
  // The other articles, in number order from the start article on, until
  // the walk comes back to it. A start article no article has (a page a
  // settings file names that the volume lacks) is never come back to, so
  // the walk also ends once it has taken every article number.
  uint32_t n = startArticle;
  for (int32_t taken = 0; taken < kArticleCount; ++taken) {
    if (++n > kArticleCount) n = 1;
    if (n == startArticle) break;
    // Even articles are commentary, not searched while the commentary is hidden (share "None").
    if (Reader.BottomSection < 10 && n % 2 == 0) continue;
    ArticleBuffer article = LoadArticle(static_cast<int32_t>(n), nullptr);
    if (!article) continue;
    const Hit hit = Find(article, 0);
    if (hit.end == 0) continue;
    SetCurrentArticle(static_cast<uint16_t>(n));
    ShowSearchHit(owner, startArticle, false);
    LayOutArticle(ActingPane(), &article, true);
    ShowHit(hit);
    return 1;
  }
  // Back at the start: its article from the beginning, before the start point.
  if (start->article) {
    if (const Hit hit = Find(start->article, 0); hit.end != 0) {
      ShowSearchHit(owner, startArticle, true);
      ShowHit(hit);
      return 1;
    }
  }
  MessageBox(owner, u"Not Found!", u"Quenzil", kMbOk);
  return 0;
}

void DrawTitleBanner(TextPane* pane) {
  if (!pane || !pane->article) return;
  const std::span<const uint8_t> bytes = pane->article.records();
  TextRecord first;
  if (!ReadRecord(bytes, 0, &first)) return;
  const TextRecord* title = first.flags == kTitleFlags ? &first : nullptr;
  TextRecord second;
  const TextRecord* subtitle = nullptr;
  if (title) {
    if (ReadRecord(bytes, NextRecordOffset(first), &second) && second.flags == kSubtitleFlags) subtitle = &second;
  } else if (first.flags == kSubtitleFlags) {
    subtitle = &first;
  }
  if (!title && !subtitle) return;

  SurfaceHandle surface = pane->surface;
  const FontHandle before = SelectStyle(pane, kBannerStyle, true);
  const int32_t h = GetTextMetrics(surface).height;
  const int32_t mode = SetBackgroundMode(surface, kOpaque);

  // Each text: the characters that fit the pane's width, and their width.
  struct Row {
    const TextRecord* record;
    int32_t count;
    int32_t width;
  };
  Row rows[2] = {};
  int32_t r = 0;
  for (const TextRecord* text : {title, subtitle}) {
    if (!text) continue;
    int32_t width = pane->width;
    int32_t count = text->textLength;
    MeasureFit(surface, &bytes[text->text], &width, &count);
    rows[r++] = {text, count, width};
  }

  const int32_t widest = std::max(rows[0].width, r > 1 ? rows[1].width : 0);
  const int32_t boxWidth = std::min(widest + 2 * h + 8, pane->width);
  Rect box = {pane->x + (pane->width - boxWidth) / 2, pane->y + pane->height - r * h - 12, 0,
              pane->y + pane->height - 2};
  box.right = box.left + boxWidth;
  const Rect outer = box;
  for (const Colour ring : kBannerRings) {
    // Each ring's rectangle also fills its inside with the surface's brush;
    // the rings within and the yellow box cover all of it again.
    PenHandle pen = CreateSolidPen(ring);
    const PenHandle oldPen = SelectPen(surface, pen);
    DrawRectangle(surface, box);
    SelectPen(surface, oldPen);
    DeletePen(pen);
    box = {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  }
  const Rect inner = {outer.left + 5, outer.top + 5, outer.right - 5, outer.bottom - 5};
  BrushHandle yellow = CreateSolidBrush(kBannerFill);
  FillRect(surface, inner, yellow);
  DeleteBrush(yellow);

  int32_t y = inner.top;
  for (int32_t i = 0; i < r; ++i) {
    const int32_t left = inner.left + (inner.right - inner.left - rows[i].width) / 2;
    DrawColouredText(surface, &bytes[rows[i].record->text], rows[i].count, left, y, rows[i].width, h, kBannerText,
                     kBannerFill);
    y += h;
  }

  SelectFont(surface, before);
  SetBackgroundMode(surface, mode);
}
