#pragma once
// Window services the engine takes from the platform: windows and their
// notices, the message loop, modal dialogs and their controls, the menu bar
// or command bar, scroll bars and message boxes. The registry, clipboard and
// shell have headers of their own; drawing is platform/surface.h.
//
// Sections: handles and notices; windows; the message loop; dialogs and
// controls; menus and bars; scroll bars; message boxes.
//
// The interface is whole here; each backend defines the calls the program
// makes so far (the rules they keep alike once, in platform/window_records),
// and a call neither backend defines yet is not made anywhere.
// A handler gets the notices the handheld sends, with its numbers, so the
// reader's handlers read exactly as they would there.

#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface.h"

// --- Handles and notices ------------------------------------------------------------

// A window of the platform (a top-level window, a dialog or a control); only
// the backend knows what stands behind it.
struct PlatformWindow;
using WindowHandle = PlatformWindow*;

// The notices a handler receives, with what their two parameters carry.
enum : uint32_t {
  kNoticeCreate = 0x0001,           // the window exists; lParam: the start parameter
  kNoticeDestroy = 0x0002,          // the window is going
  kNoticeSize = 0x0005,             // wParam: how; lParam: width | height << 16 of the client area
  kNoticeActivate = 0x0006,         // wParam low 16 bits: 0 inactive, 1 active, 2 active by a click
  kNoticePaint = 0x000F,            // part of the window needs drawing; see BeginPaint
  kNoticeClose = 0x0010,            // the user asked to close the window
  kNoticeEraseBackground = 0x0014,  // wParam: the surface; answer non-zero when the handler erased
  kNoticeDrawItem = 0x002B,         // a dialog's control drawn by the program; lParam: a DrawItem*
  kNoticeQuit = 0x0012,             // ends the message loop; wParam: the exit code
  kNoticeSettingChange = 0x001A,    // the shell's settings changed
  kNoticeHelp = 0x0053,             // the help key
  kNoticeKeyDown = 0x0100,          // wParam: the key code (kKey...)
  kNoticeChar = 0x0102,             // a character typed into a dialog's edit; see "Edits" below
  kNoticeInitDialog = 0x0110,       // a dialog's controls exist; lParam: the start parameter
  kNoticeCommand = 0x0111,          // wParam low 16 bits: command or control id, high: control notice;
                                    // lParam: the control, or 0 for a menu, a shortcut or OK and Cancel
  kNoticeVerticalScroll = 0x0115,   // wParam low 16 bits: kScroll..., high: thumb position; lParam: the bar
  kNoticeStylusDown = 0x0201,       // lParam: x | y << 16 in client pixels
  kNoticeCloseReader = 1023,        // the private request to close the reader
};

// Key codes of kNoticeKeyDown.
enum : uint32_t {
  kKeyTab = 0x09,  // Shift+Tab: the same key, with bit 0 of lParam set
  kKeyReturn = 0x0D,
  kKeyEscape = 0x1B,
  kKeyPageUp = 0x21,
  kKeyPageDown = 0x22,
  kKeyEnd = 0x23,
  kKeyHome = 0x24,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
  kKeyF1 = 0x70,
  kKeyF3 = 0x72,
};

// The requests of kNoticeVerticalScroll.
enum : uint32_t {
  kScrollLineUp = 0,
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
  kScrollTop = 6,
  kScrollBottom = 7,
  kScrollEnd = 8,
};

// How far a scroll bar's request moves a view whose first shown line is
// topLine: a line, a page, to the thumb's position, to the top. "To the
// bottom" moves one line. page is the view's own page (the text pane: the
// units it drew last, less one; the chooser's outline: the lines it drew
// last), so the two scroll bars share one rule.
constexpr int32_t ScrollRequestDelta(uint32_t request, int16_t position, int32_t topLine, int32_t page) {
  switch (request) {
    case kScrollLineUp: return -1;
    case kScrollLineDown: return 1;
    case kScrollPageUp: return -page;
    case kScrollPageDown: return page;
    case kScrollThumbPosition:
    case kScrollThumbTrack: return position - topLine;
    case kScrollTop: return -topLine;
    case kScrollBottom: return 1;
    default: return 0;
  }
}

