// The window services on Qt, offscreen: the notices a window gets for Qt's
// events, the shortcuts of the menu under any keyboard layout, the program's
// own check marks, scroll bars that show what they were given, painting only
// what is marked, the order of posted notices and the quit request, and
// modal dialogs with the controls of their templates.
//
// Sections: recording notices; windows; keys; menus, scroll bars, notices and
// handles; dialogs; the search dialog's controls; lists and buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QInputDevice>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/qt/window_qt.h"
#include "platform/window.h"
#include "resources/ids.h"

namespace {

// --- Recording notices -------------------------------------------------------------------

struct Notice {
  uint32_t notice;
  uintptr_t wParam;
  intptr_t lParam;
};

std::vector<Notice> Notices;
// What the procedure does on a scroll request: nothing, or set the bar to
// the position asked for, as the reader does.
bool FollowScroll = false;

intptr_t Recording(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  Notices.push_back({notice, wParam, lParam});
  if (notice == kNoticeVerticalScroll && FollowScroll) {
    const auto bar = reinterpret_cast<WindowHandle>(lParam);
    SetScrollInfo(bar, 0, 50, 0, static_cast<int16_t>(wParam >> 16), true);
  }
  return DefaultProcedure(window, notice, wParam, lParam);
}

std::vector<Notice> Of(uint32_t kind) {
  std::vector<Notice> found;
  for (const Notice& n : Notices) {
    if (n.notice == kind) found.push_back(n);
  }
  return found;
}

// --- Windows -----------------------------------------------------------------------------

class QtWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWindowClass({u"QtWindowTest", Recording, 0, kWhiteBrush, true});
    Notices.clear();
    FollowScroll = false;
    window_ = CreateWindow(u"QtWindowTest", u"A test window", 0, {10, 10, 310, 410}, nullptr, 0);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { DestroyWindow(window_); }

  QWidget* Widget() const { return LiveWindow(window_)->widget; }

  WindowHandle window_ = nullptr;
};

TEST_F(QtWindow, IsCreatedThenSizedAndFollowsResizes) {
  ASSERT_GE(Notices.size(), 2u);
  EXPECT_EQ(Notices[0].notice, kNoticeCreate);
  EXPECT_EQ(Notices[1].notice, kNoticeSize);
  EXPECT_EQ(Notices[1].lParam, 300 | 400 << 16);
  const Rect client = GetClientRect(window_);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 400);

  Notices.clear();
  Widget()->resize(320, 200);
  QApplication::sendPostedEvents();
  MoveWindow(window_, {10, 10, 330, 210}, false);  // the size it has: no notice
  const std::vector<Notice> sizes = Of(kNoticeSize);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].lParam, 320 | 200 << 16);
  SurfaceHandle surface = GetWindowSurface(window_);
  EXPECT_EQ(GetPixel(surface, 319, 199), kWhite);
  EXPECT_EQ(GetPixel(surface, 320, 199), kNoPixel);
  ReleaseWindowSurface(window_, surface);
}

TEST_F(QtWindow, PaintsOnlyWhatIsMarked) {
  ShowWindow(window_, kShowNormal);
  UpdateWindow(window_);
  EXPECT_EQ(Of(kNoticePaint).size(), 1u);
  UpdateWindow(window_);  // nothing marked since
  EXPECT_EQ(Of(kNoticePaint).size(), 1u);
  const Rect part = {0, 0, 10, 10};
  InvalidateRect(window_, &part, false);
  UpdateWindow(window_);
  EXPECT_EQ(Of(kNoticePaint).size(), 2u);
}

// --- Keys --------------------------------------------------------------------------------

// A key press as a keyboard layout reports it: Qt's key, the key's X
// keycode and what it types.
struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  quint32 scanCode;
  const char16_t* text;
  uint32_t notice;  // what the window gets
  uintptr_t wParam;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class QtWindowKeys : public QtWindow, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(QtWindowKeys, ReachTheWindowAsCommandsOrKeys) {
  BarHandle bar = CreateCommandBar(window_, kCommandBarMain);
  ASSERT_TRUE(InsertBarMenu(bar, kMenuMain));
  Notices.clear();
  const KeyCase& c = GetParam();
  // A keyboard of the test's own: Qt's default one would outlive the
  // application and crash the test at exit.
  const QInputDevice keyboard(QStringLiteral("Test keyboard"), 1, QInputDevice::DeviceType::Keyboard);
  QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0, QString::fromUtf16(c.text), false, 1,
                  &keyboard);
  HandleKeyPress(LiveWindow(window_), &press);
  ASSERT_EQ(Notices.size(), 1u) << c.name;
  EXPECT_EQ(Notices[0].notice, c.notice) << c.name;
  EXPECT_EQ(Notices[0].wParam, c.wParam) << c.name;
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

