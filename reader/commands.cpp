// Commands, keys, scroll requests, taps and article stepping.
#include "reader/commands.h"

#include "bookmarks/bookmarks.h"
#include "chooser/chooser.h"
#include "content/letters.h"
#include "dialogs/dialogs.h"
#include "export/export.h"
#include "reader/accessible.h"
#include "reader/panes.h"
#include "reader/settings.h"
#include "search/search.h"

namespace {

// Scrolls the acting pane by n without letting it draw, repaints it when its
// top line moved, and refreshes the active scroll bar.
void ScrollActingPane(WindowHandle window, int32_t n) {
  // With no acting pane there is nothing to scroll, and the scroll bar is left as it is.
  TextPane* pane = ActingPane();
  if (!pane) return;
  // ScrollPane is asked not to draw, so a change in the top line is the only sign that a repaint
  // is needed; an unchanged line skips the repaint.
  const uint16_t before = pane->topLine;
  ScrollPane(pane, n, false);
  if (pane->topLine != before) RepaintPanes(window, pane == Reader.TopPane ? kPaintTopScrolled : kPaintBottomScrolled);
  UpdateScrollBar(Reader.ActiveScrollBar);
}

void ChangeShare(WindowHandle window, uint16_t id) {
  // The command's offset from kCommandShareBase is the stored share, kept as 10 x numerator +
  // denominator (12 is a half), as CommentaryHeight decodes it.
  const int32_t share = id - kCommandShareBase;
  if (share == Reader.BottomSection) return;
  Reader.BottomSection = share;
  // UseLastSize lays the panes out again from the last client size stored by a size notice.
  ArrangePanes(window, UseLastSize);
  RepaintPanes(window, kPaintAfterShare);
  CheckMenuRadioItem(MainMenu(kMenuBarTamrel), kCommandShareNone, kCommandShareThreeQuarters, id);
}

// Tab, with or without Shift: the other pane becomes the acting one, as a
// use of its scroll bar makes it; with no commentary shown the page stays
// (or becomes) the acting pane. The focus frame shows it from now on.
void TabToOtherPane() {
  TextPane* next = Reader.TopPane;
  // The bottom pane is chosen only when the page is acting and a commentary is shown; every other
  // case lands on the top pane.
  if (ActingPane() == Reader.TopPane && Reader.BottomPane && CommentaryShown()) next = Reader.BottomPane;
  if (!next) return;
  Reader.FocusedPane = next;
  Reader.ActiveScrollBar = next == Reader.BottomPane ? Reader.BottomScrollBar : Reader.TopScrollBar;
  NoteKeyboardMovedPane();
}

}  // namespace

int HandleCommand(WindowHandle window, uint16_t id) {
  switch (id) {
    case kCommandIndexAlias:
    case kCommandIndex: {
      const uint16_t chosen = ChooseSection(Reader.Instance, Reader.MainWindow, Reader.Lesson, &Reader.FontSpec);
      // A result of 0, or the article already shown, loads nothing.
      if (chosen != 0 && chosen != Reader.Lesson) GoToArticle(window, chosen);
      return 0;
    }
    // Each article's commentary is the next number (LoadCommentary loads Lesson + 1), so stepping
    // by 2 skips it: from 5, Next goes to 7.
    case kCommandNextArticle: StepArticle(window, 2); return 0;
    case kCommandPreviousArticle: StepArticle(window, -2); return 0;
    case kCommandSearch: SearchDialog(Reader.MainWindow, 0); return 0;
    case kCommandSearchAgain: SearchAgain(Reader.MainWindow); return 0;
    case kCommandReverse:
      SyncReverseCheck(kMenuCheckToggle);
      RepaintPanes(window, kPaintEverything);
      return 0;
    case kCommandBookmark:
      // The current state is passed so that the bookmark flips; the check mark is then read back
      // from the new state.
      ToggleBookmark(IsBookmarked());
      SyncBookmarkCheck();
      return 0;
    case kCommandCheckForUpdates: CheckForUpdates(Reader.MainWindow); return 0;
    case kCommandShareNone:
    case kCommandShareHalf:
    case kCommandShareThird:
    case kCommandShareQuarter:
    case kCommandShareTwoThirds:
    case kCommandShareThreeQuarters: ChangeShare(window, id); return 0;
    case kCommandAbout: AboutBox(window, 0); return 0;
    // Destroying the main window goes through kNoticeDestroy, which saves the settings and quits.
    case kCommandExit: DestroyWindow(Reader.MainWindow); return 0;
    case kCommandFont:
      // The panes take the new font only when the dialog returns 1.
      if (FontDialog(window, &Reader.FontSpec) == 1) {
        if (Reader.TopPane) SetPaneFont(Reader.TopPane, Reader.FontSpec);
        if (Reader.BottomPane) SetPaneFont(Reader.BottomPane, Reader.FontSpec);
      }
      return 0;
    case kCommandCopy: ExportArticle(ActingPane(), false); return 0;
    case kCommandAppend: ExportArticle(ActingPane(), true); return 0;
    default: return 1;
  }
}

