#pragma once
// The headless backend: a deterministic stand-in for the platform that tests
// link instead of Qt. Tests reach its state through Headless().
//
// Sections: fonts and drawn text; window services; the clipboard; the
// backend's state; test calls; the backend's own calls.
//
// Its fonts and text have fixed metrics, so the engine's geometry can be
// tested to the pixel. A font of description height h has the size
// H = |h|, or kHeadlessDefaultHeight when h is 0, whatever its face or weight,
// and at most kHeadlessLargestHeight (as a real face has a largest size, and
// so that a run of any length measures within 32 bits):
//   - text height H; ascent H * 4 / 5;
//   - every character is H / 2 wide, except the space, H / 4 wide (at least 1);
//   - the widest character is H wide; the average is H / 2.
// Drawn text leaves pixels: in the opaque mode each character's cell (its
// width by H) is first filled with the background colour; then every
// character but the space inks its cell less a one-pixel border in the text
// colour. Every text drawn is also logged with its position and colours.
//
// Windows are records kept until ResetHeadless, destroyed ones included
// (marked destroyed; notices to them are dropped), so a test can inspect
// them. Nothing happens on its own: a test sends or posts notices, pumps the
// queue (HeadlessPump), paints (HeadlessPaint) and resizes (HeadlessResize).
//   - A window with a parent is a child, placed in the parent's client
//     coordinates; any other is top-level: a screen position and a client
//     size, no frame; (0, 0) and 240 x 320 for kDefaultPosition. Shown
//     maximised or full screen, it keeps its rect: GetWindowPlacement gives
//     that rect and the state of the last ShowWindow. The desktop is
//     screens (one of 1280 x 1024 at first).
//   - CreateWindow sends kNoticeCreate, then, to a top-level window only,
//     kNoticeSize (wParam 0). A kNoticeCreate answer of -1 destroys the
//     window again and CreateWindow gives nothing.
//   - Each window keeps one surface of its client size until ResetHeadless,
//     filled at first with its class's brush; a size change keeps its pixels
//     top left and fills the new area with the brush. What is selected into
//     it stays selected.
//   - Painting marks one rect (the union of all marked) and an erase flag.
//     Creating a window visible or showing it marks all of it with erase; so
//     does a size change of a class with redrawOnResize (else the new area
//     only is marked), and MoveWindow with repaint. UpdateWindow sends
//     kNoticePaint only when something is marked and the window and its
//     parents are visible. BeginPaint, when the mark asks for erasing and is
//     not empty, first sends kNoticeEraseBackground (wParam: the window's
//     surface) to the window's procedure, the mark still set; then it clears
//     the mark. The platform itself never fills: a procedure that erases
//     answers non-zero, and one that leaves the notice to DefaultProcedure
//     gets the marked part filled with the class brush there.
//   - DefaultProcedure records every notice in defaultNotices and answers 0,
//     except: kNoticeClose destroys the window (a running dialog gets
//     kNoticeCommand 2 instead, as the close request reaches a dialog);
//     kNoticePaint runs BeginPaint and EndPaint, which clears the mark;
//     kNoticeEraseBackground fills the marked part of the surface in wParam
//     (the window's when 0) with the class brush and answers 1.
//   - A size changes only when it differs. HeadlessResize and MoveWindow of a
//     top-level window then send kNoticeSize; MoveWindow of a child sends no
//     notice (its parent placed it).
//   - GetWindowRect gives screen coordinates: the window's position plus its
//     parents'. HeadlessChildRect gives a child's rect in its parent's client
//     coordinates.
//   - The queue keeps posted notices and quit requests in one order: a quit
//     ends RunMessageLoop (-1 when the queue runs dry first) or HeadlessPump,
//     and what was posted after it stays queued. PostNotice to nothing, to an
//     unknown or to a destroyed window fails.
//   - Modal loops. DialogBox and MessageBox run a loop of their own inside
//     the caller, as the desktop's do: it dispatches what is queued, in
//     order, while the dialog runs. A quit request or a close request
//     (HeadlessCloseRequest) that comes up there stays queued for the main
//     loop and ends the modal loop: the dialog as if cancelled (its result
//     2, no notice), the message box with nothing chosen (No for Yes/No/
//     Cancel, else OK; no scripted answer taken). HeadlessPump inside a
//     dialog's script turns that dialog's loop the same way.
//   - FindWindow finds a live top-level window by class and the title it was
//     created with; else, while otherStart.running and when the class equals
//     the title, the stand-in window of another start of the program. That
//     window takes kNoticeCommand by SendNotice (recorded, answer 0) and
//     SetForegroundWindow (counted), is its own top-level window and refuses
//     PostNotice.
//   - Creating a visible top-level window, showing a top-level window and
//     SetForegroundWindow of a local window make it the foreground;
//     destroying a window clears foreground and focus when they are it.
//   - Bars record what the engine asked for. A menu bar's buttons each open a
//     popup of its resource's menu; a command bar has one menu over all the
//     popups inserted. Check marks are kept per bar by item id. A window's
//     bars go with it.
//   - A scroll bar is a visible child window of class "ScrollBar"; from an
//     empty rect it is 13 (the scroll bar width metric) by
//     defaultScrollBarHeight pixels at the rect's top left. SetScrollInfo
//     records its values as given, on any window.
//     A dialog's own scroll bar is SetScrollInfo on the dialog itself; its
//     requests are kNoticeVerticalScroll with lParam 0, which a test sends.
//
// Dialogs. A test cannot wait inside DialogBox, so DialogBox runs the test's
// dialogScript instead of a modal loop:
//   - The template is looked up in dialogs first, then among the program's
//     (FindDialog); none: DialogBox returns -1 at once, with no window and no
//     notice, and the run is recorded.
//   - Dialog units are pixels by GetDialogBaseUnits, fixed at the default
//     font's average character width and height: 8 by 16, so x units * 2 and
//     y units * 2 pixels (a template of 160 by 160 units is 320 by 320).
//   - The dialog is a top-level window record of class "Dialog", titled with
//     the template's caption, of the template's style, with the white brush,
//     dialog set and its owner recorded (as given). Its client area is the
//     template's size, centred over the rect of the owner's top-level window
//     (it may reach past that window's edges); at (0, 0) without a live owner.
//     It is created hidden and has its kept surface like any window.
//   - DialogBox makes the dialog's font from dialogFont for its controls'
//     GetControlFont and deletes it when the dialog is gone.
//   - The template's controls are child windows of the template's class
//     names, text, style (with kStyleChild; shown when it has kStyleVisible)
//     and place in dialog units, with their ids; they exist before
//     kNoticeInitDialog and answer every notice with 0. GetDialogItem finds
//     a live one by id. The edit calls keep an edit's text, selection,
//     limit and one undo step in its record as the desktop's edit does;
//     HeadlessTypeChar types on the keyboard into an edit. A list keeps its
//     entries (sorted with kListSort) and selection, a button its check;
//     HeadlessClick, HeadlessSelect and HeadlessDrawControl do what the
//     user and the screen would.
//   - DialogBox sends kNoticeInitDialog (wParam 0, lParam the start
//     parameter); then kNoticeSize (wParam 0) with the client size as it is
//     then; then shows the dialog (ShowWindow, so it is in shows), which
//     marks all of it with erase and makes it the foreground, and gives the
//     focus to its first control with kStyleTabStop (an edit's text
//     selected whole), when it has one; then calls
//     dialogScript once with the dialog. A dialog
//     that ended during kNoticeInitDialog is never shown: no kNoticeSize, no
//     script.
//   - The dialog's loop turns (see Modal loops) after it is shown, before the
//     script, and again after the script; a dialog whose loop met a quit or
//     close request before the script never sees the script.
//   - When it has not ended after the script (or there is none), DialogBox
//     sends kNoticeCommand 2 (Cancel, as Escape would); when it has still not
//     ended, it ends with 2. Then it destroys the dialog as DestroyWindow
//     does (kNoticeDestroy to the dialog, then its controls go; the record
//     stays, marked destroyed) and returns the result. A dialog destroyed
//     during the script gets nothing more, and DialogBox returns EndDialog's
//     result, or 2 when there was none.
//   - EndDialog on a running dialog keeps the first result; later calls are
//     counted but change nothing. On any other window it does nothing.
//   - After the dialog, the owner's top-level window is the foreground again
//     when it is live, and the focus taken with the dialog goes back to the
//     window that had it before, when that one is live.
//   - The owner is not disabled meanwhile. A dialog run inside another runs
//     the same script with its own handle.
//   - SetUpFullScreenDialog records the dialog and flags in
//     fullScreenDialogs; with 0x02 and 0x04 both set, a running dialog takes
//     the main window's area, the screen position and client size of the
//     first live top-level window that is not a dialog (MoveWindow with
//     repaint, so kNoticeSize comes when the size changes); nothing moves
//     when there is no such window.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/resources.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "platform/window_records.h"