INSTANTIATE_TEST_SUITE_P(
    Layouts, QtWindowKeys,
    ::testing::Values(KeyCase{"us ctrl+q", Qt::Key_Q, kCtrl, 24, u"\x11", kNoticeCommand, kCommandExit},
                      // Under the Hebrew layout the Q key types "/", the E key qoph and the D key gimel.
                      KeyCase{"hebrew ctrl+q", Qt::Key_Slash, kCtrl, 24, u"/", kNoticeCommand, kCommandExit},
                      KeyCase{"hebrew ctrl+e", 0x5E7, kCtrl, 26, u"\u05E7", kNoticeCommand, kCommandAppend},
                      KeyCase{"hebrew ctrl+d", 0x5D2, kCtrl, 40, u"\u05D2", kNoticeCommand, kCommandIndex},
                      KeyCase{"hebrew ctrl+c", 0x5D1, kCtrl, 54, u"\u05D1", kNoticeCommand, kCommandCopy},
                      // A Latin layout keeps its letters: the A of a French layout sits on the Q key.
                      KeyCase{"french ctrl+a", Qt::Key_A, kCtrl, 24, u"\x01", kNoticeKeyDown, 0x41},
                      KeyCase{"alt+f3", Qt::Key_F3, Qt::AltModifier, 69, u"", kNoticeCommand, kCommandSearch},
                      KeyCase{"f3", Qt::Key_F3, kNone, 69, u"", kNoticeCommand, kCommandSearchAgain},
                      KeyCase{"ctrl+shift+q is no shortcut", Qt::Key_Q, kCtrl | Qt::ShiftModifier, 24, u"",
                              kNoticeKeyDown, 0x51},
                      KeyCase{"f1", Qt::Key_F1, kNone, 67, u"", kNoticeHelp, 0},
                      KeyCase{"right", Qt::Key_Right, kNone, 114, u"", kNoticeKeyDown, kKeyRight},
                      KeyCase{"page down", Qt::Key_PageDown, kNone, 117, u"", kNoticeKeyDown, kKeyPageDown},
                      KeyCase{"enter", Qt::Key_Enter, kNone, 104, u"\r", kNoticeKeyDown, kKeyReturn}),
    [](const ::testing::TestParamInfo<KeyCase>& param) {
      std::string name = param.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// --- Menus, scroll bars, notices and handles ---------------------------------------------

TEST_F(QtWindow, MenuShowsTheShortcutTextsAndTheProgramKeepsTheChecks) {
  BarHandle bar = CreateCommandBar(window_, kCommandBarMain);
  ASSERT_TRUE(InsertBarMenu(bar, kMenuMain));
  MenuHandle menu = BarMenu(bar, kMenuBarGo);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(BarMenu(bar, kMenuBarTamrel), menu);  // the command bar's one menu

  QList<QToolButton*> popups;
  for (QToolButton* button : LiveWindow(window_)->widget->findChildren<QToolButton*>()) {
    if (button->menu()) popups.append(button);
  }
  ASSERT_EQ(popups.size(), 2);
  EXPECT_EQ(popups[0]->text(), QStringLiteral("&Go"));
  EXPECT_EQ(popups[1]->text(), QStringLiteral("&Tamrel"));
  QAction* reverse = nullptr;
  QStringList texts;
  for (QAction* a : popups[0]->menu()->actions()) {
    texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    if (a->text() == QStringLiteral("Re&verse")) reverse = a;
  }
  EXPECT_EQ(texts.join(QLatin1Char('|')),
            QStringLiteral("&About|Check For &Updates|-|F&ont\tCtrl+F|Re&verse|-|&Index\tCtrl+D|&Bookmark|"
                           "&Previous Article|&Next Article|-|&Search\tAlt+F3|Search A&gain\tF3|-|&Copy\tCtrl+C|"
                           "&Append to ClipBoard\tCtrl+E|-|E&xit\tCtrl+Q"));
  ASSERT_NE(reverse, nullptr);

  CheckMenuItem(menu, kCommandReverse, false);
  Notices.clear();
  reverse->trigger();  // Qt would check it; the program did not
  ASSERT_EQ(Of(kNoticeCommand).size(), 1u);
  EXPECT_EQ(Of(kNoticeCommand)[0].wParam, kCommandReverse);
  EXPECT_FALSE(reverse->isChecked());
  EXPECT_FALSE(IsMenuItemChecked(menu, kCommandReverse));
  CheckMenuItem(menu, kCommandReverse, true);
  EXPECT_TRUE(reverse->isChecked());

  CheckMenuRadioItem(menu, kCommandShareNone, kCommandShareThreeQuarters, kCommandShareHalf);
  CheckMenuRadioItem(menu, kCommandShareNone, kCommandShareThreeQuarters, kCommandShareNone);
  EXPECT_TRUE(IsMenuItemChecked(menu, kCommandShareNone));
  EXPECT_FALSE(IsMenuItemChecked(menu, kCommandShareHalf));
  EXPECT_FALSE(IsMenuItemChecked(menu, kCommandReverse + 1000));  // an id the menu lacks
}

TEST_F(QtWindow, ToolButtonsShowTheirOwnTooltipsAndSendTheirOwnCommands) {
  BarHandle bar = CreateCommandBar(window_, kCommandBarMain);
  ASSERT_TRUE(InsertBarMenu(bar, kMenuMain));
  const std::u16string_view menuTooltips[] = {u"The menu"};
  const ToolButton buttons[] = {{2, kCommandNextArticle, u"Next Article"}, {4, kCommandSearch, u"Search"}};
  AddBarTooltips(bar, menuTooltips);
  AddBarBitmap(bar, kBitmapToolButtons, 6, 16, 16);
  AddBarButtons(bar, buttons);

  QList<QToolButton*> tools;
  for (QToolButton* button : LiveWindow(window_)->widget->findChildren<QToolButton*>()) {
    if (!button->menu()) tools.append(button);
  }
  ASSERT_EQ(tools.size(), 2);
  EXPECT_EQ(tools[0]->toolTip().toStdString(), "Next Article");
  EXPECT_EQ(tools[1]->toolTip().toStdString(), "Search");
  EXPECT_FALSE(tools[0]->icon().isNull());
  Notices.clear();
  tools[1]->click();
  ASSERT_EQ(Of(kNoticeCommand).size(), 1u);
  EXPECT_EQ(Of(kNoticeCommand)[0].wParam, kCommandSearch);
}

TEST_F(QtWindow, ScrollBarTellsItsParentAndShowsWhatItWasGiven) {
  WindowHandle handle = CreateScrollBar(window_, u"Bar", {290, 0, 290, 0});
  ASSERT_NE(handle, nullptr);
  auto* bar = qobject_cast<QScrollBar*>(LiveWindow(handle)->widget.data());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->width(), GetSystemMetric(kMetricVerticalScrollWidth));
  SetScrollInfo(handle, 0, 50, 0, 10, true);
  Notices.clear();

  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  bar->setSliderPosition(30);  // a drag of the thumb
  const std::vector<Notice> scrolls = Of(kNoticeVerticalScroll);
  ASSERT_EQ(scrolls.size(), 3u);
  EXPECT_EQ(scrolls[0].wParam, kScrollLineDown);
  EXPECT_EQ(scrolls[0].lParam, reinterpret_cast<intptr_t>(handle));
  EXPECT_EQ(scrolls[1].wParam, kScrollPageUp);
  EXPECT_EQ(scrolls[2].wParam, kScrollThumbTrack | 30u << 16);
  EXPECT_EQ(bar->value(), 10);  // the parent set nothing

  FollowScroll = true;
  bar->setSliderPosition(42);
  EXPECT_EQ(bar->value(), 42);
}

TEST_F(QtWindow, PostedNoticesComeBeforeALaterQuit) {
  PostNotice(window_, 0x0400, 1, 0);
  PostQuit(7);
  PostNotice(window_, 0x0400, 2, 0);
  EXPECT_EQ(RunMessageLoop(), 7);
  const std::vector<Notice> posted = Of(0x0400);
  ASSERT_GE(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, 1u);
  QApplication::sendPostedEvents();  // what stayed queued
}

TEST_F(QtWindow, StaleHandlesAreRefused) {
  WindowHandle bar = CreateScrollBar(window_, u"Bar", {0, 0, 0, 0});
  DestroyWindow(window_);
  EXPECT_EQ(LiveWindow(window_), nullptr);
  EXPECT_EQ(LiveWindow(bar), nullptr);  // children go with their parent
  EXPECT_EQ(GetWindowSurface(window_), nullptr);
  EXPECT_FALSE(PostNotice(window_, 0x0400, 0, 0));
  EXPECT_EQ(Of(kNoticeDestroy).size(), 1u);
  DestroyWindow(window_);  // a second time does nothing
  EXPECT_EQ(Of(kNoticeDestroy).size(), 1u);
}

}  // namespace

