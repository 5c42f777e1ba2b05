// The bars on Qt by keyboard, offscreen, the command bar at the top and the
// menu bar at the bottom alike: F10 opens the first popup, Left and Right
// go from popup to popup as in a menu bar, Escape closes, and Alt with the
// letter a caption marks opens that popup, under any keyboard layout.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include <string>
#include <vector>

#include "platform/qt/window_qt.h"
#include "platform/window.h"
#include "resources/ids.h"

namespace {

intptr_t Plain(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  return DefaultProcedure(window, notice, wParam, lParam);
}

struct BarCase {
  const char* name;
  bool bottom;  // the menu bar at the bottom; else the command bar at the top
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class QtBarKeys : public ::testing::TestWithParam<BarCase> {
 protected:
  void SetUp() override {
    RegisterWindowClass({u"QtBarKeysTest", Plain, 0, kWhiteBrush, true});
    window_ = CreateWindow(u"QtBarKeysTest", u"Bar keys", 0, {10, 10, 410, 410}, nullptr, 0);
    ASSERT_NE(window_, nullptr);
    if (GetParam().bottom) {
      bar_ = CreateMenuBar(window_, kMenuBarMain);
    } else {
      bar_ = CreateCommandBar(window_, kCommandBarMain);
      ASSERT_TRUE(InsertBarMenu(bar_, kMenuMain));
    }
    ASSERT_NE(bar_, nullptr);
    ShowBar(bar_);
    ShowWindow(window_, kShowNormal);
    for (QToolButton* button : LiveWindow(window_)->widget->findChildren<QToolButton*>()) {
      if (button->menu()) popups_.push_back(button);
    }
    ASSERT_EQ(popups_.size(), 2u);
  }
  void TearDown() override {
    for (QToolButton* button : popups_) button->menu()->hide();
    DestroyWindow(window_);
    // The bar goes later, as a widget deleted from its own action does; its
    // popups, shown once, must go while the application still runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A key pressed in the window, or in the popup that has the keyboard.
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint32 scanCode = 0,
             const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text, false, 1, &keyboard_);
    for (QToolButton* button : popups_) {
      if (button->menu()->isVisible()) {
        QApplication::sendEvent(button->menu(), &event);
        return;
      }
    }
    HandleKeyPress(LiveWindow(window_), &event);
  }
  // Which popup shows: 0 the first, 1 the second, -1 none.
  int Open() const {
    int open = -1;
    for (size_t i = 0; i < popups_.size(); ++i) {
      if (popups_[i]->menu()->isVisible()) {
        EXPECT_EQ(open, -1) << "two popups show";
        open = static_cast<int>(i);
      }
    }
    return open;
  }

  const QInputDevice keyboard_{QStringLiteral("Test keyboard"), 1, QInputDevice::DeviceType::Keyboard};
  WindowHandle window_ = nullptr;
  BarHandle bar_ = nullptr;
  std::vector<QToolButton*> popups_;
};

TEST_P(QtBarKeys, F10OpensTheFirstPopupAndLeftAndRightGoAcross) {
  EXPECT_EQ(Open(), -1);
  Press(Qt::Key_F10);
  ASSERT_EQ(Open(), 0);
  // The first item is the one Enter would choose.
  EXPECT_EQ(popups_[0]->menu()->activeAction(), popups_[0]->menu()->actions().front());
  // The popup stands beside its bar: below the top one, above the bottom one.
  const QRect button(popups_[0]->mapToGlobal(QPoint(0, 0)), popups_[0]->size());
  const QRect menu = popups_[0]->menu()->geometry();
  if (GetParam().bottom) {
    EXPECT_LE(menu.bottom(), button.top());
  } else {
    EXPECT_GE(menu.top(), button.bottom());
  }
  Press(Qt::Key_Right);
  EXPECT_EQ(Open(), 1);
  Press(Qt::Key_Right);  // round to the first
  EXPECT_EQ(Open(), 0);
  Press(Qt::Key_Left);  // and round back
  EXPECT_EQ(Open(), 1);
  Press(Qt::Key_Left);
  EXPECT_EQ(Open(), 0);
  Press(Qt::Key_Escape);
  EXPECT_EQ(Open(), -1);
}

// Both bars' popup buttons mark a letter of their captions, and Alt with
// it opens the popup, by the Latin letter of the key under any layout (the
// G key types a Hebrew letter under a Hebrew one; its X keycode is 42).
TEST_P(QtBarKeys, AltAndTheMarkedLetterOpenThatPopup) {
  EXPECT_EQ(popups_[0]->text(), QStringLiteral("&Go"));
  EXPECT_EQ(popups_[1]->text(), QStringLiteral("&Tamrel"));
  Press(Qt::Key_T, Qt::AltModifier, 28, QStringLiteral("t"));
  EXPECT_EQ(Open(), 1);
  Press(Qt::Key_Escape);
  EXPECT_EQ(Open(), -1);
  Press(0x05E2, Qt::AltModifier, 42, QString(QChar(0x05E2)));
  EXPECT_EQ(Open(), 0);
  Press(Qt::Key_Escape);
  Press(Qt::Key_X, Qt::AltModifier, 53, QStringLiteral("x"));  // no caption marks it
  EXPECT_EQ(Open(), -1);
  Press(Qt::Key_G, Qt::NoModifier, 42, QStringLiteral("g"));  // without Alt: a key for the window
  EXPECT_EQ(Open(), -1);
}

INSTANTIATE_TEST_SUITE_P(Bars, QtBarKeys, ::testing::Values(BarCase{"CommandBar", false}, BarCase{"MenuBar", true}),
                         [](const ::testing::TestParamInfo<BarCase>& i) { return std::string(i.param.name); });

}  // namespace