// --- Fonts and drawn text ---------------------------------------------------------

constexpr int32_t kHeadlessDefaultHeight = 16;
constexpr int32_t kHeadlessLargestHeight = 4096;
// DefaultReadingHeight at first: the default font's height, so that the
// reading text at FontSize 0 keeps the fixed metrics above; a test sets
// readingHeight to see the rule apart from the platform's default.
constexpr int32_t kHeadlessReadingHeight = kHeadlessDefaultHeight;

// GetDialogBaseUnits: the default font's average character width and height.
constexpr DialogBaseUnits kHeadlessDialogBaseUnits = {kHeadlessDefaultHeight / 2, kHeadlessDefaultHeight};

// One text the engine drew: the characters in the order drawn, the top left
// of the first character's cell, and the state it was drawn with.
struct DrawnText {
  std::u16string text;
  int32_t x;
  int32_t y;
  int32_t width;   // of the whole run
  int32_t height;  // the font's text height
  Colour textColour;
  Colour backgroundColour;
  int32_t backgroundMode;
  FontDescription font;
};

// One message box that the engine asked for.
struct RecordedMessageBox {
  WindowHandle owner;
  std::u16string text;
  std::u16string caption;
  uint32_t type;
};

// --- Window services ---------------------------------------------------------------

// A window as the backend keeps it: what every window has (its class and
// title, procedure, parent and children, mark and surface; see
// platform/window_records.h), and the rest the backend keeps for tests.
struct HeadlessWindow : WindowRecord {
  uint32_t style = 0;             // as created
  Rect rect{};                    // top-level: screen position, client size; child: in the parent's client area
  bool visible = false;           // its own flag; IsWindowVisible asks the parents too
  int32_t shownAs = kShowNormal;  // a top-level window: the last ShowWindow's state (maximised, full screen)
  std::u16string text;            // Get/SetWindowText; the title at first
  int32_t moves = 0;              // MoveWindow calls
  bool dialog = false;            // made by DialogBox
  WindowHandle owner = nullptr;   // a dialog's owner, as given to DialogBox
  uint16_t id = 0;                // a dialog control's id from its template; 0 for other windows
  // A dialog control's state. An edit's text is text.
  int32_t selectionStart = 0;  // an edit's selection, start <= end
  int32_t selectionEnd = 0;
  int32_t textLimit = 30000;               // an edit's limit (EditLimitText)
  std::optional<std::u16string> undoText;  // an edit's text before the last replacement
  FontHandle font = nullptr;               // SetControlFont's font
  BitmapHandle bitmap = nullptr;           // SetStaticBitmap's bitmap
  std::vector<std::u16string> items;       // a list's entries, in its order
  int32_t listSelection = -1;              // a list's selected entry; -1 for none
  bool checked = false;                    // a button's check
};

