// Modal dialogs on Qt: a frame with the template's caption around a client
// area that shows the dialog's kept surface, run in a loop of its own inside
// the caller until EndDialog. The caption's OK button becomes an OK button
// below the client area; Escape and closing the frame are Cancel.
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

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

// The first live top-level window that is not a dialog: the main window.
QWidget* MainWindowWidget(const PlatformWindow* except) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    PlatformWindow* w = WindowOfWidget(widget);
    if (w && w != except && !w->frame && widget->isVisible()) return widget;
  }
  return nullptr;
}

}  // namespace

DialogBaseUnits GetDialogBaseUnits() {
  const QFontMetrics metrics(QApplication::font());
  return {std::max(metrics.averageCharWidth(), 1), std::max(metrics.height(), 1)};
}

intptr_t DialogBox(uint16_t templateId, WindowHandle owner, NoticeProcedure procedure, intptr_t startParameter) {
  const DialogResource* resource = FindDialog(templateId);
  if (!resource || !qobject_cast<QApplication*>(QCoreApplication::instance())) return -1;
  PlatformWindow* ownerWindow = LiveWindow(owner);
  QWidget* ownerWidget = ownerWindow && ownerWindow->widget ? ownerWindow->widget->window() : nullptr;

  const DialogBaseUnits units = GetDialogBaseUnits();
  const QSize size(resource->width * units.width / 4, resource->height * units.height / 8);
  auto* frame = new DialogFrame(ownerWidget);
  frame->setWindowTitle(ToQString(resource->caption));
  frame->setWindowModality(Qt::ApplicationModal);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  PlatformWindow* dialog = CreateClientWindow(u"Dialog", resource->caption, procedure, frame, size);
  if (!dialog) {
    delete frame;
    return -1;
  }
  frame->client = dialog;
  dialog->frame = frame;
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
  frame->adjustSize();
  if (ownerWidget) frame->move(ownerWidget->geometry().center() - frame->rect().center());

  QEventLoop loop;
  dialog->dialogLoop = &loop;
  SendNotice(dialog, kNoticeInitDialog, 0, startParameter);
  if (LiveWindow(dialog) && !dialog->dialogEnded) {
    // Showing lays the frame out: the client area gets its size, and the
    // dialog its size notice, before the first paint.
    frame->show();
    dialog->widget->setFocus();
    if (!dialog->dialogEnded) loop.exec();
  }
  dialog->dialogLoop = nullptr;
  const intptr_t result = dialog->dialogResult;
  DestroyWindow(dialog);
  delete frame;
  return result;
}

void EndDialog(WindowHandle window, intptr_t result) {
  PlatformWindow* dialog = LiveWindow(window);
  if (!dialog || !dialog->frame || dialog->dialogEnded) return;
  dialog->dialogEnded = true;
  dialog->dialogResult = result;
  if (dialog->dialogLoop) static_cast<QEventLoop*>(dialog->dialogLoop)->quit();
}

WindowHandle GetDialogItem(WindowHandle, uint16_t) { return nullptr; }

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
