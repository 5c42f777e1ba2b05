// The conformance table of notice sequences, run by both test programs; see
// tests/notice_conformance.h.
//
// Each row is written from what platform/window.h promises, not from what
// either backend does: a difference is a fault of the backend that shows it.
//
// Sections: the calls; the notices expected; the table; running a case.
#include "tests/notice_conformance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/rect.h"
#include "platform/resources.h"
#include "platform/surface.h"

namespace {

// --- The calls ------------------------------------------------------------------------

// A private notice the procedures watch for, posted and sent by the cases.
constexpr uint32_t kPrivate = 0x0400;
// The start parameter at which the class's procedure refuses kNoticeCreate.
constexpr intptr_t kRefuse = 13;

// Flags of kCreate.
constexpr int32_t kVisible = 1;
constexpr int32_t kKeepOnResize = 2;  // of the class without redrawOnResize

// What a dialog's procedure does when its private notice comes, once it is
// shown and running.
enum Script : int32_t {
  kEndWith5,     // EndDialog(5)
  kEndInInit,    // EndDialog(9) during kNoticeInitDialog already
  kCloseButton,  // the user closes the dialog
  kCloseNotice,  // kNoticeClose sent to the dialog, left to DefaultProcedure
  kOkButton,     // the user clicks the caption's OK button
  kOwnBarClick,  // SetScrollInfo on the dialog, a click on that bar, then EndDialog(6)
  kFocusCheck,   // notes whether the edit 1013 has the focus once shown, then EndDialog(4)
};

enum class Do {
  kCreate,         // a: width, b: height, c: kVisible | kKeepOnResize, d: start parameter
  kShow,           // ShowWindow(kShowNormal)
  kMove,           // MoveWindow to (10, 10) of a by b; c: repaint
  kSetSize,        // SetWindowSize(a, b)
  kUserResize,     // the user makes the client area a by b
  kUserClose,      // the user closes the window
  kInvalidate,     // InvalidateRect of {a, b, c, d}, without erase
  kInvalidateAll,  // InvalidateRect of all of it; a: erase
  kUpdate,         // UpdateWindow
  kPost,           // PostNotice(kPrivate, a)
  kSend,           // SendNotice(kPrivate, a)
  kPump,           // the driver delivers what was posted
  kSettle,         // the driver lets the desktop's events come
  kRunLoop,        // PostQuit(a), then RunMessageLoop must return a
  kDestroy,        // DestroyWindow
  kScrollBar,      // CreateScrollBar on the window, from an empty rect at (a, b)
  kSetScroll,      // SetScrollInfo(bar, a, b, c, d, true)
  kUserScroll,     // the user clicks the bar for request a
  kDialog,         // DialogBox(a, the window or nothing when there is none, start b) with script c
  kMenuBar,        // CreateMenuBar(102); the menu is the popup of button 40003 (the share items)
  kCommandBar,     // CreateCommandBar, then InsertBarMenu(102); the menu is its one menu
  kMenuOf,         // the menu is the menu bar's popup of button a
  kDestroyBar,     // DestroyBar
  kCheck,          // CheckMenuItem(a, b)
  kRadio,          // CheckMenuRadioItem(a, b, c)
  kClear,          // forgets the notices so far
  // Checks of what the backend shows.
  kIsCreated,      // CreateWindow gave a window (a: 1) or nothing (a: 0)
  kIsPostable,     // PostNotice to the window succeeds (a: 1) or fails (a: 0)
  kIsBarPostable,  // PostNotice to the scroll bar succeeds (a) or fails
  kIsVisible,      // IsWindowVisible is a
  kIsForeground,   // GetForegroundWindow is the window (a: 1) or not (a: 0)
  kIsClient,       // GetClientRect is 0, 0, a, b
  kIsResult,       // the last DialogBox returned a
  kIsChecked,      // IsMenuItemChecked(a) is b
  kIsScrollAt,     // the bar shows position a
  kIsNoted,        // the dialog script's note is a
};

struct Call {
  Do what;
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  int32_t d = 0;
};

// --- The notices expected ----------------------------------------------------------------

enum Who : int32_t { kWindow, kDialog };

// How a parameter is compared.
enum How : int32_t {
  kExact,       // the number given
  kAny,         // not compared
  kLow,         // the low 16 bits equal the number given (a scroll request: its high bits are not promised)
  kTheBar,      // the scroll bar's handle
  kDialogSize,  // width | height << 16 of template 118 by the dialog base units
};

struct Expected {
  Who who;
  uint32_t notice;
  How wHow;
  intptr_t wParam;
  How lHow;
  intptr_t lParam;
  Rect painted{};  // kNoticePaint: the rect BeginPaint gave
};

Expected Note(Who who, uint32_t notice, intptr_t wParam = 0, intptr_t lParam = 0) {
  return {who, notice, kExact, wParam, kExact, lParam};
}
Expected Size(Who who, int32_t width, int32_t height) {
  return Note(who, kNoticeSize, 0, static_cast<intptr_t>(width | height << 16));
}
Expected Paint(Rect painted) { return {kWindow, kNoticePaint, kExact, 0, kExact, 0, painted}; }
Expected Erase() { return {kWindow, kNoticeEraseBackground, kAny, 0, kExact, 0}; }
Expected DialogSize() { return {kDialog, kNoticeSize, kExact, 0, kDialogSize, 0}; }
Expected Scroll(Who who, uint32_t request, How bar) {
  return {who, kNoticeVerticalScroll, kLow, static_cast<intptr_t>(request), bar, 0};
}

// The dialog's notices that every dialog case watches.
const std::vector<uint32_t> kDialogNotices = {kNoticeInitDialog,     kNoticeSize,  kPrivate,      kNoticeCommand,
                                              kNoticeVerticalScroll, kNoticeClose, kNoticeDestroy};

struct Row {
  const char* name;
  std::vector<Call> calls;
  std::vector<uint32_t> watched;  // the notices compared; others are left out
  std::vector<Expected> notices;
};

// --- The table -------------------------------------------------------------------------

const std::vector<Row>& Table() {
  // clang-format off
  static const std::vector<Row> rows = {
      // Creating and going.
      {"CreateThenSizeBeforeCreateWindowReturns",
       {{Do::kCreate, 300, 400, kVisible, 7}, {Do::kIsCreated, 1}, {Do::kIsClient, 300, 400}, {Do::kIsVisible, 1}},
       {kNoticeCreate, kNoticeSize},
       {Note(kWindow, kNoticeCreate, 0, 7), Size(kWindow, 300, 400)}},
      {"HiddenUntilShown",
       {{Do::kCreate, 200, 100, 0, 0}, {Do::kIsVisible, 0}, {Do::kShow}, {Do::kIsVisible, 1}},
       {kNoticeCreate, kNoticeSize},
       {Note(kWindow, kNoticeCreate), Size(kWindow, 200, 100)}},
      {"RefusedCreateGivesNothing",
       {{Do::kCreate, 300, 400, kVisible, kRefuse}, {Do::kIsCreated, 0}},
       {kNoticeCreate, kNoticeSize, kNoticeDestroy},
       {Note(kWindow, kNoticeCreate, 0, kRefuse), Note(kWindow, kNoticeDestroy)}},
      {"DestroyOnceThenHandlesRefused",
       {{Do::kCreate, 300, 400, kVisible, 0},
        {Do::kScrollBar, 0, 0},
        {Do::kDestroy},
        {Do::kDestroy},
        {Do::kSend, 5},
        {Do::kIsPostable, 0},
        {Do::kIsBarPostable, 0},
        {Do::kIsVisible, 0}},
       {kNoticeDestroy, kPrivate},
       {Note(kWindow, kNoticeDestroy)}},
      {"UserCloseIsDestroyedByTheDefault",
       {{Do::kCreate, 300, 400, kVisible, 0}, {Do::kUserClose}, {Do::kIsPostable, 0}},
       {kNoticeClose, kNoticeDestroy},
       {Note(kWindow, kNoticeClose), Note(kWindow, kNoticeDestroy)}},

      // Sizes.
      {"SizeNoticeOnlyWhenTheSizeChanges",
       {{Do::kCreate, 300, 400, kVisible, 0},
        {Do::kClear},
        {Do::kUserResize, 320, 200},
        {Do::kMove, 320, 200, 0},
        {Do::kMove, 250, 260, 0},
        {Do::kSetSize, 250, 260},
        {Do::kSetSize, 180, 190},
        {Do::kIsClient, 180, 190}},
       {kNoticeSize},
       {Size(kWindow, 320, 200), Size(kWindow, 250, 260), Size(kWindow, 180, 190)}},

      // Painting.
      {"ShowingMarksAllWithErase",
       {{Do::kCreate, 300, 400, 0, 0}, {Do::kUpdate}, {Do::kShow}, {Do::kUpdate}, {Do::kUpdate}},
       {kNoticePaint, kNoticeEraseBackground},
       {Paint({0, 0, 300, 400}), Erase()}},
      {"InvalidatedPartPaintsAloneWithoutErase",
       {{Do::kCreate, 300, 400, kVisible, 0},
        {Do::kUpdate},
        {Do::kClear},
        {Do::kInvalidate, 10, 20, 30, 40},
        {Do::kUpdate},
        {Do::kUpdate}},
       {kNoticePaint, kNoticeEraseBackground},
       {Paint({10, 20, 30, 40})}},
      {"InvalidateAllWithErase",
       {{Do::kCreate, 300, 400, kVisible, 0}, {Do::kUpdate}, {Do::kClear}, {Do::kInvalidateAll, 1}, {Do::kUpdate}},
       {kNoticePaint, kNoticeEraseBackground},
       {Paint({0, 0, 300, 400}), Erase()}},
      {"ResizeMarksAllForRedrawOnResize",
       {{Do::kCreate, 300, 400, kVisible, 0}, {Do::kUpdate}, {Do::kClear}, {Do::kUserResize, 320, 200}, {Do::kUpdate}},
       {kNoticeSize, kNoticePaint, kNoticeEraseBackground},
       {Size(kWindow, 320, 200), Paint({0, 0, 320, 200}), Erase()}},
      {"ResizeMarksTheNewAreaOnlyOtherwise",
       {{Do::kCreate, 300, 400, kVisible | kKeepOnResize, 0},
        {Do::kUpdate},
        {Do::kClear},
        {Do::kUserResize, 320, 400},
        {Do::kUpdate}},
       {kNoticeSize, kNoticePaint, kNoticeEraseBackground},
       {Size(kWindow, 320, 400), Paint({300, 0, 320, 400}), Erase()}},

      // The queue.
      {"PostedNoticesInOrderAfterSentOnesAndNoneToAGoneWindow",
       {{Do::kCreate, 300, 400, kVisible, 0},
        {Do::kPost, 1},
        {Do::kPost, 2},
        {Do::kSend, 9},
        {Do::kPump},
        {Do::kPost, 3},
        {Do::kDestroy},
        {Do::kPump},
        {Do::kIsPostable, 0}},
       {kPrivate},
       {Note(kWindow, kPrivate, 9), Note(kWindow, kPrivate, 1), Note(kWindow, kPrivate, 2)}},
      {"PostedBeforeTheQuitComeFirst",
       {{Do::kCreate, 300, 400, kVisible, 0}, {Do::kPost, 1}, {Do::kPost, 2}, {Do::kRunLoop, 3}},
       {kPrivate},
       {Note(kWindow, kPrivate, 1), Note(kWindow, kPrivate, 2)}},

      // Scroll bars.
      {"ScrollBarRequestsNameTheBarWhichKeepsItsPosition",
       {{Do::kCreate, 300, 400, kVisible, 0},
        {Do::kScrollBar, 10, 10},
        {Do::kSetScroll, 0, 50, 10, 5},
        {Do::kUserScroll, kScrollLineDown},
        {Do::kUserScroll, kScrollPageUp},
        {Do::kIsScrollAt, 5}},
       {kNoticeVerticalScroll},
       {Scroll(kWindow, kScrollLineDown, kTheBar), Scroll(kWindow, kScrollPageUp, kTheBar)}},

      // Dialogs.
      {"DialogInitThenSizeThenDestroyLast",
       {{Do::kCreate, 300, 400, kVisible, 0}, {Do::kClear}, {Do::kDialog, 118, 42, kEndWith5}, {Do::kIsResult, 5}},
       kDialogNotices,
       {Note(kDialog, kNoticeInitDialog, 0, 42), DialogSize(), Note(kDialog, kPrivate), Note(kDialog, kNoticeDestroy)}},
      {"DialogEndedInInitIsNeverShown",
       {{Do::kDialog, 118, 1, kEndInInit}, {Do::kIsResult, 9}},
       kDialogNotices,
       {Note(kDialog, kNoticeInitDialog, 0, 1), Note(kDialog, kNoticeDestroy)}},
      {"DialogCloseButtonIsCancel",
       {{Do::kCreate, 300, 400, kVisible, 0}, {Do::kClear}, {Do::kDialog, 118, 0, kCloseButton}, {Do::kIsResult, kIdCancel}},
       {kNoticeInitDialog, kNoticeSize, kPrivate, kNoticeCommand, kNoticeDestroy},
       {Note(kDialog, kNoticeInitDialog), DialogSize(), Note(kDialog, kPrivate),
        Note(kDialog, kNoticeCommand, kIdCancel, 0), Note(kDialog, kNoticeDestroy)}},
      {"DialogCloseNoticeIsCancel",
       {{Do::kCreate, 300, 400, kVisible, 0}, {Do::kClear}, {Do::kDialog, 118, 0, kCloseNotice}, {Do::kIsResult, kIdCancel}},
       kDialogNotices,
       {Note(kDialog, kNoticeInitDialog), DialogSize(), Note(kDialog, kPrivate), Note(kDialog, kNoticeClose),
        Note(kDialog, kNoticeCommand, kIdCancel, 0), Note(kDialog, kNoticeDestroy)}},
      {"DialogOkButtonIsCommandOne",
       {{Do::kCreate, 300, 400, kVisible, 0}, {Do::kClear}, {Do::kDialog, 118, 0, kOkButton}, {Do::kIsResult, kIdOk}},
       kDialogNotices,
       {Note(kDialog, kNoticeInitDialog), DialogSize(), Note(kDialog, kPrivate), Note(kDialog, kNoticeCommand, kIdOk, 0),
        Note(kDialog, kNoticeDestroy)}},
      {"DialogOwnScrollBarRequestsCarryNoBar",
       {{Do::kCreate, 300, 400, kVisible, 0}, {Do::kClear}, {Do::kDialog, 118, 0, kOwnBarClick}, {Do::kIsResult, 6}},
       kDialogNotices,
       {Note(kDialog, kNoticeInitDialog), DialogSize(), Note(kDialog, kPrivate),
        Scroll(kDialog, kScrollLineDown, kExact), Note(kDialog, kNoticeDestroy)}},
      {"DialogFirstTabStopHasTheFocus",
       {{Do::kCreate, 300, 400, kVisible, 0}, {Do::kClear}, {Do::kDialog, 115, 0, kFocusCheck}, {Do::kIsResult, 4}, {Do::kIsNoted, 1}},
       {kNoticeInitDialog, kPrivate, kNoticeDestroy},
       {Note(kDialog, kNoticeInitDialog), Note(kDialog, kPrivate), Note(kDialog, kNoticeDestroy)}},
      {"DialogOfAMissingTemplate",
       {{Do::kCreate, 300, 400, kVisible, 0}, {Do::kClear}, {Do::kDialog, 999, 0, kEndWith5}, {Do::kIsResult, -1}},
       kDialogNotices,
       {}},

      // Activation.
      {"ShownWindowIsTheForeground",
       {{Do::kCreate, 300, 400, 0, 0}, {Do::kShow}, {Do::kSettle}, {Do::kIsForeground, 1}},
       {},
       {}},

      // Menus and check marks.
      {"RadioChecksTheCommandAndClearsTheRange",
       {{Do::kCreate, 300, 400, kVisible, 0},
        {Do::kMenuBar},
        {Do::kRadio, 401, 434, 412},
        {Do::kIsChecked, 412, 1},
        {Do::kIsChecked, 414, 0},
        {Do::kRadio, 401, 434, 401},
        {Do::kIsChecked, 401, 1},
        {Do::kIsChecked, 412, 0}},
       {},
       {}},
      {"RadioOfAnIdTheMenuLacksChangesNothing",
       {{Do::kCreate, 300, 400, kVisible, 0},
        {Do::kMenuBar},
        {Do::kRadio, 401, 434, 413},
        {Do::kRadio, 401, 434, 123},  // an item of the other popup
        {Do::kIsChecked, 413, 1},
        {Do::kRadio, 401, 434, 999},
        {Do::kIsChecked, 413, 1}},
       {},
       {}},
      {"RadioOfACommandOutsideTheRange",
       {{Do::kCreate, 300, 400, kVisible, 0},
        {Do::kMenuBar},
        {Do::kCheck, 414, 1},
        {Do::kCheck, 412, 1},
        {Do::kRadio, 401, 413, 434},
        {Do::kIsChecked, 434, 1},
        {Do::kIsChecked, 412, 0},
        {Do::kIsChecked, 414, 1}},
       {},
       {}},
      {"ChecksOnlyOnTheItemsOfTheMenu",
       {{Do::kCreate, 300, 400, kVisible, 0},
        {Do::kMenuBar},
        {Do::kCheck, 123, 1},  // not an item of the share popup
        {Do::kIsChecked, 123, 0},
        {Do::kMenuOf, 40001},
        {Do::kCheck, 123, 1},
        {Do::kIsChecked, 123, 1},
        {Do::kCheck, 123, 0},
        {Do::kIsChecked, 123, 0}},
       {},
       {}},
      {"CommandBarMenuHoldsEveryPopup",
       {{Do::kCreate, 300, 400, kVisible, 0},
        {Do::kCommandBar},
        {Do::kRadio, 401, 434, 423},
        {Do::kCheck, 123, 1},
        {Do::kIsChecked, 423, 1},
        {Do::kIsChecked, 123, 1},
        {Do::kIsChecked, 999, 0}},
       {},
       {}},
      {"MenusOfAGoneBarDoNothing",
       {{Do::kCreate, 300, 400, kVisible, 0},
        {Do::kMenuBar},
        {Do::kCheck, 412, 1},
        {Do::kIsChecked, 412, 1},
        {Do::kDestroyBar},
        {Do::kIsChecked, 412, 0},
        {Do::kCheck, 413, 1},
        {Do::kIsChecked, 413, 0}},
       {},
       {}},
  };
  // clang-format on
  return rows;
}

// --- Running a case ----------------------------------------------------------------------

struct Got {
  Who who;
  uint32_t notice;
  uintptr_t wParam;
  intptr_t lParam;
  Rect painted{};
};

// What the case has made and seen.
struct State {
  const ConformanceDriver* driver = nullptr;
  std::vector<Got> got;
  WindowHandle window = nullptr;
  WindowHandle bar = nullptr;
  WindowHandle dialog = nullptr;
  BarHandle menuBar = nullptr;
  MenuHandle menu = nullptr;
  Script script = kEndWith5;
  intptr_t dialogResult = 0;
  int32_t noted = 0;
};
State Case;

intptr_t WindowProcedure(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  Case.got.push_back({kWindow, notice, wParam, lParam});
  if (notice == kNoticeCreate) return lParam == kRefuse ? -1 : 0;
  if (notice == kNoticePaint) {
    const size_t at = Case.got.size() - 1;
    Rect dirty{};
    if (BeginPaint(window, &dirty)) EndPaint(window);
    Case.got[at].painted = dirty;
    return 0;
  }
  return DefaultProcedure(window, notice, wParam, lParam);
}

void PlayScript(WindowHandle dialog) {
  switch (Case.script) {
    case kEndWith5: EndDialog(dialog, 5); break;
    case kEndInInit: break;
    case kCloseButton: Case.driver->userClose(dialog); break;
    case kCloseNotice: SendNotice(dialog, kNoticeClose, 0, 0); break;
    case kOkButton: Case.driver->userOk(dialog); break;
    case kOwnBarClick:
      SetScrollInfo(dialog, 0, 40, 10, 3, true);
      Case.driver->userScroll(dialog, nullptr, kScrollLineDown);
      EndDialog(dialog, 6);
      break;
    case kFocusCheck:
      Case.driver->settle();  // the dialog shown and active, as the user would find it
      Case.noted = GetFocus() != nullptr && GetFocus() == GetDialogItem(dialog, 1013) ? 1 : 0;
      EndDialog(dialog, 4);
      break;
  }
}

intptr_t DialogProcedure(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  Case.got.push_back({kDialog, notice, wParam, lParam});
  switch (notice) {
    case kNoticeInitDialog:
      Case.dialog = dialog;
      if (Case.script == kEndInInit) {
        EndDialog(dialog, 9);
      } else {
        PostNotice(dialog, kPrivate, 0, 0);
      }
      return 0;
    case kPrivate: PlayScript(dialog); return 0;
    case kNoticeCommand: EndDialog(dialog, static_cast<intptr_t>(Low16(wParam))); return 0;
    default: return DefaultProcedure(dialog, notice, wParam, lParam);
  }
}

void RegisterClasses() {
  RegisterWindowClass({u"ConformanceRedraw", WindowProcedure, 0, kWhiteBrush, true});
  RegisterWindowClass({u"ConformanceKeep", WindowProcedure, 0, kWhiteBrush, false});
}

void Play(const Call& call) {
  const ConformanceDriver& d = *Case.driver;
  switch (call.what) {
    case Do::kCreate:
      RegisterClasses();
      Case.window = CreateWindow((call.c & kKeepOnResize) ? u"ConformanceKeep" : u"ConformanceRedraw", u"Conformance",
                                 (call.c & kVisible) ? uint32_t{kStyleVisible} : 0u, {10, 10, 10 + call.a, 10 + call.b},
                                 nullptr, call.d);
      break;
    case Do::kShow: ShowWindow(Case.window, kShowNormal); break;
    case Do::kMove: MoveWindow(Case.window, {10, 10, 10 + call.a, 10 + call.b}, call.c != 0); break;
    case Do::kSetSize: SetWindowSize(Case.window, call.a, call.b); break;
    case Do::kUserResize: d.userResize(Case.window, call.a, call.b); break;
    case Do::kUserClose: d.userClose(Case.window); break;
    case Do::kInvalidate: {
      const Rect part{call.a, call.b, call.c, call.d};
      InvalidateRect(Case.window, &part, false);
      break;
    }
    case Do::kInvalidateAll: InvalidateRect(Case.window, nullptr, call.a != 0); break;
    case Do::kUpdate: UpdateWindow(Case.window); break;
    case Do::kPost: PostNotice(Case.window, kPrivate, static_cast<uintptr_t>(call.a), 0); break;
    case Do::kSend: SendNotice(Case.window, kPrivate, static_cast<uintptr_t>(call.a), 0); break;
    case Do::kPump: d.pump(); break;
    case Do::kSettle: d.settle(); break;
    case Do::kRunLoop:
      PostQuit(call.a);
      EXPECT_EQ(RunMessageLoop(), call.a) << "the loop's exit code";
      break;
    case Do::kDestroy: DestroyWindow(Case.window); break;
    case Do::kScrollBar: Case.bar = CreateScrollBar(Case.window, u"Bar", {call.a, call.b, call.a, call.b}); break;
    case Do::kSetScroll: SetScrollInfo(Case.bar, call.a, call.b, call.c, call.d, true); break;
    case Do::kUserScroll: d.userScroll(Case.window, Case.bar, static_cast<uint32_t>(call.a)); break;
    case Do::kDialog:
      Case.script = static_cast<Script>(call.c);
      Case.dialogResult = DialogBox(static_cast<uint16_t>(call.a), Case.window, DialogProcedure, call.b);
      break;
    case Do::kMenuBar:
      Case.menuBar = CreateMenuBar(Case.window, 102);
      Case.menu = BarMenu(Case.menuBar, 40003);
      ASSERT_NE(Case.menu, nullptr) << "the menu bar's share popup";
      break;
    case Do::kCommandBar:
      Case.menuBar = CreateCommandBar(Case.window, 1);
      EXPECT_TRUE(InsertBarMenu(Case.menuBar, 102));
      Case.menu = BarMenu(Case.menuBar, 0);
      ASSERT_NE(Case.menu, nullptr) << "the command bar's menu";
      break;
    case Do::kMenuOf: Case.menu = BarMenu(Case.menuBar, static_cast<uint16_t>(call.a)); break;
    case Do::kDestroyBar: DestroyBar(Case.menuBar); break;
    case Do::kCheck: CheckMenuItem(Case.menu, static_cast<uint16_t>(call.a), call.b != 0); break;
    case Do::kRadio:
      CheckMenuRadioItem(Case.menu, static_cast<uint16_t>(call.a), static_cast<uint16_t>(call.b),
                         static_cast<uint16_t>(call.c));
      break;
    case Do::kClear: Case.got.clear(); break;
    case Do::kIsCreated: EXPECT_EQ(Case.window != nullptr, call.a != 0) << "CreateWindow's window"; break;
    case Do::kIsPostable:
      EXPECT_EQ(PostNotice(Case.window, 0x0401, 0, 0), call.a != 0) << "posting to the window";
      break;
    case Do::kIsBarPostable: EXPECT_EQ(PostNotice(Case.bar, 0x0401, 0, 0), call.a != 0) << "posting to the bar"; break;
    case Do::kIsVisible: EXPECT_EQ(IsWindowVisible(Case.window), call.a != 0) << "IsWindowVisible"; break;
    case Do::kIsForeground:
      EXPECT_EQ(GetForegroundWindow() == Case.window, call.a != 0) << "the window is the foreground";
      break;
    case Do::kIsClient: {
      const Rect client = GetClientRect(Case.window);
      EXPECT_EQ(client.left, 0);
      EXPECT_EQ(client.top, 0);
      EXPECT_EQ(client.right, call.a) << "client width";
      EXPECT_EQ(client.bottom, call.b) << "client height";
      break;
    }
    case Do::kIsResult: EXPECT_EQ(Case.dialogResult, call.a) << "DialogBox's result"; break;
    case Do::kIsChecked:
      EXPECT_EQ(IsMenuItemChecked(Case.menu, static_cast<uint16_t>(call.a)), call.b != 0) << "item " << call.a;
      break;
    case Do::kIsScrollAt: EXPECT_EQ(d.scrollPosition(Case.bar), call.a) << "the bar's position"; break;
    case Do::kIsNoted: EXPECT_EQ(Case.noted, call.a) << "the script's note"; break;
  }
}

// The value expected under how, for the parameter given.
bool Matches(How how, intptr_t expected, intptr_t got) {
  switch (how) {
    case kExact: return got == expected;
    case kAny: return true;
    case kLow: return Low16(static_cast<uintptr_t>(got)) == Low16(static_cast<uintptr_t>(expected));
    case kTheBar: return got == reinterpret_cast<intptr_t>(Case.bar);
    case kDialogSize: {
      // A template's size in pixels: x units * width / 4 by y units * height / 8.
      const DialogResource* t = FindDialog(118);
      const DialogBaseUnits units = GetDialogBaseUnits();
      const intptr_t width = t->width * units.width / 4;
      const intptr_t height = t->height * units.height / 8;
      return got == (width | height << 16);
    }
  }
  return false;
}

std::string Describe(uint32_t notice, Who who, uintptr_t wParam, intptr_t lParam) {
  char number[16];
  std::snprintf(number, sizeof number, "%04X", notice);
  return std::string(who == kWindow ? "window 0x" : "dialog 0x") + number + " (" + std::to_string(wParam) + ", " +
         std::to_string(lParam) + ")";
}

}  // namespace