// The low 16 bits of a notice's parameter: a command's id, a coordinate, an
// activation state.
constexpr uint16_t Low16(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }

// Handles the notices of a window; what it returns goes back to the sender.
using NoticeProcedure = intptr_t (*)(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam);

// --- Windows ---------------------------------------------------------------------------

// Window styles the program asks for.
enum : uint32_t {
  kStyleVisible = 0x10000000,
  kStyleChild = 0x40000000,
  kStyleVerticalScroll = 0x00200000,
};

// How ShowWindow shows a window.
enum : int32_t {
  kShowHide = 0,
  kShowNormal = 1,
  kShowMaximised = 3,   // a top-level window: filling the screen's free area, with its frame
  kShowFullScreen = 4,  // a top-level window: the whole screen, no frame
};

// A class of window: the procedure its notices go to, its icon (a resource
// id, 0 for none), the stock brush that erases its background, and whether a
// change of width or height marks the whole window for repainting.
struct WindowClass {
  std::u16string_view name;
  NoticeProcedure procedure;
  uint16_t iconId;
  int32_t backgroundBrush;  // a stock brush kind (kWhiteBrush, kBlackBrush)
  bool redrawOnResize;
};

// Registers a class; false when the name is taken.
bool RegisterWindowClass(const WindowClass& windowClass);

// A rect whose left is kDefaultPosition asks for the platform's default
// position and size of a top-level window.
constexpr int32_t kDefaultPosition = INT32_MIN;

// Creates a window of a registered class; kNoticeCreate reaches its
// procedure before this returns, and then a kNoticeSize with the client
// size. Nothing when it cannot be made.
//
// A top-level window whose class name and title are the same is the
// program's single instance: FindWindow in a later start of the program
// finds it, and the requests of other programs to close it (on the desktop
// SIGTERM, SIGINT and SIGHUP) reach it as kNoticeCloseReader: the dialogs and
// message boxes open end first, as if cancelled, and the window gets the
// request once their loops have returned.
WindowHandle CreateWindow(std::u16string_view className, std::u16string_view title, uint32_t style, const Rect& rect,
                          WindowHandle parent, intptr_t startParameter);

// The window of that class and title, in this run or in another start of the
// program; nothing when there is none. A window of another start answers
// SendNotice of kNoticeCommand (delivered to it, 0 back once it has been
// handed over), SetForegroundWindow and GetForegroundWindow; nothing else.
WindowHandle FindWindow(std::u16string_view className, std::u16string_view title);

// The window the user works in now, in this start or another (the found
// window of another start when it is the active one); nothing when neither.
WindowHandle GetForegroundWindow();
// The top-level window a window belongs to (itself when top-level).
WindowHandle GetTopLevelWindow(WindowHandle window);

void MoveWindow(WindowHandle window, const Rect& rect, bool repaint);
void ShowWindow(WindowHandle window, int32_t how);
bool IsWindowVisible(WindowHandle window);
void UpdateWindow(WindowHandle window);   // paints what is marked, now
void DestroyWindow(WindowHandle window);  // kNoticeDestroy, then the window is gone
void SetFocus(WindowHandle window);
WindowHandle GetFocus();
void SetForegroundWindow(WindowHandle window);
Rect GetClientRect(WindowHandle window);  // from (0, 0)
Rect GetWindowRect(WindowHandle window);  // on the screen, frame included

// Marks a part of the window (all of it for none) for a kNoticePaint.
void InvalidateRect(WindowHandle window, const Rect* rect, bool erase);

// The window's drawing surface, kept for the window's life: what is drawn on
// it shows at once. Release it when done with it for the moment.
SurfaceHandle GetWindowSurface(WindowHandle window);
void ReleaseWindowSurface(WindowHandle window, SurfaceHandle surface);

// During kNoticePaint: the surface and the part to paint; EndPaint when done.
SurfaceHandle BeginPaint(WindowHandle window, Rect* dirty);
void EndPaint(WindowHandle window);

