// The window services on Qt: windows as widgets that show their kept
// surface, notices from Qt's events, painting, the message loop, keys and
// their shortcuts, and scroll bars.
//
// Sections: records, marks and sizes; keys; the top-level widget; modal
// loops; records and key presses; windows; painting and surfaces; the
// message loop; scroll bars.
//
// The window manager's rules that do not depend on Qt (classes, records and
// stale handles, the order of a window's going, marks, menus and their check
// marks) are platform/window_records.h, shared with the test backend.
//
// A top-level window is a widget whose client area is an image (its kept
// surface): the engine draws into the image, and the widget copies the image
// to the screen. A paint notice goes to the engine only when part of the
// window is marked (shown, resized, invalidated); an expose of the screen
// copies the image again and costs the engine nothing.
#include <QAbstractSlider>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaObject>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "platform/qt/surface_qt.h"
#include "platform/qt/window_qt.h"
#include "platform/rect.h"
#include "platform/resources.h"
#include "platform/surface_state.h"

namespace {

// --- Records, marks and sizes -------------------------------------------------------

struct WindowServices {
  // Every window of the run, destroyed ones too, so that a stale handle is
  // recognised and refused rather than followed.
  std::vector<std::unique_ptr<PlatformWindow>> windows;
};

WindowServices& Services() {
  static WindowServices services;
  return services;
}

Rect ClientOf(const PlatformWindow* w) { return {0, 0, w->clientWidth, w->clientHeight}; }

// Adds rect (all of the client area for none), clipped to the client area, to
// the window's mark, and has the widget copy it to the screen once painted.
void Mark(PlatformWindow* w, const Rect* rect, bool erase) {
  if (MarkForPaint(*w, ClientOf(w), rect, erase) && w->widget) w->widget->update();
}

// Gives a top-level window a new client size: the surface follows, the
// bars are placed, the area is marked as the class asks, and the window is
// told with kNoticeSize. Nothing happens when the size is the one it has.
void SetClientSize(PlatformWindow* w, int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == w->clientWidth && height == w->clientHeight && w->sentWidth == width && w->sentHeight == height) {
    return;
  }
  const int32_t oldWidth = w->clientWidth;
  const int32_t oldHeight = w->clientHeight;
  w->clientWidth = width;
  w->clientHeight = height;
  ResizeWindowSurface(w->surface, width, height, w->brush->colour);
  MarkNewSize(*w, ClientOf(w), oldWidth, oldHeight);
  if (!RectIsEmpty(w->dirty) && w->widget) w->widget->update();
  PlaceBars(w);
  PlaceOwnScrollBar(w);
  w->sentWidth = width;
  w->sentHeight = height;
  SendNotice(w, kNoticeSize, 0, SizeParameter(width, height));
}

// The client size of a new top-level window at the default size: a portrait
// page of comfortable height on the screen it opens on.
QSize DefaultClientSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {600, 800};
  const QRect available = screen->availableGeometry();
  const int height = std::min(available.height() * 85 / 100, 960);
  const int width = std::min(height * 3 / 4, available.width() * 9 / 10);
  return {std::max(width, 240), std::max(height, 320)};
}

// Has a window's surface follow the device pixel ratio of the screen its
// widget is on (it moved to another screen, or the screen's ratio changed):
// the surface is remade at the new ratio and all of it drawn again.
void FollowDeviceRatio(PlatformWindow* w) {
  if (!w->surface || !w->widget) return;
  if (SetSurfaceScale(w->surface, w->widget->devicePixelRatioF(), w->brush->colour)) Mark(w, nullptr, true);
}

// Where a new top-level window at the default place goes: centred on the
// primary screen's free area. Placed by the program rather than left to the
// window manager, the window's place is known as soon as it is made, so that
// a dialog opened over it before the window manager has mapped it (the first
// start's font dialog) opens over it and not at the screen's corner.
QPoint DefaultWindowPosition(QSize client) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {0, 0};
  const QRect available = screen->availableGeometry();
  return {available.x() + std::max(0, (available.width() - client.width()) / 2),
          available.y() + std::max(0, (available.height() - client.height()) / 2)};
}

// Icon resource id as the window's icon; a null icon when it is missing.
QIcon IconOf(uint16_t id) {
  const ResourceEntry* entry = id ? FindResource(id, kResourceIcon) : nullptr;
  BitmapPixels pixels;
  if (!entry || !DecodeBitmap({LoadResource(entry), SizeofResource(entry)}, &pixels)) return {};
  return QIcon(QPixmap::fromImage(BitmapImage(pixels)));
}

// --- Keys -----------------------------------------------------------------------------

