// The outline engine: index records laid out right to left into lines for a
// view's width, headings opened and closed, the open headings kept across a
// new layout, the path to an article revealed, and the view's drawing, hit
// testing and scrolling.
//
// Outline data may be any bytes (the bookmarks chapter is built at run time,
// and a damaged volume must not bring the reader down), so every walk over
// the records is bounded by the data's size: a record that runs past the end
// ends the data. Walks over the lines are bounded by lineCount.
//
// Sections: records; lines; layout and open headings (the helpers); the
// view's life; layout; open headings; drawing, hit testing and scrolling.
#include "outline/outline.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "content/records.h"
#include "pane/line_table.h"
#include "platform/memory.h"
#include "reader/state.h"

namespace {

constexpr uint8_t kSpace = 0x20;
// A tap this far right of a line's text still counts as on the text: the
// glyph stands there.
constexpr int32_t kGlyphZone = 13;

uint16_t Clamp16(int64_t value) { return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, UINT16_MAX)); }

// --- Records ---------------------------------------------------------------------

using FoundRecord = OutlineRecord;

// Reads the record at offset at. False at the end of the data: a flags byte
// of 0, or a record whose header or text (with its 0 byte) would run past
// the data's size.
bool ReadIndexRecord(const ArticleBuffer& data, size_t at, FoundRecord* found) {
  const size_t size = data.bytes ? data.size : 0;
  if (at + 5 > size) return false;  // the header and at least the text's 0 byte
  const uint8_t* bytes = data.bytes.get();
  const uint8_t flags = bytes[at + 2];
  if (flags == 0) return false;
  const uint8_t* text = bytes + at + 4;
  const auto* end = static_cast<const uint8_t*>(std::memchr(text, 0, size - at - 4));
  if (!end) return false;
  found->fields = {static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8), flags, bytes[at + 3], text};
  found->textAt = static_cast<uint16_t>(at + 4);
  found->textLength = static_cast<uint16_t>(end - text);
  return true;
}

size_t NextRecordAt(const FoundRecord& record) { return size_t{record.textAt} + record.textLength + 1; }

// --- Lines -------------------------------------------------------------------------

bool Shown(const OutlineLine& line) { return (line.flags & kOutlineShown) != 0; }
bool IsHeading(const OutlineLine& line) { return (line.id & kIndexHeading) != 0; }

// A line table of entries lines, from CheckedAlloc; nothing without memory.
OutlineLine* NewLineTable(size_t entries) {
  return static_cast<OutlineLine*>(CheckedAlloc(entries * sizeof(OutlineLine)));
}

// How far a line stands in from the view's right edge. The terminator (and
// anything past it) counts as a line of x and width 0.
int32_t IndentOf(const OutlineView* view, uint32_t index) {
  int32_t x = 0;
  int32_t width = 0;
  if (index < view->lineCount) {
    x = view->lines[index].x;
    width = view->lines[index].width;
  }
  return view->left + view->width - x - width;
}

// The first line drawn: the one after topLine shown lines, or the
// terminator when there are not that many.
uint32_t FirstLineAtTop(const OutlineView* view) {
  uint32_t index = 0;
  int32_t passed = 0;
  while (passed < view->topLine && index < view->lineCount) {
    if (Shown(view->lines[index])) ++passed;
    ++index;
  }
  return index;
}

// The font a surface had before an operation selected its first outline
// font. A style whose font could not be made selects nothing and answers
// nothing, so the first answer that is a font is the surface's own.
struct FontKeeper : SurfaceFontKeeper {
  void Select(OutlineView* view, uint8_t style, bool withColour) { Keep(SelectOutlineStyle(view, style, withColour)); }
};

// Blue marks the large bold headings; everything else is black.
Colour OutlineColour(uint8_t key) {
  return (key & (kFlagLarge | kFlagBold)) == (kFlagLarge | kFlagBold) ? kBlue : kBlack;
}

// --- Layout --------------------------------------------------------------------------

// What the layout carries from record to record.
struct OutlineLayout {
  OutlineView* view;
  FontKeeper fonts;
  uint8_t previousFlags;
  int32_t charHeight;
  uint32_t line;  // the next line to fill
  uint16_t shown;
};

