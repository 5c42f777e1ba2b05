// Modal loops on Qt, offscreen: what a message box answers for each way of
// closing it; the quit request meeting the loop of a dialog or a message box,
// before the main loop runs and inside it; the reader closed by SIGTERM while
// a message box or a dialog is open over its window; and what a closed
// dialog leaves behind.
//
// Sections: what a message box answers; the quit request and modal loops; the
// reader closed by SIGTERM over a box or a dialog; settings troubles told in a
// message box; what a closed window leaves behind.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "content/letters.h"
#include "platform/qt/surface_qt.h"
#include "platform/qt/window_qt.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "platform/window.h"
#include "reader/commands.h"
#include "reader/main_window.h"
#include "reader/settings.h"
#include "tests/stored_values.h"

namespace {

// Acts once on the first visible message box or dialog of that title, from
// inside the loop that runs it.
class OnModal {
 public:
  OnModal(QString title, std::function<void(QWidget*)> act) : title_(std::move(title)), act_(std::move(act)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(widget) && widget->isVisible() && widget->windowTitle() == title_) {
          timer_.stop();
          seen_ = true;
          act_(widget);
          return;
        }
      }
    });
    timer_.start();
  }
  bool Seen() const { return seen_; }

 private:
  QString title_;
  std::function<void(QWidget*)> act_;
  QTimer timer_;
  bool seen_ = false;
};

// Guards the test against a loop that never ends: after twenty seconds it
// fails the test and ends every loop running.
class Watchdog {
 public:
  Watchdog() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      ADD_FAILURE() << "a loop did not end";
      QCoreApplication::exit(99);
    });
    timer_.start(20000);
  }

 private:
  QTimer timer_;
};

// A key press straight to a widget, from a keyboard of the test's own (one
// through the application's dispatch would outlive the application).
void PressKey(QWidget* widget, int key) {
  const QInputDevice keyboard(QStringLiteral("Test keyboard"), 1, QInputDevice::DeviceType::Keyboard);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, 0, 0, 0, QString(), false, 1, &keyboard);
  static_cast<QObject*>(widget)->event(&press);
}

// --- What a message box answers -----------------------------------------------------------

struct BoxCase {
  const char* name;
  uint32_t type;
  void (*act)(QMessageBox* box);
  int answer;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

void Escape(QMessageBox* box) { PressKey(box, Qt::Key_Escape); }
void CloseButton(QMessageBox* box) { box->close(); }  // the window's close button
void ClickYes(QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }
void ClickNo(QMessageBox* box) { box->button(QMessageBox::No)->click(); }
void ClickCancel(QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); }
void ClickOk(QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }

class QtMessageBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(QtMessageBox, AnswersTheWayItWasClosed) {
  const BoxCase& c = GetParam();
  std::optional<QMessageBox::StandardButtons> buttons;
  QString text;
  OnModal act(QStringLiteral("Bookmark"), [&](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    ASSERT_NE(box, nullptr);
    buttons = box->standardButtons();
    text = box->text();
    c.act(box);
  });
  Watchdog watchdog;
  const int answer = MessageBox(nullptr, u"Remove Bookmark?\n\nCancel - Don't ask again", u"Bookmark", c.type);
  ASSERT_TRUE(act.Seen());
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(text, QStringLiteral("Remove Bookmark?\n\nCancel - Don't ask again"));
  const QMessageBox::StandardButtons expected =
      c.type == kMbYesNoCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Ok;
  EXPECT_EQ(buttons, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, QtMessageBox,
    ::testing::Values(
        // Escape and the close button mean "do nothing": No, never the Cancel
        // that the text explains as "Don't ask again".
        BoxCase{"escape", kMbYesNoCancel, Escape, kIdNo}, BoxCase{"close_button", kMbYesNoCancel, CloseButton, kIdNo},
        BoxCase{"yes", kMbYesNoCancel, ClickYes, kIdYes}, BoxCase{"no", kMbYesNoCancel, ClickNo, kIdNo},
        BoxCase{"cancel", kMbYesNoCancel, ClickCancel, kIdCancel}, BoxCase{"ok_box_escape", kMbIconStop, Escape, kIdOk},
        BoxCase{"ok_box_ok", kMbOk, ClickOk, kIdOk}),
    [](const ::testing::TestParamInfo<BoxCase>& param) { return std::string(param.param.name); });

// --- The quit request and modal loops ------------------------------------------------------

std::vector<uint32_t> DialogNotices;

// Records its notices; a posted 0x0400 ends it with 5.
intptr_t Recording(WindowHandle dialog, uint32_t notice, uintptr_t, intptr_t) {
  DialogNotices.push_back(notice);
  if (notice == kNoticeInitDialog) PostNotice(dialog, 0x0400, 0, 0);
  if (notice == 0x0400) EndDialog(dialog, 5);
  return 0;
}

// A dialog (or message box) opened after the quit request: where the quit
// comes up first, and what the modal loop then gives.
struct QuitCase {
  const char* name;
  bool box;             // a message box, else a dialog
  bool insideMainLoop;  // opened by a notice in the main loop, else before the main loop runs
};

class QtQuit : public ::testing::TestWithParam<QuitCase> {};

// What the modal loop of the case gives.
int OpenModal(bool box) {
  DialogNotices.clear();
  if (box) return MessageBox(nullptr, u"Remove Bookmark?", u"Bookmark", kMbYesNoCancel);
  return static_cast<int>(DialogBox(kTemplateChooser, nullptr, Recording, 0));
}

TEST_P(QtQuit, EndsTheModalLoopAndThenTheMainLoop) {
  const QuitCase& c = GetParam();
  Watchdog watchdog;
  std::optional<int> modal;
  std::optional<int> later;
  auto open = [&] {
    PostQuit(6);
    modal = OpenModal(c.box);
    // A modal loop begun after the quit came ends at once, unseen.
    later = OpenModal(c.box);
  };
  int code = 0;
  if (c.insideMainLoop) {
    QTimer::singleShot(0, open);
    code = RunMessageLoop();
  } else {
    open();
    code = RunMessageLoop();
  }
  EXPECT_EQ(code, 6) << "the main loop ends at the quit, even when a modal loop met it first";
  const int nothing = c.box ? kIdNo : kIdCancel;
  EXPECT_EQ(modal, nothing);
  EXPECT_EQ(later, nothing);
  if (!c.box) {
    // The dialog never saw its posted notice, nor a command: it was ended.
    EXPECT_EQ(std::count(DialogNotices.begin(), DialogNotices.end(), uint32_t{0x0400}), 0);
    EXPECT_EQ(std::count(DialogNotices.begin(), DialogNotices.end(), kNoticeCommand), 0);
    EXPECT_EQ(DialogNotices.back(), kNoticeDestroy);
  }
  // The next run of the loops is whole again: a dialog runs to its own end.
  PostQuit(0);
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(DialogBox(kTemplateChooser, nullptr, Recording, 0), 5);
}

INSTANTIATE_TEST_SUITE_P(Places, QtQuit,
                         ::testing::Values(QuitCase{"dialog_before_the_loop", false, false},
                                           QuitCase{"box_before_the_loop", true, false},
                                           QuitCase{"dialog_in_the_loop", false, true},
                                           QuitCase{"box_in_the_loop", true, true}),
                         [](const ::testing::TestParamInfo<QuitCase>& param) { return std::string(param.param.name); });

// --- The reader closed by SIGTERM over a box or a dialog ---------------------------------------

// A value stored before the reader starts.
struct StoredValue {
  std::u16string_view name;
  uint32_t type;
  std::vector<uint8_t> data;
};

std::vector<uint8_t> Number(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

std::vector<uint8_t> Wide(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  for (char16_t ch : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(ch), static_cast<uint8_t>(ch >> 8)});
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

struct SignalCase {
  const char* name;
  std::vector<StoredValue> values;                // beside a face name
  uint16_t command;                               // what opens it; 0: the start does
  const char* title;                              // the box's or dialog's caption
  std::optional<std::vector<uint8_t>> bookmarks;  // the "Bookmarks" saved, when the case says
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

// A folder of the test's own for the reader's settings and its single
// instance's socket (so that no other reader answers this one), and a clean
// reader state before and after.
class ReaderFolder {
 public:
  ReaderFolder() {
    char pattern[] = "/tmp/quenzil-modal-XXXXXX";
    directory_ = mkdtemp(pattern);
    setenv("XDG_RUNTIME_DIR", directory_.c_str(), 1);
    SetRegistryPath(directory_ + "/registry.reg");
    Reader = ReaderState{};
  }
  ~ReaderFolder() {
    Reader = ReaderState{};
    BindLetterSettings(nullptr, nullptr);
    SetRegistryPath("");
    std::filesystem::remove_all(directory_);
  }
  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
};

class QtReaderSignal : public ::testing::TestWithParam<SignalCase> {
 protected:
  ReaderFolder folder_;
};

TEST_P(QtReaderSignal, SavesAndEndsWithZero) {
  const SignalCase& c = GetParam();
  RegistryKey key = CreateRegistryKey(kProgramKey);
  ASSERT_TRUE(SetRegistryValue(key, u"FontName", kRegistryString, Wide(u"DejaVu Sans")));
  for (const StoredValue& v : c.values) ASSERT_TRUE(SetRegistryValue(key, v.name, v.type, v.data));
  ASSERT_TRUE(CloseRegistryKey(key));

  Watchdog watchdog;
  OnModal term(QString::fromUtf8(c.title), [](QWidget*) {
    // The reader's own handler turns the signal into its close request.
    struct sigaction current = {};
    sigaction(SIGTERM, nullptr, &current);
    if (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN) {
      ADD_FAILURE() << "the reader does not take SIGTERM";
      return;
    }
    raise(SIGTERM);
  });
  if (c.command != 0) {
    QTimer::singleShot(0, [&c] { SendNotice(Reader.MainWindow, kNoticeCommand, c.command, 0); });
  }
  const int code = ReaderMain(nullptr, u"", kShowNormal);
  EXPECT_TRUE(term.Seen()) << "no \"" << c.title << "\" opened";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(LiveWindow(Reader.MainWindow), nullptr);
  EXPECT_EQ(ReadStored(u"Flags"), Number(kDefaultFlags)) << "the settings were not saved";
  EXPECT_EQ(ReadStored(u"BottomSection"), Number(12));
  if (c.bookmarks) {
    EXPECT_EQ(ReadStored(u"Bookmarks"), c.bookmarks);
  }
  // Nothing of the reader is left open for the next test.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QDialog*>(widget)) {
      EXPECT_FALSE(widget->isVisible()) << widget->windowTitle().toStdString();
    }
  }
}

const std::vector<uint8_t> kPageOneMarked = {1, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    OpenOverTheWindow, QtReaderSignal,
    ::testing::Values(
        // The question is left unanswered: the bookmark stays.
        SignalCase{"bookmark_question",
                   {{u"Bookmarks", kRegistryBinary, kPageOneMarked}},
                   kCommandBookmark,
                   "Bookmark",
                   kPageOneMarked},
        // A pattern that stands nowhere.
        SignalCase{"not_found",
                   {{u"SearchString", kRegistryBinary, {0x7B, 0x7B, 0x7B, 0x7B, 0x7B, 0x7B, 0}}},
                   kCommandSearchAgain,
                   "Quenzil",
                   std::nullopt},
        // A page without an article: the box comes while the window is made.
        SignalCase{"resource_not_found", {{u"Lesson", kRegistryNumber, Number(999)}}, 0, "Error", std::nullopt},
        SignalCase{"chooser", {}, kCommandIndex, "Choose Section", std::nullopt},
        SignalCase{"search_dialog", {}, kCommandSearch, "Quenzil", std::nullopt},
        SignalCase{"font_dialog", {}, kCommandFont, "Choose Font", std::nullopt},
        SignalCase{"about_box", {}, kCommandAbout, "Quenzil", std::nullopt}),
    [](const ::testing::TestParamInfo<SignalCase>& param) { return std::string(param.param.name); });

// --- Settings troubles told in a message box ---------------------------------------------------

// The "Settings" box on the real backend: at start over the window, and at
// exit from inside the main window's destruction, where the box runs its
// loop while the window goes. Closed with OK, the reader ends with 0.
TEST(QtReaderSettings, TellsOfTroublesAtStartAndAtExit) {
  const std::string kSettings =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\n"
      "\"FontName\"=\"DejaVu Sans\"\n";
  const struct {
    const char* what;
    std::string atStart;  // the file as the reader finds it
    bool cutMeanwhile;    // another program leaves it cut short before the exit
    const char* told;     // the start of the box's text
    bool closeButton;     // the window closed with its close button, else Exit
  } cases[] = {
      {"a file that cannot be read", "not a settings file", false, "The settings file could not be read, so", false},
      {"a file left cut short at exit", kSettings, true, "Your settings could not be saved (another program", false},
      {"the same, closed with the close button", kSettings, true, "Your settings could not be saved (another", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReaderFolder folder;
    const std::string path = folder.directory() + "/registry.reg";
    { std::ofstream(path, std::ios::binary) << c.atStart; }
    const std::string cut = kSettings + "\"Lesson\"=dword:0000";
    Watchdog watchdog;
    int boxes = 0;
    std::string text;
    bool windowWasThere = false;
    bool exitAsked = false;
    bool toldAtExit = false;
    OnModal told(QStringLiteral("Settings"), [&](QWidget* widget) {
      ++boxes;
      toldAtExit = exitAsked;
      text = qobject_cast<QMessageBox*>(widget)->text().toStdString();
      windowWasThere = LiveWindow(Reader.MainWindow) != nullptr;
      qobject_cast<QMessageBox*>(widget)->button(QMessageBox::Ok)->click();
    });
    QTimer::singleShot(300, [&] {
      exitAsked = true;
      if (c.cutMeanwhile) std::ofstream(path, std::ios::binary) << cut;
      if (c.closeButton) {
        LiveWindow(Reader.MainWindow)->widget->window()->close();
      } else {
        SendNotice(Reader.MainWindow, kNoticeCommand, kCommandExit, 0);
      }
    });
    EXPECT_EQ(ReaderMain(nullptr, u"", kShowNormal), 0);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(text.rfind(c.told, 0), 0u) << text;
    EXPECT_EQ(toldAtExit, c.cutMeanwhile) << "a file that cannot be read is told at start";
    if (!c.cutMeanwhile) {
      EXPECT_TRUE(windowWasThere) << "the box comes over the window";
    }
    EXPECT_EQ(LiveWindow(Reader.MainWindow), nullptr);
    if (c.cutMeanwhile) {
      std::ifstream in(path, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), cut) << "the file is as the other program left it";
    } else {
      EXPECT_EQ(ReadStored(u"Flags"), Number(kDefaultFlags)) << "saved anew after the file was kept aside";
    }
  }
}

// --- What a closed window leaves behind ------------------------------------------------------

intptr_t EndsWhenShown(WindowHandle dialog, uint32_t notice, uintptr_t, intptr_t) {
  if (notice == kNoticeInitDialog) PostNotice(dialog, 0x0400, 0, 0);
  if (notice == 0x0400) EndDialog(dialog, kIdOk);
  return 0;
}

intptr_t Plain(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  return DefaultProcedure(window, notice, wParam, lParam);
}

// Opens and closes each dialog template and a top-level window, times over.
void OpenAndClose(int times) {
  RegisterWindowClass({u"QtModalTest", Plain, 0, kWhiteBrush, true});
  for (int i = 0; i < times; ++i) {
    for (const uint16_t id : {kTemplateAbout, kTemplateFont, kTemplateSearch, kTemplateChooser})
      EXPECT_EQ(DialogBox(id, nullptr, EndsWhenShown, 0), kIdOk) << id;
    WindowHandle window = CreateWindow(u"QtModalTest", u"A window", kStyleVisible, {0, 0, 400, 600}, nullptr, 0);
    ASSERT_NE(window, nullptr);
    DestroyWindow(window);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(QtClosedWindow, KeepsNoSurfaceOrPicture) {
  Watchdog watchdog;
  OpenAndClose(5);
  const int64_t surfaces = LiveSurfaceCount();
  const int64_t bitmaps = LiveBitmapCount();
  const qsizetype widgets = QApplication::allWidgets().size();
  OpenAndClose(45);
  EXPECT_EQ(LiveSurfaceCount(), surfaces) << "after 50 openings as after 5";
  EXPECT_EQ(LiveBitmapCount(), bitmaps);
  EXPECT_EQ(QApplication::allWidgets().size(), widgets);
}

// --- The frames of dialogs and message boxes ---------------------------------------------

// Acts once on the first visible dialog or message box, whatever its title.
class OnAnyModal {
 public:
  explicit OnAnyModal(std::function<void(QDialog*)> act) : act_(std::move(act)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible()) {
          timer_.stop();
          seen_ = true;
          act_(dialog);
          return;
        }
      }
    });
    timer_.start();
  }
  bool Seen() const { return seen_; }

 private:
  std::function<void(QDialog*)> act_;
  QTimer timer_;
  bool seen_ = false;
};