// The Latin letter on each key of a US layout, by the key's X keycode (the
// evdev code + 8, as xcb and Wayland report it), from Q to M.
constexpr std::array<std::pair<quint32, Qt::Key>, 26> kLetterKeys = {{
    {24, Qt::Key_Q}, {25, Qt::Key_W}, {26, Qt::Key_E}, {27, Qt::Key_R}, {28, Qt::Key_T}, {29, Qt::Key_Y},
    {30, Qt::Key_U}, {31, Qt::Key_I}, {32, Qt::Key_O}, {33, Qt::Key_P}, {38, Qt::Key_A}, {39, Qt::Key_S},
    {40, Qt::Key_D}, {41, Qt::Key_F}, {42, Qt::Key_G}, {43, Qt::Key_H}, {44, Qt::Key_J}, {45, Qt::Key_K},
    {46, Qt::Key_L}, {52, Qt::Key_Z}, {53, Qt::Key_X}, {54, Qt::Key_C}, {55, Qt::Key_V}, {56, Qt::Key_B},
    {57, Qt::Key_N}, {58, Qt::Key_M},
}};

// The key a shortcut is matched on. A letter key that types anything but a
// Latin letter (a Hebrew layout, where the Q key types "/") counts as the
// Latin letter on the same key of a US layout, so that Ctrl+Q quits whatever
// layout is active; a Latin layout keeps its own letters.
Qt::Key ShortcutKey(const QKeyEvent* event) {
  const auto key = static_cast<Qt::Key>(event->key());
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || key >= Qt::Key_Escape) return key;
  for (const auto& [code, letter] : kLetterKeys) {
    if (code == event->nativeScanCode()) return letter;
  }
  return key;
}

// The key code of kNoticeKeyDown for a Qt key; 0 for keys the platform does
// not name.
uint32_t KeyCode(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyReturn;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_PageUp: return kKeyPageUp;
    case Qt::Key_PageDown: return kKeyPageDown;
    case Qt::Key_End: return kKeyEnd;
    case Qt::Key_Home: return kKeyHome;
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Tab: return kKeyTab;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Insert: return 0x2D;
    default: break;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return kKeyF1 + static_cast<uint32_t>(key - Qt::Key_F1);
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    return static_cast<uint32_t>(key);
  }
  return 0;
}

// The start-up benchmark's run (QUENZIL_FIRST_FRAME_EXIT set) ends at the
// first frame on the screen, after reporting the resident memory then.
void EndAtFirstFrameIfAsked() {
  static const bool asked = qEnvironmentVariableIsSet("QUENZIL_FIRST_FRAME_EXIT");
  if (!asked) return;
  long kilobytes = 0;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, status)) {
      if (std::strncmp(line, "VmRSS:", 6) == 0) kilobytes = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(status);
  }
  std::printf("first-frame rss-kb %ld\n", kilobytes);
  std::fflush(stdout);
  std::_Exit(0);
}

// --- The top-level widget ----------------------------------------------------------------

// Shows a top-level window's surface and turns Qt's events into its notices.
class WindowWidget : public QWidget {
 public:
  explicit WindowWidget(PlatformWindow* window, QWidget* parent)
      : QWidget(parent, parent ? Qt::Widget : Qt::Window), window_(window) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
  }

  PlatformWindow* Window() const { return window_; }

  // The width of the focus frame, in logical pixels.
  static constexpr int kFocusFrameWidth = 2;

 protected:
  void paintEvent(QPaintEvent* event) override {
    FollowDeviceRatio(window_);
    PaintIfMarked(window_);
    if (!window_->surface) return;
    QPainter painter(this);
    const QImage& image = SurfaceImage(window_->surface);
    if (image.devicePixelRatio() == 1) {
      painter.drawImage(event->rect(), image, event->rect());
    } else {
      // The image has the screen's pixels and ratio: it is copied 1:1.
      painter.setClipRegion(event->region());
      painter.drawImage(QPointF(0, 0), image);
    }
    painter.setClipRegion(event->region());
    DrawKeyboardFocus(painter);
    painter.end();
    if (!window_->parent) EndAtFirstFrameIfAsked();
  }

  void resizeEvent(QResizeEvent* event) override {
    if (window_->parent || window_->destroyed) return;  // a child's parent placed it
    NoteNormalFrame();
    SetClientSize(window_, event->size().width(), event->size().height());
  }

  void moveEvent(QMoveEvent*) override {
    if (!window_->parent && !window_->destroyed) NoteNormalFrame();
  }

  void keyPressEvent(QKeyEvent* event) override { HandleKeyPress(window_, event); }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const auto x = static_cast<uint32_t>(std::clamp(at.x(), 0, 0xFFFF));
    const auto y = static_cast<uint32_t>(std::clamp(at.y(), 0, 0xFFFF));
    SendNotice(window_, kNoticeStylusDown, 0, static_cast<intptr_t>(x | y << 16));
  }

  // The wheel over the window turns the scroll bar beside the place it is
  // over, as if it were over that bar.
  void wheelEvent(QWheelEvent* event) override {
    const int y = qRound(event->position().y());
    for (PlatformWindow* child : window_->children) {
      auto* bar = qobject_cast<QScrollBar*>(child->widget.data());
      if (bar && bar->isVisible() && y >= bar->y() && y < bar->y() + bar->height()) {
        QCoreApplication::sendEvent(bar, event);
        return;
      }
    }
  }

  void closeEvent(QCloseEvent* event) override {
    // The window decides: its default answer destroys it, and that runs the
    // program's shut-down.
    event->ignore();
    SendNotice(window_, kNoticeClose, 0, 0);
  }

  bool event(QEvent* event) override {
    // Tab and Shift+Tab in a window the program draws itself (the main
    // window, a dialog's client area) are keys for the program, which moves
    // its own keyboard place with them, not Qt's focus moving on.
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<const QKeyEvent*>(event);
      const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
      if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        HandleKeyPress(window_, key);
        return true;
      }
    }
    if (event->type() == QEvent::WindowActivate) SendNotice(window_, kNoticeActivate, 1, 0);
    if (event->type() == QEvent::WindowDeactivate) SendNotice(window_, kNoticeActivate, 0, 0);
    return QWidget::event(event);
  }

 private:
  // The keyboard's place, while the window has the keyboard: a frame in the
  // palette's highlight colour just inside the rect, over the copied image
  // (the kept surface stays as the program drew it). Drawn in logical
  // pixels, it is as thick at every device pixel ratio.
  void DrawKeyboardFocus(QPainter& painter) {
    if (!window_->keyboardFocus || !hasFocus() || RectIsEmpty(*window_->keyboardFocus)) return;
    const Rect& r = *window_->keyboardFocus;
    const QRect frame(r.left, r.top, RectWidth(r), RectHeight(r));
    const QColor colour = palette().color(QPalette::Active, QPalette::Highlight);
    const int w = std::min({kFocusFrameWidth, frame.width(), frame.height()});
    painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), w), colour);
    painter.fillRect(QRect(frame.left(), frame.bottom() - w + 1, frame.width(), w), colour);
    painter.fillRect(QRect(frame.left(), frame.top(), w, frame.height()), colour);
    painter.fillRect(QRect(frame.right() - w + 1, frame.top(), w, frame.height()), colour);
  }

  // Notes the frame's margins while the window is on the screen in its
  // normal state, the margins its normal place is kept with.
  void NoteNormalFrame() {
    if (window_->leavingNormal || windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    if (!isVisible() || !windowHandle() || !windowHandle()->isExposed()) return;
    window_->normalFrameMargin = geometry().topLeft() - frameGeometry().topLeft();
    window_->leftNormalAt.reset();
  }

  PlatformWindow* window_;
};