// Breaks one record into lines. The text is stored in reverse reading
// order, so it is broken on a back-to-front copy: the copy's bytes are in
// the order the reader meets them, and each line covers a run of the copy
// that is, read backwards, one stored run. False without memory.
bool LayOutRecord(OutlineLayout* state, const FoundRecord& record) {
  OutlineView* view = state->view;
  const IndexRecord& r = record.fields;
  int32_t indent = r.level * kOutlineIndentStep;
  if (indent >= view->width) indent = 0;
  if ((r.flags ^ state->previousFlags) & kOutlineStyleMask) {
    state->fonts.Select(view, r.flags, false);
    state->charHeight = GetTextMetrics(view->surface).height;
  }
  state->previousFlags = r.flags;

  const int32_t n = record.textLength;
  auto* copy = static_cast<uint8_t*>(CheckedAlloc(static_cast<size_t>(n) + 1));
  if (!copy) return false;
  std::reverse_copy(r.text, r.text + n, copy);
  copy[n] = 0;

  const int32_t room = view->width - indent;
  int32_t k = 0;
  int32_t remaining = n;
  bool complete = true;
  for (;;) {
    while (copy[k] == kSpace) {
      ++k;
      --remaining;
    }
    if (copy[k] == 0) break;
    if (state->line >= view->lineCapacity && GrowOutlineLines(view, state->line) != kOutlineOk) {
      complete = false;
      break;
    }
    int32_t w = room;
    int32_t fit = remaining;
    MeasureFit(view->surface, copy + k, &w, &fit);
    int32_t taken = fit;
    if (fit == 0) {
      // Not one byte fits beside the indent: the line takes one anyway,
      // wider than the view, so that the layout always moves on.
      taken = 1;
      w = INT32_MAX;
      MeasureFit(view->surface, copy + k, &w, &taken);
      taken = 1;
    } else if (copy[k + fit] != 0 && copy[k + fit] != kSpace) {
      // The line would end inside a word: it backs up to the last space
      // after its first byte. A word wider than the line is cut.
      for (int32_t j = fit - 1; j >= 1; --j) {
        if (copy[k + j] == kSpace) {
          taken = j;
          w = room;
          MeasureFit(view->surface, copy + k, &w, &taken);
          taken = j;
          break;
        }
      }
    }

    OutlineLine& line = view->lines[state->line];
    line.offset = static_cast<uint16_t>(record.textAt + n - k - taken);
    line.length = static_cast<uint16_t>(taken);
    line.x = Clamp16(int64_t{view->left} + view->width - indent - w);
    line.width = Clamp16(w);
    line.height = Clamp16(state->charHeight);
    line.id = r.id;
    line.flags = r.flags;
    if (r.flags & kOutlineShown) ++state->shown;
    k += taken;
    remaining -= taken;
    ++state->line;
  }
  PlatformFree(copy);
  return complete;
}

// --- Open headings -----------------------------------------------------------------

void SetShown(OutlineView* view, OutlineLine* line) {
  if (Shown(*line)) return;
  line->flags |= kOutlineShown;
  ++view->shownCount;
}

void ClearShown(OutlineView* view, OutlineLine* line) {
  if (!Shown(*line)) return;
  line->flags &= static_cast<uint8_t>(~kOutlineShown);
  if (view->shownCount > 0) --view->shownCount;
}

}  // namespace

bool ReadOutlineRecord(const ArticleBuffer& data, size_t at, OutlineRecord* found) {
  return ReadIndexRecord(data, at, found);
}

// --- The view's life -----------------------------------------------------------------

OutlineView* CreateOutline(SurfaceHandle surface, const Rect* rect, const FontSpec& fonts, int32_t capacity) {
  if (!surface) return nullptr;
  void* block = CheckedAlloc(sizeof(OutlineView));
  if (!block) return nullptr;
  auto* view = new (block) OutlineView{};
  view->surface = surface;
  view->fontSpec = fonts;
  view->fontSpec.FontName[kFaceNameLength - 1] = 0;
  if (rect) {
    view->left = rect->left;
    view->top = rect->top;
    view->width = rect->right - rect->left;
    view->height = rect->bottom - rect->top;
  }
  if (capacity > 0) {
    capacity = std::min(capacity, kMaxLineTableEntries);
    view->lines = NewLineTable(static_cast<size_t>(capacity) + 1);
    if (!view->lines) {
      DestroyOutline(view);
      return nullptr;
    }
    view->lines[0] = OutlineLine{};
    view->lineCapacity = static_cast<uint16_t>(capacity);
  }
  return view;
}

