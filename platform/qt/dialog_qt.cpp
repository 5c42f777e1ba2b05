// Modal dialogs on Qt: a frame with the template's caption around a client
// area that shows the dialog's kept surface, run in a loop of its own inside
// the caller until EndDialog. The caption's OK button becomes an OK button
// below the client area; Escape and closing the frame are Cancel.
//
// A dialog's client area is white whatever the desktop's colours: the
// dialogs draw on it in the program's own colours (the chooser's outline,
// the About box's link, the search dialog's black-on-white letter keyboard).
// So the frame and every control in it take one light palette of their own,
// dark text on white, instead of the desktop's, which under a dark theme
// would put light text on that white.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

#include "platform/qt/window_qt.h"
#include "platform/resources.h"
#include "platform/shell.h"

namespace {

// The frame of a dialog: closing it asks the dialog to cancel, and only
// EndDialog ends it.
class DialogFrame : public QDialog {
 public:
  explicit DialogFrame(QWidget* owner) : QDialog(owner) {}

  PlatformWindow* client = nullptr;

  void reject() override {
    if (LiveWindow(client)) SendNotice(client, kNoticeCommand, kIdCancel, 0);
  }
};

// The palette of a dialog's frame and controls: white fields as the client
// area is, a light grey frame and buttons, black text, a blue selection with
// white text, and grey text where a control is disabled.
QPalette DialogPalette() {
  const QColor white(Qt::white);
  const QColor black(Qt::black);
  const QColor grey(0x80, 0x80, 0x80);
  QPalette palette;
  const std::pair<QPalette::ColorRole, QColor> roles[] = {
      {QPalette::Window, QColor(0xEF, 0xEF, 0xEF)},
      {QPalette::WindowText, black},
      {QPalette::Base, white},
      {QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7)},
      {QPalette::Text, black},
      {QPalette::BrightText, white},
      {QPalette::PlaceholderText, grey},
      {QPalette::Button, QColor(0xEF, 0xEF, 0xEF)},
      {QPalette::ButtonText, black},
      {QPalette::Light, white},
      {QPalette::Midlight, QColor(0xCA, 0xCA, 0xCA)},
      {QPalette::Mid, QColor(0xB8, 0xB8, 0xB8)},
      {QPalette::Dark, QColor(0x9F, 0x9F, 0x9F)},
      {QPalette::Shadow, QColor(0x76, 0x76, 0x76)},
      {QPalette::Highlight, QColor(0x30, 0x8C, 0xC6)},
      {QPalette::HighlightedText, white},
      {QPalette::Link, QColor(0x00, 0x00, 0xFF)},
      {QPalette::LinkVisited, QColor(0xFF, 0x00, 0xFF)},
      {QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC)},
      {QPalette::ToolTipText, black},
  };
  for (const auto& [role, colour] : roles) palette.setColor(role, colour);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, grey);
  }
  palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x91, 0x91, 0x91));
  return palette;
}

// The first live top-level window that is not a dialog: the main window.
QWidget* MainWindowWidget(const PlatformWindow* except) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    PlatformWindow* w = WindowOfWidget(widget);
    if (w && w != except && !w->frame && widget->isVisible()) return widget;
  }
  return nullptr;
}

