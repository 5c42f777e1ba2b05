// The pane arrangement: creation, geometry, the commentary area, painting,
// scroll bars and tap paging.
#include "reader/panes.h"

#include <algorithm>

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

void ShowLoadFailure(WindowHandle owner) {
  MessageBox(owner, u"Resource not found", u"Error", kMbIconExclamation);
}

}  // namespace

int32_t PageUnits(const TextPane* pane, uint32_t fieldShift) {
  const uint32_t field = (Reader.Flags >> fieldShift) & 7;
  return field == 2 || field == 4 ? pane->drawnUnits / 2 : pane->drawnUnits - 1;
}

void CreatePanes(WindowHandle window) {
  const int32_t g = Gutter();
  SurfaceHandle surface = GetWindowSurface(window);
  Rect r = GetClientRect(window);
  if (Reader.MenuBarOnBottom) {
    r.bottom -= Reader.BarHeight;
  } else {
    r.top += Reader.BarHeight;
  }
  if (r.bottom - r.top > 2 * g) {
    r.top += g;
    r.bottom -= 2 * g;
  }
  if (r.right - r.left > 2 * g) {
    r.left += g;
    r.right -= 2 * g;
  }
  Reader.CommentaryRect.left = r.left;
  Reader.CommentaryRect.right = r.right;
  CheckMenuRadioItem(MainMenu(kShareButton), kFirstShareItem, kLastShareItem,
                     static_cast<uint16_t>(static_cast<uint32_t>(Reader.BottomSection) + kShareItemBase));

  Reader.BottomPane = CreatePane(surface, &Reader.CommentaryRect, Reader.FontSpec, kPaneCapacity);
  if (Reader.BottomPane) {
    const Rect at = {Reader.CommentaryRect.right, Reader.CommentaryRect.top, Reader.CommentaryRect.right,
                     Reader.CommentaryRect.top};
    Reader.BottomScrollBar = CreateScrollBar(window, u"Top", at);
    Reader.TopScrollBar = CreateScrollBar(window, u"Bottom", at);
    Reader.ActiveScrollBar = Reader.TopScrollBar;
  }

  Reader.TopPane = CreatePane(surface, &r, Reader.FontSpec, kPaneCapacity);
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
  const int32_t denominator = Reader.BottomSection % 10;
  if (denominator == 0) return 0;
  const int64_t height = int64_t{available} * (Reader.BottomSection / 10) / denominator;
  return static_cast<int32_t>(std::clamp(height, -kCommentaryLimit, kCommentaryLimit));
}

void ArrangePanes(WindowHandle, uint32_t size) {
  const int32_t g = Gutter();
  int32_t w = 0;
  int32_t h = 0;
  if (size == UseLastSize) {
    w = Reader.LastClientSize[0];
    h = Reader.LastClientSize[1];
  } else {
    w = static_cast<int32_t>(size & 0xFFFF);
    h = static_cast<int32_t>(size >> 16);
    Reader.LastClientSize[0] = w;
    Reader.LastClientSize[1] = h;
  }
  if (w > 2 * g) w -= 2 * g;
  if (h > 2 * g) h -= 2 * g;

  TextPane* top = Reader.TopPane;
  if (!top) return;
  if (top->width == w && top->height == h) return;

  const int32_t a = h - Reader.BarHeight;
  const int32_t s = GetSystemMetric(kMetricVerticalScrollWidth);
  const int32_t b = CommentaryHeight(a);
  Rect& c = Reader.CommentaryRect;
  c.right = c.left + w - s;
  c.top = top->y + a - b + 1;
  c.bottom = top->y + a - g;

  if (TextPane* bottom = Reader.BottomPane) {
    bottom->y = c.top + g / 2;
    ResizePane(bottom, w - s, b - 1);
  }
  const int32_t barX = c.right + g;
  if (Reader.TopScrollBar) {
    const int32_t y = top->y - g - 2;
    MoveWindow(Reader.TopScrollBar, {barX, y, barX + s, y + a - b + g}, true);
  }
  if (Reader.BottomScrollBar && Reader.BottomPane) {
    const int32_t y = c.top - 2;
    MoveWindow(Reader.BottomScrollBar, {barX, y, barX + s, y + Reader.BottomPane->height + g + 2}, true);
  }
  ResizePane(top, w - s, a - b - 2);
  UpdateScrollBars();
}

void DrawCommentaryArea(SurfaceHandle surface) {
  const int32_t g = Gutter();
  const int32_t s = GetSystemMetric(kMetricVerticalScrollWidth);
  const Rect& c = Reader.CommentaryRect;

  PenHandle palePen = CreateSolidPen(kCommentaryBackground);
  BrushHandle paleBrush = CreateSolidBrush(kCommentaryBackground);
  PenHandle oldPen = SelectPen(surface, palePen);
  BrushHandle oldBrush = SelectBrush(surface, paleBrush);
  DrawRectangle(surface, {c.left - g, c.top - 2, c.right + g, c.bottom + 2 * g});
  SelectPen(surface, oldPen);
  DeletePen(palePen);

  PenHandle redPen = CreateSolidPen(kSeparatorColour);
  SelectPen(surface, redPen);
  DrawRectangle(surface, {c.left - g, c.top - 3, c.right + s + g, c.top - 2});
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
  const int32_t g = Gutter();
  return pane->x - g <= x && x <= pane->x + pane->width + g && pane->y - g <= y && y <= pane->y + pane->height;
}

bool TapScrollPane(WindowHandle, TextPane* pane, int32_t x, int32_t y, bool redraw) {
  if (!HitTestPane(pane, x, y)) return false;
  Reader.FocusedPane = pane;
  Reader.ActiveScrollBar = pane == Reader.BottomPane ? Reader.BottomScrollBar : Reader.TopScrollBar;
  if ((Reader.Flags & kFlagTapScrolling) == 0) return false;
  const bool before = (Reader.Flags & kFlagTapVertical) ? y < pane->y + pane->height / 2
                                                       : x < pane->x + pane->width / 2;
  int32_t n = PageUnits(pane, kFlagTapPageShift);
  if (n < 0) n = -n;
  ScrollPane(pane, before ? -n : n, redraw);
  UpdateScrollBar(Reader.ActiveScrollBar);
  return true;
}