// --- Modal loops ----------------------------------------------------------------------------

// A modal loop running: its loop, the dialog's frame or the message box it
// runs for, the window it was opened over, and the dialog's record (nothing
// for a message box).
struct ModalRun {
  QEventLoop* loop;
  QPointer<QWidget> modal;
  PlatformWindow* owner;
  PlatformWindow* dialog;
  bool endedFromOutside;  // ended by a window's going or a close request
};

struct Loops {
  std::vector<ModalRun> running;  // the modal loops running, the innermost last
  bool quitReached = false;       // the quit request came up in a loop and ended it
  int quitCode = 0;
  int closePending = 0;  // close requests waiting for the modal loops to end
};

Loops& TheLoops() {
  static Loops loops;
  return loops;
}

// Whether widget is window's widget or lies inside it, across windows (a
// dialog's frame over it, a message box over that).
bool Inside(const QWidget* widget, const PlatformWindow* window) {
  if (!window || !window->widget) return false;
  for (; widget; widget = widget->parentWidget()) {
    if (widget == window->widget) return true;
  }
  return false;
}

// Ends the modal loops over window (every one for none), the innermost
// first: a dialog as if cancelled, a message box with nothing chosen. What
// they run for leaves the window's widget, which may be deleted before the
// loops have returned.
void EndModalLoopsOver(const PlatformWindow* window) {
  std::vector<ModalRun>& running = TheLoops().running;
  for (size_t i = running.size(); i-- > 0;) {
    ModalRun& run = running[i];
    if (window && run.owner != window && !Inside(run.modal, window)) continue;
    if (run.endedFromOutside) continue;
    run.endedFromOutside = true;
    if (window && run.modal && Inside(run.modal->parentWidget(), window)) {
      run.modal->hide();
      run.modal->setParent(nullptr, run.modal->windowFlags());
    }
    if (run.dialog) {
      EndDialog(run.dialog, kIdCancel);
    } else {
      run.loop->exit(0);
    }
  }
}

// Hands a close request to its window once no modal loop runs any more.
void DeliverCloseRequest(PlatformWindow* window) {
  Loops& loops = TheLoops();
  if (!loops.running.empty() && !loops.quitReached) {
    // A loop told to end may still finish the events in hand, and the code
    // that opened it goes on before the loop it runs in comes round again.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [window] { DeliverCloseRequest(window); }, Qt::QueuedConnection);
    return;
  }
  if (loops.closePending > 0) --loops.closePending;
  SendNotice(window, kNoticeCloseReader, 0, 0);
}