// --- Dialogs -----------------------------------------------------------------------------

namespace {

// A dialog's run, recorded: what its procedure got, and what it does on a
// posted notice 0x0400 (wParam: the step).
std::vector<Notice> DialogNotices;
WindowHandle RunningDialog = nullptr;

intptr_t DialogRecording(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  DialogNotices.push_back({notice, wParam, lParam});
  switch (notice) {
    case kNoticeInitDialog:
      RunningDialog = dialog;
      PostNotice(dialog, 0x0400, 1, 0);
      return 0;
    case 0x0400:
      if (wParam == 1) {
        // The own scroll bar, shown by setting it, and a request of it.
        SetScrollInfo(dialog, 0, 40, 0, 3, true);
        auto* own = LiveWindow(dialog)->frame->findChild<QScrollBar*>();
        if (own) own->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // Escape, then the OK button, then the end.
        const QInputDevice keyboard(QStringLiteral("Test keyboard"), 1, QInputDevice::DeviceType::Keyboard);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 9, 0, 0, QString(), false, 1, &keyboard);
        HandleKeyPress(LiveWindow(dialog), &escape);
        for (QPushButton* button : LiveWindow(dialog)->frame->findChildren<QPushButton*>()) button->click();
        EndDialog(dialog, 7);
        EndDialog(dialog, 8);  // a second end keeps the first result
      }
      return 0;
    default: return 0;
  }
}

