// The reader's first start and its window on Qt, offscreen: the font dialog
// that a start with no settings opens offers a Hebrew reading face and the
// reading height, Enter keeps them and the panes draw at that height; the
// dialog opens over the main window; the window's place and state read back
// as it was made and shown; the bar's buttons never overlap, however small
// the window is made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/surface_qt.h"
#include "platform/qt/window_qt.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "reader/main_window.h"
#include "reader/settings.h"

namespace {

// A settings file and a runtime folder of the test's own for one start of
// the reader, put back as they were afterwards.
class QtStart : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) runtime_ = runtime;
    setenv("XDG_RUNTIME_DIR", root_.path().toStdString().c_str(), 1);
    SetRegistryPath(root_.filePath("registry.reg").toStdString());
    Reader = ReaderState{};  // a reader of an earlier test ran to its end
  }
  void TearDown() override {
    Reader = ReaderState{};
    SetRegistryPath("");
    if (runtime_) {
      setenv("XDG_RUNTIME_DIR", runtime_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }

  QTemporaryDir root_;
  std::optional<std::string> runtime_;
};

// The text of a list's selected entry; empty for none.
std::u16string SelectedText(const QListWidget* list) {
  const QListWidgetItem* item = list ? list->currentItem() : nullptr;
  return item && item->isSelected() ? item->text().toStdU16String() : u"";
}

// The first of the reading faces this machine has; empty for none.
std::u16string InstalledReadingFace() {
  const QStringList families = QFontDatabase::families();
  for (const std::u16string_view face : kReadingFaces) {
    if (families.contains(QString::fromUtf16(face.data(), static_cast<qsizetype>(face.size())))) {
      return std::u16string(face);
    }
  }
  return {};
}

TEST(QtReadingHeight, IsOneAndAHalfRowsOfTheInterfaceFont) {
  const QFontMetrics interface(QApplication::font());
  const int32_t row = interface.ascent() + interface.descent();
  const int32_t reading = DefaultReadingHeight();
  EXPECT_GE(reading, row * 3 / 2);
  EXPECT_LE(reading, (row * 3 + 1) / 2);
  // A font made at that height has a cell of that height at most, and not
  // much less: the text is that size on the screen.
  FontDescription d;
  d.height = reading;
  const FontHandle font = CreateFont(d);
  ASSERT_NE(font, nullptr);
  const QFontMetrics made(QtFont(font));
  EXPECT_LE(made.ascent() + made.descent(), reading);
  EXPECT_GE(made.ascent() + made.descent(), reading - 2);
  DeleteFont(font);
}

// A start with no settings: the font dialog over the reader offers the
// reading face (when this machine has one) and the reading height, Enter
// takes them, and the panes draw their text at that height.
TEST_F(QtStart, TheFirstStartOffersAReadingSetupThatEnterKeeps) {
  const std::u16string face = InstalledReadingFace();
  const int32_t reading = DefaultReadingHeight();
  std::u16string faceOffered;
  std::u16string sizeOffered;
  QRect dialogFrame;
  QRect mainFrame;
  bool seen = false;
  int looks = 0;
  // The dialog runs inside the start: it is looked at once it shows and has
  // the keyboard (which may come a moment after it shows).
  std::function<void()> look = [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QWidget* focus = QApplication::focusWidget();
    const bool ready = dialog && dialog->isVisible() && focus && dialog->isAncestorOf(focus);
    if (!ready && ++looks < 500) {
      QTimer::singleShot(10, look);
      return;
    }
    if (!dialog) {
      ADD_FAILURE() << "no dialog showed";
      return;
    }
    seen = true;
    const QList<QListWidget*> lists = dialog->findChildren<QListWidget*>();
    EXPECT_EQ(lists.size(), 2);
    if (lists.size() != 2) {
      dialog->reject();
      return;
    }
    // The face list is the wider of the two.
    const auto [sizes, faces] = std::minmax(
        lists[0], lists[1], [](const QListWidget* a, const QListWidget* b) { return a->width() < b->width(); });
    faceOffered = SelectedText(faces);
    sizeOffered = SelectedText(sizes);
    dialogFrame = dialog->frameGeometry();
    if (QWidget* main = dialog->parentWidget()) mainFrame = main->window()->frameGeometry();
    EXPECT_TRUE(ready) << "nothing in the dialog has the keyboard";
    if (!ready) {
      dialog->reject();  // the dialog ends, as Escape ends it
      return;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(focus, &press);
    QCoreApplication::sendEvent(focus, &release);
    // Enter ends the dialog; one left open fails the test instead of holding it.
    QTimer::singleShot(5000, dialog, [dialog] {
      ADD_FAILURE() << "Enter left the dialog open";
      dialog->reject();
    });
  };
  QTimer::singleShot(0, look);
  const WindowHandle main = StartReader(nullptr, kShowNormal);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(seen);

  if (!face.empty()) {
    EXPECT_EQ(faceOffered, face);
    EXPECT_EQ(std::u16string_view(Reader.FontSpec.FontName), face);
  }
  const std::string height = std::to_string(reading);
  EXPECT_EQ(sizeOffered, std::u16string(height.begin(), height.end()));
  EXPECT_EQ(Reader.FontSpec.FontSize, reading);
  // The dialog took the reader's place, over it.
  EXPECT_TRUE(mainFrame.contains(dialogFrame.center())) << dialogFrame.x() << "," << dialogFrame.y();

  // The page's text is drawn at the reading height: its plain style's font.
  ASSERT_NE(Reader.TopPane, nullptr);
  bool plain = false;
  for (const FontSlot* slot = Reader.TopPane->fontSlots; slot; slot = slot->next) {
    if ((slot->styleKey & 0x0E) != 0 || !slot->font) continue;
    plain = true;
    EXPECT_EQ(GetFontDescription(slot->font).height, reading);
    const QFontMetrics metrics(QtFont(slot->font));
    EXPECT_LE(metrics.ascent() + metrics.descent(), reading);
    EXPECT_GE(metrics.ascent() + metrics.descent(), reading - 2);
  }
  EXPECT_TRUE(plain) << "no text of the plain style on the first page";

  QTimer::singleShot(0, [main] { SendNotice(main, kNoticeClose, 0, 0); });
  EXPECT_EQ(RunMessageLoop(), 0);
  // Enter stored what it took.
  RegistryKey key = OpenRegistryKey(kProgramKey);
  ASSERT_NE(key, nullptr);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  ASSERT_TRUE(QueryRegistryValue(key, u"FontSize", &type, &data));
  ASSERT_EQ(data.size(), 4u);
  EXPECT_EQ(data[0] | data[1] << 8, reading);
  EXPECT_TRUE(QueryRegistryValue(key, kPlacementValue, &type, &data));
  CloseRegistryKey(key);
}

// The main window made small: the bar's buttons still stand side by side,
// each whole, inside the bar.
TEST_F(QtStart, TheBarsButtonsNeverOverlap) {
  {
    // A face chosen before, so that the start opens no font dialog.
    RegistryKey key = CreateRegistryKey(kProgramKey);
    const std::vector<uint8_t> face = {'S', 0, 'a', 0, 'n', 0, 's', 0, 0, 0};
    ASSERT_TRUE(SetRegistryValue(key, u"FontName", kRegistryString, face));
    ASSERT_TRUE(CloseRegistryKey(key));
  }
  const WindowHandle main = StartReader(nullptr, kShowNormal);
  ASSERT_NE(main, nullptr);
  QWidget* widget = LiveWindow(main)->widget;
  widget->resize(40, 40);
  QCoreApplication::processEvents();
  EXPECT_GE(widget->width(), widget->minimumWidth());
  std::vector<QRect> buttons;
  for (const QToolButton* button : widget->findChildren<QToolButton*>()) {
    if (button->isVisible()) buttons.push_back(QRect(button->mapTo(widget, QPoint(0, 0)), button->size()));
  }
  EXPECT_EQ(buttons.size(), 8u);  // the two popups and the six tool buttons
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_GE(buttons[i].left(), 0);
    EXPECT_LE(buttons[i].right(), widget->width() - 1);
    EXPECT_GE(buttons[i].width(), 16);
    for (size_t j = i + 1; j < buttons.size(); ++j) EXPECT_FALSE(buttons[i].intersects(buttons[j])) << i << " " << j;
  }
  QTimer::singleShot(0, [main] { SendNotice(main, kNoticeClose, 0, 0); });
  EXPECT_EQ(RunMessageLoop(), 0);
}

intptr_t Plain(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  return DefaultProcedure(window, notice, wParam, lParam);
}

// A window made at a place reads it back, and keeps it as its normal place
// while it is maximised or full screen.
TEST(QtWindowPlacement, ReadsBackThePlaceItWasMadeAtInEveryState) {
  RegisterWindowClass({u"Placed", Plain, 0, kWhiteBrush, false});
  const Rect at = {40, 50, 340, 250};
  for (const int32_t state : {kShowNormal, kShowMaximised, kShowFullScreen}) {
    const WindowHandle window = CreateWindow(u"Placed", u"Placed", 0, at, nullptr, 0);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, kShowNormal);
    QCoreApplication::processEvents();
    ShowWindow(window, state);
    QCoreApplication::processEvents();
    WindowPlacement placement{};
    ASSERT_TRUE(GetWindowPlacement(window, &placement)) << state;
    EXPECT_EQ(placement.state, state);
    EXPECT_EQ(placement.normal.left, at.left) << state;
    EXPECT_EQ(placement.normal.top, at.top) << state;
    EXPECT_EQ(placement.normal.right, at.right) << state;
    EXPECT_EQ(placement.normal.bottom, at.bottom) << state;
    DestroyWindow(window);
    WindowPlacement gone{};
    EXPECT_FALSE(GetWindowPlacement(window, &gone));
  }
  EXPECT_FALSE(GetScreenRects().empty());
}

}  // namespace
