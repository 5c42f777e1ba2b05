// Message boxes. In the reader they are modal Qt message boxes; a program
// without a widget application (the command-line companion) reports the
// message on standard error instead and takes the answer of a box closed
// without a choice.
//
// A box closed without a choice (Escape, its close button, the quit request
// or its owner going) means "do nothing": OK for a box with OK alone, No for
// Yes/No/Cancel, where Cancel is a choice of its own that the box's text
// explains.
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <cstdio>

#include "platform/qt/window_qt.h"
#include "platform/window.h"

namespace {

int NothingChosen(uint32_t type) { return (type & 0x0F) == kMbYesNoCancel ? kIdNo : kIdOk; }

int MessageBoxOnStderr(const QString& text, const QString& caption, uint32_t type) {
  const QByteArray line = (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text).toUtf8();
  std::fprintf(stderr, "%s\n", line.constData());
  return NothingChosen(type);
}

}  // namespace

int MessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption, uint32_t type) {
  const QString qtext = ToQString(text);
  const QString qcaption = ToQString(caption);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    return MessageBoxOnStderr(qtext, qcaption, type);
  }
  // After the quit request, or while a close request waits, the box is not
  // shown.
  if (ModalLoopsRefused()) return NothingChosen(type);
  PlatformWindow* ownerWindow = LiveWindow(owner);
  // On the heap and guarded, not on the stack: it is a child of its owner's
  // widget, and runs a loop of its own.
  const QPointer<QMessageBox> box =
      new QMessageBox(ownerWindow && ownerWindow->widget ? ownerWindow->widget->window() : nullptr);
  box->setText(qtext);
  box->setWindowTitle(qcaption);
  switch (type & 0xF0) {
    case kMbIconStop: box->setIcon(QMessageBox::Critical); break;
    case kMbIconExclamation: box->setIcon(QMessageBox::Warning); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
  }
  if ((type & 0x0F) == kMbYesNoCancel) {
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Escape and the close button: No, nothing done.
    box->setEscapeButton(QMessageBox::No);
  } else {
    box->setStandardButtons(QMessageBox::Ok);
  }
  box->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  QObject::connect(box, &QDialog::finished, &loop, [&loop] { loop.quit(); });
  box->show();
  RunModalLoop(&loop, box, ownerWindow, nullptr);
  int answer = NothingChosen(type);
  if (box) {
    switch (box->standardButton(box->clickedButton())) {
      case QMessageBox::Yes: answer = kIdYes; break;
      case QMessageBox::No: answer = kIdNo; break;
      case QMessageBox::Cancel: answer = kIdCancel; break;
      case QMessageBox::Ok: answer = kIdOk; break;
      default: break;
    }
    delete box.data();
  }
  return answer;
}