// One notice as a procedure got it.
struct HeadlessNotice {
  WindowHandle window;  // the window it was for
  uint32_t notice;      // kNotice...
  uintptr_t wParam;     // its first parameter
  intptr_t lParam;      // its second parameter
};

// One ShowWindow call.
struct HeadlessShow {
  WindowHandle window;  // the window shown or hidden
  int32_t how;          // kShowNormal, kShowHide
};

// The stand-in for the window of another start of the program.
struct HeadlessOtherStart {
  bool running = false;            // FindWindow finds it
  bool active = false;             // GetForegroundWindow gives it while running
  std::vector<uint16_t> commands;  // the ids of the kNoticeCommand sent to it
  int raised = 0;                  // SetForegroundWindow calls on it
};

// A bar as the engine asked for it.
struct HeadlessBar {
  WindowHandle window = nullptr;         // the window it belongs to
  bool atBottom = false;                 // a menu bar; else a command bar
  uint16_t id = 0;                       // a command bar's id
  uint16_t menuBarId = 0;                // a menu bar's resource
  std::vector<uint16_t> menus;           // the menus it holds: a menu bar's own, or those inserted
  std::vector<std::u16string> tooltips;  // as the bar shows them: AddBarTooltips', then the buttons'
  uint16_t bitmapId = 0;                 // AddBarBitmap's resource
  int32_t images = 0;                    // AddBarBitmap's number of images in the strip
  int32_t imageWidth = 0;                // AddBarBitmap's width of one image
  int32_t imageHeight = 0;               // AddBarBitmap's height of one image
  std::vector<ToolButton> buttons;       // in the order added
  bool closeButton = false;              // AddBarCloseButton was called
  bool shown = false;                    // ShowBar was called
  bool destroyed = false;                // DestroyBar, or its window, went
};