PlatformWindow* NewRecord(std::u16string_view className, std::u16string_view title, PlatformWindow* parent) {
  auto record = std::make_unique<PlatformWindow>();
  record->className = className;
  record->title = title;
  record->parent = parent;
  PlatformWindow* w = record.get();
  Services().windows.push_back(std::move(record));
  if (parent) parent->children.push_back(w);
  return w;
}

}  // namespace

// --- Records and key presses -------------------------------------------------------------

intptr_t ControlProcedure(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

PlatformWindow* NewControlRecord(std::u16string_view className, std::u16string_view title, PlatformWindow* parent) {
  PlatformWindow* w = NewRecord(className, title, parent);
  w->procedure = ControlProcedure;
  return w;
}

PlatformWindow::~PlatformWindow() {
  if (!parent) delete widget.data();  // a child's widget goes with its parent's
  if (surface) DestroyImageSurface(surface);
  if (bitmap) DeleteBitmap(bitmap);
}

PlatformWindow* LiveWindow(WindowHandle window) {
  if (!window || window->remote || window->destroyed) return nullptr;
  return FindRecord(Services().windows, window);
}

WindowRecord* LiveRecord(WindowHandle window) { return LiveWindow(window); }

PlatformWindow* WindowOfWidget(const QWidget* widget) {
  if (!widget) return nullptr;
  for (const auto& w : Services().windows) {
    if (!w->destroyed && w->widget == widget) return w.get();
  }
  return nullptr;
}

QImage BitmapImage(const BitmapPixels& pixels) {
  QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
  if (image.isNull()) return image;
  for (int32_t y = 0; y < pixels.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int32_t x = 0; x < pixels.width; ++x) {
      const Colour c =
          pixels.pixels[static_cast<size_t>(y) * static_cast<size_t>(pixels.width) + static_cast<size_t>(x)];
      row[x] = c == kTransparentKey ? qRgba(0, 0, 0, 0)
                                    : qRgb(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                                           static_cast<int>(c >> 16 & 0xFF));
    }
  }
  return image;
}

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A key press in a top-level window: a shortcut of its menu becomes the
// item's command, F1 the help notice, and any other key kNoticeKeyDown.
void HandleKeyPress(PlatformWindow* w, const QKeyEvent* event) {
  constexpr Qt::KeyboardModifiers kShortcutModifiers =
      Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  const QKeyCombination combination(event->modifiers() & kShortcutModifiers, ShortcutKey(event));
  for (const auto& [shortcut, command] : w->shortcuts) {
    if (shortcut == combination) {
      SendNotice(w, kNoticeCommand, command, 0);
      return;
    }
  }
  if (OpenBarPopupByKey(w, combination)) return;
  if (event->key() == Qt::Key_F1) {
    SendNotice(w, kNoticeHelp, 0, 0);
    return;
  }
  if (event->key() == Qt::Key_Escape && w->frame) {
    SendNotice(w, kNoticeCommand, kIdCancel, 0);  // a dialog's Escape is Cancel
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && w->frame &&
      w->frame->findChild<QPushButton*>()) {
    // and Enter its OK, when it has the OK button; marked as the key's
    SendNotice(w, kNoticeCommand, kIdOk | uintptr_t{kCommandByKey} << 16, 0);
    return;
  }
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
    // Shift+Tab comes as its own key; the program gets Tab with bit 0 of lParam set.
    const bool shifted = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    SendNotice(w, kNoticeKeyDown, kKeyTab, shifted ? 1 : 0);
    return;
  }
  if (const uint32_t code = KeyCode(event->key())) SendNotice(w, kNoticeKeyDown, code, 0);
}

// --- Windows ------------------------------------------------------------------------------

