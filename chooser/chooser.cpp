// The "Choose Section" dialog: the outline of the volume drawn on the
// dialog's kept surface, headings opened and closed by a tap, an entry
// chosen by a tap, paging by keys and the dialog's own scroll bar.
#include "chooser/chooser.h"

#include "bookmarks/bookmarks.h"
#include "platform/memory.h"
#include "platform/shell.h"
#include "reader/state.h"
#include "resources/ids.h"

ChooserState Chooser;

namespace {

constexpr uint32_t kDoneButton = 0x01;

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
  UpdateChooserScrollBar();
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
      BuildChooserOutline();
      FullScreenDialog(dialog, kChooserFullScreenFlags);
      return 0;
    case kNoticeSize: {
      Chooser.rectangle = ChooserRectangle(dialog);
      OutlineView* view = Chooser.view;
      if (!view) return 0;
      uint16_t* open = SaveOpenHeadings(view);
      const auto size = static_cast<uint32_t>(lParam);
      ResizeOutline(view, static_cast<int32_t>(size & 0xFFFF), static_cast<int32_t>(size >> 16));
      RestoreOpenHeadings(view, open);
      PlatformFree(open);
      if (view->maxTopLine == 0) view->topLine = 0;
      DrawOutline(view, true);
      UpdateChooserScrollBar();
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
    case kNoticeKeyDown:
      switch (wParam) {
        case kKeyUp:
        case kKeyPageUp: ScrollOutline(Chooser.view, -1); break;
        case kKeyDown:
        case kKeyPageDown: ScrollOutline(Chooser.view, 1); break;
        default: return 1;
      }
      UpdateChooserScrollBar();
      return 0;
    case kNoticeCommand:
      if (Low16(wParam) == kIdOk) {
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
      if (delta != 0) ScrollOutline(Chooser.view, delta);
      DefaultProcedure(dialog, notice, wParam, lParam);
      if (delta != 0) UpdateChooserScrollBar();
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
      }
      return 0;
    }
    default: return 0;
  }
}
