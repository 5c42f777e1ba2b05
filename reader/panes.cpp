// The pane arrangement: creation, geometry, the commentary area, painting,
// scroll bars and tap paging.
#include "reader/panes.h"

#include <algorithm>

#include "platform/accessible.h"
#include "reader/accessible.h"
#include "reader/main_window.h"
#include "reader/settings.h"

namespace {

constexpr int32_t kPaneCapacity = 100;

// The gutter and the commentary share come from the settings and may hold
// any 32-bit number. The arrangement bounds what they give: a gutter of
// kGutterLimit either way already moves what it moves beyond any screen, and
// kCommentaryLimit is more than the available height can reach with such a
// gutter, so a taller commentary already starts far above the window. Every
// pixel value then stays well within 32 bits.
constexpr int32_t kGutterLimit = 1 << 16;
constexpr int64_t kCommentaryLimit = 1 << 18;

int32_t Gutter() { return std::clamp(Reader.SurroundingGutter, -kGutterLimit, kGutterLimit); }

void ShowLoadFailure(WindowHandle owner) { MessageBox(owner, u"Resource not found", u"Error", kMbIconExclamation); }

}  // namespace

int32_t PageUnits(const TextPane* pane, uint32_t fieldShift) {
  const uint32_t field = (Reader.Flags >> fieldShift) & 7;
  // Settings 2 and 4 page by half a view; the others by a whole view less the one unit that stays in sight.
  return field == 2 || field == 4 ? pane->drawnUnits / 2 : pane->drawnUnits - 1;
}

void CreatePanes(WindowHandle window) {
  const int32_t gutter = Gutter();
  SurfaceHandle surface = GetWindowSurface(window);
  Rect topRect = GetClientRect(window);
  if (Reader.MenuBarOnBottom) {
    topRect.bottom -= Reader.BarHeight;
  } else {
    topRect.top += Reader.BarHeight;
  }
  // One gutter before the top and left edges, two before the bottom and right ones. These are only the
  // first sizes: ArrangePanes gives the panes their real ones at the first size notice.
  if (topRect.bottom - topRect.top > 2 * gutter) {
    topRect.top += gutter;
    topRect.bottom -= 2 * gutter;
  }
  if (topRect.right - topRect.left > 2 * gutter) {
    topRect.left += gutter;
    topRect.right -= 2 * gutter;
  }
  Reader.CommentaryRect.left = topRect.left;
  Reader.CommentaryRect.right = topRect.right;
  CheckMenuRadioItem(MainMenu(kMenuBarTamrel), kCommandShareNone, kCommandShareThreeQuarters,
                     static_cast<uint16_t>(static_cast<uint32_t>(Reader.BottomSection) + kCommandShareBase));

  Reader.BottomPane = CreatePane(surface, &Reader.CommentaryRect, Reader.FontSpec, kPaneCapacity);
  if (Reader.BottomPane) {
    const Rect at = {Reader.CommentaryRect.right, Reader.CommentaryRect.top, Reader.CommentaryRect.right,
                     Reader.CommentaryRect.top};
    Reader.BottomScrollBar = CreateScrollBar(window, u"Top", at);
    Reader.TopScrollBar = CreateScrollBar(window, u"Bottom", at);
    // Assistive technology reads each bar by the pane it scrolls.
    SetAccessibleName(Reader.TopScrollBar, u"Text");
    SetAccessibleName(Reader.BottomScrollBar, u"Commentary");
    Reader.ActiveScrollBar = Reader.TopScrollBar;
  }

  Reader.TopPane = CreatePane(surface, &topRect, Reader.FontSpec, kPaneCapacity);
  if (!Reader.TopPane) return;
  ArticleBuffer article = LoadArticle(Reader.Lesson, nullptr);
  if (!article) {
    ShowLoadFailure(window);
    return;
  }
  LayOutArticle(Reader.TopPane, &article, true);
  Reader.TopPane->topLine = Reader.LastPosition;
  LoadCommentary(window);
  if (Reader.BottomPane) Reader.BottomPane->topLine = Reader.BottomSectionLastPosition;
  UpdateScrollBars();
}

