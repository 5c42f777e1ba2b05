#pragma once
// What the Qt backend's window files share: the record behind a window
// handle, the shortcut table of a top-level window, and the calls by which
// the bars, the single instance and the window code reach each other.

#include <QAccessible>
#include <QEventLoop>
#include <QImage>
#include <QKeyCombination>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/window.h"
#include "platform/window_records.h"

// A window: a top-level window (a widget that shows its kept surface), a
// child control (a scroll bar, a dialog's control), or the window of another start of the
// program, which only the single-instance hand-over talks to. What every
// window has (class, title, procedure, parent and children, mark, surface,
// brush) is its WindowRecord; only top-level windows have a surface.
struct PlatformWindow : WindowRecord {
  QPointer<QWidget> widget;  // a top-level one is owned by this record; a child by its parent
  int32_t clientWidth = 0;   // the client size the window was last given
  int32_t clientHeight = 0;
  int32_t sentWidth = -1;  // the size the last kNoticeSize carried
  int32_t sentHeight = -1;
  bool remote = false;  // the window of another start
  // A top-level window's normal place, kept for GetWindowPlacement while it
  // is maximised or full screen: the place it was made at, and how far its
  // client area lay from its frame's top left when it was last seen in its
  // normal state (a frame's margins change when it is maximised).
  std::optional<Rect> madeAt;
  std::optional<QPoint> normalFrameMargin;
  // The normal place when the program itself (ShowWindow) took the window
  // out of its normal state; forgotten once it is seen normal again.
  std::optional<Rect> leftNormalAt;
  bool leavingNormal = false;  // ShowWindow is taking it out of the normal state
  // Shortcuts shown in the menu texts of the window's bar: the key and the command.
  std::vector<std::pair<QKeyCombination, uint16_t>> shortcuts;
  // A scroll bar's settings as SetScrollInfo gave them last.
  int32_t scrollPosition = 0;
  int32_t trackPosition = 0;         // where the user dragged the thumb last
  bool ownScrollBar = false;         // the window's own bar: its requests carry no bar
  PlatformWindow* ownBar = nullptr;  // a window's own vertical scroll bar, once SetScrollInfo showed it
  // A dialog: its frame (the client widget is widget), the loop it runs in,
  // and EndDialog's result.
  QPointer<QWidget> frame;
  PlatformWindow* owner = nullptr;  // the window the dialog was opened over
  void* dialogLoop = nullptr;       // the QEventLoop running the dialog
  bool dialogEnded = false;
  intptr_t dialogResult = 0;
  uint16_t controlId = 0;            // a dialog control's id from its template; 0 for other windows
  FontHandle controlFont = nullptr;  // SetControlFont's font (the caller keeps it alive), else the dialog's
  FontHandle dialogFont = nullptr;   // a dialog's font, the application's, made and deleted by DialogBox
  BitmapHandle bitmap = nullptr;     // a static picture's bitmap when the backend loaded it (deleted with the record)
  uint32_t accessibleChanges = 0;    // changes told of its parts so far: what was kept of them before is old

  PlatformWindow() = default;
  PlatformWindow(const PlatformWindow&) = delete;
  PlatformWindow& operator=(const PlatformWindow&) = delete;
  ~PlatformWindow();
};

// The live window a handle stands for in this run; nothing for another
// start's window, a destroyed window or a handle the backend never gave.
PlatformWindow* LiveWindow(WindowHandle window);

// The procedure of the backend's controls: every notice is answered with 0.
intptr_t ControlProcedure(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam);
// The record of a new control of parent (its widget is the caller's to make).
PlatformWindow* NewControlRecord(std::u16string_view className, std::u16string_view title, PlatformWindow* parent);

// Makes the controls of a dialog template on the dialog's client area, placed
// by the dialog base units.
void CreateDialogControls(PlatformWindow* dialog, const struct DialogResource& resource);
// The font of a dialog: the application's font, as a font the program can
// read and copy.
FontHandle CreateDialogFont();
// The first control of a dialog that takes the focus (tab stop); nothing when none.
PlatformWindow* FirstTabStop(PlatformWindow* dialog);
// Gives a control the focus as a dialog does on opening: an edit's text is
// selected whole.
void FocusDialogControl(PlatformWindow* control);
// A control's own text (an edit's contents, a static's text); nothing for a
// window that is not such a control.
std::optional<std::u16string> ControlText(const PlatformWindow* window);
// Sets a control's own text; false for a window that is not such a control.
bool SetControlText(PlatformWindow* window, std::u16string_view text);

// The record of a widget of this backend (a top-level window or a control).
PlatformWindow* WindowOfWidget(const QWidget* widget);

// A top-level window whose client area is a child widget of qtParent (a
// dialog's frame): a record with a kept surface of size, whose notices go to
// procedure. The caller sends the notices of its making.
PlatformWindow* CreateClientWindow(std::u16string_view className, std::u16string_view title, NoticeProcedure procedure,
                                   QWidget* qtParent, QSize size);

// Puts a dialog's own scroll bar beside its client area, in the dialog's frame.
void AttachOwnScrollBar(PlatformWindow* dialog, QWidget* bar);

// Places a window's own vertical scroll bar along the right edge of its client area.
void PlaceOwnScrollBar(PlatformWindow* window);