std::span<const char* const> ConformanceCaseNames() {
  static const std::vector<const char*> names = [] {
    std::vector<const char*> all;
    for (const Row& row : Table()) all.push_back(row.name);
    return all;
  }();
  return names;
}

void PrintTo(const ConformanceCase& c, std::ostream* os) { *os << ConformanceCaseNames()[c.index]; }

std::vector<ConformanceCase> AllConformanceCases() {
  std::vector<ConformanceCase> cases;
  for (size_t i = 0; i < ConformanceCaseNames().size(); ++i) cases.push_back({i});
  return cases;
}

std::string ConformanceCaseName(const testing::TestParamInfo<ConformanceCase>& info) {
  return ConformanceCaseNames()[info.param.index];
}

void RunConformanceCase(const ConformanceCase& c, const ConformanceDriver& driver) {
  const Row& row = Table()[c.index];
  driver.reset();
  Case = State{};
  Case.driver = &driver;
  for (const Call& call : row.calls) {
    Play(call);
    if (testing::Test::HasFatalFailure()) break;
  }
  std::vector<Got> got;
  for (const Got& g : Case.got) {
    if (std::find(row.watched.begin(), row.watched.end(), g.notice) != row.watched.end()) got.push_back(g);
  }
  std::string seen;
  for (const Got& g : got) seen += "\n  " + Describe(g.notice, g.who, g.wParam, g.lParam);
  EXPECT_EQ(got.size(), row.notices.size()) << "the notices:" << seen;
  for (size_t i = 0; i < std::min(got.size(), row.notices.size()); ++i) {
    const Expected& e = row.notices[i];
    const Got& g = got[i];
    const bool same =
        g.who == e.who && g.notice == e.notice && Matches(e.wHow, e.wParam, static_cast<intptr_t>(g.wParam)) &&
        Matches(e.lHow, e.lParam, g.lParam) &&
        (e.notice != kNoticePaint || (g.painted.left == e.painted.left && g.painted.top == e.painted.top &&
                                      g.painted.right == e.painted.right && g.painted.bottom == e.painted.bottom));
    EXPECT_TRUE(same) << "notice " << i << ": expected "
                      << Describe(e.notice, e.who, static_cast<uintptr_t>(e.wParam), e.lParam) << ", got "
                      << Describe(g.notice, g.who, g.wParam, g.lParam) << " painted {" << g.painted.left << ", "
                      << g.painted.top << ", " << g.painted.right << ", " << g.painted.bottom << "}"
                      << "; all:" << seen;
  }
  if (Case.window) DestroyWindow(Case.window);
}
