// The "Choose Section" dialog: the outline of the volume drawn on the
// dialog's kept surface, headings opened and closed by a tap, an entry
// chosen by a tap, paging by keys and the dialog's own scroll bar; a
// keyboard cursor over the records that show, and the outline described to
// assistive technology as a tree.
//
// Sections: records as laid out; the keyboard cursor; the tree for
// assistive technology; the dialog.
#include "chooser/chooser.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bookmarks/bookmarks.h"
#include "content/letters.h"
#include "platform/accessible.h"
#include "platform/memory.h"
#include "platform/rect.h"
#include "platform/shell.h"
#include "reader/state.h"
#include "resources/ids.h"

ChooserState Chooser;

namespace {

constexpr uint32_t kDoneButton = 0x01;
constexpr uint32_t kKeySpace = 0x20;
constexpr std::u16string_view kTreeName = u"Choose Section";

// --- Records as laid out ------------------------------------------------------------

// A record of the outline data and its lines: the keyboard cursor stops
// once on each, and assistive technology reads each as one item, however
// many lines its text takes.
struct LaidRecord {
  uint32_t first;       // its first line
  uint32_t end;         // the line after its last
  uint16_t textAt;      // where its text lies in the outline data
  uint16_t textLength;  // bytes of its text
  uint8_t level;
  bool shown;           // one of its lines shows at least
  uint32_t firstShown;  // its first line that shows
};

bool Shown(const OutlineLine& line) { return (line.flags & kOutlineShown) != 0; }

// The records that have lines, in order. Lines follow the data's order, so
// the record of a line is the one whose text holds the run it shows.
std::vector<LaidRecord> LaidRecords(const OutlineView* view) {
  std::vector<LaidRecord> records;
  if (!view || !view->data || !view->lines) return records;
  OutlineRecord record{};
  bool more = ReadOutlineRecord(view->data, 0, &record);
  for (uint32_t i = 0; i < view->lineCount && more; ++i) {
    const OutlineLine& line = view->lines[i];
    while (more && line.offset >= record.textAt + record.textLength) {
      more = ReadOutlineRecord(view->data, size_t{record.textAt} + record.textLength + 1, &record);
    }
    if (!more) break;
    if (records.empty() || records.back().textAt != record.textAt) {
      records.push_back({i, i, record.textAt, record.textLength, record.fields.level, false, i});
    }
    LaidRecord& r = records.back();
    r.end = i + 1;
    if (Shown(line) && !r.shown) {
      r.shown = true;
      r.firstShown = i;
    }
  }
  return records;
}

// Where each line is drawn with topLine at the top of the view, as
// DrawOutline walks the lines: its y, or -1 for a line not drawn.
std::vector<int32_t> DrawnTops(const OutlineView* view, uint16_t topLine) {
  std::vector<int32_t> tops(view->lineCount, -1);
  if (topLine > view->shownCount) topLine = view->maxTopLine;
  uint32_t i = 0;
  for (int32_t passed = 0; passed < topLine && i < view->lineCount; ++i) {
    if (Shown(view->lines[i])) ++passed;
  }
  int32_t y = view->top;
  int32_t room = view->height;
  for (; i < view->lineCount; ++i) {
    const OutlineLine& line = view->lines[i];
    if (room < line.height) break;
    if (!Shown(line)) continue;
    tops[i] = y;
    y += line.height;
    room -= line.height;
  }
  return tops;
}

// The part of the view a record's drawn lines take, with the glyph beside
// them; empty when none of them is drawn.
Rect RecordRect(const OutlineView* view, const LaidRecord& r, const std::vector<int32_t>& tops) {
  Rect rect{};
  for (uint32_t i = r.first; i < r.end; ++i) {
    if (tops[i] < 0) continue;
    const OutlineLine& line = view->lines[i];
    const int32_t x = line.x;
    rect = RectUnion(rect, Rect{x, tops[i], x + line.width + kGlyphGap + kGlyphSize, tops[i] + line.height});
  }
  return rect;
}

// Whether every line of the record that shows is drawn with topLine at the top.
bool RecordDrawnWhole(const OutlineView* view, const LaidRecord& r, uint16_t topLine) {
  const std::vector<int32_t> tops = DrawnTops(view, topLine);
  for (uint32_t i = r.first; i < r.end; ++i) {
    if (Shown(view->lines[i]) && tops[i] < 0) return false;
  }
  return r.shown;
}

// The record a data offset names, or -1.
int32_t RecordAt(const std::vector<LaidRecord>& records, uint16_t textAt) {
  for (size_t i = 0; i < records.size(); ++i) {
    if (textAt != 0 && records[i].textAt == textAt) return static_cast<int32_t>(i);
  }
  return -1;
}

// Items are the records that show, top to bottom.
int32_t ItemOfRecord(const std::vector<LaidRecord>& records, int32_t record) {
  if (record < 0 || !records[static_cast<size_t>(record)].shown) return -1;
  int32_t item = 0;
  for (int32_t i = 0; i < record; ++i) item += records[static_cast<size_t>(i)].shown ? 1 : 0;
  return item;
}

int32_t RecordOfItem(const std::vector<LaidRecord>& records, int32_t item) {
  for (size_t i = 0; i < records.size() && item >= 0; ++i) {
    if (!records[i].shown) continue;
    if (item-- == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

// --- The keyboard cursor ---------------------------------------------------------------

// The focus frame around the cursor's record where it is drawn; none when
// it is scrolled away or there is no cursor.
void ShowCursorFrame() {
  if (!Chooser.dialog) return;
  const std::vector<LaidRecord> records = LaidRecords(Chooser.view);
  const int32_t at = RecordAt(records, Chooser.cursor);
  Rect rect{};
  if (at >= 0) {
    const std::vector<int32_t> tops = DrawnTops(Chooser.view, Chooser.view->topLine);
    rect = RecordRect(Chooser.view, records[static_cast<size_t>(at)], tops);
  }
  ShowKeyboardFocus(Chooser.dialog, RectIsEmpty(rect) ? nullptr : &rect);
}

// A cursor whose record a closed heading hid goes up to the nearest record
// that still shows (the heading, as a rule).
void KeepCursorOnShownRecord() {
  const std::vector<LaidRecord> records = LaidRecords(Chooser.view);
  int32_t at = RecordAt(records, Chooser.cursor);
  if (at < 0 || records[static_cast<size_t>(at)].shown) return;
  while (at >= 0 && !records[static_cast<size_t>(at)].shown) --at;
  Chooser.cursor = at >= 0 ? records[static_cast<size_t>(at)].textAt : 0;
  NotifyAccessible(Chooser.dialog, 0, kAccessibleFocusChanged, ItemOfRecord(records, at));
}

// After the view moved or its records opened or closed: the cursor on a
// record that shows, its frame in step, and listeners told.
void ViewChanged(uint8_t change) {
  KeepCursorOnShownRecord();
  ShowCursorFrame();
  NotifyAccessible(Chooser.dialog, 0, change, -1);
}

// Moves the view by the fewest lines that show the cursor's record whole,
// as far as the outline lets it; a record taller than the view shows from
// its first line.
void BringCursorIntoView() {
  OutlineView* view = Chooser.view;
  const std::vector<LaidRecord> records = LaidRecords(view);
  const int32_t at = RecordAt(records, Chooser.cursor);
  if (at < 0 || !records[static_cast<size_t>(at)].shown) return;
  const LaidRecord& r = records[static_cast<size_t>(at)];
  int32_t above = 0;  // shown lines above the record's first that shows
  for (uint32_t i = 0; i < r.firstShown; ++i) above += Shown(view->lines[i]) ? 1 : 0;
  int32_t top = view->topLine > view->shownCount ? view->maxTopLine : view->topLine;
  if (above < top) {
    top = above;
  } else {
    while (top < above && top < view->maxTopLine && !RecordDrawnWhole(view, r, static_cast<uint16_t>(top))) ++top;
  }
  if (ScrollOutline(view, top - view->topLine) != kOutlineOk) return;
  UpdateChooserScrollBar();
  NotifyAccessible(Chooser.dialog, 0, kAccessibleScrolled, -1);
}

void MoveCursor(const std::vector<LaidRecord>& records, int32_t record) {
  Chooser.cursor = records[static_cast<size_t>(record)].textAt;
  BringCursorIntoView();
  ShowCursorFrame();
  NotifyAccessible(Chooser.dialog, 0, kAccessibleFocusChanged, ItemOfRecord(records, record));
}

// Tab and Shift+Tab: the next or previous record that shows; the cursor
// stops at the ends. Without a cursor it comes to the first record drawn
// (Tab) or the last (Shift+Tab).
void StepCursor(int32_t direction) {
  if (!Chooser.view) return;
  const std::vector<LaidRecord> records = LaidRecords(Chooser.view);
  const auto count = static_cast<int32_t>(records.size());
  int32_t at = RecordAt(records, Chooser.cursor);
  if (at >= 0) {
    do {
      at += direction;
    } while (at >= 0 && at < count && !records[static_cast<size_t>(at)].shown);
    if (at < 0 || at >= count) return;
  } else {
    const std::vector<int32_t> tops = DrawnTops(Chooser.view, Chooser.view->topLine);
    const int32_t from = direction > 0 ? 0 : count - 1;
    for (int32_t i = from; i >= 0 && i < count && at < 0; i += direction) {
      if (!RectIsEmpty(RecordRect(Chooser.view, records[static_cast<size_t>(i)], tops))) at = i;
    }
    if (at < 0) return;
  }
  MoveCursor(records, at);
}

// Opens or closes a heading as a tap on its first line that shows does.
void ToggleRecord(const LaidRecord& r) {
  ToggleHeading(Chooser.view, r.firstShown);
  UpdateChooserScrollBar();
  ViewChanged(kAccessibleItemsChanged);
}

// --- The tree for assistive technology ----------------------------------------------------

int32_t ChooserPartCount(WindowHandle window) { return window && window == Chooser.dialog ? 1 : 0; }

bool DescribeChooser(WindowHandle window, int32_t part, AccessiblePart* out) {
  if (window != Chooser.dialog || part != 0) return false;
  out->kind = kAccessibleTree;
  out->state = kAccessibleFocused;
  out->name = kTreeName;
  out->rect = Chooser.rectangle;
  return true;
}

// A record's text as it is read: the stored text back to front (brackets
// mirrored, as every stored-reversed text), in the letter base's characters,
// without the spaces at its ends.
std::u16string ReadingText(const OutlineView* view, const LaidRecord& r) {
  const uint8_t* text = view->data.bytes.get() + r.textAt;
  const int32_t base = CurrentLetterBase();
  std::u16string name;
  for (uint32_t i = r.textLength; i-- > 0;) name.push_back(MirroredBracket(DisplayCharacter(text[i], base)));
  const size_t first = name.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  return name.substr(first, name.find_last_not_of(u' ') - first + 1);
}

bool DescribeChooserItems(WindowHandle window, int32_t part, std::vector<AccessibleItem>* out) {
  const OutlineView* view = Chooser.view;
  if (window != Chooser.dialog || part != 0 || !view) return false;
  const std::vector<LaidRecord> records = LaidRecords(view);
  const std::vector<int32_t> tops = DrawnTops(view, view->topLine);
  uint8_t topLevel = UINT8_MAX;
  for (const LaidRecord& r : records) topLevel = std::min(topLevel, r.level);
  out->clear();
  for (const LaidRecord& r : records) {
    if (!r.shown) continue;
    const OutlineLine& line = view->lines[r.firstShown];
    AccessibleItem item;
    item.name = ReadingText(view, r);
    item.rect = RecordRect(view, r, tops);
    item.level = r.level - topLevel;
    if (line.id & kIndexHeading) {
      item.state |= kAccessibleExpandable;
      if (line.flags & kOutlineOpen) item.state |= kAccessibleExpanded;
    } else if ((line.id & kIndexNumberMask) == Chooser.current) {
      item.state |= kAccessibleCurrent;
    }
    if (r.textAt == Chooser.cursor) item.state |= kAccessibleFocused;
    out->push_back(std::move(item));
  }
  return true;
}

bool ActOnChooser(WindowHandle window, int32_t part, int32_t index, uint8_t action) {
  return window == Chooser.dialog && part == 0 && ActOnChooserItem(index, action);
}

const AccessibleSource kChooserSource = {ChooserPartCount, DescribeChooser, nullptr, DescribeChooserItems,
                                         ActOnChooser};

// --- The dialog ------------------------------------------------------------------------------

// Enter or Space: what a tap on the cursor's record does. False when there
// is no cursor.
bool ActOnCursor() {
  const std::vector<LaidRecord> records = LaidRecords(Chooser.view);
  const int32_t item = ItemOfRecord(records, RecordAt(records, Chooser.cursor));
  if (item < 0) return false;
  ActOnChooserItem(item, kAccessibleActivate);
  return true;
}

// The client rectangle, its right edge moved left by the width of the own
// scroll bar that stands there.
Rect ChooserRectangle(WindowHandle dialog) {
  Rect r = GetClientRect(dialog);
  r.right -= GetSystemMetric(kMetricVerticalScrollWidth);
  return r;
}

}  // namespace

uint16_t ChooseSection(InstanceHandle, WindowHandle owner, uint16_t current, const FontSpec* fonts) {
  Chooser = {};
  Chooser.fontSpec = fonts;
  Chooser.result = current;
  Chooser.current = current;
  DialogBox(kTemplateChooser, owner, ChooserProc, 0);
  return Chooser.result;
}

void BuildChooserOutline() {
  ArticleBuffer outline = AddBookmarkChapter(LoadArticle(kIndexArticle, nullptr));
  const FontSpec fonts = Chooser.fontSpec ? *Chooser.fontSpec : FontSpec{};
  Chooser.view = CreateOutline(Chooser.surface, &Chooser.rectangle, fonts, 100);
  if (!Chooser.view) return;
  Chooser.view->glyphs = Reader.TreeGlyphs;
  LayOutOutline(Chooser.view, &outline, false);
  OpenPathTo(Chooser.view, Chooser.current);
  // The keyboard cursor starts on the current page's entry, the first one,
  // which the path just opened leads to.
  const std::vector<LaidRecord> records = LaidRecords(Chooser.view);
  for (const LaidRecord& r : records) {
    const uint16_t id = Chooser.view->lines[r.first].id;
    if (Chooser.current != 0 && !(id & kIndexHeading) && (id & kIndexNumberMask) == Chooser.current) {
      if (r.shown) Chooser.cursor = r.textAt;
      break;
    }
  }
  UpdateChooserScrollBar();
}

bool ActOnChooserItem(int32_t item, uint8_t action) {
  const std::vector<LaidRecord> records = LaidRecords(Chooser.view);
  const int32_t at = RecordOfItem(records, item);
  if (at < 0) return false;
  const LaidRecord& r = records[static_cast<size_t>(at)];
  const OutlineLine& line = Chooser.view->lines[r.firstShown];
  const bool heading = (line.id & kIndexHeading) != 0;
  const bool open = (line.flags & kOutlineOpen) != 0;
  switch (action) {
    case kAccessibleActivate:
      if (line.id & kIndexSelectable) {
        Chooser.result = static_cast<uint16_t>(line.id & kIndexNumberMask);
        EndDialog(Chooser.dialog, kIdOk);
        return true;
      }
      if (!heading) return false;
      ToggleRecord(r);
      return true;
    case kAccessibleExpand:
    case kAccessibleCollapse:
      if (!heading || open == (action == kAccessibleExpand)) return false;
      ToggleRecord(r);
      return true;
    case kAccessibleFocus: MoveCursor(records, at); return true;
    default: return false;
  }
}

void UpdateChooserScrollBar() {
  if (!Chooser.view) return;
  SetScrollInfo(Chooser.dialog, 0, Chooser.view->maxTopLine, 0, Chooser.view->topLine, true);
}

void FullScreenDialog(WindowHandle dialog, uint32_t flags) {
  SetUpFullScreenDialog(dialog, Reader.FullScreen ? flags : flags | kDoneButton);
  if (!Reader.FullScreen) return;
  const Rect r = GetWindowRect(dialog);
  MoveWindow(dialog, {r.left, 0, r.left + r.right, r.bottom}, false);
}

intptr_t ChooserProc(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  switch (notice) {
    case kNoticeInitDialog:
      Chooser.dialog = dialog;
      Chooser.surface = GetWindowSurface(dialog);
      Chooser.rectangle = ChooserRectangle(dialog);
      SetAccessibleSource(dialog, &kChooserSource);
      BuildChooserOutline();
      FullScreenDialog(dialog, kChooserFullScreenFlags);
      return 0;
    case kNoticeSize: {
      Chooser.rectangle = ChooserRectangle(dialog);
      OutlineView* view = Chooser.view;
      if (!view) return 0;
      // The cursor stays in view through a new size when it was in view
      // before, and comes into view at the first size, when the dialog opens.
      const std::vector<LaidRecord> before = LaidRecords(view);
      const int32_t at = RecordAt(before, Chooser.cursor);
      const bool follow =
          at >= 0 && (!Chooser.sized || RecordDrawnWhole(view, before[static_cast<size_t>(at)], view->topLine));
      Chooser.sized = true;
      uint16_t* open = SaveOpenHeadings(view);
      const auto size = static_cast<uint32_t>(lParam);
      ResizeOutline(view, static_cast<int32_t>(size & 0xFFFF), static_cast<int32_t>(size >> 16));
      RestoreOpenHeadings(view, open);
      PlatformFree(open);
      if (view->maxTopLine == 0) view->topLine = 0;
      DrawOutline(view, true);
      UpdateChooserScrollBar();
      if (follow) BringCursorIntoView();
      ViewChanged(kAccessibleScrolled);
      return 0;
    }
    case kNoticeEraseBackground:
      FillRect(reinterpret_cast<SurfaceHandle>(wParam), Chooser.rectangle, GetStockBrush(kWhiteBrush));
      InvalidateRect(dialog, &Chooser.rectangle, false);
      return 1;
    case kNoticePaint: {
      Rect dirty;
      BeginPaint(dialog, &dirty);
      DrawOutline(Chooser.view, true);
      EndPaint(dialog);
      return 0;
    }
    case kNoticeActivate:
      if (Low16(wParam) == 1 && Reader.TaskBarWindow) ShowWindow(Reader.TaskBarWindow, kShowHide);
      return 0;
    case kNoticeDestroy:
      ReleaseWindowSurface(dialog, Chooser.surface);
      Chooser.surface = nullptr;
      DestroyOutline(Chooser.view);
      Chooser.view = nullptr;
      return 0;
    case kNoticeKeyDown: {
      int moved = 1;
      switch (wParam) {
        case kKeyUp:
        case kKeyPageUp: moved = ScrollOutline(Chooser.view, -1); break;
        case kKeyDown:
        case kKeyPageDown: moved = ScrollOutline(Chooser.view, 1); break;
        case kKeyTab: StepCursor(lParam & 1 ? -1 : 1); return 0;
        case kKeyReturn:
          // Enter without a cursor is OK.
          if (!ActOnCursor()) EndDialog(dialog, kIdOk);
          return 0;
        case kKeySpace: ActOnCursor(); return 0;
        default: return 1;
      }
      UpdateChooserScrollBar();
      if (moved == kOutlineOk) ViewChanged(kAccessibleScrolled);
      return 0;
    }
    case kNoticeCommand:
      if (Low16(wParam) == kIdOk) {
        // Enter (the key's OK) acts on the cursor's record when there is one.
        if (Low16(wParam >> 16) == kCommandByKey && ActOnCursor()) return 1;
        EndDialog(dialog, kIdOk);
        return 1;
      }
      if (Low16(wParam) == kIdCancel) {
        Chooser.result = 0;
        EndDialog(dialog, kIdCancel);
        return 1;
      }
      return 0;
    case kNoticeVerticalScroll: {
      const OutlineView* view = Chooser.view;
      const int32_t delta = view ? ScrollRequestDelta(Low16(wParam), static_cast<int16_t>(Low16(wParam >> 16)),
                                                      view->topLine, view->drawnLines)
                                 : 0;
      const int moved = delta != 0 ? ScrollOutline(Chooser.view, delta) : 1;
      DefaultProcedure(dialog, notice, wParam, lParam);
      if (delta != 0) UpdateChooserScrollBar();
      if (moved == kOutlineOk) ViewChanged(kAccessibleScrolled);
      return 1;
    }
    case kNoticeStylusDown: {
      const auto at = static_cast<uintptr_t>(lParam);
      const int32_t hit = HitTestOutline(Chooser.view, Low16(at), Low16(at >> 16));
      if (hit > 0) {
        Chooser.result = static_cast<uint16_t>(hit);
        EndDialog(dialog, kIdOk);
      } else if (hit < 0) {
        UpdateChooserScrollBar();
        if (hit != kOutlineBelowLines) ViewChanged(kAccessibleItemsChanged);
      }
      return 0;
    }
    default: return 0;
  }
}