// A window's title, or a control's text (an edit's contents).
std::u16string GetWindowText(WindowHandle window);
void SetWindowText(WindowHandle window, std::u16string_view text);

// Where a top-level window stands on the desktop: its normal place (the
// frame's top left on the desktop, and the client area's width and height:
// the rect CreateWindow takes), kept while the window is maximised or full
// screen, and the state it is shown in (kShowNormal, kShowMaximised or
// kShowFullScreen). CreateWindow with the normal place and ShowWindow with
// the state bring a window back to where it stood.
struct WindowPlacement {
  Rect normal;
  int32_t state;
};
// False (and nothing changed) for a window that is not a live top-level one.
bool GetWindowPlacement(WindowHandle window, WindowPlacement* placement);

// The screens of the desktop, each as its rect on the desktop.
std::vector<Rect> GetScreenRects();

// --- The message loop ---------------------------------------------------------------------

// Delivers a notice now and returns the procedure's answer.
intptr_t SendNotice(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam);

// Queues a notice for the loop; false when the window is gone.
bool PostNotice(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam);

// What the platform does with a notice the handler leaves alone.
intptr_t DefaultProcedure(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam);

// Runs the loop until a quit request and returns its exit code; a quit
// request that a dialog or message box met before this loop ran ends it at
// once. The shortcuts shown in the bar's menu texts ("Ctrl+F", "Alt+F3",
// "F3") act while it runs, whatever keyboard layout is active: they reach the
// window as kNoticeCommand with the item's id. F1 reaches it as kNoticeHelp.
int RunMessageLoop();

// Asks the loop to end with the exit code. Queued behind what was posted
// before it. A dialog or message box whose loop meets it ends there (the
// dialog as if cancelled, without a notice; the box with nothing chosen), and
// one opened after it ends at once, unseen: the quit is left to the main loop.
void PostQuit(int exitCode);

// --- Dialogs and controls -----------------------------------------------------------------

// Runs the dialog of template id over owner, modal, inside the caller, and
// returns EndDialog's result, or -1 when the template is missing (2 when the
// quit request or a close request of another program ended it).
//
// The dialog is a top-level window with a kept surface of its client size,
// placed by the template's dialog units (GetDialogBaseUnits: x units * width
// / 4, y units * height / 8 pixels) and centred over its owner. Its procedure
// gets kNoticeInitDialog (lParam: the start parameter), then kNoticeSize with
// the client size, then paint, key, stylus, scroll and command notices like
// any window, until EndDialog; kNoticeDestroy comes last, before DialogBox
// returns. Escape and the window's close request reach it as kNoticeCommand
// 2 (Cancel). A template whose extended style has the caption's OK button
// (kDialogOkButton) gets an OK button outside the client area, which sends
// kNoticeCommand 1, as Enter does wherever a control leaves it alone (Enter's
// with kCommandByKey in the high 16 bits of wParam, so that a dialog that
// keeps a keyboard cursor of its own can tell the key from the button). The
// template's controls exist before kNoticeInitDialog, and the first that
// takes the focus has it when the dialog shows. The dialog's own vertical scroll bar is shown by
// SetScrollInfo on the dialog itself: it stands along the right edge inside
// the client area, and its requests come as kNoticeVerticalScroll with lParam 0.
intptr_t DialogBox(uint16_t templateId, WindowHandle owner, NoticeProcedure procedure, intptr_t startParameter);
void EndDialog(WindowHandle dialog, intptr_t result);

// The extended style of a dialog template that asks for the caption's OK button.
constexpr uint32_t kDialogOkButton = 0x80000000;

// The high 16 bits of a dialog's kNoticeCommand 1 that Enter sent.
constexpr uint32_t kCommandByKey = 1;

// A control of a dialog by id; nothing when there is none.
WindowHandle GetDialogItem(WindowHandle dialog, uint16_t id);

// The dialog's base units: the average character width and the height of
// its font, which place controls by dialog units.
struct DialogBaseUnits {
  int32_t width;
  int32_t height;
};
DialogBaseUnits GetDialogBaseUnits();