void DestroyOutline(OutlineView* view) {
  if (!view) return;
  PlatformFree(view->lines);
  ReleaseFontSlots(&view->fontSlots, FontSlotMemory::kHeap);
  view->~OutlineView();  // releases the data
  PlatformFree(view);
}

// --- Layout ------------------------------------------------------------------------------

int LayOutOutline(OutlineView* view, ArticleBuffer* data, bool replace) {
  if (!view) return kOutlineMissing;
  view->shownCount = 0;
  view->maxTopLine = 0;
  if (!data || !*data) {
    if (replace) view->data = ArticleBuffer{};
    return kOutlineNothing;
  }
  FoundRecord record;
  if (!ReadIndexRecord(*data, 0, &record) || record.textLength == 0) return kOutlineBadData;

  // The data is held here while the lines are made, so that the view's own
  // data (ResizeOutline passes &view->data) can be laid out again. Past this
  // point the view keeps it whatever happens: the lines made refer to it.
  ArticleBuffer adopted = std::move(*data);
  if (replace) view->data = ArticleBuffer{};
  if (!view->lines || view->lineCapacity == 0) {
    PlatformFree(view->lines);
    view->lineCount = 0;
    view->lineCapacity = 0;
    view->lines = NewLineTable(size_t{kLineTableStep} + 1);
    if (!view->lines) {
      view->data = std::move(adopted);
      return kOutlineNoMemory;
    }
    view->lineCapacity = kLineTableStep;
  }

  OutlineLayout state{view, {}, kFlagPlain, 0, 0, 0};
  state.fonts.Select(view, kFlagPlain, false);
  state.charHeight = GetTextMetrics(view->surface).height;
  bool complete = true;
  for (size_t at = 0; complete && ReadIndexRecord(adopted, at, &record); at = NextRecordAt(record)) {
    complete = LayOutRecord(&state, record);
  }

  // Short of memory the lines made so far stay, ended where the layout
  // stopped, so that the table and the counts always agree.
  view->lines[state.line] = OutlineLine{};
  view->lineCount = static_cast<uint16_t>(state.line);
  view->shownCount = state.shown;
  view->data = std::move(adopted);
  if (complete) ComputeOutlineMaxTop(view);
  state.fonts.Restore(view->surface);
  return complete ? kOutlineOk : kOutlineNoMemory;
}

int ResizeOutline(OutlineView* view, int32_t width, int32_t height) {
  if (!view) return kOutlineMissing;
  view->width = width;
  view->height = height;
  return LayOutOutline(view, &view->data, false);
}

int32_t ComputeOutlineMaxTop(OutlineView* view) {
  if (!view || !view->lines) return -1;
  if (view->shownCount == 0 || view->lineCount == 0) {
    // Nothing to scroll to: closing or hiding every line leaves no top line
    // but the first.
    view->maxTopLine = 0;
    return -1;
  }
  int32_t room = view->height;
  int32_t fitting = 0;
  for (int32_t i = view->lineCount - 1; i >= 0; --i) {
    const OutlineLine& line = view->lines[i];
    // A hidden line too tall for the room stops the walk as well.
    if (room < line.height) break;
    if (Shown(line)) {
      room -= line.height;
      ++fitting;
    }
  }
  view->maxTopLine = static_cast<uint16_t>(std::max(0, view->shownCount - fitting));
  return view->maxTopLine;
}

FontHandle SelectOutlineStyle(OutlineView* view, uint8_t style, bool withColour) {
  const auto key = static_cast<uint8_t>(style & kOutlineStyleMask);
  const FontSlot* slot = StyleSlot(&view->fontSlots, FontSlotMemory::kHeap, view->fontSpec, key);
  if (withColour) SetTextColour(view->surface, OutlineColour(key));
  return SelectSlotFont(view->surface, slot);
}

int GrowOutlineLines(OutlineView* view, uint32_t index) {
  if (!view) return kOutlineMissing;
  return GrowLineTableBy(view->lines, &view->lineCapacity, index, NewLineTable) ? kOutlineOk : kOutlineNoMemory;
}

// --- Open headings ------------------------------------------------------------------------