// Places the bars of a top-level window along its edges for its client size.
void PlaceBars(PlatformWindow* window);
// Destroys the bars of a window that is going.
void DestroyBarsOf(PlatformWindow* window);
// The bar's keys in a window: F10 opens the first popup, Alt and the letter
// a popup's caption marks opens that popup (keys as the shortcuts match
// them, whatever the layout). Whether the key opened one.
bool OpenBarPopupByKey(PlatformWindow* window, QKeyCombination keys);

// The single instance: starts answering later starts of the program for
// window (its class and title are the same), and turns SIGTERM, SIGINT and
// SIGHUP into kNoticeCloseReader to it. Stops when the window goes.
void StartSingleInstance(PlatformWindow* window);
void StopSingleInstance(PlatformWindow* window);
// The window of another start of the program with that title, when one runs.
WindowHandle FindRunningInstance(std::u16string_view title);
// The window of another start found so far that is the active window; nothing when none is.
WindowHandle ActiveRunningInstance();
// Hands a command to the other start's window; true once it took it.
bool SendRunningInstanceCommand(WindowHandle window, uint16_t command);
// Brings the other start's window to the front.
void RaiseRunningInstance(WindowHandle window);
// What later starts handed over to this run's window: the raises and the
// commands, and the activation token the last of each carried (empty for
// none). The tests read it.
struct HandOverRecord {
  int raises = 0;
  std::string raiseToken;
  int commands = 0;
  std::string commandToken;
};
HandOverRecord HandOversReceived();

// A key press in a top-level window: a shortcut of its menu becomes the
// item's command, F1 the help notice, and any other key kNoticeKeyDown.
void HandleKeyPress(PlatformWindow* window, const QKeyEvent* event);

// Modal loops: the loop of a dialog or a message box, run inside the code
// that opened it. The quit request ends every loop running, the main loop
// and the modal ones inside it; a modal loop that meets it ends as if
// cancelled and leaves the quit to the main loop, which then ends at once,
// even when it starts only afterwards. A window going ends the modal loops
// over it first, so that nothing it owns is deleted while its loop runs.
//
// Runs loop as the modal loop of modal (a dialog's frame or a message box),
// over owner (none: over nothing); dialog is the dialog's record, nothing for
// a message box. True when the loop was ended by its own exit; false when
// the quit request or a close request ended it, or had come before it would
// start (it then does not run at all).
bool RunModalLoop(QEventLoop* loop, QWidget* modal, PlatformWindow* owner, PlatformWindow* dialog);
// The frame of a modal dialog or message box: a title with the system menu
// and a close button, and no minimise or maximise button. The customise hint
// makes the window manager offer these alone rather than its defaults.
constexpr Qt::WindowFlags kModalFrameFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
// Whether a modal loop would end at once now: the quit request has come, or
// a close request waits for the modal loops to end.
bool ModalLoopsRefused();
// The request of another program to close window (on the desktop a
// signal): every modal loop running ends as if cancelled, and window gets
// kNoticeCloseReader once they have all returned, in the main loop.
void PostCloseRequest(PlatformWindow* window);

// The platform part of a window's going, without notices: its children,
// bars and single instance go, its widget is deleted once control is back
// in the loop, and its kept surface and picture are released at once. The
// record stays, marked destroyed, so that a stale handle is refused.
void ReleaseWindow(PlatformWindow* window);
// Releases every window still there: the application ends after them.
void ReleaseAllWindows();

// Whether the desktop has something to open a web address of scheme
// ("http", "https") with; ShellOpen refuses such an address without it.
bool WebHandlerPresent(const QString& scheme);

// Assistive technology (platform/qt/accessible_qt.cpp): the factory of the
// backend's own widgets' interfaces, installed once the application is
// there; an edit tells listeners of a new text (the text before) and of a
// moved caret.
void InstallAccessibleFactory();
// The property that marks a popup of a bar, whose items carry their
// shortcuts after a tab.
constexpr char kBarPopupProperty[] = "quenzilBarPopup";
// A listener that hears the backend's accessibility events in place of Qt's
// platform bridge, and counts as assistive technology listening (nothing:
// Qt's bridge again). Tests hear with it what AT-SPI would be told, which the
// offscreen platform, with no bridge, never sends.
using AccessibleListener = void (*)(QAccessibleEvent* event);
void SetAccessibleListener(AccessibleListener listener);
void EditChangedForAccessibility(QWidget* edit, const QString& before);
void EditCaretMovedForAccessibility(QWidget* edit);

// The backend's own edit and owner-drawn button, as the interfaces of
// assistive technology see them (platform/qt/controls_qt.cpp): the edit's
// text, caret and the other end of its selection, in stored order.
struct EditState {
  QString text;
  int caret = 0;
  int anchor = 0;
  bool multiLine = false;
  bool reversed = false;  // the record's accessibleReversed
};
bool IsEditWidget(const QWidget* widget);
EditState EditStateOf(const PlatformWindow* edit);
// Selects from anchor to caret (places in stored order), as the user would.
void SetEditSelection(PlatformWindow* edit, int anchor, int caret);
bool IsDrawnButton(const QWidget* widget);
// Clicks an owner-drawn button as a tap on it does.
void ClickDrawnButton(PlatformWindow* button);

// The QString of a UTF-16 view.
QString ToQString(std::u16string_view text);

// The colour that pictures of bars and icons leave transparent.
constexpr Colour kTransparentKey = 0xFF00FF;
// A picture as an image with an alpha channel, the key colour transparent.
QImage BitmapImage(const BitmapPixels& pixels);
