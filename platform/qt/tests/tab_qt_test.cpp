// Tab on Qt, offscreen: in a window the program draws itself (a top-level
// window, a dialog whose client area the program draws) Tab and Shift+Tab
// reach the program as key notices instead of moving Qt's focus; in a
// dialog of controls they still move the focus from control to control;
// and in the reader they switch the acting pane.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/window_qt.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "platform/window.h"
#include "reader/main_window.h"
#include "reader/settings.h"
#include "reader/state.h"
#include "resources/ids.h"

namespace {

struct KeyNotice {
  uintptr_t key;
  intptr_t lParam;
  bool operator==(const KeyNotice&) const = default;
};

std::vector<KeyNotice> Keys;

intptr_t RecordKeys(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  if (notice == kNoticeKeyDown) Keys.push_back({wParam, lParam});
  return DefaultProcedure(window, notice, wParam, lParam);
}

struct TabCase {
  const char* what;
  int key;
  Qt::KeyboardModifiers modifiers;
  intptr_t lParam;  // bit 0: Shift
};

// clang-format off
constexpr TabCase kTabs[] = {
    {"Tab", Qt::Key_Tab, Qt::NoModifier, 0},
    {"Shift+Tab, as Qt names it", Qt::Key_Backtab, Qt::ShiftModifier, 1},
    {"Shift+Tab, as Tab with Shift", Qt::Key_Tab, Qt::ShiftModifier, 1},
};
// clang-format on

// Presses a key where the keyboard is: on the widget that has the focus,
// else on the given one, through the application as a key press comes.
void Press(QWidget* fallback, int key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
  const QInputDevice keyboard(QStringLiteral("Test keyboard"), 1, QInputDevice::DeviceType::Keyboard);
  QKeyEvent press(QEvent::KeyPress, key, modifiers, 23, 0, 0, QString(), false, 1, &keyboard);
  QApplication::sendEvent(target, &press);
}

TEST(QtTab, ReachesATopLevelWindowAsItsKey) {
  RegisterWindowClass({u"QtTabTest", RecordKeys, 0, kWhiteBrush, true});
  WindowHandle window = CreateWindow(u"QtTabTest", u"Tab", 0, {10, 10, 310, 210}, nullptr, 0);
  ASSERT_NE(window, nullptr);
  QWidget* widget = LiveWindow(window)->widget;
  // Something else in the window that Qt's focus could move on to.
  auto* other = new QPushButton(QStringLiteral("Other"), widget);
  other->setFocusPolicy(Qt::StrongFocus);
  ShowWindow(window, kShowNormal);
  widget->activateWindow();
  widget->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), widget);
  for (const TabCase& c : kTabs) {
    SCOPED_TRACE(c.what);
    Keys.clear();
    Press(widget, c.key, c.modifiers);
    EXPECT_EQ(Keys, (std::vector<KeyNotice>{{kKeyTab, c.lParam}}));
    EXPECT_EQ(QApplication::focusWidget(), widget);
  }
  DestroyWindow(window);
}

// A dialog's run: what its keys did, from inside its loop (a posted notice
// 0x0400 presses them once the dialog is shown).
std::vector<bool> FocusMoved;

intptr_t PressTabsInDialog(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  switch (notice) {
    case kNoticeInitDialog: PostNotice(dialog, 0x0400, 0, 0); return 0;
    case kNoticeKeyDown: Keys.push_back({wParam, lParam}); return 0;
    case 0x0400:
      // Offscreen, a window is active only when asked to be.
      LiveWindow(dialog)->frame->activateWindow();
      QApplication::processEvents();
      for (const TabCase& c : kTabs) {
        QWidget* before = QApplication::focusWidget();
        Press(LiveWindow(dialog)->widget, c.key, c.modifiers);
        FocusMoved.push_back(before != nullptr && QApplication::focusWidget() != before);
      }
      EndDialog(dialog, 1);
      return 0;
    default: return 0;
  }
}

TEST(QtTab, ReachesADialogTheProgramDrawsAndMovesTheFocusAmongControls) {
  // The chooser's client area is drawn by the program and holds no control that takes the focus.
  Keys.clear();
  FocusMoved.clear();
  ASSERT_EQ(DialogBox(kTemplateChooser, nullptr, PressTabsInDialog, 0), 1);
  std::vector<KeyNotice> expected;
  for (const TabCase& c : kTabs) expected.push_back({kKeyTab, c.lParam});
  EXPECT_EQ(Keys, expected);
  EXPECT_EQ(FocusMoved, std::vector<bool>(3, false));

  // The font dialog's lists and buttons take the focus in turn.
  Keys.clear();
  FocusMoved.clear();
  ASSERT_EQ(DialogBox(kTemplateFont, nullptr, PressTabsInDialog, 0), 1);
  EXPECT_TRUE(Keys.empty());
  EXPECT_EQ(FocusMoved, std::vector<bool>(3, true));
}

// The reader itself, with a settings file and a runtime folder of its own
// and a face chosen before (no font dialog at start): Tab and Shift+Tab
// pressed in its window make the other pane the acting one.
TEST(QtTab, SwitchesTheReadersActingPane) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  std::optional<std::string> runtime;
  if (const char* was = std::getenv("XDG_RUNTIME_DIR")) runtime = was;
  setenv("XDG_RUNTIME_DIR", root.path().toStdString().c_str(), 1);
  SetRegistryPath(root.filePath("registry.reg").toStdString());
  Reader = ReaderState{};
  {
    RegistryKey key = CreateRegistryKey(kProgramKey);
    const std::vector<uint8_t> face = {'S', 0, 'a', 0, 'n', 0, 's', 0, 0, 0};
    ASSERT_TRUE(SetRegistryValue(key, u"FontName", kRegistryString, face));
    ASSERT_TRUE(CloseRegistryKey(key));
  }
  const WindowHandle main = StartReader(nullptr, kShowNormal);
  ASSERT_NE(main, nullptr);
  QWidget* widget = LiveWindow(main)->widget;
  widget->activateWindow();
  QApplication::processEvents();
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool bottom;
  } presses[] = {{Qt::Key_Tab, Qt::NoModifier, true},
                 {Qt::Key_Tab, Qt::NoModifier, false},
                 {Qt::Key_Backtab, Qt::ShiftModifier, true},
                 {Qt::Key_Backtab, Qt::ShiftModifier, false}};
  for (const auto& p : presses) {
    Press(widget, p.key, p.modifiers);
    EXPECT_EQ(Reader.FocusedPane, p.bottom ? Reader.BottomPane : Reader.TopPane);
    EXPECT_EQ(Reader.ActiveScrollBar, p.bottom ? Reader.BottomScrollBar : Reader.TopScrollBar);
  }
  QTimer::singleShot(0, [main] { SendNotice(main, kNoticeClose, 0, 0); });
  EXPECT_EQ(RunMessageLoop(), 0);
  Reader = ReaderState{};
  SetRegistryPath("");
  if (runtime) {
    setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

}  // namespace