// The buttons a window manager puts in the title bar of a frame with these
// flags. Without the customise hint it gives a frame its own defaults,
// minimise and maximise among them; with it, only the buttons asked for.
struct TitleButtons {
  bool title;
  bool close;
  bool minimise;
  bool maximise;
};

TitleButtons ButtonsAsked(Qt::WindowFlags flags) {
  if (!(flags & Qt::CustomizeWindowHint)) return {true, true, true, true};
  return {bool(flags & Qt::WindowTitleHint), bool(flags & Qt::WindowCloseButtonHint),
          bool(flags & Qt::WindowMinimizeButtonHint), bool(flags & Qt::WindowMaximizeButtonHint)};
}

// Cancel ends it.
intptr_t EndsOnCancel(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t) {
  if (notice == kNoticeCommand && (wParam & 0xFFFF) == kIdCancel) EndDialog(dialog, kIdCancel);
  return 0;
}

struct FrameCase {
  const char* name;
  uint16_t dialog;  // a dialog's template, else 0 for the message box below
  const char16_t* text;
  const char16_t* caption;
  uint32_t type;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class QtModalFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(QtModalFrame, HasATitleAndCloseButtonAndNoMinimiseOrMaximise) {
  const FrameCase& c = GetParam();
  Watchdog watchdog;
  std::optional<Qt::WindowFlags> flags;
  OnAnyModal act([&](QDialog* dialog) {
    flags = dialog->windowFlags();
    dialog->reject();
  });
  if (c.dialog) {
    EXPECT_EQ(DialogBox(c.dialog, nullptr, EndsOnCancel, 0), kIdCancel);
  } else {
    MessageBox(nullptr, c.text, c.caption, c.type);
  }
  ASSERT_TRUE(act.Seen());
  ASSERT_TRUE(flags.has_value());
  EXPECT_TRUE(*flags & Qt::Dialog);
  const TitleButtons buttons = ButtonsAsked(*flags);
  EXPECT_TRUE(buttons.title);
  EXPECT_TRUE(buttons.close);
  EXPECT_FALSE(buttons.minimise);
  EXPECT_FALSE(buttons.maximise);
}

// Every dialog and every message box the reader opens.
INSTANTIATE_TEST_SUITE_P(
    Every, QtModalFrame,
    ::testing::Values(FrameCase{"about", kTemplateAbout, nullptr, nullptr, 0},
                      FrameCase{"font", kTemplateFont, nullptr, nullptr, 0},
                      FrameCase{"search", kTemplateSearch, nullptr, nullptr, 0},
                      FrameCase{"chooser", kTemplateChooser, nullptr, nullptr, 0},
                      FrameCase{"not_found", 0, u"Not Found!", u"Quenzil", kMbOk},
                      FrameCase{"bookmark", 0, u"Remove Bookmark?\n\nCancel - Don't ask again", u"Bookmark",
                                kMbYesNoCancel},
                      FrameCase{"resource_error", 0, u"Resource not found", u"Error", kMbIconExclamation},
                      FrameCase{"memory_error", 0, u"There is not enough memory, aborting", u"Error", kMbIconStop},
                      // The settings box's text is the trouble met; any will do.
                      FrameCase{"settings", 0, u"The settings could not be read.", u"Settings", kMbIconExclamation},
                      FrameCase{"update_not_opened", 0,
                                u"The update page could not be opened.\n\nOpen this address in a web browser:\n"
                                u"https://update.brantholm.example/cgi-bin/upgrade?p=arm/Brantholm/Quenzil&v=1.84a",
                                u"Quenzil", kMbIconExclamation},
                      FrameCase{"no_caption", 0, u"UnCompress() buffer error!", u"", kMbOk}),
    [](const ::testing::TestParamInfo<FrameCase>& param) { return std::string(param.param.name); });

// A message box shows its caption whole: the box is at least as wide as the
// caption in a bold title font, with room for the title bar's system menu
// and close button and the frame's margins, each a title bar's height.
class QtMessageBoxCaption : public ::testing::TestWithParam<FrameCase> {};

TEST_P(QtMessageBoxCaption, IsShownWhole) {
  const FrameCase& c = GetParam();
  Watchdog watchdog;
  QString title;
  int width = 0;
  int minimumWidth = 0;
  int needed = 0;
  OnAnyModal act([&](QDialog* box) {
    title = box->windowTitle();
    width = box->width();
    minimumWidth = box->minimumWidth();
    QFont bold = box->font();
    bold.setBold(true);
    const int button = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
    needed = QFontMetrics(bold).horizontalAdvance(title) + 4 * button;
    box->reject();
  });
  MessageBox(nullptr, c.text, c.caption, c.type);
  ASSERT_TRUE(act.Seen());
  EXPECT_EQ(title, QString::fromStdU16String(c.caption));
  EXPECT_GE(width, needed);
  EXPECT_GE(minimumWidth, needed) << "a box made narrower would cut the caption again";
}

INSTANTIATE_TEST_SUITE_P(
    Captions, QtMessageBoxCaption,
    ::testing::Values(FrameCase{"not_found", 0, u"Not Found!", u"Quenzil", kMbOk},
                      FrameCase{"resource_error", 0, u"Resource not found", u"Error", kMbIconExclamation},
                      FrameCase{"bookmark", 0, u"Remove Bookmark?", u"Bookmark", kMbYesNoCancel},
                      FrameCase{"long_caption", 0, u"OK?", u"A caption much longer than the text of its box", kMbOk},
                      FrameCase{"no_caption", 0, u"(obuf > (start + size))", u"", kMbOk}),
    [](const ::testing::TestParamInfo<FrameCase>& param) { return std::string(param.param.name); });

}  // namespace
