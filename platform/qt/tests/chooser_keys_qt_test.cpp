// The "Choose Section" dialog by keyboard on Qt, offscreen: Enter pressed in
// the dialog acts on the keyboard cursor's row, while the OK button beside
// the caption keeps the current page, wherever the cursor stands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "chooser/chooser.h"
#include "platform/accessible.h"
#include "platform/qt/window_qt.h"
#include "platform/window.h"

namespace {

// Runs the chooser on page 35 with the user's doings once it shows; its
// rows are the first two headings, pages 35 and 37, then the other headings.
uint16_t ChooseOn35(const std::function<void(WindowHandle)>& user) {
  FontSpec fonts{};
  fonts.FontSize = 16;
  fonts.FontAsciiBase = 0x5D0;
  QTimer::singleShot(0, [&user] { user(Chooser.dialog); });
  return ChooseSection(nullptr, nullptr, 35, &fonts);
}

// The cursor goes to page 37, as Tab would take it there; a dialog where it
// cannot is cancelled, so that the test goes on.
bool CursorToPage37(WindowHandle dialog) {
  const AccessibleSource* source = LiveWindow(dialog)->accessibleSource;
  const bool moved = source && source->act(dialog, 0, 3, kAccessibleFocus);
  EXPECT_TRUE(moved);
  if (!moved) EndDialog(dialog, kIdCancel);
  return moved;
}

TEST(QtChooserKeys, EnterChoosesTheCursorsRowAndTheOkButtonKeepsThePage) {
  const QInputDevice keyboard(QStringLiteral("Test keyboard"), 1, QInputDevice::DeviceType::Keyboard);
  EXPECT_EQ(ChooseOn35([&keyboard](WindowHandle dialog) {
              if (!CursorToPage37(dialog)) return;
              QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 36, 0, 0, QStringLiteral("\r"), false,
                              1, &keyboard);
              QApplication::sendEvent(LiveWindow(dialog)->widget, &enter);
            }),
            37);
  EXPECT_EQ(ChooseOn35([](WindowHandle dialog) {
              if (!CursorToPage37(dialog)) return;
              LiveWindow(dialog)->frame->findChild<QPushButton*>()->click();
            }),
            35);
}

}  // namespace
