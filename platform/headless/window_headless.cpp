// The headless window services: windows as records, one queue, a kept
// surface per window, dialogs run by the test's script, bars and scroll bars,
// as platform/headless/headless.h describes them.
//
// Sections: records; windows; painting and surfaces; the message loop;
// dialogs and controls; bars and menus; scroll bars; test calls.
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/rect.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/surface_state.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "platform/window_records.h"

// --- Records ------------------------------------------------------------------------

// A window: its record (its surface kept for the window's life and until
// ResetHeadless) and what the backend keeps beside it.
struct PlatformWindow {
  // What tests read through HeadlessWindowOf. It stays readable after the window is destroyed,
  // because the PlatformWindow itself is kept.
  HeadlessWindow record;
  // Range, page and position of a scroll bar, with counters. Only SetScrollInfo writes it;
  // HeadlessScrollBarOf reads it.
  HeadlessScrollBar scroll;
  bool control = false;  // made from a dialog template's control; GetDialogItem finds it

  PlatformWindow() = default;
  // Copying is deleted because the destructor destroys the surface, so two copies would each
  // destroy the same surface.
  PlatformWindow(const PlatformWindow&) = delete;
  PlatformWindow& operator=(const PlatformWindow&) = delete;
  // Runs only when the unique_ptr in Services().windows goes, that is, when ResetHeadlessWindows
  // replaces the services. DestroyWindow only marks the record destroyed.
  ~PlatformWindow() {
    if (record.surface) DestroyImageSurface(record.surface);
  }
};

// A bar: its menus and check marks, and what the engine asked of it.
struct PlatformBar : BarMenus {
  // What tests read through HeadlessBarOf. The menus and checks come from the BarMenus base.
  HeadlessBar record;
};