int HandleKey(WindowHandle window, uint32_t key) {
  TextPane* pane = ActingPane();
  switch (key) {
    case kKeyReturn:
      // Return repeats the last search only once a search string exists.
      if (Reader.SearchString[0] != 0) SearchAgain(window);
      return 0;
    case kKeyPageUp:
      if (pane) ScrollActingPane(window, -PageUnits(pane, kFlagKeyPageShift));
      return 0;
    case kKeyPageDown:
      if (pane) ScrollActingPane(window, PageUnits(pane, kFlagKeyPageShift));
      return 0;
    case kKeyHome:
      if (pane) ScrollActingPane(window, pane->topLine != 0 ? -pane->topLine : -PageUnits(pane, kFlagKeyPageShift));
      return 0;
    case kKeyEnd:
      // From any top line, a step of maxTopLine asks for at least the distance to the last top
      // line.
      if (pane) ScrollActingPane(window, pane->maxTopLine != 0 ? pane->maxTopLine : PageUnits(pane, kFlagKeyPageShift));
      return 0;
    case kKeyLeft: StepArticle(window, -2); return 0;
    case kKeyRight: StepArticle(window, 2); return 0;
    case kKeyTab: TabToOtherPane(); return 0;
    case kKeyUp: ScrollActingPane(window, -1); return 0;
    case kKeyDown: ScrollActingPane(window, 1); return 0;
    default: return 1;
  }
}

void HandleScroll(WindowHandle window, uint16_t request, int16_t position, WindowHandle bar) {
  uint32_t flags = kPaintTopScrolled;
  if (bar != nullptr && bar == Reader.BottomScrollBar) {
    Reader.ActiveScrollBar = Reader.BottomScrollBar;
    Reader.FocusedPane = Reader.BottomPane;
    // The commentary's scroll bar repaints both panes, neither cleared.
    flags = kPaintCommentary | kPaintTopPane;  // 3
  } else {
    Reader.ActiveScrollBar = Reader.TopScrollBar;
    Reader.FocusedPane = Reader.TopPane;
  }
  // ActingPane is read after FocusedPane is set, so it is the pane of the bar that sent the
  // request.
  TextPane* pane = ActingPane();
  // The scroll bar's page is always the units drawn last less one; the Flags
  // page sizes are for keys and taps.
  const int32_t n = pane ? ScrollRequestDelta(request, position, pane->topLine, pane->drawnUnits - 1) : 0;
  if (n != 0) {
    const uint16_t before = pane->topLine;
    ScrollPane(pane, n, false);
    if (pane->topLine != before) RepaintPanes(window, flags);
  }
  // The request goes in the low half and the position in the high half. The position is cast to 16
  // bits first, so that -1 gives 0xFFFF << 16 and does not fill the upper bits with ones.
  const auto wParam = static_cast<uintptr_t>(request) | static_cast<uintptr_t>(static_cast<uint16_t>(position)) << 16;
  DefaultProcedure(window, kNoticeVerticalScroll, wParam, reinterpret_cast<intptr_t>(bar));
  // The bar is refreshed only after a real scroll request, and after the default handling.
  if (n != 0) UpdateScrollBar(Reader.ActiveScrollBar);
}

void HandleTap(WindowHandle window, uint16_t x, uint16_t y) {
  if (!Reader.TopPane) return;
  // The top pane is tried first and draws itself. A tap outside it, or with tap scrolling off,
  // falls through to the commentary.
  if (TapScrollPane(window, Reader.TopPane, x, y, true)) return;
  // The commentary is repainted through the commentary area, because its pale background is drawn
  // there and not by the pane.
  if (Reader.BottomPane && TapScrollPane(window, Reader.BottomPane, x, y, false))
    RepaintPanes(window, kPaintCommentary);
}

void SetCurrentArticle(uint16_t n) {
  // 0 keeps a stored article; with none stored (Lesson 0) it picks article 1.
  if (n == 0) {
    if (Reader.Lesson != 0) return;
    n = 1;
  }
  // Choosing the article already shown keeps its saved position; a new article starts at position
  // 0.
  if (n == Reader.Lesson) return;
  Reader.Lesson = n;
  Reader.LastPosition = 0;
}

int GoToArticle(WindowHandle window, uint32_t n) {
  // On a failed load Lesson goes back to this value, so the panes keep showing the old article.
  const uint16_t remembered = Reader.Lesson;
  if (n != KeepArticle) SetCurrentArticle(static_cast<uint16_t>(n));
  ArticleBuffer article = LoadArticle(Reader.Lesson, nullptr);
  if (!article) {
    Reader.Lesson = remembered;
    return 1;
  }
  if (Reader.TopPane) {
    LayOutArticle(Reader.TopPane, &article, true);
    Reader.TopPane->topLine = 0;
  }
  // With KeepArticle the commentary pane is left as it stands.
  if (n != KeepArticle) LoadCommentary(window);
  RepaintPanes(window, kPaintEverything);
  SyncBookmarkCheck();
  return 0;
}

void StepArticle(WindowHandle window, int32_t delta) {
  int32_t n = Reader.Lesson + delta;
  // From 413 + 2 = 415 it wraps to 1; from 1 - 2 = -1 it becomes kArticleCount - 1.
  if (n > kArticleCount) {
    n = 1;
  } else if (n < 1) {
    n = kArticleCount - 1;
  }
  GoToArticle(window, static_cast<uint32_t>(n));
}

void SyncReverseCheck(MenuCheckMode mode) {
  const int checked = SetMenuCheck(MainMenu(kMenuBarGo), mode, kCommandReverse, (Reader.Flags & kFlagReverse) != 0);
  // Flags bit kFlagReverse follows whatever state the mark ends in, whether the mark was set or
  // toggled.
  Reader.Flags = checked ? Reader.Flags | kFlagReverse : Reader.Flags & ~kFlagReverse;
}

void SyncBookmarkCheck() { SetMenuCheck(MainMenu(kMenuBarGo), kMenuCheckSet, kCommandBookmark, IsBookmarked() != 0); }