// Waits a little while at most until a window that is shown is on the
// screen. The window manager places a window only once it maps it, after
// the program showed it; a dialog opened before that (the first start's
// font dialog, opened as the main window shows) would be placed by where
// the window stood before, at the screen's corner, instead of over it.
void WaitUntilOnScreen(QWidget* owner) {
  const QPointer<QWidget> widget = owner;
  QWindow* window = owner ? owner->windowHandle() : nullptr;
  if (!window || !owner->isVisible() || window->isExposed()) return;
  constexpr int kLongestWait = 2000;  // milliseconds: a window manager that never maps it
  constexpr int kLook = 10;
  QEventLoop wait;
  QTimer look;
  QElapsedTimer waited;
  waited.start();
  QObject::connect(&look, &QTimer::timeout, &wait, [&] {
    if (!widget || !widget->isVisible() || widget->windowHandle()->isExposed() || waited.elapsed() > kLongestWait) {
      wait.quit();
    }
  });
  look.start(kLook);
  wait.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

DialogBaseUnits GetDialogBaseUnits() {
  const QFontMetrics metrics(QApplication::font());
  return {std::max(metrics.averageCharWidth(), 1), std::max(metrics.height(), 1)};
}

intptr_t DialogBox(uint16_t templateId, WindowHandle owner, NoticeProcedure procedure, intptr_t startParameter) {
  const DialogResource* resource = FindDialog(templateId);
  if (!resource || !qobject_cast<QApplication*>(QCoreApplication::instance())) return -1;
  if (PlatformWindow* shown = LiveWindow(owner); shown && shown->widget) WaitUntilOnScreen(shown->widget->window());
  PlatformWindow* ownerWindow = LiveWindow(owner);
  QWidget* ownerWidget = ownerWindow && ownerWindow->widget ? ownerWindow->widget->window() : nullptr;

  const DialogBaseUnits units = GetDialogBaseUnits();
  const QSize size(DialogUnitsX(units, resource->width), DialogUnitsY(units, resource->height));
  // Guarded: a frame over a window that goes leaves that window's widget
  // first, but whatever else deletes it is seen.
  const QPointer<DialogFrame> frame = new DialogFrame(ownerWidget);
  frame->setWindowFlags(kModalFrameFlags);
  frame->setWindowTitle(ToQString(resource->caption));
  frame->setWindowModality(Qt::ApplicationModal);
  // Set before any child is made, the palette reaches the client area, its
  // controls, the OK button and the scroll bar, and no later change of the
  // application's palette reaches them.
  frame->setPalette(DialogPalette());
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  PlatformWindow* dialog = CreateClientWindow(u"Dialog", resource->caption, procedure, frame, size);
  if (!dialog) {
    delete frame.data();
    return -1;
  }
  frame->client = dialog;
  dialog->frame = frame.data();
  dialog->owner = ownerWindow;
  // The client area, and beside it the place of the dialog's own scroll bar,
  // which takes its room from the client area once it is shown.
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(dialog->widget, 1);
  column->addLayout(body, 1);
  if (resource->extendedStyle & kDialogOkButton) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 6, 6, 6);
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), frame);
    ok->setFocusPolicy(Qt::NoFocus);
    QObject::connect(ok, &QPushButton::clicked, ok, [dialog] { SendNotice(dialog, kNoticeCommand, kIdOk, 0); });
    row->addWidget(ok);
    column->addLayout(row);
  }
  // The template's size is the client area's least size: the frame is laid
  // out around it.
  dialog->widget->setMinimumSize(size);
  frame->adjustSize();
  if (ownerWidget) frame->move(ownerWidget->geometry().center() - frame->rect().center());

  dialog->dialogFont = CreateDialogFont();
  CreateDialogControls(dialog, *resource);

  QEventLoop loop;
  dialog->dialogLoop = &loop;
  SendNotice(dialog, kNoticeInitDialog, 0, startParameter);
  // After the quit request, or while a close request waits, the dialog is
  // not shown: it ends as if cancelled.
  if (LiveWindow(dialog) && !dialog->dialogEnded && frame && !ModalLoopsRefused()) {
    // The desktop's fonts are larger than the handheld's: a control that
    // reaches past the template's size (a text grown to fit, a link button
    // sized to its text) widens the client area, keeping the template's
    // margin of 7 units beside it.
    const QRect used = dialog->widget->childrenRect();
    const QSize needed(used.right() + 1 + DialogUnitsX(units, 7), used.bottom() + 1 + DialogUnitsY(units, 7));
    if (!used.isEmpty() && (needed.width() > size.width() || needed.height() > size.height())) {
      dialog->widget->setMinimumSize(size.expandedTo(needed));
      const QSize before = frame->size();
      frame->resize(before.expandedTo(frame->sizeHint()));
      if (ownerWidget && frame->size() != before) {
        frame->move(ownerWidget->geometry().center() - frame->rect().center());
      }
    }
    // Showing lays the frame out: the client area gets its size, and the
    // dialog its size notice, before the first paint. The focus goes to the
    // first control that takes it, else to the client area.
    frame->show();
    if (PlatformWindow* first = FirstTabStop(dialog)) {
      FocusDialogControl(first);
    } else {
      dialog->widget->setFocus();
    }
    if (!dialog->dialogEnded) RunModalLoop(&loop, frame, ownerWindow, dialog);
  }
  dialog->dialogLoop = nullptr;
  // A dialog the quit request ended, or that never ran, was cancelled.
  const intptr_t result = dialog->dialogEnded ? dialog->dialogResult : intptr_t{kIdCancel};
  DestroyWindow(dialog);
  delete frame.data();
  if (dialog->dialogFont) DeleteFont(dialog->dialogFont);
  dialog->dialogFont = nullptr;
  return result;
}

void EndDialog(WindowHandle window, intptr_t result) {
  PlatformWindow* dialog = LiveWindow(window);
  if (!dialog || !dialog->frame || dialog->dialogEnded) return;
  dialog->dialogEnded = true;
  dialog->dialogResult = result;
  if (dialog->dialogLoop) static_cast<QEventLoop*>(dialog->dialogLoop)->quit();
}

void AttachOwnScrollBar(PlatformWindow* dialog, QWidget* bar) {
  QLayoutItem* item = dialog->frame && dialog->frame->layout() ? dialog->frame->layout()->itemAt(0) : nullptr;
  auto* body = item ? qobject_cast<QHBoxLayout*>(item->layout()) : nullptr;
  if (!body) return;
  bar->setParent(dialog->frame);
  body->addWidget(bar);
  bar->show();
}

void SetUpFullScreenDialog(WindowHandle window, uint32_t flags) {
  PlatformWindow* dialog = LiveWindow(window);
  if (!dialog || !dialog->frame) return;
  // Sized to the full screen, a dialog takes the main window's area, the
  // desktop's stand-in for the handheld's screen.
  constexpr uint32_t kSize = 0x02;
  constexpr uint32_t kFullScreen = 0x04;
  if ((flags & (kSize | kFullScreen)) != (kSize | kFullScreen)) return;
  QWidget* main = MainWindowWidget(dialog);
  if (!main) return;
  dialog->frame->setGeometry(QRect(main->mapToGlobal(QPoint(0, 0)), main->size()));
}