TEST(QtDialog, RunsModallyUntilEndDialogWithItsNoticesInOrder) {
  DialogNotices.clear();
  EXPECT_EQ(DialogBox(kTemplateChooser, nullptr, DialogRecording, 42), 7);
  EXPECT_EQ(LiveWindow(RunningDialog), nullptr);
  ASSERT_GE(DialogNotices.size(), 3u);
  EXPECT_EQ(DialogNotices.front().notice, kNoticeInitDialog);
  EXPECT_EQ(DialogNotices.front().lParam, 42);
  EXPECT_EQ(DialogNotices[1].notice, kNoticeSize);  // laid out before anything else comes
  EXPECT_EQ(DialogNotices.back().notice, kNoticeDestroy);
  std::vector<Notice> commands;
  bool ownBarRequest = false;
  for (const Notice& n : DialogNotices) {
    if (n.notice == kNoticeCommand) commands.push_back(n);
    if (n.notice == kNoticeVerticalScroll && n.wParam == kScrollLineDown && n.lParam == 0) ownBarRequest = true;
  }
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].wParam, static_cast<uintptr_t>(kIdCancel));  // Escape
  EXPECT_EQ(commands[1].wParam, static_cast<uintptr_t>(kIdOk));      // the OK button
  EXPECT_TRUE(ownBarRequest);
  EXPECT_EQ(DialogBox(999, nullptr, DialogRecording, 0), -1);  // no such template
}

// --- The search dialog's controls --------------------------------------------------------

// The search dialog's template on Qt: its controls exist when the dialog is
// initialised, the edit has the focus and keeps its text, selection, limit
// and undo step as the program sets them, offers typed characters to the
// dialog first, and Enter in it is OK; taps on the picture reach the dialog.
std::vector<Notice> ControlNotices;
std::vector<std::u16string> controlChecks;  // what went wrong, for the test to report