// List boxes. Indexes count from 0; -1 is none. A sorted list puts a new
// entry before the first it sorts before (case ignored for Latin letters).
// Only a change the user makes is reported (kListSelectionChange).
int32_t ListBoxAddString(WindowHandle list, std::u16string_view text);
void ListBoxReset(WindowHandle list);
int32_t ListBoxGetSelection(WindowHandle list);
void ListBoxSetSelection(WindowHandle list, int32_t index);
std::u16string ListBoxGetText(WindowHandle list, int32_t index);
int32_t ListBoxSelectPrefix(WindowHandle list, std::u16string_view prefix);  // the index selected, or -1

// Radio buttons and check boxes. An auto radio button clicked by the user
// checks itself and clears the dialog's other auto radio buttons, then
// reports the click; CheckButton changes only the one it is given.
bool IsButtonChecked(WindowHandle button);
void CheckButton(WindowHandle button, bool checked);

// Control kinds of dialog templates (DialogControlResource::className:
// u"STATIC", u"EDIT", u"LISTBOX", u"BUTTON") and the styles the backends
// honour. The kind of a static or a button is the style's low bits.
enum : uint32_t {
  kStaticKindMask = 0x001F,
  kStaticCentre = 0x0001,    // static text: centred
  kStaticBitmap = 0x000E,    // static: shows the bitmap its text names ("#" and the id), sized by it
  kStaticNoPrefix = 0x0080,  // static text: "&" is shown as it stands
  kEditRight = 0x0002,       // edit: text aligned to the right
  kEditMultiLine = 0x0004,   // edit: several lines, the text wrapped at the right edge
  kEditAutoScroll = 0x0080,  // edit: scrolls sideways to keep the caret in view
  kListNotify = 0x0001,      // list: tells the dialog when the user changes the selection
  kListSort = 0x0002,        // list: keeps its entries sorted, whatever order they come in
  kButtonKindMask = 0x000F,
  kButtonPush = 0x0000,        // button: a push button
  kButtonAutoRadio = 0x0009,   // button: a radio button that checks itself when clicked
  kButtonOwnerDraw = 0x000B,   // button: drawn by the dialog (kNoticeDrawItem)
  kStyleBorder = 0x00800000,   // a thin frame around the control
  kStyleTabStop = 0x00010000,  // the control takes the keyboard focus
};

// What a control tells its dialog, as kNoticeCommand (wParam: the control's
// id | notice << 16; lParam: the control): a button was clicked; the user
// changed a list's selection.
enum : uint16_t {
  kButtonClicked = 0,
  kListSelectionChange = 1,
};

// kNoticeDrawItem: the control to draw, a surface holding its pixels and
// the rect to fill (the control's whole client area). What is drawn shows
// when the handler returns.
struct DrawItem {
  uint16_t controlId;
  WindowHandle control;
  SurfaceHandle surface;
  Rect rect;
};

// Changes a window's size, keeping its top left where it is.
void SetWindowSize(WindowHandle window, int32_t width, int32_t height);

// Edits. The text is one line, shown in its stored order from left to right
// (no reordering of right-to-left letters), so that positions count
// visually from the left. The dialog's procedure gets each character typed
// on the keyboard into an edit first, as kNoticeChar (wParam: the character,
// 8 for Backspace; lParam: the edit): an answer of 0 lets the edit type it
// at the caret as usual, any other answer means the dialog has dealt with it.
// Replacing the selection is an action that Ctrl+Z undoes. The text holds at
// most the limit (30000 characters until EditLimitText); what goes past it
// is cut off.
void EditReplaceSelection(WindowHandle edit, std::u16string_view text);
void EditGetSelection(WindowHandle edit, int32_t* start, int32_t* end);
// An empty range (start == end) puts the caret there; -1 for end selects to the end.
void EditSetSelection(WindowHandle edit, int32_t start, int32_t end);
void EditLimitText(WindowHandle edit, int32_t characters);

// The font a control draws in; the caller keeps the font alive meanwhile.
// Until it is set, a dialog's control has the dialog's font, which the
// platform makes from the template's and deletes with the dialog.
void SetControlFont(WindowHandle control, FontHandle font);
FontHandle GetControlFont(WindowHandle control);