int32_t ToggleHeading(OutlineView* view, uint32_t line) {
  if (!view || !view->lines || line >= view->lineCount) return 0;
  OutlineLine& heading = view->lines[line];
  int32_t child = IndentOf(view, line + 1);
  const int32_t number = heading.id & kIndexNumberMask;
  const bool wasOpen = (heading.flags & kOutlineOpen) != 0;
  heading.flags ^= kOutlineOpen;
  const uint16_t shownBefore = view->shownCount;

  for (uint32_t p = line + 1; p < view->lineCount; ++p) {
    OutlineLine& below = view->lines[p];
    const int32_t indent = IndentOf(view, p);
    if (indent < child) break;
    // The heading's own further lines stand where its children would be
    // looked for: the children's depth is the one after them.
    if ((below.id & kIndexNumberMask) == number && indent == child) child = IndentOf(view, p + 1);
    if (wasOpen) {
      ClearShown(view, &below);
    } else if (indent == child) {
      SetShown(view, &below);
    }
  }
  if (view->shownCount != shownBefore) ComputeOutlineMaxTop(view);
  DrawOutline(view, true);
  return -number;
}

uint16_t* SaveOpenHeadings(const OutlineView* view) {
  if (!view || !view->data || !view->lines || view->lineCount == 0) return nullptr;
  // One pass to count the pairs, one to write them.
  size_t pairs = 0;
  uint16_t last = 0;
  for (uint32_t i = 0; i < view->lineCount; ++i) {
    const OutlineLine& line = view->lines[i];
    if (Shown(line) && line.id != last) {
      ++pairs;
      last = line.id;
    }
  }
  if (pairs == 0) return nullptr;
  auto* list = static_cast<uint16_t*>(CheckedAlloc((2 * pairs + 1) * sizeof(uint16_t)));
  if (!list) return nullptr;
  uint16_t* out = list;
  last = 0;
  for (uint32_t i = 0; i < view->lineCount; ++i) {
    const OutlineLine& line = view->lines[i];
    if (Shown(line) && line.id != last) {
      *out++ = line.id;
      *out++ = static_cast<uint16_t>(line.flags & kOutlineOpen);
      last = line.id;
    }
  }
  *out = 0;
  return list;
}

int RestoreOpenHeadings(OutlineView* view, const uint16_t* list) {
  if (!view || !view->data || !view->lines || !list) return kOutlineMissing;
  // The pairs come in the order of the lines they were taken from, so each
  // search starts where the one before it ended.
  uint32_t scan = 0;
  for (const uint16_t* pair = list; pair[0] != 0; pair += 2) {
    const uint16_t id = pair[0];
    const auto bits = static_cast<uint8_t>(kOutlineShown | (pair[1] & kOutlineOpen));
    while (scan < view->lineCount && view->lines[scan].id != id) ++scan;
    if (scan >= view->lineCount) break;
    for (uint32_t i = scan; i < view->lineCount && view->lines[i].id == id; ++i) {
      if (!Shown(view->lines[i])) ++view->shownCount;
      view->lines[i].flags |= bits;
      scan = i;
    }
  }
  ComputeOutlineMaxTop(view);
  return kOutlineOk;
}

void OpenPathTo(OutlineView* view, uint16_t article) {
  if (!view || !view->data || !view->lines || article == 0) return;
  uint32_t found = 0;
  while (found < view->lineCount &&
         (IsHeading(view->lines[found]) || (view->lines[found].id & kIndexNumberMask) != article)) {
    ++found;
  }
  if (found >= view->lineCount || Shown(view->lines[found])) return;
  RevealRecord(view, found, 1);

  // The entry after it, so that the article does not stand last.
  const uint16_t id = view->lines[found].id;
  uint32_t next = found + 1;
  while (next < view->lineCount && view->lines[next].id == id) ++next;
  if (next < view->lineCount) RevealRecord(view, next, 1);

  // Every heading above it, up to the outermost.
  int32_t threshold = IndentOf(view, found);
  for (uint32_t i = found; i-- > 0;) {
    const int32_t indent = IndentOf(view, i);
    if (indent < threshold) {
      RevealRecord(view, i, -1);
      threshold = indent;
    }
  }
}