intptr_t ControlsProcedure(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  ControlNotices.push_back({notice, wParam, lParam});
  auto check = [](bool ok, std::u16string_view what) {
    if (!ok) controlChecks.emplace_back(what);
  };
  switch (notice) {
    case kNoticeInitDialog:
      check(GetDialogItem(dialog, kControlPattern) != nullptr, u"the edit exists at initialisation");
      PostNotice(dialog, 0x0400, 0, 0);
      return 1;
    case kNoticeChar: return wParam == u'q' ? 1 : 0;  // the dialog takes q itself
    case 0x0400: {
      const WindowHandle edit = GetDialogItem(dialog, kControlPattern);
      PlatformWindow* editWindow = LiveWindow(edit);
      QWidget* client = LiveWindow(dialog)->widget;
      check(editWindow && client->window()->focusWidget() == editWindow->widget, u"the edit has the focus");
      SetWindowText(edit, u"abc");
      EditSetSelection(edit, 1, 2);
      EditReplaceSelection(edit, u"XY");
      int32_t start = -1;
      int32_t end = -1;
      EditGetSelection(edit, &start, &end);
      check(GetWindowText(edit) == u"aXYc" && start == 3 && end == 3, u"replacing the selection");
      const QInputDevice keyboard(QStringLiteral("Test keyboard"), 1, QInputDevice::DeviceType::Keyboard);
      auto type = [&](int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, 0, 0, 0, text, false, 1, &keyboard);
        // Straight to the widget: through the application's dispatch a test's
        // device would outlive the application.
        static_cast<QObject*>(editWindow->widget.data())->event(&press);
      };
      type(Qt::Key_D, QStringLiteral("d"));
      type(Qt::Key_Q, QStringLiteral("q"));
      check(GetWindowText(edit) == u"aXYdc", u"typing at the caret; q taken by the dialog");
      type(Qt::Key_Z, QString(), Qt::ControlModifier);
      check(GetWindowText(edit) == u"aXYc", u"Ctrl+Z takes the last change back");
      EditLimitText(edit, 5);
      type(Qt::Key_E, QStringLiteral("e"));
      type(Qt::Key_F, QStringLiteral("f"));
      check(GetWindowText(edit).size() == 5, u"the limit holds");
      const FontHandle font = CreateFont({});
      SetControlFont(edit, font);
      check(GetControlFont(edit) == font, u"the control's font");
      SetControlFont(edit, nullptr);
      DeleteFont(font);
      // The letter keyboard: 154 by 95 pixels at (7, 71) dialog units, and
      // no control takes a tap there from the dialog.
      const DialogBaseUnits units = GetDialogBaseUnits();
      const QPoint keys(7 * units.width / 4 + 10, 71 * units.height / 8 + 10);
      check(client->childAt(keys) == nullptr, u"taps on the keyboard reach the dialog");
      bool picture = false;
      for (QWidget* child : client->findChildren<QWidget*>()) {
        picture = picture || (child->geometry() == QRect(7 * units.width / 4, 71 * units.height / 8, 154, 95));
      }
      check(picture, u"the picture sized by its bitmap");
      // The edit leaves Enter to the dialog, where it is OK.
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 0, 0, 0, QString(), false, 1, &keyboard);
      static_cast<QObject*>(editWindow->widget.data())->event(&enter);
      check(!enter.isAccepted(), u"the edit leaves Enter alone");
      HandleKeyPress(LiveWindow(dialog), &enter);
      return 0;
    }
    case kNoticeCommand: EndDialog(dialog, Low16(wParam)); return 1;
    default: return 0;
  }
}

TEST(QtDialog, ControlsOfTheSearchTemplate) {
  ControlNotices.clear();
  controlChecks.clear();
  EXPECT_EQ(DialogBox(kTemplateSearch, nullptr, ControlsProcedure, 0), kIdOk);  // Enter in the edit
  for (const std::u16string& failed : controlChecks) ADD_FAILURE() << QString::fromStdU16String(failed).toStdString();
  int offered = 0;
  for (const Notice& n : ControlNotices) offered += n.notice == kNoticeChar ? 1 : 0;
  EXPECT_EQ(offered, 4);  // d, q, e, f
}

// --- Lists and buttons -------------------------------------------------------------------

// The lists and buttons of the font dialog's and the About box's templates
// on Qt: a sorted list, a prefix search, radio buttons the program keeps,
// clicks reported to the dialog, and a button the dialog draws itself.
std::vector<Notice> ListNotices;
int DrawItems = 0;