void LoadCommentary(WindowHandle window) {
  ArticleBuffer article = LoadArticle(Reader.Lesson + 1, nullptr);
  if (!article) {
    ShowLoadFailure(window);
    return;
  }
  if (!Reader.BottomPane) return;
  LayOutArticle(Reader.BottomPane, &article, true);
  Reader.BottomPane->topLine = 0;
}

int32_t CommentaryHeight(int32_t available) {
  // The share is kept as 10 x numerator + denominator: 12 is a half, 34 three quarters, 1 none.
  const int32_t numerator = Reader.BottomSection / 10;
  const int32_t denominator = Reader.BottomSection % 10;
  if (denominator == 0) return 0;
  const int64_t height = int64_t{available} * numerator / denominator;
  return static_cast<int32_t>(std::clamp(height, -kCommentaryLimit, kCommentaryLimit));
}

bool CommentaryShown() { return Reader.BottomSection / 10 > 0 && Reader.BottomSection % 10 > 0; }

void ArrangePanes(WindowHandle, uint32_t size) {
  const int32_t gutter = Gutter();
  int32_t width = 0;
  int32_t height = 0;
  if (size == UseLastSize) {
    width = Reader.LastClientSize[0];
    height = Reader.LastClientSize[1];
  } else {
    width = static_cast<int32_t>(size & 0xFFFF);
    height = static_cast<int32_t>(size >> 16);
    Reader.LastClientSize[0] = width;
    Reader.LastClientSize[1] = height;
  }
  // A gutter on each side: before the panes, and between them and the window's edge or the scroll bars.
  if (width > 2 * gutter) width -= 2 * gutter;
  if (height > 2 * gutter) height -= 2 * gutter;

  TextPane* top = Reader.TopPane;
  if (!top) return;
  if (top->width == width && top->height == height) return;

  const int32_t available = height - Reader.BarHeight;
  const int32_t barWidth = GetSystemMetric(kMetricVerticalScrollWidth);
  const int32_t commentaryHeight = CommentaryHeight(available);
  Rect& commentary = Reader.CommentaryRect;
  commentary.right = commentary.left + width - barWidth;
  // The top pane (its share less two rows), the red separator row and two pale rows lie above: hence + 1.
  commentary.top = top->y + available - commentaryHeight + 1;
  commentary.bottom = top->y + available - gutter;

  if (TextPane* bottom = Reader.BottomPane) {
    // Half a gutter of pale margin above the commentary's text.
    bottom->y = commentary.top + gutter / 2;
    // The commentary's share gives one row to the second pale row above it.
    ResizePane(bottom, width - barWidth, commentaryHeight - 1);
  }
  const int32_t barX = commentary.right + gutter;
  if (Reader.TopScrollBar) {
    // From two rows above the top margin down to the row above the separator.
    const int32_t barTop = top->y - gutter - 2;
    MoveWindow(Reader.TopScrollBar, {barX, barTop, barX + barWidth, barTop + available - commentaryHeight + gutter},
               true);
  }
  if (Reader.BottomScrollBar && Reader.BottomPane) {
    // From the first pale row below the separator (two rows above the commentary rectangle) down the
    // pane's height and a gutter more.
    const int32_t barTop = commentary.top - 2;
    MoveWindow(Reader.BottomScrollBar, {barX, barTop, barX + barWidth, barTop + Reader.BottomPane->height + gutter + 2},
               true);
  }
  // The last two rows of the top pane's share hold the separator and the first pale row.
  ResizePane(top, width - barWidth, available - commentaryHeight - 2);
  UpdateScrollBars();
}