WindowHandle CreateWindow(std::u16string_view className, std::u16string_view title, uint32_t style, const Rect& rect,
                          WindowHandle parent, intptr_t startParameter) {
  const RegisteredClass* c = FindWindowClass(className);
  PlatformWindow* parentWindow = LiveWindow(parent);
  if (!c || (parent && !parentWindow) || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;

  QSize size = DefaultClientSize();
  if (rect.left != kDefaultPosition) size = {std::max(RectWidth(rect), 0), std::max(RectHeight(rect), 0)};
  if (parent && rect.left == kDefaultPosition) size = {0, 0};
  PlatformWindow* w = NewRecord(className, title, parentWindow);
  w->procedure = c->procedure;
  w->brush = GetStockBrush(c->backgroundBrush);
  if (!w->brush) w->brush = GetStockBrush(kWhiteBrush);
  w->redrawOnResize = c->redrawOnResize;
  w->surface = parent ? nullptr : CreateWindowSurface(size.width(), size.height(), w->brush->colour);
  if (!parent && !w->surface) {
    w->destroyed = true;
    return nullptr;
  }
  InstallAccessibleFactory();
  auto* widget = new WindowWidget(w, parentWindow ? parentWindow->widget.data() : nullptr);
  w->widget = widget;
  if (w->surface) SetSurfaceScale(w->surface, widget->devicePixelRatioF(), w->brush->colour);
  widget->setWindowTitle(ToQString(title));
  if (!parent) {
    const QIcon icon = IconOf(c->iconId);
    if (!icon.isNull()) widget->setWindowIcon(icon);
    if (className == title) StartSingleInstance(w);
  }
  if (rect.left != kDefaultPosition) {
    widget->move(rect.left, rect.top);
    if (!parent) w->madeAt = Rect{rect.left, rect.top, rect.left + size.width(), rect.top + size.height()};
  } else if (!parent) {
    widget->move(DefaultWindowPosition(size));
  }
  widget->resize(size);
  w->clientWidth = size.width();
  w->clientHeight = size.height();

  if (SendNotice(w, kNoticeCreate, 0, startParameter) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  if (!LiveWindow(w)) return nullptr;
  if (!parent) SetClientSize(w, size.width(), size.height());
  if (style & kStyleVisible) ShowWindow(w, kShowNormal);
  return LiveWindow(w);
}

PlatformWindow* CreateClientWindow(std::u16string_view className, std::u16string_view title, NoticeProcedure procedure,
                                   QWidget* qtParent, QSize size) {
  PlatformWindow* w = NewRecord(className, title, nullptr);
  w->procedure = procedure;
  w->brush = GetStockBrush(kWhiteBrush);
  w->surface = CreateWindowSurface(size.width(), size.height(), w->brush->colour);
  if (!w->surface) {
    w->destroyed = true;
    return nullptr;
  }
  InstallAccessibleFactory();
  w->widget = new WindowWidget(w, qtParent);
  SetSurfaceScale(w->surface, w->widget->devicePixelRatioF(), w->brush->colour);
  w->widget->resize(size);
  w->clientWidth = size.width();
  w->clientHeight = size.height();
  return w;
}

WindowHandle FindWindow(std::u16string_view className, std::u16string_view title) {
  for (const auto& w : Services().windows) {
    if (!w->destroyed && !w->remote && !w->parent && w->className == className && w->title == title) return w.get();
  }
  return className == title ? FindRunningInstance(title) : nullptr;
}

WindowHandle GetForegroundWindow() {
  if (PlatformWindow* w = WindowOfWidget(QApplication::activeWindow())) return w;
  return ActiveRunningInstance();
}

WindowHandle GetTopLevelWindow(WindowHandle window) {
  if (window && window->remote) return window;
  PlatformWindow* w = LiveWindow(window);
  while (w && w->parent) w = w->parent;
  return w;
}

void MoveWindow(WindowHandle window, const Rect& rect, bool repaint) {
  PlatformWindow* w = LiveWindow(window);
  if (!w || !w->widget) return;
  if (w->parent) {
    w->widget->setGeometry(rect.left, rect.top, std::max(RectWidth(rect), 0), std::max(RectHeight(rect), 0));
    if (repaint) w->widget->update();
    return;
  }
  // A full-screen window is placed by the desktop.
  if (w->widget->isFullScreen()) return;
  w->widget->setGeometry(rect.left, rect.top, std::max(RectWidth(rect), 0), std::max(RectHeight(rect), 0));
  SetClientSize(w, RectWidth(rect), RectHeight(rect));
  if (repaint) Mark(w, nullptr, true);
}

void SetWindowSize(WindowHandle window, int32_t width, int32_t height) {
  PlatformWindow* w = LiveWindow(window);
  if (!w || !w->widget) return;
  if (w->parent) {
    w->widget->resize(std::max(width, 0), std::max(height, 0));
    return;
  }
  const QPoint at = w->widget->pos();
  MoveWindow(w, {at.x(), at.y(), at.x() + width, at.y() + height}, true);
}

void ShowWindow(WindowHandle window, int32_t how) {
  PlatformWindow* w = LiveWindow(window);
  if (!w || !w->widget) return;
  if (how == kShowHide) {
    w->widget->hide();
    return;
  }
  if (!w->widget->isVisible() && !w->parent) Mark(w, nullptr, true);
  if (!w->parent && (how == kShowMaximised || how == kShowFullScreen)) {
    // The normal place it leaves, which full screen without a window
    // manager (the window takes the screen itself) would overwrite.
    WindowPlacement before{};
    if (GetWindowPlacement(w, &before)) w->leftNormalAt = before.normal;
  }
  if (w->parent || how == kShowNormal) {
    w->widget->show();
  } else if (how == kShowMaximised) {
    w->widget->showMaximized();
  } else if (how == kShowFullScreen) {
    // The screen's geometry set passes through the normal state for a moment.
    w->leavingNormal = true;
    w->widget->showFullScreen();
    // Without a window manager to do it, the window takes the screen itself.
    if (const QScreen* screen = w->widget->screen()) w->widget->setGeometry(screen->geometry());
    w->leavingNormal = false;
  } else {
    w->widget->show();
  }
  if (!w->parent) {
    w->widget->raise();
    w->widget->activateWindow();
    w->widget->setFocus();
  }
}

bool IsWindowVisible(WindowHandle window) {
  const PlatformWindow* w = LiveWindow(window);
  return w && w->widget && w->widget->isVisible();
}

void DestroyWindow(WindowHandle window) { DestroyInOrder(window, ReleaseWindow); }

void ReleaseWindow(PlatformWindow* w) {
  if (!w || w->destroyed || w->remote) return;
  w->destroying = true;
  const std::vector<PlatformWindow*> children = w->children;
  for (PlatformWindow* child : children) ReleaseWindow(child);
  // A dialog or message box open over the window ends with it, as if
  // cancelled, and leaves the window's widget first: deleting the widget
  // must not take with it what a modal loop still runs.
  EndModalLoopsOver(w);
  DestroyBarsOf(w);
  StopSingleInstance(w);
  ForgetRecord(w, *w, w->parent);
  if (QWidget* widget = w->widget.data()) {
    // The window may be going from inside one of its own event handlers, so
    // the widget is deleted once control is back in the loop.
    widget->hide();
    widget->deleteLater();
  }
  // What the window drew on and showed goes now; only the record stays.
  if (w->surface) DestroyImageSurface(w->surface);
  w->surface = nullptr;
  if (w->bitmap) DeleteBitmap(w->bitmap);
  w->bitmap = nullptr;
}

void ReleaseAllWindows() {
  if (QCoreApplication::instance()) {
    for (const auto& w : Services().windows) {
      if (!w->destroyed && !w->parent) ReleaseWindow(w.get());
    }
    // The widgets go now, while the application is still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void SetFocus(WindowHandle window) {
  if (PlatformWindow* w = LiveWindow(window); w && w->widget) w->widget->setFocus();
}

WindowHandle GetFocus() { return WindowOfWidget(QApplication::focusWidget()); }

void SetForegroundWindow(WindowHandle window) {
  if (window && window->remote) {
    RaiseRunningInstance(window);
    return;
  }
  PlatformWindow* w = LiveWindow(window);
  if (!w || !w->widget) return;
  QWidget* top = w->widget->window();
  top->show();
  top->raise();
  top->activateWindow();
}

Rect GetClientRect(WindowHandle window) {
  const PlatformWindow* w = LiveWindow(window);
  if (!w) return {0, 0, 0, 0};
  if (!w->parent) return ClientOf(w);
  return {0, 0, w->widget ? w->widget->width() : 0, w->widget ? w->widget->height() : 0};
}

Rect GetWindowRect(WindowHandle window) {
  const PlatformWindow* w = LiveWindow(window);
  if (!w || !w->widget) return {0, 0, 0, 0};
  if (!w->parent) {
    const QRect frame = w->widget->frameGeometry();
    return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
  }
  const QPoint origin = w->widget->mapToGlobal(QPoint(0, 0));
  return {origin.x(), origin.y(), origin.x() + w->widget->width(), origin.y() + w->widget->height()};
}

bool GetWindowPlacement(WindowHandle window, WindowPlacement* placement) {
  const PlatformWindow* w = LiveWindow(window);
  if (!w || !w->widget || w->parent || w->frame || !placement) return false;
  const QWidget* widget = w->widget;
  const Qt::WindowStates states = widget->windowState();
  placement->state = states & Qt::WindowFullScreen  ? kShowFullScreen
                     : states & Qt::WindowMaximized ? kShowMaximised
                                                    : kShowNormal;
  if (placement->state == kShowNormal) {
    // The frame's top left, as CreateWindow places a window, and the client size.
    const QPoint at = widget->pos();
    placement->normal = {at.x(), at.y(), at.x() + w->clientWidth, at.y() + w->clientHeight};
    return true;
  }
  // Maximised or full screen by the program: the place it had then.
  if (w->leftNormalAt) {
    placement->normal = *w->leftNormalAt;
    return true;
  }
  // Maximised or full screen, never seen in its normal state: the place it
  // was made at, as it was asked for.
  if (!w->normalFrameMargin && w->madeAt) {
    placement->normal = *w->madeAt;
    return true;
  }
  // Else the place it had before, which Qt keeps as the client area's; its
  // frame's top left lies the normal frame's margins above it.
  const QRect normal = widget->normalGeometry().isEmpty() ? widget->geometry() : widget->normalGeometry();
  const QPoint margin = w->normalFrameMargin.value_or(widget->geometry().topLeft() - widget->frameGeometry().topLeft());
  const QPoint at = normal.topLeft() - margin;
  placement->normal = {at.x(), at.y(), at.x() + normal.width(), at.y() + normal.height()};
  return true;
}

std::vector<Rect> GetScreenRects() {
  std::vector<Rect> screens;
  if (!qGuiApp) return screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect g = screen->geometry();
    screens.push_back({g.x(), g.y(), g.x() + g.width(), g.y() + g.height()});
  }
  return screens;
}

std::u16string GetWindowText(WindowHandle window) {
  const PlatformWindow* w = LiveWindow(window);
  if (!w || !w->widget) return {};
  if (std::optional<std::u16string> text = ControlText(w)) return *std::move(text);
  return w->widget->windowTitle().toStdU16String();
}

void SetWindowText(WindowHandle window, std::u16string_view text) {
  PlatformWindow* w = LiveWindow(window);
  if (!w || !w->widget || SetControlText(w, text)) return;
  w->widget->setWindowTitle(ToQString(text));
}

// --- Painting and surfaces -----------------------------------------------------------------

void InvalidateRect(WindowHandle window, const Rect* rect, bool erase) {
  if (PlatformWindow* w = LiveWindow(window); w && !w->parent) Mark(w, rect, erase);
}

void UpdateWindow(WindowHandle window) { PaintIfMarked(window); }

SurfaceHandle GetWindowSurface(WindowHandle window) {
  const PlatformWindow* w = LiveWindow(window);
  return w ? w->surface : nullptr;
}

void ReleaseWindowSurface(WindowHandle window, SurfaceHandle) {
  // What was drawn shows: the widget copies the image at the next chance.
  if (PlatformWindow* w = LiveWindow(window); w && w->widget) w->widget->update();
}

SurfaceHandle BeginPaint(WindowHandle window, Rect* dirty) { return TakePaintMark(window, dirty); }

void EndPaint(WindowHandle window) {
  if (PlatformWindow* w = LiveWindow(window); w && w->widget) w->widget->update();
}

// --- The message loop ---------------------------------------------------------------------

intptr_t SendNotice(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  if (window && window->remote) {
    if (notice == kNoticeCommand) SendRunningInstanceCommand(window, static_cast<uint16_t>(wParam & 0xFFFF));
    return 0;
  }
  PlatformWindow* w = LiveWindow(window);
  if (!w) return 0;
  const NoticeProcedure procedure = w->procedure ? w->procedure : DefaultProcedure;
  const intptr_t answer = procedure(w, notice, wParam, lParam);
  // What was drawn on kept surfaces shows at once: the window's own, and
  // another window's that its handler drew on (a dialog showing a page in
  // the main window).
  for (const auto& shown : Services().windows) {
    if (!shown->destroyed && shown->surface && shown->widget && TakeSurfaceTouched(shown->surface)) {
      shown->widget->update();
    }
  }
  return answer;
}

bool PostNotice(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  if (!LiveWindow(window) || !QCoreApplication::instance()) return false;
  // Posted events keep their order, quit requests included; a window gone by
  // the time its notice comes up does not get it, and nothing posted after
  // the quit request is delivered once the quit has come up.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [=] {
        if (!TheLoops().quitReached) SendNotice(window, notice, wParam, lParam);
      },
      Qt::QueuedConnection);
  return true;
}