namespace {

// A posted notice, a quit request with its exit code, or a close request
// from another program, which waits until no modal loop runs.
struct Queued {
  // The handle is kept as posted; DispatchNext and TurnModalLoop send to it later, and SendNotice
  // drops it when the window is destroyed by then.
  WindowHandle window;
  uint32_t notice;
  uintptr_t wParam;
  intptr_t lParam;
  bool quit;
  // Read only when quit is true.
  int exitCode;
  // Defaults to false, so PostNotice and PostQuit, which give six values, queue ordinary entries;
  // only HeadlessCloseRequest sets it.
  bool closeRequest = false;
};

struct WindowServices {
  // Destroyed windows stay here so Known still resolves their handles and tests can read their
  // records. They are freed only by ResetHeadlessWindows.
  std::vector<std::unique_ptr<PlatformWindow>> windows;  // in the order created, destroyed ones too
  std::vector<std::unique_ptr<PlatformBar>> bars;
  // One FIFO shared by the main loop (RunMessageLoop, HeadlessPump) and every modal loop.
  std::deque<Queued> queue;
  // The modal loops running, the innermost last: a dialog, or nothing for a
  // message box.
  std::vector<WindowHandle> modalLoops;
};

// A function-local static, built on first use. ResetHeadlessWindows replaces it by assignment
// rather than destroying it.
WindowServices& Services() {
  static WindowServices services;
  return services;
}

// The window of another start of the program: one handle, answering only
// what window.h says such a window answers.
PlatformWindow* OtherStartWindow() {
  // This static is never in Services().windows, so Known and Live return nothing for it.
  // SendNotice, GetTopLevelWindow and SetForegroundWindow therefore compare handles to it
  // directly.
  static PlatformWindow window;
  return &window;
}

// The size given to a top-level window created at kDefaultPosition. A child at kDefaultPosition
// gets an empty rect instead.
constexpr int32_t kDefaultClientWidth = 240;
constexpr int32_t kDefaultClientHeight = 320;

// The client area always starts at (0, 0). For example, a window at {10, 20, 250, 340} has the
// client {0, 0, 240, 320}.
Rect ClientOf(const PlatformWindow* w) { return {0, 0, RectWidth(w->record.rect), RectHeight(w->record.rect)}; }

// The lParam of kNoticeSize for the window's client size.
intptr_t SizeParameterOf(const PlatformWindow* w) {
  return SizeParameter(RectWidth(w->record.rect), RectHeight(w->record.rect));
}

// A window this run made (destroyed or not); nothing for any other handle.
PlatformWindow* Known(WindowHandle window) { return FindRecord(Services().windows, window); }

// Known, but also nothing for a destroyed window. Most calls that change state go through this;
// GetClientRect, GetWindowRect and GetWindowText accept destroyed windows through Known.
PlatformWindow* Live(WindowHandle window) {
  PlatformWindow* w = Known(window);
  return w && !w->record.destroyed ? w : nullptr;
}

PlatformBar* KnownBar(BarHandle bar) { return FindRecord(Services().bars, bar); }

PlatformBar* LiveBar(BarHandle bar) {
  PlatformBar* b = KnownBar(bar);
  return b && !b->record.destroyed ? b : nullptr;
}

// Adds rect (all of the client area for none) to the window's mark.
void Mark(PlatformWindow* w, const Rect* rect, bool erase) { MarkForPaint(w->record, ClientOf(w), rect, erase); }

// Gives the window a new client size; false when it is the size it has.
bool SetClientSize(PlatformWindow* w, int32_t width, int32_t height) {
  // Negative sizes are clamped to 0, so the rect below never inverts.
  width = std::max(width, 0);
  height = std::max(height, 0);
  Rect& rect = w->record.rect;
  const int32_t oldWidth = RectWidth(rect);
  const int32_t oldHeight = RectHeight(rect);
  // The false answer lets callers skip kNoticeSize when nothing changed.
  if (width == oldWidth && height == oldHeight) return false;
  // Left and top stay; only right and bottom move. For example, {5, 5, 105, 55} resized to 200 x 0
  // becomes {5, 5, 205, 5}.
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
  // The background brush's colour is passed along with the new size.
  ResizeHeadlessSurface(w->record.surface, width, height, w->record.brush->colour);
  // Given the old width and height, so the marking can depend on how the size changed.
  MarkNewSize(w->record, ClientOf(w), oldWidth, oldHeight);
  return true;
}

// Makes the record of a window; nothing when the parent is gone.
PlatformWindow* MakeWindow(std::u16string_view className, std::u16string_view title, uint32_t style, Rect rect,
                           WindowHandle parent, NoticeProcedure procedure, int32_t backgroundBrush,
                           bool redrawOnResize) {
  PlatformWindow* parentWindow = Live(parent);
  // A null parent makes a top-level window. A parent that is given but unknown or destroyed
  // refuses the window.
  if (parent && !parentWindow) return nullptr;
  if (rect.left == kDefaultPosition) {
    // At kDefaultPosition a top-level window gets 240 x 320 at the origin, and a child gets an
    // empty rect.
    rect = parent ? Rect{0, 0, 0, 0} : Rect{0, 0, kDefaultClientWidth, kDefaultClientHeight};
  }
  // Right and bottom are raised to left and top, so RectWidth and RectHeight are never negative.
  // For example, {10, 10, 4, 30} becomes {10, 10, 10, 30}.
  rect.right = std::max(rect.right, rect.left);
  rect.bottom = std::max(rect.bottom, rect.top);

  auto w = std::make_unique<PlatformWindow>();
  HeadlessWindow& r = w->record;
  r.brush = GetStockBrush(backgroundBrush);
  // An unknown stock brush id falls back to white, so r.brush is never null below.
  if (!r.brush) r.brush = GetStockBrush(kWhiteBrush);
  r.redrawOnResize = redrawOnResize;
  r.surface = CreateHeadlessSurface(RectWidth(rect), RectHeight(rect), r.brush->colour);
  // Returning here lets the unique_ptr free the half-made window before it joins the list or its
  // parent.
  if (!r.surface) return nullptr;
  r.className = className;
  r.title = title;
  // Text starts as the title. SetWindowText changes only text, so FindWindow keeps matching the
  // creation title.
  r.text = title;
  r.style = style;
  r.parent = parent;
  r.rect = rect;
  r.visible = (style & kStyleVisible) != 0;
  r.procedure = procedure;
  // A window created visible starts with its whole client area marked for erase, so its first
  // UpdateWindow paints it.
  if (r.visible) Mark(w.get(), nullptr, true);

  PlatformWindow* window = w.get();
  // The vector owns the window. The parent's children list holds only a handle to it.
  Services().windows.push_back(std::move(w));
  if (parentWindow) parentWindow->record.children.push_back(window);
  // Only a visible top-level window takes the foreground at creation; dialogs are made hidden so
  // they do not.
  if (!parent && window->record.visible) Headless().foreground = window;
  return window;
}

// Controls of the backend (scroll bars) answer every notice with 0.
intptr_t ControlProcedure(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

// Takes the next queued entry and dispatches it in the main loop; the exit
// code when it is a quit request. Notices to windows destroyed meanwhile are
// dropped.
std::optional<int> DispatchNext() {
  // Copied before pop_front, because a reference to the front would dangle. Callers check first
  // that the queue is not empty.
  const Queued q = Services().queue.front();
  Services().queue.pop_front();
  if (q.quit) {
    // The quit's code is kept in Headless().quitCode for tests, besides being returned.
    Headless().quitCode = q.exitCode;
    return q.exitCode;
  }
  // SendNotice answers 0 for a destroyed window, which is how notices to windows destroyed
  // meanwhile are dropped.
  SendNotice(q.window, q.notice, q.wParam, q.lParam);
  return std::nullopt;
}

PlatformMenu* KnownMenu(MenuHandle menu) {
  // The predicate makes menus of destroyed bars unfindable, so menu calls on them find nothing.
  return FindMenuRecord(Services().bars, menu, [](const PlatformBar& b) { return b.record.destroyed; });
}

// The run of a dialog that DialogBox has not returned from; nothing for any
// other window. A dialog started by a procedure appends a run, so the pointer
// is good only until the next notice.
HeadlessDialogRun* RunOf(WindowHandle dialog) {
  if (!dialog) return nullptr;
  std::vector<HeadlessDialogRun>& runs = Headless().dialogRuns;
  // Searched newest first, and runs already returned are skipped, so the run found is the open one
  // for that handle.
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (run->dialog == dialog && !run->returned) return &*run;
  }
  return nullptr;
}

// Whether the dialog is live and has not ended yet.
bool Running(WindowHandle dialog) {
  const HeadlessDialogRun* run = RunOf(dialog);
  // Needs all three: an open run, no result yet, and a window that is not destroyed. A procedure
  // that calls EndDialog or destroys the dialog stops it running.
  return run && !run->ended && Live(dialog);
}

// Ends a running dialog as the end of its loop does, without a notice: as
// if cancelled.
void EndRunningDialog(WindowHandle dialog) {
  // Only a dialog still running is changed, so a result already given by EndDialog is kept.
  if (Running(dialog)) RunOf(dialog)->ended = kIdCancel;
}

// A modal loop's turn: dispatches what is queued, in order, while dialog
// (nothing for a message box) runs, until the queue is empty; a quit or
// close request at the front is left there for the main loop. True when it
// met one: the modal loop then ends.
bool TurnModalLoop(WindowHandle dialog) {
  std::deque<Queued>& queue = Services().queue;
  // With a dialog, the turn stops as soon as that dialog ends and leaves the rest queued for the
  // outer loop. With nothing (a message box), it runs until the queue is empty.
  while (!queue.empty() && (!dialog || Running(dialog))) {
    // Unlike DispatchNext, it does not pop a quit or close request. The request stays at the
    // front, so the main loop still gets it after the modal loop unwinds.
    if (queue.front().quit || queue.front().closeRequest) return true;
    // Popped before sending, so anything the procedure posts goes behind what is already queued.
    const Queued q = queue.front();
    queue.pop_front();
    SendNotice(q.window, q.notice, q.wParam, q.lParam);
  }
  return false;
}

// The modal loop of a dialog or message box, begun and ended.
void BeginModalLoop(WindowHandle dialog) { Services().modalLoops.push_back(dialog); }
void EndModalLoop() {
  // Guarded because ResetHeadlessWindows may clear the list while a loop is still on the stack.
  if (!Services().modalLoops.empty()) Services().modalLoops.pop_back();  // unless reset meanwhile
}

const DialogResource* FindTemplate(uint16_t id) {
  // Templates the test supplies in Headless().dialogs come before the program's resources with the
  // same id.
  for (const DialogResource& d : Headless().dialogs) {
    if (d.id == id) return &d;
  }
  return FindDialog(id);
}

// The dialog's client area on the screen: the template's size centred over
// the owner's top-level window, at (0, 0) without a live owner.
Rect DialogRect(const DialogResource& dialog, WindowHandle owner) {
  // Template sizes are in dialog units; they become pixels through kHeadlessDialogBaseUnits.
  const int32_t width = DialogUnitsX(kHeadlessDialogBaseUnits, dialog.width);
  const int32_t height = DialogUnitsY(kHeadlessDialogBaseUnits, dialog.height);
  // Centred over the owner's top-level window, which must be live. A destroyed or missing owner
  // puts the dialog at the origin.
  if (const PlatformWindow* o = Live(GetTopLevelWindow(owner))) return CentredOver(o->record.rect, width, height);
  return {0, 0, width, height};
}

// The flags of SetUpFullScreenDialog that together size a dialog to the full screen.
constexpr uint32_t kSetUpSize = 0x02;
// Both flags are needed. For example, flags 0x06 size the dialog, while 0x04 alone is only
// recorded.
constexpr uint32_t kSetUpFullScreen = 0x04;

}  // namespace