void DrawCommentaryArea(SurfaceHandle surface) {
  const int32_t gutter = Gutter();
  const int32_t barWidth = GetSystemMetric(kMetricVerticalScrollWidth);
  const Rect& commentary = Reader.CommentaryRect;

  PenHandle palePen = CreateSolidPen(kCommentaryBackground);
  BrushHandle paleBrush = CreateSolidBrush(kCommentaryBackground);
  PenHandle oldPen = SelectPen(surface, palePen);
  BrushHandle oldBrush = SelectBrush(surface, paleBrush);
  // The pale background from the first row below the separator (two above the commentary rectangle), over
  // the gutters either side and down past the usable area's bottom.
  DrawRectangle(surface, {commentary.left - gutter, commentary.top - 2, commentary.right + gutter,
                          commentary.bottom + 2 * gutter});
  SelectPen(surface, oldPen);
  DeletePen(palePen);

  PenHandle redPen = CreateSolidPen(kSeparatorColour);
  SelectPen(surface, redPen);
  // The one-row red separator directly above the pale background, across the panes and the scroll bars.
  DrawRectangle(surface, {commentary.left - gutter, commentary.top - 3, commentary.right + barWidth + gutter,
                          commentary.top - 2});
  SelectPen(surface, oldPen);
  DeletePen(redPen);
  SelectBrush(surface, oldBrush);
  DeleteBrush(paleBrush);

  const int32_t mode = SetBackgroundMode(surface, kTransparent);
  if (Reader.BottomPane) DrawPane(Reader.BottomPane, false);
  SetBackgroundMode(surface, mode);
}

void PaintPanes(SurfaceHandle surface, WindowHandle window, uint32_t flags) {
  const bool begun = surface == nullptr;
  Rect dirty{};
  if (begun) surface = BeginPaint(window, &dirty);
  if ((flags & kPaintTopPane) && Reader.TopPane) DrawPane(Reader.TopPane, (flags & kPaintClearTop) != 0);
  if (flags & kPaintCommentary) DrawCommentaryArea(surface);
  if (begun) EndPaint(window);
  TellPaneChanges();
}

void RepaintPanes(WindowHandle window, uint32_t flags) {
  // The panes belong to the main window, whichever window asks: a search
  // run from its dialog shows the hit there, not on the dialog.
  if (Reader.MainWindow) window = Reader.MainWindow;
  SurfaceHandle surface = GetWindowSurface(window);
  PaintPanes(surface, window, flags);
  ReleaseWindowSurface(window, surface);
  UpdateScrollBars();
}

void UpdateScrollBar(WindowHandle bar) {
  if ((Reader.Flags & kFlagScrollBars) == 0) return;
  const TextPane* pane = ActingPane();
  if (!pane || !bar) return;
  SetScrollInfo(bar, 0, pane->maxTopLine, 0, pane->topLine, true);
}

void UpdateScrollBars() {
  TextPane* focused = Reader.FocusedPane;
  Reader.FocusedPane = Reader.TopPane;
  UpdateScrollBar(Reader.TopScrollBar);
  Reader.FocusedPane = Reader.BottomPane;
  UpdateScrollBar(Reader.BottomScrollBar);
  Reader.FocusedPane = focused;
}

bool HitTestPane(const TextPane* pane, int32_t x, int32_t y) {
  // The zone takes in the gutter left, right and above the pane, not below it.
  const int32_t gutter = Gutter();
  return pane->x - gutter <= x && x <= pane->x + pane->width + gutter && pane->y - gutter <= y &&
         y <= pane->y + pane->height;
}

bool TapScrollPane(WindowHandle, TextPane* pane, int32_t x, int32_t y, bool redraw) {
  if (!HitTestPane(pane, x, y)) return false;
  Reader.FocusedPane = pane;
  Reader.ActiveScrollBar = pane == Reader.BottomPane ? Reader.BottomScrollBar : Reader.TopScrollBar;
  if ((Reader.Flags & kFlagTapScrolling) == 0) return false;
  const bool before =
      (Reader.Flags & kFlagTapVertical) ? y < pane->y + pane->height / 2 : x < pane->x + pane->width / 2;
  int32_t page = PageUnits(pane, kFlagTapPageShift);
  if (page < 0) page = -page;
  ScrollPane(pane, before ? -page : page, redraw);
  UpdateScrollBar(Reader.ActiveScrollBar);
  return true;
}