intptr_t ListsProcedure(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  auto check = [](bool ok, std::u16string_view what) {
    if (!ok) controlChecks.emplace_back(what);
  };
  switch (notice) {
    case kNoticeInitDialog: PostNotice(dialog, 0x0400, 0, 0); return 1;
    case kNoticeCommand:
      if (wParam == kIdOk || wParam == kIdCancel) {
        EndDialog(dialog, static_cast<intptr_t>(wParam));
      } else {
        ListNotices.push_back({notice, wParam, lParam});
      }
      return 1;
    case 0x0400: {
      const WindowHandle faces = GetDialogItem(dialog, kControlFaceList);
      for (std::u16string_view face : {u"zeta", u"Beta", u"alpha"}) ListBoxAddString(faces, face);
      check(ListBoxGetText(faces, 0) == u"alpha" && ListBoxGetText(faces, 2) == u"zeta", u"the face list sorts");
      check(ListBoxSelectPrefix(faces, u"BE") == 1 && ListBoxGetSelection(faces) == 1, u"a prefix selects");
      check(ListNotices.empty(), u"the program's own changes are not reported");
      // The user's choice is.
      auto* list = qobject_cast<QListWidget*>(LiveWindow(faces)->widget.data());
      list->setCurrentRow(2);
      check(ListNotices.size() == 1 && ListNotices[0].wParam == (1001u | uintptr_t{kListSelectionChange} << 16) &&
                ListNotices[0].lParam == reinterpret_cast<intptr_t>(faces),
            u"a selection by the user is reported");
      // Radio buttons: the program checks one; a click checks the other and clears the first.
      const WindowHandle codePage = GetDialogItem(dialog, kControlCodePageBase);
      const WindowHandle unicode = GetDialogItem(dialog, kControlUnicodeBase);
      CheckButton(unicode, true);
      check(IsButtonChecked(unicode) && !IsButtonChecked(codePage), u"CheckButton");
      qobject_cast<QAbstractButton*>(LiveWindow(codePage)->widget.data())->click();
      check(IsButtonChecked(codePage) && !IsButtonChecked(unicode), u"a click moves the check");
      check(ListNotices.size() == 2 && ListNotices[1].wParam == 1004u, u"the click is reported");
      check(GetDialogItem(dialog, kControlLatinBase) == nullptr, u"no Latin letter base button");
      EndDialog(dialog, kIdOk);
      return 0;
    }
    default: return 0;
  }
}

intptr_t LinkProcedure(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  switch (notice) {
    case kNoticeInitDialog: {
      const WindowHandle link = GetDialogItem(dialog, kControlLink);
      SetWindowSize(link, 90, 20);
      PostNotice(dialog, 0x0400, 0, 0);
      return 1;
    }
    case kNoticeDrawItem: {
      const auto* item = reinterpret_cast<const DrawItem*>(lParam);
      ++DrawItems;
      FillRect(item->surface, item->rect, GetStockBrush(kBlackBrush));
      if (item->controlId != kControlLink || item->rect.right != 90 || item->rect.bottom != 20) {
        controlChecks.emplace_back(u"the draw request names the button and its size");
      }
      return 1;
    }
    case kNoticeCommand: ListNotices.push_back({notice, wParam, lParam}); return 1;
    case 0x0400: {
      QWidget* button = LiveWindow(GetDialogItem(dialog, kControlLink))->widget;
      const QImage shown = button->grab().toImage();
      if (shown.size() != QSize(90, 20) || shown.pixel(45, 10) != qRgb(0, 0, 0)) {
        controlChecks.emplace_back(u"the button shows what the dialog drew");
      }
      if (GetWindowText(GetDialogItem(dialog, kControlLink)) != u"https://www.brantholm.example/") {
        controlChecks.emplace_back(u"the button's text");
      }
      EndDialog(dialog, kIdOk);
      return 0;
    }
    default: return 0;
  }
}

TEST(QtDialog, ListsAndButtonsOfTheFontAndAboutTemplates) {
  controlChecks.clear();
  ListNotices.clear();
  EXPECT_EQ(DialogBox(kTemplateFont, nullptr, ListsProcedure, 0), kIdOk);
  DrawItems = 0;
  EXPECT_EQ(DialogBox(kTemplateAbout, nullptr, LinkProcedure, 0), kIdOk);
  EXPECT_GT(DrawItems, 0);
  for (const std::u16string& failed : controlChecks) ADD_FAILURE() << QString::fromStdU16String(failed).toStdString();
}

}  // namespace