void RevealRecord(OutlineView* view, uint32_t line, int32_t direction) {
  if (!view || !view->lines || line >= view->lineCount || direction == 0) return;
  const uint16_t id = view->lines[line].id;
  for (int64_t i = line; i >= 0 && i < view->lineCount; i += direction) {
    OutlineLine& l = view->lines[i];
    if (l.flags == 0 || l.id != id) break;
    if (Shown(l)) continue;
    SetShown(view, &l);
    if (IsHeading(l)) l.flags &= static_cast<uint8_t>(~kOutlineOpen);
  }
}

// --- Drawing, hit testing and scrolling ---------------------------------------------------

int DrawOutline(OutlineView* view, bool erase) {
  if (!view || !view->data || !view->lines) return kOutlineMissing;
  view->drawnLines = 0;
  if (view->topLine > view->shownCount) view->topLine = view->maxTopLine;
  const uint32_t first = FirstLineAtTop(view);
  SurfaceHandle surface = view->surface;
  const uint8_t* bytes = view->data.bytes.get();

  const Colour colour = GetTextColour(surface);
  uint8_t style = first < view->lineCount ? view->lines[first].flags : uint8_t{kFlagPlain};
  FontKeeper fonts;
  fonts.Select(view, style, true);
  if (erase) FillBox(surface, view->left, view->top, view->width, view->height, kWhiteBrush);

  int32_t y = view->top;
  int32_t room = view->height;
  uint16_t last = 0;
  for (uint32_t i = first; i < view->lineCount; ++i) {
    const OutlineLine& line = view->lines[i];
    if (room < line.height) break;  // hidden lines are measured against the room too
    if (!Shown(line)) continue;
    if ((line.flags ^ style) & kOutlineStyleMask) {
      fonts.Select(view, line.flags, true);
      style = line.flags;
    }
    if (line.id != last) {
      DrawGlyph(view, i, y);
      last = line.id;
    }
    DrawTextBox(surface, bytes + line.offset, line.length, line.x, y, line.width, line.height);
    y += line.height;
    room -= line.height;
    ++view->drawnLines;
  }
  fonts.Restore(surface);
  SetTextColour(surface, colour);
  return kOutlineOk;
}

void DrawGlyph(OutlineView* view, uint32_t line, int32_t y) {
  if (!view || !view->lines || line >= view->lineCount) return;
  const OutlineLine& l = view->lines[line];
  if (!view->glyphs) return;
  BitmapHandle glyph = view->glyphs[2];
  if (IsHeading(l)) glyph = (l.flags & kOutlineOpen) ? view->glyphs[1] : view->glyphs[0];
  if (!glyph) return;
  // Centred on a line taller than the glyph, at the top of a shorter one.
  const int32_t centring = (l.height - kGlyphSize) / 2;
  CopyBitmap(view->surface, l.x + l.width + kGlyphGap, centring > 0 ? y + centring : y, kGlyphSize, kGlyphSize, glyph,
             0, 0);
}

int32_t HitTestOutline(OutlineView* view, int32_t x, int32_t y) {
  if (!view || !view->data || !view->lines) return 0;
  // The edges belong to the view.
  if (int64_t{x} < view->left || int64_t{x} > int64_t{view->left} + view->width) return 0;
  if (int64_t{y} < view->top || int64_t{y} > int64_t{view->top} + view->height) return 0;

  int64_t bottom = view->top;
  int32_t room = view->height;
  uint32_t hit = view->lineCount;
  for (uint32_t i = FirstLineAtTop(view); i < view->lineCount; ++i) {
    const OutlineLine& line = view->lines[i];
    if (room < line.height) break;
    if (!Shown(line)) continue;
    room -= line.height;
    bottom += line.height;
    if (y <= bottom) {
      hit = i;
      break;
    }
  }
  if (hit >= view->lineCount) return kOutlineBelowLines;

  const OutlineLine& line = view->lines[hit];
  if (x < line.x) return 0;
  if (x <= line.x + line.width + kGlyphZone) {
    if (line.id & kIndexSelectable) return line.id & kIndexNumberMask;
    return ToggleHeading(view, hit);
  }
  return IsHeading(line) ? ToggleHeading(view, hit) : 0;
}

int ScrollOutline(OutlineView* view, int32_t delta) {
  if (!view) return kOutlineMissing;
  const int64_t next = std::clamp<int64_t>(int64_t{view->topLine} + delta, 0, view->maxTopLine);
  if (next == view->topLine) return 1;
  view->topLine = static_cast<uint16_t>(next);
  DrawOutline(view, true);
  return kOutlineOk;
}