intptr_t DefaultProcedure(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t) {
  if (notice != kNoticeClose) return DefaultPaintAnswer(window, notice, wParam);
  // A dialog is ended by its procedure, never destroyed under DialogBox (its
  // loop would run on with nothing to end it): the close request reaches it
  // as Cancel.
  if (PlatformWindow* w = LiveWindow(window); w && w->frame) {
    SendNotice(w, kNoticeCommand, kIdCancel, 0);
  } else {
    DestroyWindow(window);
  }
  return 0;
}

int RunMessageLoop() {
  if (!QCoreApplication::instance()) return -1;
  QGuiApplication::setQuitOnLastWindowClosed(false);  // the program ends at its quit request only
  Loops& loops = TheLoops();
  if (loops.quitReached) {
    // A modal loop met the quit before this loop ran (a dialog or message
    // box on the way to it) and ended at it: this loop ends at once. It
    // still runs, for a moment, so that Qt is ready for the loops of a
    // later run.
    const int code = loops.quitCode;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
  }
  const int code = QCoreApplication::exec();
  // The quit is taken, and no close request waits on a loop that has ended.
  loops.quitReached = false;
  loops.closePending = 0;
  return loops.quitCode = code;
}

void PostQuit(int exitCode) {
  if (!QCoreApplication::instance()) return;
  // Queued, so that a request made before the loop runs still ends it, and
  // the notices posted before it come first. Every loop running ends at it,
  // the modal ones and the main one; one that starts later ends at once.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [exitCode] {
        TheLoops().quitReached = true;
        TheLoops().quitCode = exitCode;
        QCoreApplication::exit(exitCode);
      },
      Qt::QueuedConnection);
}