// One DialogBox call.
struct HeadlessDialogRun {
  uint16_t templateId = 0;
  WindowHandle owner = nullptr;   // as given
  WindowHandle dialog = nullptr;  // its window; nothing when the template is missing
  std::optional<intptr_t> ended;  // the first EndDialog's result, or 2 when DialogBox ended it
  int32_t ends = 0;               // EndDialog calls on it, the ignored ones included
  bool returned = false;          // DialogBox has returned
  intptr_t result = 0;            // what DialogBox returned
};

// One SetUpFullScreenDialog call.
struct HeadlessDialogSetUp {
  WindowHandle dialog;
  uint32_t flags;
};

// A window's scroll settings as SetScrollInfo gave them last.
struct HeadlessScrollBar {
  int32_t minimum = 0;   // the range's low end
  int32_t maximum = 0;   // the range's high end
  int32_t page = 0;      // the page size
  int32_t position = 0;  // the thumb's position
  int32_t sets = 0;      // SetScrollInfo calls
  int32_t redraws = 0;   // of them, those asking for a redraw
};

// --- The clipboard ---------------------------------------------------------------------

// The clipboard in memory (clipboard_headless.cpp). It holds bytes by format,
// exactly as set. As on the handheld, it is opened before use and closed
// after: EmptyClipboard, GetClipboardData and SetClipboardData do nothing (and
// give nothing or false) while it is not open, and OpenClipboard fails while
// it is open already or while refuseOpen is set. A test presets what another
// program put there by filling formats directly. Registered names get the
// numbers kHeadlessFirstRegisteredFormat and on, in the order registered
// since ResetHeadless.
constexpr uint32_t kHeadlessFirstRegisteredFormat = 0xC000;

struct HeadlessClipboard {
  std::map<uint32_t, std::vector<uint8_t>> formats;  // what it holds, by format
  std::vector<std::u16string> registered;            // RegisterClipboardFormat's names in order
  bool refuseOpen = false;                           // OpenClipboard fails while set
  bool open = false;                                 // between a successful OpenClipboard and CloseClipboard
  WindowHandle owner = nullptr;                      // the last OpenClipboard's window
  int32_t opens = 0;                                 // successful OpenClipboard calls
  int32_t empties = 0;                               // EmptyClipboard calls while open
};