// --- Windows --------------------------------------------------------------------------

WindowRecord* LiveRecord(WindowHandle window) {
  // The shared record type behind the functions of window_records.h; nothing for unknown or
  // destroyed windows.
  PlatformWindow* w = Live(window);
  return w ? &w->record : nullptr;
}

WindowHandle CreateWindow(std::u16string_view className, std::u16string_view title, uint32_t style, const Rect& rect,
                          WindowHandle parent, intptr_t startParameter) {
  // An unregistered class makes no record at all.
  const RegisteredClass* c = FindWindowClass(className);
  if (!c) return nullptr;
  PlatformWindow* w =
      MakeWindow(className, title, style, rect, parent, c->procedure, c->backgroundBrush, c->redrawOnResize);
  if (!w) return nullptr;
  // A create answer of -1 refuses the window: it is destroyed again and the caller gets nothing.
  if (SendNotice(w, kNoticeCreate, 0, startParameter) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  // Only top-level windows get a first kNoticeSize; children never do, here or in MoveWindow.
  if (!parent) SendNotice(w, kNoticeSize, 0, SizeParameterOf(w));
  // Checked again because the create or size notice may have destroyed the window; the caller then
  // gets nothing.
  return Live(w);
}

WindowHandle FindWindow(std::u16string_view className, std::u16string_view title) {
  for (const auto& w : Services().windows) {
    const HeadlessWindow& r = w->record;
    // Matches only live top-level windows, by class and by the creation title, not the current
    // text.
    if (!r.destroyed && !r.parent && r.className == className && r.title == title) return w.get();
  }
  // The other start's window answers only when it is running and the class equals the title.
  if (Headless().otherStart.running && className == title) return OtherStartWindow();
  return nullptr;
}

WindowHandle GetForegroundWindow() {
  const HeadlessPlatform& p = Headless();
  // An active other start outranks this program's own foreground window.
  if (p.otherStart.running && p.otherStart.active) return OtherStartWindow();
  return Live(p.foreground);
}

WindowHandle GetTopLevelWindow(WindowHandle window) {
  // Handled first because Known does not know this window.
  if (window && window == OtherStartWindow()) return window;  // a top-level window of its own start
  PlatformWindow* w = Known(window);
  while (w && w->record.parent) w = Known(w->record.parent);
  return w;
}

void MoveWindow(WindowHandle window, const Rect& rect, bool repaint) {
  PlatformWindow* w = Live(window);
  if (!w) return;
  // Counted on every call to a live window, even one that changes nothing.
  ++w->record.moves;
  Rect& r = w->record.rect;
  // The new place is set first with the old size, then SetClientSize applies the new size. For
  // example, r {0, 0, 100, 100} and rect {10, 20, 60, 220} give {10, 20, 110, 120}, then {10, 20,
  // 60, 220}.
  r = {rect.left, rect.top, rect.left + RectWidth(r), rect.top + RectHeight(r)};
  const bool resized = SetClientSize(w, rect.right - rect.left, rect.bottom - rect.top);
  // With repaint, the whole client area is marked even when the size is unchanged.
  if (repaint) Mark(w, nullptr, true);
  // kNoticeSize only when the size changed and the window is top-level.
  if (resized && !w->record.parent) SendNotice(w, kNoticeSize, 0, SizeParameterOf(w));
}

void SetWindowSize(WindowHandle window, int32_t width, int32_t height) {
  const PlatformWindow* w = Live(window);
  if (!w) return;
  const Rect& r = w->record.rect;
  // Keeps the window's place and marks it for repaint, through MoveWindow.
  MoveWindow(window, {r.left, r.top, r.left + width, r.top + height}, true);
}

void ShowWindow(WindowHandle window, int32_t how) {
  PlatformWindow* w = Live(window);
  if (!w) return;
  // Every call to a live window is logged, hides included, in call order.
  Headless().shows.push_back({window, how});
  const bool show = how != kShowHide;
  // Marked only on the change from hidden to shown, not on a repeated show.
  if (show && !w->record.visible) Mark(w, nullptr, true);
  w->record.visible = show;
  // shownAs and the foreground follow only top-level windows; any value but kShowHide counts as a
  // show.
  if (show && !w->record.parent) w->record.shownAs = how;
  if (show && !w->record.parent) Headless().foreground = window;
}

bool IsWindowVisible(WindowHandle window) {
  PlatformWindow* w = Live(window);
  if (!w) return false;
  // A window counts as visible only when it and every ancestor are visible and not destroyed.
  for (; w; w = Known(w->record.parent)) {
    if (!w->record.visible || w->record.destroyed) return false;
  }
  return true;
}

namespace {

// A window's going, once kNoticeDestroy and its children's going are done.
void ReleaseWindow(WindowHandle window) {
  // DestroyInOrder calls this after kNoticeDestroy and after the children's release. The window
  // must be known here, since w is not checked.
  PlatformWindow* w = Known(window);
  PlatformWindow* parent = Known(w->record.parent);
  ForgetRecord(window, w->record, parent ? &parent->record : nullptr);
  for (const auto& b : Services().bars) {
    // Bars of the window become destroyed with it, so bar calls on them do nothing from then on.
    if (b->record.window == window) b->record.destroyed = true;
  }
  HeadlessPlatform& p = Headless();
  // Foreground and focus are cleared instead of being left pointing at a destroyed window.
  if (p.foreground == window) p.foreground = nullptr;
  if (p.focus == window) p.focus = nullptr;
}

}  // namespace

void DestroyWindow(WindowHandle window) { DestroyInOrder(window, ReleaseWindow); }

// Stores any handle as given; GetFocus returns it unchecked.
void SetFocus(WindowHandle window) { Headless().focus = window; }

WindowHandle GetFocus() { return Headless().focus; }

void SetForegroundWindow(WindowHandle window) {
  // Raising the other start is only counted, for tests.
  if (window && window == OtherStartWindow()) {
    ++Headless().otherStart.raised;
  } else if (Live(window)) {
    Headless().foreground = window;
  }
}

Rect GetClientRect(WindowHandle window) {
  // Known, not Live, so a destroyed window still answers its last client size.
  const PlatformWindow* w = Known(window);
  return w ? ClientOf(w) : Rect{0, 0, 0, 0};
}

Rect GetWindowRect(WindowHandle window) {
  const PlatformWindow* w = Known(window);
  if (!w) return {0, 0, 0, 0};
  Rect r = w->record.rect;
  // Adds each ancestor's left and top to reach screen coordinates. For example, a child at {5, 5,
  // 15, 15} in a top-level window at {100, 50, ...} gives {105, 55, 115, 65}.
  for (const PlatformWindow* p = Known(w->record.parent); p; p = Known(p->record.parent)) {
    r.left += p->record.rect.left;
    r.right += p->record.rect.left;
    r.top += p->record.rect.top;
    r.bottom += p->record.rect.top;
  }
  return r;
}

bool GetWindowPlacement(WindowHandle window, WindowPlacement* placement) {
  const PlatformWindow* w = Live(window);
  // Only live top-level windows that are not dialogs have a placement; a null placement is refused
  // as well.
  if (!w || w->record.parent || w->record.dialog || !placement) return false;
  // The window stays at its normal place whatever state it is shown in.
  placement->normal = w->record.rect;
  placement->state = w->record.shownAs;
  return true;
}

// Returns a copy of the screens the test set.
std::vector<Rect> GetScreenRects() { return Headless().screens; }

std::u16string GetWindowText(WindowHandle window) {
  const PlatformWindow* w = Known(window);
  return w ? w->record.text : std::u16string();
}

void SetWindowText(WindowHandle window, std::u16string_view text) {
  PlatformWindow* w = Live(window);
  if (!w) return;
  HeadlessWindow& r = w->record;
  r.text = text;
  // For an edit control, text is cut to its limit. For example, a limit of 4 turns "hello" into
  // "hell".
  if (w->control && r.className == u"EDIT") {
    // An edit's new text, cut to its limit, with the caret at its start and no undo.
    if (r.text.size() > static_cast<size_t>(r.textLimit)) r.text.resize(static_cast<size_t>(r.textLimit));
    r.selectionStart = r.selectionEnd = 0;
    r.undoText.reset();
  }
}

// --- Painting and surfaces -----------------------------------------------------------------

void InvalidateRect(WindowHandle window, const Rect* rect, bool erase) {
  // Ignored for unknown and destroyed windows.
  if (PlatformWindow* w = Live(window)) Mark(w, rect, erase);
}

// Paints only when the window has a mark.
void UpdateWindow(WindowHandle window) { PaintIfMarked(window); }

SurfaceHandle GetWindowSurface(WindowHandle window) {
  const PlatformWindow* w = Live(window);
  if (!w) return nullptr;
  // surfacesHeld counts surfaces handed out and not yet released, so tests can check that every
  // get has its release.
  ++Headless().surfacesHeld;
  return w->record.surface;
}

void ReleaseWindowSurface(WindowHandle, SurfaceHandle surface) {
  // Any non-null surface lowers the count, whichever window is passed.
  if (surface) --Headless().surfacesHeld;
}

SurfaceHandle BeginPaint(WindowHandle window, Rect* dirty) {
  const SurfaceHandle surface = TakePaintMark(window, dirty);
  // Only a begin that gave a surface counts as an open paint.
  if (surface) ++Headless().paintsOpen;
  return surface;
}

void EndPaint(WindowHandle window) {
  // Any known window lowers the count, destroyed ones too.
  if (Known(window)) --Headless().paintsOpen;
}

// --- The message loop -------------------------------------------------------------------

intptr_t SendNotice(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  if (window && window == OtherStartWindow()) {
    HeadlessOtherStart& other = Headless().otherStart;
    // The other start records only the low 16 bits of command notices, and only while running.
    // Every notice to it answers 0.
    if (other.running && notice == kNoticeCommand) other.commands.push_back(static_cast<uint16_t>(wParam & 0xFFFF));
    return 0;
  }
  const PlatformWindow* w = Live(window);
  if (!w) return 0;
  // A window without its own procedure is answered by DefaultProcedure.
  const NoticeProcedure procedure = w->record.procedure ? w->record.procedure : DefaultProcedure;
  return procedure(window, notice, wParam, lParam);
}

bool PostNotice(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  if (!Live(window)) return false;
  // Unknown and destroyed windows are refused at posting. A window destroyed after posting is
  // filtered when the notice is sent.
  Services().queue.push_back({window, notice, wParam, lParam, false, 0});
  return true;
}

intptr_t DefaultProcedure(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  // Every notice that reaches the default procedure is logged for tests, whether or not it is
  // acted on.
  Headless().defaultNotices.push_back({window, notice, wParam, lParam});
  switch (notice) {
    case kNoticeClose:
      // A running dialog is ended by its procedure, never destroyed under
      // DialogBox: the close request reaches it as Cancel.
      if (RunOf(window)) {
        // Routing the close as Cancel lets the dialog's procedure call EndDialog, so DialogBox
        // still sees a result.
        SendNotice(window, kNoticeCommand, kIdCancel, 0);
      } else {
        DestroyWindow(window);
      }
      break;
    // Every notice but close is answered by DefaultPaintAnswer.
    default: return DefaultPaintAnswer(window, notice, wParam);
  }
  return 0;
}

int RunMessageLoop() {
  while (!Services().queue.empty()) {
    // Returns the first quit's exit code. It returns -1 if the queue empties without one, since
    // nothing else can post in between.
    if (const std::optional<int> exitCode = DispatchNext()) return *exitCode;
  }
  return -1;
}

void PostQuit(int exitCode) {
  // The quit is counted and queued behind earlier entries, so those are dispatched before the loop
  // ends.
  ++Headless().quitRequests;
  Services().queue.push_back({nullptr, kNoticeQuit, 0, 0, true, exitCode});
}

// --- Dialogs and controls -----------------------------------------------------------------------

intptr_t DialogBox(uint16_t templateId, WindowHandle owner, NoticeProcedure procedure, intptr_t startParameter) {
  HeadlessPlatform& p = Headless();
  // An index rather than a reference, because nested DialogBox calls from the procedure append
  // runs and may reallocate the vector.
  const size_t index = p.dialogRuns.size();
  // The run is recorded before the template is looked up, so a failed dialog still leaves a run,
  // marked returned.
  p.dialogRuns.push_back({templateId, owner, nullptr, std::nullopt, 0, false, -1});
  const DialogResource* t = FindTemplate(templateId);
  // Made without kStyleVisible, so creation neither marks it nor makes it foreground. The full
  // style is restored just after.
  PlatformWindow* w = t ? MakeWindow(u"Dialog", t->caption, t->style & ~uint32_t{kStyleVisible}, DialogRect(*t, owner),
                                     nullptr, procedure, kWhiteBrush, false)
                        : nullptr;
  if (!w) {
    p.dialogRuns[index].returned = true;
    return -1;
  }
  const WindowHandle dialog = w;
  const WindowHandle focusBefore = p.focus;
  w->record.style = t->style;
  w->record.dialog = true;
  w->record.owner = owner;
  p.dialogRuns[index].dialog = dialog;
  // One font for all controls of this dialog; it is deleted after the dialog is destroyed.
  const FontHandle dialogFont = CreateFont(p.dialogFont);
  for (const DialogControlResource& c : t->controls) {
    const Rect rect = DialogControlRect(kHeadlessDialogBaseUnits, c);
    PlatformWindow* control =
        MakeWindow(c.className, c.text, c.style | kStyleChild, rect, dialog, ControlProcedure, kWhiteBrush, false);
    if (!control) continue;
    control->control = true;
    control->record.id = c.id;
    control->record.font = dialogFont;
  }
  const auto firstTabStop = std::find_if(w->record.children.begin(), w->record.children.end(), [](WindowHandle c) {
    // The first child in template order whose style has kStyleTabStop; it gets the focus once the
    // dialog shows.
    return (HeadlessWindowOf(c).style & kStyleTabStop) != 0;
  });

  SendNotice(dialog, kNoticeInitDialog, 0, startParameter);
  // Checked after each notice because the procedure may end or destroy the dialog inside it.
  if (Running(dialog)) SendNotice(dialog, kNoticeSize, 0, SizeParameterOf(w));
  bool metQuit = false;
  if (Running(dialog)) {
    // Shown only after kNoticeInitDialog; as a top-level window it takes the foreground here.
    ShowWindow(dialog, kShowNormal);
    if (firstTabStop != w->record.children.end() && Live(*firstTabStop)) {
      const WindowHandle first = *firstTabStop;
      // An end of -1 selects all of the first tab stop's text (a non-edit is ignored), then it
      // gets the focus.
      EditSetSelection(first, 0, -1);
      SetFocus(first);
    }
    // The dialog's loop: what is queued comes first, then the user.
    BeginModalLoop(dialog);
    metQuit = TurnModalLoop(dialog);
    // A copy: the script may replace the script while it runs.
    if (!metQuit && Running(dialog)) {
      if (const std::function<void(WindowHandle)> script = p.dialogScript) script(dialog);
    }
    // A second turn dispatches what the script posted. It is skipped once a quit or close request
    // was met.
    metQuit = metQuit || (Running(dialog) && TurnModalLoop(dialog));
    EndModalLoop();
  }
  // A quit or close request ends the dialog as cancelled without asking its procedure.
  if (metQuit) EndRunningDialog(dialog);
  // A dialog still running gets Cancel, and its procedure may end it with its own result. If it
  // does not, the next line forces Cancel.
  if (Running(dialog)) SendNotice(dialog, kNoticeCommand, kIdCancel, 0);
  if (Running(dialog)) RunOf(dialog)->ended = kIdCancel;
  DestroyWindow(dialog);  // nothing when it went during the script
  if (dialogFont) DeleteFont(dialogFont);

  // The owner's top-level window gets the foreground back, since showing the dialog took it.
  if (PlatformWindow* o = Live(GetTopLevelWindow(owner))) p.foreground = o;
  // Focus goes back to what had it only when nothing holds focus now and that window still lives.
  if (!p.focus && Live(focusBefore)) p.focus = focusBefore;
  // ResetHeadless may have cleared or replaced the runs during the dialog; the index then no
  // longer names this run.
  if (index >= p.dialogRuns.size() || p.dialogRuns[index].dialog != dialog) return kIdCancel;  // reset meanwhile
  HeadlessDialogRun& run = p.dialogRuns[index];
  run.returned = true;
  // A run never given a result answers Cancel.
  run.result = run.ended.value_or(kIdCancel);
  return run.result;
}

void EndDialog(WindowHandle dialog, intptr_t result) {
  if (!Live(dialog)) return;
  HeadlessDialogRun* run = RunOf(dialog);
  if (!run) return;
  // Every call is counted, but only the first result is kept.
  ++run->ends;
  if (!run->ended) run->ended = result;
}

WindowHandle GetDialogItem(WindowHandle dialog, uint16_t id) {
  const PlatformWindow* d = Live(dialog);
  if (!d) return nullptr;
  for (WindowHandle child : d->record.children) {
    const PlatformWindow* c = Known(child);
    // Only template controls match. Scroll bars and other children with the same id are skipped.
    if (c && c->control && c->record.id == id) return child;
  }
  return nullptr;
}

DialogBaseUnits GetDialogBaseUnits() { return kHeadlessDialogBaseUnits; }

namespace {

// A live edit's record; nothing for any other window.
HeadlessWindow* EditRecord(WindowHandle window) {
  PlatformWindow* w = Live(window);
  // Only an edit control from a dialog template; a window of class EDIT made otherwise is not one.
  return w && w->control && w->record.className == u"EDIT" ? &w->record : nullptr;
}

}  // namespace

void EditReplaceSelection(WindowHandle edit, std::u16string_view text) {
  HeadlessWindow* r = EditRecord(edit);
  if (!r) return;
  const auto start = static_cast<size_t>(r->selectionStart);
  const auto end = static_cast<size_t>(r->selectionEnd);
  // room is what the limit leaves after the selection is removed. For example, limit 10,
  // "abcdefgh" with selection [2, 5) gives kept 5, room 5; typing "1234567" keeps "12345", giving
  // "ab12345fgh" with the caret at 7.
  const size_t kept = r->text.size() - (end - start);
  const size_t room = static_cast<size_t>(r->textLimit) > kept ? static_cast<size_t>(r->textLimit) - kept : 0;
  const std::u16string_view in = text.substr(0, room);
  // The undo text is the text before this change, replaced on each call.
  r->undoText = r->text;
  r->text.replace(start, end - start, in);
  r->selectionStart = r->selectionEnd = static_cast<int32_t>(start + in.size());
}

void EditGetSelection(WindowHandle edit, int32_t* start, int32_t* end) {
  const HeadlessWindow* r = EditRecord(edit);
  // Null outputs are skipped; a window that is not an edit answers 0, 0.
  if (start) *start = r ? r->selectionStart : 0;
  if (end) *end = r ? r->selectionEnd : 0;
}

void EditSetSelection(WindowHandle edit, int32_t start, int32_t end) {
  HeadlessWindow* r = EditRecord(edit);
  if (!r) return;
  const auto size = static_cast<int32_t>(r->text.size());
  // A negative end means the end of the text.
  if (end < 0) end = size;
  start = std::clamp(start, 0, size);
  end = std::clamp(end, 0, size);
  // Reversed bounds are put in order. For example, (5, 2) becomes [2, 5).
  r->selectionStart = std::min(start, end);
  r->selectionEnd = std::max(start, end);
}

void EditLimitText(WindowHandle edit, int32_t characters) {
  HeadlessWindow* r = EditRecord(edit);
  if (!r) return;
  // Zero or a negative count sets the limit of 30000.
  r->textLimit = characters > 0 ? characters : 30000;
  if (r->text.size() > static_cast<size_t>(r->textLimit)) r->text.resize(static_cast<size_t>(r->textLimit));
  // Clamps the selection again, since trimming may have left it past the end.
  EditSetSelection(edit, r->selectionStart, r->selectionEnd);
}

void SetControlFont(WindowHandle control, FontHandle font) {
  if (PlatformWindow* w = Live(control)) w->record.font = font;
}

FontHandle GetControlFont(WindowHandle control) {
  const PlatformWindow* w = Live(control);
  return w ? w->record.font : nullptr;
}

void SetStaticBitmap(WindowHandle control, BitmapHandle bitmap) {
  if (PlatformWindow* w = Live(control)) w->record.bitmap = bitmap;
}

namespace {

HeadlessWindow* ControlRecord(WindowHandle window, std::u16string_view className) {
  PlatformWindow* w = Live(window);
  return w && w->control && w->record.className == className ? &w->record : nullptr;
}

void Report(WindowHandle control, uint16_t what) {
  const HeadlessWindow& r = HeadlessWindowOf(control);
  // wParam packs the control id in the low 16 bits and the event in the high 16; lParam is the
  // control handle. It goes to the control's parent.
  SendNotice(r.parent, kNoticeCommand, r.id | uintptr_t{what} << 16, reinterpret_cast<intptr_t>(control));
}

}  // namespace

int32_t ListBoxAddString(WindowHandle list, std::u16string_view text) {
  HeadlessWindow* r = ControlRecord(list, u"LISTBOX");
  if (!r) return -1;
  auto at = r->items.end();
  if (r->style & kListSort) {
    // A sorted list inserts before the first item the text sorts before, or at the end. The
    // returned index is where it landed.
    at = std::find_if(r->items.begin(), r->items.end(), [&](const std::u16string& e) { return SortsBefore(text, e); });
  }
  const auto index = static_cast<int32_t>(at - r->items.begin());
  r->items.emplace(at, text);
  // Moves the selection so it stays on the same item. For example, selection 2 and insert at 1
  // gives 3; no selection (-1) is unaffected.
  if (r->listSelection >= index) ++r->listSelection;
  return index;
}

void ListBoxReset(WindowHandle list) {
  if (HeadlessWindow* r = ControlRecord(list, u"LISTBOX")) {
    r->items.clear();
    r->listSelection = -1;
  }
}

int32_t ListBoxGetSelection(WindowHandle list) {
  const HeadlessWindow* r = ControlRecord(list, u"LISTBOX");
  return r ? r->listSelection : -1;
}

void ListBoxSetSelection(WindowHandle list, int32_t index) {
  HeadlessWindow* r = ControlRecord(list, u"LISTBOX");
  if (!r) return;
  // An index outside the items clears the selection to -1.
  r->listSelection = index >= 0 && static_cast<size_t>(index) < r->items.size() ? index : -1;
}

std::u16string ListBoxGetText(WindowHandle list, int32_t index) {
  const HeadlessWindow* r = ControlRecord(list, u"LISTBOX");
  if (!r || index < 0 || static_cast<size_t>(index) >= r->items.size()) return {};
  return r->items[static_cast<size_t>(index)];
}

int32_t ListBoxSelectPrefix(WindowHandle list, std::u16string_view prefix) {
  HeadlessWindow* r = ControlRecord(list, u"LISTBOX");
  if (!r) return -1;
  for (size_t i = 0; i < r->items.size(); ++i) {
    // Selects the first item, in list order, that begins with the prefix; without a match the
    // selection is unchanged.
    if (BeginsWith(r->items[i], prefix)) {
      r->listSelection = static_cast<int32_t>(i);
      return r->listSelection;
    }
  }
  return -1;
}

bool IsButtonChecked(WindowHandle button) {
  const HeadlessWindow* r = ControlRecord(button, u"BUTTON");
  return r && r->checked;
}

void CheckButton(WindowHandle button, bool checked) {
  if (HeadlessWindow* r = ControlRecord(button, u"BUTTON")) r->checked = checked;
}

void HeadlessClick(WindowHandle button) {
  HeadlessWindow* r = ControlRecord(button, u"BUTTON");
  if (!r) return;
  // For an auto radio button, every auto-radio sibling is unchecked and this one checked. Other
  // button kinds keep their check.
  if ((r->style & kButtonKindMask) == kButtonAutoRadio) {
    for (WindowHandle other : HeadlessWindowOf(r->parent).children) {
      HeadlessWindow* o = ControlRecord(other, u"BUTTON");
      if (o && (o->style & kButtonKindMask) == kButtonAutoRadio) o->checked = other == button;
    }
  }
  // The parent gets kButtonClicked, whatever the button's kind.
  Report(button, kButtonClicked);
}

void HeadlessSelect(WindowHandle list, int32_t index) {
  HeadlessWindow* r = ControlRecord(list, u"LISTBOX");
  if (!r) return;
  ListBoxSetSelection(list, index);
  // The parent is told only when the list has kListNotify, even if the index cleared the
  // selection.
  if (r->style & kListNotify) Report(list, kListSelectionChange);
}

void HeadlessDrawControl(WindowHandle control) {
  PlatformWindow* w = Live(control);
  if (!w || !w->control) return;
  DrawItem item{w->record.id, control, w->record.surface, ClientOf(w)};
  // item lives on this stack frame, so the pointer in lParam is good only during this send.
  SendNotice(w->record.parent, kNoticeDrawItem, w->record.id, reinterpret_cast<intptr_t>(&item));
}

void HeadlessTypeChar(WindowHandle edit, char16_t c) {
  HeadlessWindow* r = EditRecord(edit);
  if (!r) return;
  // A non-zero answer from the parent swallows the character.
  if (SendNotice(r->parent, kNoticeChar, c, reinterpret_cast<intptr_t>(edit)) != 0) return;
  // Looked up again because the parent's procedure may have destroyed the edit.
  r = EditRecord(edit);
  if (!r) return;
  if (c == 8) {
    // Backspace (8) with an empty selection widens it one place left. At position 0 the clamp
    // keeps it empty, so nothing is deleted, though the undo text is still replaced.
    if (r->selectionStart == r->selectionEnd) EditSetSelection(edit, r->selectionStart - 1, r->selectionEnd);
    EditReplaceSelection(edit, u"");
    return;
  }
  EditReplaceSelection(edit, std::u16string_view(&c, 1));
}

// A shell call, here for the windows it looks through.
void SetUpFullScreenDialog(WindowHandle dialog, uint32_t flags) {
  // Every call is logged, whatever the flags.
  Headless().fullScreenDialogs.push_back({dialog, flags});
  if ((flags & (kSetUpSize | kSetUpFullScreen)) != (kSetUpSize | kSetUpFullScreen)) return;
  const PlatformWindow* d = Live(dialog);
  // Only a live dialog with an open run is sized.
  if (!d || !d->record.dialog || !RunOf(dialog)) return;
  for (const auto& w : Services().windows) {
    const HeadlessWindow& r = w->record;
    // The first live top-level window that is not a dialog, in creation order, gives the area the
    // dialog is moved to.
    if (r.destroyed || r.parent || r.dialog) continue;
    const Rect area = r.rect;
    MoveWindow(dialog, area, true);
    return;
  }
}

// --- Bars and menus ---------------------------------------------------------------------------

BarHandle CreateMenuBar(WindowHandle window, uint16_t menuBarId) {
  // refuseMenuBar lets a test make menu bars fail.
  if (!Live(window) || Headless().refuseMenuBar) return nullptr;
  auto bar = std::make_unique<PlatformBar>();
  const MenuResource* menu = LoadMenuBarMenus(*bar, menuBarId);
  // Without the menu, the bar is freed here and never joins the list.
  if (!menu) return nullptr;
  bar->record.window = window;
  // A menu bar is at the bottom; InsertBarMenu refuses such bars.
  bar->record.atBottom = true;
  bar->record.menuBarId = menuBarId;
  bar->record.menus = {menu->id};
  Services().bars.push_back(std::move(bar));
  return Services().bars.back().get();
}

BarHandle CreateCommandBar(WindowHandle window, uint16_t id) {
  if (!Live(window)) return nullptr;
  auto bar = std::make_unique<PlatformBar>();
  bar->record.window = window;
  bar->record.id = id;
  Services().bars.push_back(std::move(bar));
  return Services().bars.back().get();
}

bool InsertBarMenu(BarHandle bar, uint16_t menuId) {
  PlatformBar* b = LiveBar(bar);
  if (!b || b->record.atBottom || !InsertMenuPopups(*b, menuId)) return false;
  b->record.menus.push_back(menuId);
  return true;
}

void AddBarTooltips(BarHandle bar, std::span<const std::u16string_view> tooltips) {
  if (PlatformBar* b = LiveBar(bar)) {
    for (std::u16string_view tooltip : tooltips) b->record.tooltips.emplace_back(tooltip);
  }
}

void AddBarBitmap(BarHandle bar, uint16_t bitmapId, int32_t images, int32_t imageWidth, int32_t imageHeight) {
  if (PlatformBar* b = LiveBar(bar)) {
    b->record.bitmapId = bitmapId;
    b->record.images = images;
    b->record.imageWidth = imageWidth;
    b->record.imageHeight = imageHeight;
  }
}

void AddBarButtons(BarHandle bar, std::span<const ToolButton> buttons) {
  PlatformBar* b = LiveBar(bar);
  if (!b) return;
  for (const ToolButton& button : buttons) {
    b->record.buttons.push_back(button);
    // Each button also appends its tooltip, after any added by AddBarTooltips.
    b->record.tooltips.emplace_back(button.tooltip);
  }
}

void AddBarCloseButton(BarHandle bar) {
  if (PlatformBar* b = LiveBar(bar)) b->record.closeButton = true;
}

void ShowBar(BarHandle bar) {
  if (PlatformBar* b = LiveBar(bar)) b->record.shown = true;
}

void DestroyBar(BarHandle bar) {
  // The bar stays in the list, marked destroyed, so HeadlessBarOf still reads it.
  if (PlatformBar* b = LiveBar(bar)) b->record.destroyed = true;
}

// Every live bar has the height the test set.
int32_t BarHeight(BarHandle bar) { return LiveBar(bar) ? Headless().barHeight : 0; }

MenuHandle BarMenu(BarHandle bar, uint16_t buttonId) {
  const PlatformBar* b = LiveBar(bar);
  // The lookup differs for bars at the bottom and command bars.
  return b ? MenuOfButton(*b, b->record.atBottom, buttonId) : nullptr;
}

void CheckMenuItem(MenuHandle menu, uint16_t command, bool checked) { SetMenuCheck(KnownMenu(menu), command, checked); }

bool IsMenuItemChecked(MenuHandle menu, uint16_t command) { return MenuCheck(KnownMenu(menu), command); }

void CheckMenuRadioItem(MenuHandle menu, uint16_t first, uint16_t last, uint16_t command) {
  RadioCheckMenu(KnownMenu(menu), first, last, command);
}

// --- Scroll bars -----------------------------------------------------------------------------

WindowHandle CreateScrollBar(WindowHandle parent, std::u16string_view name, const Rect& rect) {
  if (!Live(parent)) return nullptr;
  Rect r = rect;
  if (RectIsEmpty(r)) {
    // An empty rect takes the system's scroll-bar width and the test's default height, from its
    // top-left corner.
    r.right = r.left + GetSystemMetric(kMetricVerticalScrollWidth);
    r.bottom = r.top + Headless().defaultScrollBarHeight;
  }
  // Made visible with ControlProcedure but not marked as a template control, so GetDialogItem
  // skips it. No create notice is sent.
  return MakeWindow(u"ScrollBar", name, kStyleChild | kStyleVisible, r, parent, ControlProcedure, kWhiteBrush, false);
}

void SetScrollInfo(WindowHandle bar, int32_t minimum, int32_t maximum, int32_t page, int32_t position, bool redraw) {
  PlatformWindow* w = Live(bar);
  if (!w) return;
  HeadlessScrollBar& s = w->scroll;
  s.minimum = minimum;
  s.maximum = maximum;
  s.page = page;
  s.position = position;
  // Values are stored as given. sets and redraws count calls so tests can check how often the bar
  // was updated.
  ++s.sets;
  if (redraw) ++s.redraws;
}

// --- Test calls --------------------------------------------------------------------------------

const HeadlessWindow& HeadlessWindowOf(WindowHandle window) {
  // A static empty record answers unknown handles, so tests can read fields without checking for
  // null.
  static const HeadlessWindow kNone;
  const PlatformWindow* w = Known(window);
  return w ? w->record : kNone;
}

Rect HeadlessChildRect(WindowHandle window) {
  const PlatformWindow* w = Known(window);
  return w ? w->record.rect : Rect{0, 0, 0, 0};
}

void HeadlessResize(WindowHandle window, int32_t width, int32_t height) {
  PlatformWindow* w = Live(window);
  // kNoticeSize only when the size changed; this goes to children too, unlike MoveWindow.
  if (w && SetClientSize(w, width, height)) SendNotice(window, kNoticeSize, 0, SizeParameterOf(w));
}

void HeadlessPaint(WindowHandle window) { UpdateWindow(window); }

void HeadlessPump() {
  // While a modal loop runs, a pump turns only the innermost one, as its own loop would.
  if (!Services().modalLoops.empty()) {
    // The modal loop turns; at a quit or close request its dialog ends.
    const WindowHandle dialog = Services().modalLoops.back();
    if (TurnModalLoop(dialog)) EndRunningDialog(dialog);
    return;
  }
  while (!Services().queue.empty()) {
    // Stops at the first quit; a close request is sent like any notice here.
    if (DispatchNext()) return;
  }
}

bool HeadlessModalLoop() {
  BeginModalLoop(nullptr);
  // A message box's loop: no dialog, so it runs until the queue empties or a quit or close request
  // is at the front.
  const bool metQuit = TurnModalLoop(nullptr);
  EndModalLoop();
  return metQuit;
}

bool HeadlessCloseRequest() {
  for (const auto& w : Services().windows) {
    const HeadlessWindow& r = w->record;
    // Chooses the first live top-level window whose class equals its title, the same test
    // FindWindow uses for the other start.
    if (r.destroyed || r.parent || r.className != r.title) continue;
    // The dialogs running end first, as if cancelled; the window gets the
    // request in the main loop.
    for (WindowHandle dialog : Services().modalLoops) EndRunningDialog(dialog);
    // closeRequest makes every modal loop stop at it, so only the main loop delivers
    // kNoticeCloseReader.
    Services().queue.push_back({w.get(), kNoticeCloseReader, 0, 0, false, 0, true});
    return true;
  }
  return false;
}

const HeadlessBar& HeadlessBarOf(BarHandle bar) {
  static const HeadlessBar kNone;
  const PlatformBar* b = KnownBar(bar);
  return b ? b->record : kNone;
}

bool HeadlessIsChecked(BarHandle bar, uint16_t id) {
  const PlatformBar* b = KnownBar(bar);
  return b && b->checked.contains(id);
}

const HeadlessScrollBar& HeadlessScrollBarOf(WindowHandle window) {
  static const HeadlessScrollBar kNone;
  const PlatformWindow* w = Known(window);
  return w ? w->scroll : kNone;
}

void ResetHeadlessWindows() {
  // Frees every window (destructors destroy their surfaces) and bar, and empties the queue and
  // modal loops. The other start's window is a separate static and is not reset.
  Services() = WindowServices{};
  ForgetWindowClasses();
  SetHeadlessAccessibilityActive(false);
  HeadlessAccessibleNotices().clear();
}