bool ModalLoopsRefused() { return TheLoops().quitReached || TheLoops().closePending > 0; }

bool RunModalLoop(QEventLoop* loop, QWidget* modal, PlatformWindow* owner, PlatformWindow* dialog) {
  Loops& loops = TheLoops();
  if (ModalLoopsRefused()) return false;
  loops.running.push_back({loop, modal, owner, dialog, false});
  loop->exec();
  // The loops run inside one another: the last one begun is this one.
  const bool endedFromOutside = loops.running.back().endedFromOutside;
  loops.running.pop_back();
  return !endedFromOutside && !loops.quitReached;
}

void PostCloseRequest(PlatformWindow* window) {
  if (!QCoreApplication::instance() || !LiveWindow(window)) return;
  ++TheLoops().closePending;
  EndModalLoopsOver(nullptr);
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [window] { DeliverCloseRequest(window); }, Qt::QueuedConnection);
}

// --- Scroll bars ---------------------------------------------------------------------------

namespace {

// The request of kNoticeVerticalScroll for a slider action; -1 for none.
int32_t ScrollRequest(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return kScrollLineUp;
    case QAbstractSlider::SliderSingleStepAdd: return kScrollLineDown;
    case QAbstractSlider::SliderPageStepSub: return kScrollPageUp;
    case QAbstractSlider::SliderPageStepAdd: return kScrollPageDown;
    case QAbstractSlider::SliderMove: return kScrollThumbTrack;
    case QAbstractSlider::SliderToMinimum: return kScrollTop;
    case QAbstractSlider::SliderToMaximum: return kScrollBottom;
    default: return -1;
  }
}

