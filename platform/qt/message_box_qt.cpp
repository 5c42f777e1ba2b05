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
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStyle>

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

// A message box as wide as its caption needs. Qt sizes a box to its text
// and buttons and leaves its caption little room, so a short text ("Not
// Found!") would make a box whose window manager cuts the caption to "..".
// The box keeps at least the caption's width in a bold title font, and room
// for the buttons and the icon of the title bar beside it.
class CaptionedMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

  // The least width that shows the whole caption.
  int CaptionWidth() const {
    if (windowTitle().isEmpty()) return 0;
    QFont titleFont = font();
    titleFont.setBold(true);
    const int caption = QFontMetrics(titleFont).horizontalAdvance(windowTitle());
    // Square buttons as high as the title bar: the system menu, close, and
    // minimise and maximise for a window manager that shows them anyway,
    // and two more for the frame's margins and the space around the title.
    const int button = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    return caption + 6 * button;
  }

 protected:
  // QMessageBox fixes its size when shown and whenever its text or style
  // changes; each of those ends in a resize, after which the width is
  // widened again where it fell short.
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    KeepCaptionWhole();
  }
  void resizeEvent(QResizeEvent* event) override {
    QMessageBox::resizeEvent(event);
    KeepCaptionWhole();
  }

 private:
  void KeepCaptionWhole() {
    const int needed = CaptionWidth();
    if (width() < needed) setFixedWidth(needed);
  }
};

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
      new CaptionedMessageBox(ownerWindow && ownerWindow->widget ? ownerWindow->widget->window() : nullptr);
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
  // Last before showing: setting the text, icon and buttons above gives the
  // box Qt's own flags again.
  box->setWindowFlags(kModalFrameFlags);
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