// The description of the dialogs' font at first: "System", the default height.
inline FontDescription DialogFontDescription() {
  FontDescription d;
  d.height = -kHeadlessDefaultHeight;
  const char16_t face[] = u"System";
  std::copy(std::begin(face), std::end(face), d.faceName);
  return d;
}

// --- The backend's state -------------------------------------------------------------

// What the headless backend holds: resources that override the program's own,
// the message boxes shown and the answers to give them, and what the window,
// shell and memory calls recorded or are to answer.
struct HeadlessPlatform {
  std::span<const ResourceEntry> resources;      // searched before the program's tables; sorted
  std::vector<RecordedMessageBox> messageBoxes;  // every MessageBox call, in order
  std::deque<int> messageBoxAnswers;             // taken from the front; empty: OK, or Cancel for Yes/No/Cancel
  std::vector<FontFamily> fontFamilies = {
      {u"David CLM", kHebrewCharset}, {u"DejaVu Sans", kHebrewCharset}, {u"Liberation Mono", kDefaultCharset}};
  int32_t readingHeight = kHeadlessReadingHeight;  // DefaultReadingHeight's answer
  int32_t fontsMade = 0;                           // fonts created
  int32_t fontsLive = 0;                           // fonts created and not yet deleted
  bool refuseFonts = false;                        // CreateFont yields nothing while set

  // Windows, the queue and painting.
  WindowHandle foreground = nullptr;           // GetForegroundWindow's answer unless otherStart is active; settable
  WindowHandle focus = nullptr;                // SetFocus's window, GetFocus's answer
  std::vector<HeadlessShow> shows;             // ShowWindow calls in order
  std::vector<HeadlessNotice> defaultNotices;  // every notice DefaultProcedure got, in order
  std::optional<int> quitCode;                 // the exit code of the last quit request the loop or the pump met
  int32_t quitRequests = 0;                    // PostQuit calls
  int32_t surfacesHeld = 0;                    // GetWindowSurface calls less ReleaseWindowSurface calls
  int32_t paintsOpen = 0;                      // BeginPaint calls less EndPaint calls
  HeadlessOtherStart otherStart;               // another start of the program, when running
  bool refuseMenuBar = false;                  // CreateMenuBar yields nothing while set
  int32_t barHeight = 26;                      // BarHeight of every live bar
  int32_t defaultScrollBarHeight = 100;        // a scroll bar's height when created from an empty rect
  std::vector<Rect> screens = {{0, 0, 1280, 1024}};  // GetScreenRects' answer

  // Dialogs.
  std::span<const DialogResource> dialogs;                // templates searched before the program's
  std::function<void(WindowHandle dialog)> dialogScript;  // what the user does in a dialog; see above
  FontDescription dialogFont = DialogFontDescription();   // the font DialogBox makes for a dialog's controls
  std::vector<HeadlessDialogRun> dialogRuns;              // every DialogBox call, in the order they started

  // The shell.
  bool shellOpenResult = true;                                          // ShellOpen's answer
  std::vector<std::u16string> shellOpened;                              // ShellOpen's addresses in order
  std::vector<uint32_t> fullScreenFlags;                                // SetFullScreen's flags in order
  std::vector<HeadlessDialogSetUp> fullScreenDialogs;                   // SetUpFullScreenDialog calls in order
  std::vector<bool> inputPanel;                                         // SetInputPanel's requests in order (true: up)
  std::vector<std::pair<WindowHandle, int32_t>> inputPanelPreferences;  // SetInputPanelPreference calls in order
  std::vector<HeadlessNotice> settingChanges;        // HandleSettingChange calls (notice kNoticeSettingChange)
  int32_t systemVersion = 400;                       // SystemVersion's answer
  std::u16string programPath = u"/usr/bin/quenzil";  // ProgramPath's answer

  // The clipboard.
  HeadlessClipboard clipboard;