void SendScroll(PlatformWindow* bar, uint32_t request, int32_t position) {
  const auto high = static_cast<uintptr_t>(static_cast<uint16_t>(position));
  const intptr_t from = bar->ownScrollBar ? 0 : reinterpret_cast<intptr_t>(bar);
  SendNotice(bar->parent, kNoticeVerticalScroll, request | high << 16, from);
}

// A vertical scroll bar on parent: a control of its own, or (own) the
// window's own bar, whose requests name no bar.
PlatformWindow* MakeScrollBar(PlatformWindow* parent, std::u16string_view name, const Rect& rect, bool own) {
  PlatformWindow* w = NewControlRecord(u"ScrollBar", name, parent);
  w->ownScrollBar = own;
  auto* bar = new QScrollBar(Qt::Vertical, parent->widget.data());
  w->widget = bar;
  bar->setObjectName(ToQString(name));
  bar->setFocusPolicy(Qt::NoFocus);
  bar->setRange(0, 0);
  bar->setPageStep(0);
  const int width = RectIsEmpty(rect) ? GetSystemMetric(kMetricVerticalScrollWidth) : RectWidth(rect);
  const int height = RectIsEmpty(rect) ? 100 : RectHeight(rect);
  bar->setGeometry(rect.left, rect.top, width, height);

  // The bar tells its parent what the user asked for, then shows the range
  // and position it was given last: the parent decides where it stands.
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [w, bar](int action) {
    const int32_t request = ScrollRequest(action);
    if (request < 0) return;
    const int32_t position = bar->sliderPosition();
    if (request == kScrollThumbTrack) w->trackPosition = position;
    SendScroll(w, static_cast<uint32_t>(request), request == kScrollThumbTrack ? position : 0);
    if (LiveWindow(w)) bar->setSliderPosition(w->scrollPosition);
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [w] {
    SendScroll(w, kScrollThumbPosition, w->trackPosition);
    if (LiveWindow(w)) SendScroll(w, kScrollEnd, 0);
  });
  QObject::connect(bar, &QAbstractSlider::sliderPressed, bar, [w] { w->trackPosition = w->scrollPosition; });
  bar->show();
  return w;
}

}  // namespace

void PlaceOwnScrollBar(PlatformWindow* window) {
  PlatformWindow* own = LiveWindow(window->ownBar);
  if (!own || !own->widget || window->frame) return;  // a dialog's frame places it
  const int32_t width = GetSystemMetric(kMetricVerticalScrollWidth);
  own->widget->setGeometry(window->clientWidth - width, 0, width, window->clientHeight);
}

WindowHandle CreateScrollBar(WindowHandle parent, std::u16string_view name, const Rect& rect) {
  PlatformWindow* parentWindow = LiveWindow(parent);
  if (!parentWindow || !parentWindow->widget) return nullptr;
  return MakeScrollBar(parentWindow, name, rect, false);
}

void SetScrollInfo(WindowHandle window, int32_t minimum, int32_t maximum, int32_t page, int32_t position, bool redraw) {
  PlatformWindow* w = LiveWindow(window);
  if (w && w->surface) {
    // A window's own bar, shown the first time it is set.
    // A window's own bar, shown the first time it is set and kept from then
    // on (disabled while there is nothing to scroll), so that the client area
    // does not change size with the range. A dialog's stands beside its
    // client area; any other window's stands inside, along the right edge.
    if (!LiveWindow(w->ownBar)) {
      w->ownBar = MakeScrollBar(w, u"", {0, 0, 0, 0}, true);
      if (w->frame) {
        AttachOwnScrollBar(w, w->ownBar->widget);
      } else {
        PlaceOwnScrollBar(w);
      }
    }
    w = w->ownBar;
  }
  auto* bar = w ? qobject_cast<QScrollBar*>(w->widget.data()) : nullptr;
  if (!bar) return;
  // The range includes the page: the thumb's top runs up to maximum - page + 1.
  const int32_t last = std::max(minimum, maximum - std::max(page - 1, 0));
  const QSignalBlocker quiet(bar);
  bar->setRange(minimum, last);
  bar->setPageStep(std::max(page, 0));
  bar->setValue(position);
  if (w->ownScrollBar) bar->setEnabled(last > minimum);
  w->scrollPosition = bar->value();
  if (redraw) bar->update();
}