// The bitmap a static control shows.
void SetStaticBitmap(WindowHandle control, BitmapHandle bitmap);

// --- Menus and bars --------------------------------------------------------------------------

// The window's bar: either the menu bar at the bottom of the window, built
// from a menu bar resource whose buttons open the popups of its menu, or the
// command bar at the top, into which a menu is inserted. Both carry tool
// buttons with tooltips. The bar lies inside the window's client area; its
// choices reach the window as kNoticeCommand with the item's id.
struct PlatformBar;
using BarHandle = PlatformBar*;

// A menu of a bar: a popup, or the command bar's menu holding both popups.
struct PlatformMenu;
using MenuHandle = PlatformMenu*;

// The menu bar of resource menuBarId along the window's bottom edge; nothing
// when the resource is missing.
BarHandle CreateMenuBar(WindowHandle window, uint16_t menuBarId);
// The command bar along the window's top edge.
BarHandle CreateCommandBar(WindowHandle window, uint16_t id);
// Inserts the popups of menu resource menuId into a command bar; false when
// the menu is missing.
bool InsertBarMenu(BarHandle bar, uint16_t menuId);

// The tooltips of the bar that belong to no tool button: the menu's. Each
// tool button brings its own (ToolButton::tooltip).
void AddBarTooltips(BarHandle bar, std::span<const std::u16string_view> tooltips);
// The bar's button images: bitmap resource bitmapId as a strip of images
// of imageWidth by imageHeight pixels.
void AddBarBitmap(BarHandle bar, uint16_t bitmapId, int32_t images, int32_t imageWidth, int32_t imageHeight);

// A tool button of the bar: the image it shows (an index into the bar's
// images), the command it sends and its tooltip (text that lives as long as
// the bar).
struct ToolButton {
  uint16_t image;
  uint16_t command;
  std::u16string_view tooltip;
};
void AddBarButtons(BarHandle bar, std::span<const ToolButton> buttons);
// The close button of a command bar, which asks the window to close.
void AddBarCloseButton(BarHandle bar);
void ShowBar(BarHandle bar);
void DestroyBar(BarHandle bar);
// The bar's height in pixels; 0 for none.
int32_t BarHeight(BarHandle bar);

// The popup a menu bar's button opens; the command bar's menu for any id.
// Nothing for none or a button the bar lacks.
MenuHandle BarMenu(BarHandle bar, uint16_t buttonId);

// Check marks of menu items by command id; all do nothing on no menu or an
// id the menu lacks (IsMenuItemChecked is then false).
void CheckMenuItem(MenuHandle menu, uint16_t command, bool checked);
bool IsMenuItemChecked(MenuHandle menu, uint16_t command);
// Radio-checks command and clears the other items with ids in first..last.
void CheckMenuRadioItem(MenuHandle menu, uint16_t first, uint16_t last, uint16_t command);

// --- Scroll bars ---------------------------------------------------------------------------------

// A vertical scroll bar as a visible child control, at (x, y) with the
// platform's default size when rect is empty; its requests reach the parent
// as kNoticeVerticalScroll with the bar in lParam. The bar shows the range
// and position SetScrollInfo gave it last, whatever the user does with it.
WindowHandle CreateScrollBar(WindowHandle parent, std::u16string_view name, const Rect& rect);

// Sets range, page and position in one call.
void SetScrollInfo(WindowHandle bar, int32_t minimum, int32_t maximum, int32_t page, int32_t position, bool redraw);

// --- Message boxes ---------------------------------------------------------------------------------

// Message box types: buttons in the low nibble, icon above.
enum : uint32_t {
  kMbOk = 0,
  kMbYesNoCancel = 3,
  kMbIconStop = 16,
  kMbIconExclamation = 48,
};

// Message box results.
enum : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdYes = 6,
  kIdNo = 7,
};

// Shows a modal message box over owner (none: over nothing) and returns the
// button chosen. A box closed without a choice (Escape, its close button, the
// quit request, a close request of another program) answers as doing
// nothing: No for Yes/No/Cancel, else OK.
int MessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption, uint32_t type);