  // Memory.
  int64_t allocationsLeft = -1;  // PlatformAllocate succeeds this many times more; -1: no limit; 0: it fails
  bool refuseOnce = false;       // with it, only the block refused at allocationsLeft 0 fails; later ones succeed
  int64_t blocksLive = 0;        // blocks allocated and not yet freed; ResetHeadless keeps it
};

// The backend's state, shared by every call of the run.
HeadlessPlatform& Headless();

// Clears recorded calls, scripted answers, the dialog script, resource and
// dialog template overrides, windows, classes, bars and the queue.
void ResetHeadless();

// --- Test calls ------------------------------------------------------------------------

// The texts drawn on a surface since it was made or its log was cleared.
const std::vector<DrawnText>& DrawnTexts(SurfaceHandle surface);
void ClearDrawnTexts(SurfaceHandle surface);

// A window's record; an empty one for nothing or another start's window.
const HeadlessWindow& HeadlessWindowOf(WindowHandle window);
// A child's rect in its parent's client coordinates (a top-level window's on the screen).
Rect HeadlessChildRect(WindowHandle window);
// A user's resize of the client area to width by height; see above.
void HeadlessResize(WindowHandle window, int32_t width, int32_t height);
// Paints what is marked, as UpdateWindow.
void HeadlessPaint(WindowHandle window);
// Dispatches queued notices until the queue is empty or a quit request is met.
void HeadlessPump();
// What SIGTERM does on the desktop: the dialogs running end as if cancelled
// (no notice) and kNoticeCloseReader is queued for the single-instance
// window, which gets it in the main loop (see Modal loops); false when there
// is no such window.
bool HeadlessCloseRequest();
// A bar's record; an empty one for nothing.
const HeadlessBar& HeadlessBarOf(BarHandle bar);
// Whether the item of that id is checked in any menu of the bar.
bool HeadlessIsChecked(BarHandle bar, uint16_t id);
// A window's scroll settings; an empty record for nothing.
const HeadlessScrollBar& HeadlessScrollBarOf(WindowHandle window);
// A character typed on the keyboard into an edit, as the desktop's edit takes
// it: first offered to the dialog as kNoticeChar; when the dialog answers 0,
// typed at the caret (8, Backspace: the character before the caret, or the
// selection, is removed).
void HeadlessTypeChar(WindowHandle edit, char16_t c);
// A user's click on a button: an auto radio button is checked and the
// dialog's other auto radio buttons cleared; then the dialog gets
// kNoticeCommand (the id | kButtonClicked << 16, the button).
void HeadlessClick(WindowHandle button);
// A user's choice of entry index in a list: it is selected, and a list with
// kListNotify tells the dialog (kListSelectionChange).
void HeadlessSelect(WindowHandle list, int32_t index);
// Asks the dialog to draw a control it draws itself: kNoticeDrawItem with
// the control's surface and client rect.
void HeadlessDrawControl(WindowHandle control);
// Whether AccessibilityActive answers true (false after ResetHeadless), and
// the changes NotifyAccessible was told, in order.
void SetHeadlessAccessibilityActive(bool active);
struct HeadlessAccessibleNotice {
  WindowHandle window;
  int32_t part;
  uint8_t change;
  int32_t item;
};
std::vector<HeadlessAccessibleNotice>& HeadlessAccessibleNotices();
// Headless().blocksLive: the blocks PlatformAllocate gave and PlatformFree has not taken back.
int64_t PlatformLiveBlocks();

// --- The backend's own calls ------------------------------------------------------------

// A surface of width by height (0 allowed) filled with fill: a window's kept surface.
SurfaceHandle CreateHeadlessSurface(int32_t width, int32_t height, Colour fill);
// Resizes a surface, its pixels kept top left, the new area filled with fill.
void ResizeHeadlessSurface(SurfaceHandle surface, int32_t width, int32_t height, Colour fill);
// The window part of ResetHeadless: windows, classes, bars, the queue.
void ResetHeadlessWindows();
// A message box's modal loop (see Modal loops): true when it met a quit or
// close request and ends with nothing chosen.
bool HeadlessModalLoop();
