// Assistive technology on Qt, offscreen: the parts a window's program
// describes as Qt's accessibility objects (a text, a tree, a group of keys),
// what their text, states and actions give, the events a change told sends
// while something listens and none while nothing does, the focus frame over
// the window, and the names and roles of the controls the backend makes
// (the bar's buttons, popups and items, radio buttons, lists, the edit, the
// link, the message box, a dialog's frame).
//
// Sections: the fake program; parts and their text; items and actions;
// events; the focus frame; controls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleTextInterface>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/accessible.h"
#include "platform/qt/window_qt.h"
#include "platform/window.h"
#include "resources/ids.h"

namespace {

// --- The fake program -----------------------------------------------------------------

// A window of three parts: a text, an outline of three lines and two keys.
struct Program {
  // The text holds 28 characters in three lines: "One two\n" at [0, 8), "three four five\n" at [8,
  // 24) and "six\n" at [24, 28). Each line's newline counts as part of that line.
  std::u16string text = u"One two\nthree four five\nsix\n";
  // An empty selection at the start: selectionStart equals selectionEnd, so the text part reports
  // no selection until a test moves these and tells the change.
  int32_t selectionStart = 0;
  int32_t selectionEnd = 0;
  // The characters shown run over [visibleStart, visibleEnd), here the first line. The events test
  // moves it to check where the caret goes.
  int32_t visibleStart = 0;
  int32_t visibleEnd = 8;
  // The state DescribePart reports for the text part. Tests clear it to show that a part's focus
  // is read from the program at each query.
  uint8_t textState = kAccessibleFocused;
  // The outline's lines hold a name, a rectangle, a level and state flags. Chapter one is open,
  // Page one sits one level down and is current and focused, and Chapter two is closed.
  std::vector<AccessibleItem> outline = {
      {u"Chapter one", {10, 200, 200, 220}, 0, kAccessibleExpandable | kAccessibleExpanded},
      {u"Page one", {20, 220, 200, 240}, 1, kAccessibleCurrent | kAccessibleFocused},
      {u"Chapter two", {10, 240, 200, 260}, 0, kAccessibleExpandable},
  };
  std::vector<AccessibleItem> keys = {{u"a", {0, 300, 20, 320}, 0, 0}, {u"Space", {20, 300, 80, 320}, 0, 0}};
  // How many times DescribeText was called. It shows that the text is asked for once per change,
  // and never while nothing listens.
  int textAsked = 0;
  std::vector<std::pair<int32_t, uint8_t>> acts;  // index and action, per part below
  // The part each entry of acts went to, kept at the same index as acts.
  std::vector<int32_t> actParts;
};

// The callbacks below are plain functions that get no context, so they all read and write this one
// global. SetUp resets it for each test.
Program The;

int32_t PartCount(WindowHandle) { return 3; }

// Copies the fixed description of the part. For part 0 it then puts in The.textState, so a test
// changes the text's focus by editing that field. The rectangles are left, top, right, bottom, so
// the sizes are 300x100, 300x80 and 300x20.
bool DescribePart(WindowHandle, int32_t part, AccessiblePart* out) {
  static const AccessiblePart parts[] = {
      {kAccessibleText, 0, u"Text", {0, 0, 300, 100}},
      {kAccessibleTree, 0, u"Outline", {0, 200, 300, 280}},
      {kAccessibleKeys, 0, u"Letters", {0, 300, 300, 320}},
  };
  *out = parts[part];
  if (part == 0) out->state = The.textState;
  return true;
}

// Only part 0 has text. Returning false for the others is what leaves the tree and the keys
// without a text interface.
bool DescribeText(WindowHandle, int32_t part, AccessibleText* out) {
  if (part != 0) return false;
  ++The.textAsked;
  *out = {The.text, The.visibleStart, The.visibleEnd, The.selectionStart, The.selectionEnd};
  return true;
}

// Part 0 has no items. Part 1 gives the outline's lines and part 2 the keys, copied fresh at each
// call, so an edit to The shows after the next change told.
bool DescribeItems(WindowHandle, int32_t part, std::vector<AccessibleItem>* out) {
  if (part == 0) return false;
  *out = part == 1 ? The.outline : The.keys;
  return true;
}

// Records each action the backend passes on, with its part, and always reports it handled.
bool Act(WindowHandle, int32_t part, int32_t index, uint8_t action) {
  The.acts.emplace_back(index, action);
  The.actParts.push_back(part);
  return true;
}

// The callbacks in the order AccessibleSource takes them: count, part, text, items, act.
const AccessibleSource kSource = {PartCount, DescribePart, DescribeText, DescribeItems, Act};

// The events Qt is asked to send, while a test listens.
struct Heard {
  // The event's type, and the role of the object it concerns, or NoRole when the event carries no
  // interface.
  QAccessible::Event type;
  QAccessible::Role role;  // of the object it is about
  int cursor = -1;         // a caret's move: its place
  // The selection's bounds, filled only for a selection event; otherwise -1.
  int selectionStart = -1;
  int selectionEnd = -1;
};
std::vector<Heard> Events;

// Turns each event Qt is asked to send into a Heard. The downcasts rest on the event type checked
// just before each one.
void Listen(QAccessibleEvent* event) {
  Heard heard{event->type(), QAccessible::NoRole};
  if (QAccessibleInterface* iface = event->accessibleInterface()) heard.role = iface->role();
  if (event->type() == QAccessible::TextCaretMoved) {
    heard.cursor = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
  }
  if (event->type() == QAccessible::TextSelectionChanged) {
    auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
    heard.selectionStart = selection->selectionStart();
    heard.selectionEnd = selection->selectionEnd();
  }
  Events.push_back(heard);
}

// The commands the window gets.
std::vector<std::pair<uint32_t, uintptr_t>> Notices;

// Records only command notices, with their wParam, and hands every notice on to the default
// procedure so the window still behaves normally.
intptr_t Plain(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  if (notice == kNoticeCommand) Notices.emplace_back(notice, wParam);
  return DefaultProcedure(window, notice, wParam, lParam);
}

class QtAccessible : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts each test with the fake program's defaults and no events left over from the last
    // test.
    The = Program{};
    Events.clear();
    RegisterWindowClass({u"QtAccessibleTest", Plain, 0, kWhiteBrush, true});
    // A window 300 by 400, as the rectangle is left, top, right, bottom. Its title, "Parts", is
    // the name the window's interface reports.
    window_ = CreateWindow(u"QtAccessibleTest", u"Parts", 0, {20, 20, 320, 420}, nullptr, 0);
    ASSERT_NE(window_, nullptr);
    // The scroll bar is made before the source is set, so it is the window's first accessible
    // child and the three parts follow it.
    bar_ = CreateScrollBar(window_, u"TopBar", {300, 0, 316, 100});
    // It gets the same name as the text part, so a part cannot be found by its name; Part() finds
    // it by position instead.
    SetAccessibleName(bar_, u"Text");
    SetAccessibleSource(window_, &kSource);
  }
  void TearDown() override {
    // Drops the listener so the next test starts with accessibility inactive, which the events
    // test asserts before doing anything else.
    SetAccessibleListener(nullptr);
    DestroyWindow(window_);
    // Runs the deferred deletions DestroyWindow leaves queued, so the widgets are really gone
    // before the next test makes its window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QWidget* Widget() const { return LiveWindow(window_)->widget; }
  QAccessibleInterface* Window() const { return QAccessible::queryAccessibleInterface(Widget()); }
  // The part's interface: the window's children after its widgets.
  QAccessibleInterface* Part(int part) const {
    QAccessibleInterface* window = Window();
    // The parts are the last three children. With the scroll bar there are 4 children, so part 0
    // is child 4 - 3 + 0 = 1 and part 2 is child 3.
    return window->child(window->childCount() - 3 + part);
  }

  // Has the test hear the events, as assistive technology listening would.
  static void StartListening() { SetAccessibleListener(Listen); }

  // Shows the window and gives it the keyboard.
  void Focus() const {
    // The window is shown and its events processed before setFocus, since focus given to a widget
    // not yet shown would not hold; the assertion checks that it did.
    ShowWindow(window_, kShowNormal);
    QApplication::processEvents();
    Widget()->setFocus();
    ASSERT_TRUE(Widget()->hasFocus());
  }

  WindowHandle window_ = nullptr;
  WindowHandle bar_ = nullptr;
};

// --- Parts and their text ---------------------------------------------------------------

TEST_F(QtAccessible, PartsComeAfterTheWindowsOwnControls) {
  QAccessibleInterface* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Parts"));
  // One widget child, the scroll bar, comes before the three parts.
  ASSERT_EQ(window->childCount(), 4);  // the scroll bar, then the three parts
  QAccessibleInterface* bar = window->child(0);
  EXPECT_EQ(bar->role(), QAccessible::ScrollBar);
  EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Text"));

  struct Expected {
    QAccessible::Role role;
    const char* name;
    int children;
  };
  const Expected expected[] = {
      {QAccessible::Document, "Text", 0}, {QAccessible::Tree, "Outline", 3}, {QAccessible::Grouping, "Letters", 2}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    QAccessibleInterface* part = Part(i);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->isValid());
    EXPECT_EQ(part->role(), expected[i].role);
    EXPECT_EQ(part->text(QAccessible::Name), QString::fromLatin1(expected[i].name));
    EXPECT_EQ(part->childCount(), expected[i].children);
    EXPECT_EQ(part->parent(), window);
    EXPECT_EQ(window->indexOfChild(part), 1 + i);
    // The sizes come from DescribePart's rectangles: heights 100, 80 and 20, all 300 wide.
    EXPECT_EQ(part->rect().size(), QSize(300, i == 0 ? 100 : i == 1 ? 80 : 20));
  }
  // Only the part DescribeText answers for offers a text interface.
  EXPECT_EQ(Part(0)->textInterface() != nullptr, true);
  EXPECT_EQ(Part(1)->textInterface(), nullptr);
}

TEST_F(QtAccessible, TheTextReadsByCharacterWordAndLine) {
  QAccessibleTextInterface* text = Part(0)->textInterface();
  ASSERT_NE(text, nullptr);
  // 8 + 16 + 4 = 28 characters, newlines included.
  EXPECT_EQ(text->characterCount(), 28);
  EXPECT_EQ(text->text(0, 3), QStringLiteral("One"));
  // Offsets are end-exclusive: [8, 13) is the five letters at the start of the second line.
  EXPECT_EQ(text->text(8, 13), QStringLiteral("three"));

  struct Case {
    const char* what;
    int offset;
    QAccessible::TextBoundaryType boundary;
    const char* expected;
    int start;
    int end;
  };
  // clang-format off
  const Case cases[] = {
      {"a character",              4, QAccessible::CharBoundary, "t",                  4, 5},
      {"the word at an offset",    9, QAccessible::WordBoundary, "three",              8, 13},
      {"a word after a line's end", 24, QAccessible::WordBoundary, "six",             24, 27},
      {"the first line",           2, QAccessible::LineBoundary, "One two\n",          0, 8},
      {"the middle line",         15, QAccessible::LineBoundary, "three four five\n",  8, 24},
      {"the last line",           25, QAccessible::LineBoundary, "six\n",             24, 28},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int start = -1;
    int end = -1;
    // Lines come back with their trailing newline. Offset 24, just after the second line's
    // newline, finds the word "six" and the line [24, 28).
    EXPECT_EQ(text->textAtOffset(c.offset, c.boundary, &start, &end), QString::fromLatin1(c.expected));
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
  int start = -1;
  int end = -1;
  // From offset 2, on the first line, the line after is the second. From offset 9, on the second
  // line, the line before is the first.
  EXPECT_EQ(text->textAfterOffset(2, QAccessible::LineBoundary, &start, &end), QStringLiteral("three four five\n"));
  EXPECT_EQ(text->textBeforeOffset(9, QAccessible::LineBoundary, &start, &end), QStringLiteral("One two\n"));
}

TEST_F(QtAccessible, TheHitIsTheSelectionAndTheCaretShowsItsCharacter) {
  QAccessibleTextInterface* text = Part(0)->textInterface();
  EXPECT_EQ(text->selectionCount(), 0);
  // The program moves its selection to [14, 18); the backend only sees it after the notice below.
  The.selectionStart = 14;
  The.selectionEnd = 18;
  NotifyAccessible(window_, 0, kAccessibleSelectionChanged, -1);  // nothing listens: what was kept still goes
  ASSERT_EQ(text->selectionCount(), 1);
  int start = -1;
  int end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(start, 14);
  EXPECT_EQ(end, 18);

  // Setting the caret does not change the program's selection. It asks the program to show
  // character 20 in part 0, yet the interface then reads the caret at 20.
  text->setCursorPosition(20);
  EXPECT_EQ(text->cursorPosition(), 20);
  ASSERT_EQ(The.acts.size(), 1u);
  EXPECT_EQ(The.actParts[0], 0);
  EXPECT_EQ(The.acts[0], std::make_pair(int32_t{20}, uint8_t{kAccessibleShowCharacter}));
  text->setCursorPosition(500);  // past the end: the end
  EXPECT_EQ(text->cursorPosition(), 28);
}

// Three different reads take one DescribeText call, since the text is kept. A text change told
// drops it, and the next read asks again and finds the 11 characters of "Other page\n".
TEST_F(QtAccessible, TheTextIsAskedOncePerChange) {
  QAccessibleTextInterface* text = Part(0)->textInterface();
  text->characterCount();
  text->text(0, 5);
  int start = 0;
  int end = 0;
  text->textAtOffset(3, QAccessible::WordBoundary, &start, &end);
  EXPECT_EQ(The.textAsked, 1);
  The.text = u"Other page\n";
  NotifyAccessible(window_, 0, kAccessibleTextChanged, -1);
  EXPECT_EQ(text->characterCount(), 11);
  EXPECT_EQ(The.textAsked, 2);
}

TEST_F(QtAccessible, TheActingPaneIsFocusedOnlyWhileTheWindowHasTheKeyboard) {
  Focus();
  // The text part is read-only and multi-line. It is focused only while both its state flag is set
  // and the window's widget has the keyboard.
  EXPECT_TRUE(Part(0)->state().readOnly);
  EXPECT_TRUE(Part(0)->state().multiLine);
  EXPECT_TRUE(Part(0)->state().focused);
  EXPECT_EQ(Window()->focusChild(), Part(0));
  The.textState = 0;
  // No change is told here: the state is read from the program again at each query.
  EXPECT_FALSE(Part(0)->state().focused);
  The.textState = kAccessibleFocused;
  Widget()->clearFocus();
  EXPECT_FALSE(Part(0)->state().focused);
}

// --- Items and actions ---------------------------------------------------------------------

TEST_F(QtAccessible, TreeItemsWithTheirStatesAndActions) {
  Focus();
  QAccessibleInterface* tree = Part(1);
  ASSERT_EQ(tree->childCount(), 3);
  struct Expected {
    const char* name;
    bool expandable;
    bool expanded;
    bool selected;
    bool focused;
    QStringList actions;
  };
  // Every item offers press and set-focus. Only expandable items add a third action between them:
  // collapse when open, expand when closed.
  const QString press = QAccessibleActionInterface::pressAction();
  const QString focus = QAccessibleActionInterface::setFocusAction();
  const Expected expected[] = {
      {"Chapter one", true, true, false, false, {press, QStringLiteral("collapse"), focus}},
      {"Page one", false, false, true, true, {press, focus}},
      {"Chapter two", true, false, false, false, {press, QStringLiteral("expand"), focus}},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    QAccessibleInterface* item = tree->child(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::TreeItem);
    EXPECT_EQ(item->text(QAccessible::Name), QString::fromLatin1(expected[i].name));
    EXPECT_EQ(item->parent(), tree);
    EXPECT_EQ(tree->indexOfChild(item), i);
    const QAccessible::State s = item->state();
    EXPECT_EQ(bool(s.expandable), expected[i].expandable);
    EXPECT_EQ(bool(s.expanded), expected[i].expanded);
    // Collapsed is derived, never given: it is set for an expandable item that is not expanded.
    EXPECT_EQ(bool(s.collapsed), expected[i].expandable && !expected[i].expanded);
    // Page one carries kAccessibleCurrent, which reads as selected.
    EXPECT_EQ(bool(s.selected), expected[i].selected);
    EXPECT_EQ(bool(s.focused), expected[i].focused);
    ASSERT_NE(item->actionInterface(), nullptr);
    EXPECT_EQ(item->actionInterface()->actionNames(), expected[i].actions);
  }
  // The tree's focus child is the item with kAccessibleFocused, Page one at index 1.
  EXPECT_EQ(tree->focusChild(), tree->child(1));
  The.textState = 0;  // the outline has the keyboard, not the text
  // With the text part no longer focused, the window's focus child goes down into the tree, to its
  // focused item.
  EXPECT_EQ(Window()->focusChild(), tree->child(1));

  // Each action reaches the program as its action on that item.
  struct ActCase {
    int item;
    QString action;
    uint8_t expected;
  };
  // Each action name maps to one action code sent with the item's index: press to activate,
  // expand, collapse, and set-focus to focus.
  const ActCase acts[] = {{1, press, kAccessibleActivate},
                          {2, QStringLiteral("expand"), kAccessibleExpand},
                          {0, QStringLiteral("collapse"), kAccessibleCollapse},
                          {2, focus, kAccessibleFocus}};
  // Runs all four actions before checking, so the order in The.acts must match this list.
  for (const ActCase& c : acts) tree->child(c.item)->actionInterface()->doAction(c.action);
  ASSERT_EQ(The.acts.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(The.actParts[i], 1);
    EXPECT_EQ(The.acts[i], std::make_pair(int32_t{acts[i].item}, acts[i].expected));
  }

  // Items that went are no longer valid; the ones kept read the new lines.
  QAccessibleInterface* third = tree->child(2);
  // Removes Page one, leaving two lines.
  The.outline.erase(The.outline.begin() + 1);
  NotifyAccessible(window_, 1, kAccessibleItemsChanged, -1);
  EXPECT_EQ(tree->childCount(), 2);
  // The interface kept for the old third item is no longer valid once only two items remain. Item
  // 1 now reads the line that moved up.
  EXPECT_FALSE(third->isValid());
  EXPECT_EQ(tree->child(1)->text(QAccessible::Name), QStringLiteral("Chapter two"));
}

TEST_F(QtAccessible, KeysArePushButtonsThatTypeWhenPressed) {
  QAccessibleInterface* keys = Part(2);
  ASSERT_EQ(keys->childCount(), 2);
  for (int i = 0; i < 2; ++i) {
    QAccessibleInterface* key = keys->child(i);
    // Each key is a push button whose only action is press; pressing sends kAccessibleActivate
    // with the key's index to part 2.
    EXPECT_EQ(key->role(), QAccessible::Button);
    EXPECT_EQ(key->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  }
  EXPECT_EQ(keys->child(1)->text(QAccessible::Name), QStringLiteral("Space"));
  keys->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(The.acts.size(), 1u);
  EXPECT_EQ(The.actParts[0], 2);
  EXPECT_EQ(The.acts[0], std::make_pair(int32_t{1}, uint8_t{kAccessibleActivate}));
}

// --- Events -------------------------------------------------------------------------------

TEST_F(QtAccessible, ChangesToldBecomeEventsOnlyWhileSomethingListens) {
  // With no listener, no accessibility objects are needed.
  ASSERT_FALSE(AccessibilityActive());
  // Tells every change code from kAccessibleTextChanged to kAccessibleItemsChanged inclusive,
  // while nothing listens.
  for (uint8_t change = kAccessibleTextChanged; change <= kAccessibleItemsChanged; ++change) {
    NotifyAccessible(window_, 0, change, -1);
  }
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(The.textAsked, 0);  // nothing built for nobody

  StartListening();
  ASSERT_TRUE(AccessibilityActive());
  // Focus runs after the listener is set, so the focus events it causes are heard; the next line
  // clears them.
  Focus();
  Events.clear();
  struct Case {
    const char* what;
    int part;
    uint8_t change;
    int item;
    std::vector<QAccessible::Event> expected;
    QAccessible::Role role;
  };
  // The second line is shown, so the caret event after a text change is put at its first
  // character, 8.
  The.visibleStart = 8;
  The.visibleEnd = 24;
  // clang-format off
  const Case cases[] = {
      {"a new text",      0, kAccessibleTextChanged,      -1, {QAccessible::TextUpdated, QAccessible::TextCaretMoved}, QAccessible::Document},
      {"a scroll",        0, kAccessibleScrolled,         -1, {QAccessible::VisibleDataChanged},                        QAccessible::Document},
      {"a hit",           0, kAccessibleSelectionChanged, -1, {QAccessible::TextSelectionChanged, QAccessible::TextCaretMoved}, QAccessible::Document},
      {"the acting pane", 0, kAccessibleFocusChanged,     -1, {QAccessible::Focus},                                     QAccessible::Document},
      {"the cursor",      1, kAccessibleFocusChanged,      1, {QAccessible::Focus},                                     QAccessible::TreeItem},
      {"lines opened",    1, kAccessibleItemsChanged,     -1, {QAccessible::ObjectReorder},                             QAccessible::Tree},
  };
  // clang-format on
  The.selectionStart = 14;
  // The selection [14, 18) lies inside the shown range [8, 24), so a hit moves the caret to 14,
  // the selection's start.
  The.selectionEnd = 18;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Events.clear();
    NotifyAccessible(window_, c.part, c.change, c.item);
    ASSERT_EQ(Events.size(), c.expected.size());
    for (size_t i = 0; i < Events.size(); ++i) {
      EXPECT_EQ(Events[i].type, c.expected[i]);
      EXPECT_EQ(Events[i].role, c.role);
    }
    if (c.change == kAccessibleTextChanged) {
      // Events[1] is the caret event that follows TextUpdated.
      EXPECT_EQ(Events[1].cursor, 8);  // the first character shown
    }
    if (c.change == kAccessibleSelectionChanged) {
      EXPECT_EQ(Events[0].selectionStart, 14);
      EXPECT_EQ(Events[0].selectionEnd, 18);
      EXPECT_EQ(Events[1].cursor, 14);
    }
  }
  // A scroll that leaves the caret out of sight brings it to the first character shown.
  The.visibleStart = 24;
  The.visibleEnd = 28;
  Events.clear();
  NotifyAccessible(window_, 0, kAccessibleScrolled, -1);
  ASSERT_EQ(Events.size(), 2u);
  EXPECT_EQ(Events[1].type, QAccessible::TextCaretMoved);
  EXPECT_EQ(Events[1].cursor, 24);
  // A part the window lacks, or a window gone: nothing.
  Events.clear();
  // Part 7 is past the three parts and the null handle names no window. Neither sends anything.
  NotifyAccessible(window_, 7, kAccessibleTextChanged, -1);
  NotifyAccessible(nullptr, 0, kAccessibleTextChanged, -1);
  EXPECT_TRUE(Events.empty());
}

// --- The focus frame -----------------------------------------------------------------------

TEST_F(QtAccessible, TheFocusFrameShowsOverTheWindowWhileItHasTheKeyboard) {
  Focus();
  // The frame's rectangle is left 40, top 40, right 120, bottom 80, end-exclusive, so its right
  // column is 119 and its bottom row 79.
  const Rect place = {40, 40, 120, 80};
  ShowKeyboardFocus(window_, &place);
  const QColor highlight = Widget()->palette().color(QPalette::Active, QPalette::Highlight);
  const QRgb white = qRgb(255, 255, 255);
  struct Pixel {
    const char* what;
    int x;
    int y;
    bool framed;
  };
  // clang-format off
  const Pixel pixels[] = {
      {"the left edge",         40, 60, true},  {"inside the left edge",   41, 60, true},
      {"the right edge",       119, 60, true},  {"the top edge",           80, 40, true},
      {"the bottom edge",       80, 79, true},  {"inside the frame",       80, 60, false},
      {"outside the frame",     39, 60, false}, {"below the frame",        80, 80, false},
  };
  // clang-format on
  auto check = [&](bool focused) {
    // Renders the widget as it would be shown, with the frame painted over the window's surface.
    const QImage shown = Widget()->grab().toImage();
    for (const Pixel& p : pixels) {
      SCOPED_TRACE(p.what);
      EXPECT_EQ(shown.pixel(p.x, p.y), p.framed && focused ? highlight.rgb() : white);
    }
  };
  check(true);
  // The kept surface stays as the program drew it.
  SurfaceHandle surface = GetWindowSurface(window_);
  // The frame is painted only on screen; the surface pixel under its left edge is still the
  // window's white.
  EXPECT_EQ(GetPixel(surface, 40, 60), kWhite);
  ReleaseWindowSurface(window_, surface);
  Widget()->clearFocus();
  // Without the keyboard the frame is not painted, even though its rectangle is still set.
  check(false);
  Widget()->setFocus();
  // A null rectangle removes the frame while the window keeps the keyboard.
  ShowKeyboardFocus(window_, nullptr);
  const QImage none = Widget()->grab().toImage();
  EXPECT_EQ(none.pixel(40, 60), white);
}

// --- Controls --------------------------------------------------------------------------------

TEST_F(QtAccessible, TheBarsButtonsAreNamedByTheirTooltipsAndTitles) {
  BarHandle bar = CreateCommandBar(window_, kCommandBarMain);
  ASSERT_TRUE(InsertBarMenu(bar, kMenuMain));
  const ToolButton buttons[] = {{0, kCommandNextArticle, u"Next Article"}};
  AddBarButtons(bar, buttons);
  AddBarCloseButton(bar);
  QStringList names;
  // Children in the order they were made: the two menu buttons from kMenuMain, then the added
  // button, then the close button.
  for (QToolButton* button : Widget()->findChildren<QToolButton*>()) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    names << iface->text(QAccessible::Name);
    // A button that opens a menu reads as ButtonMenu, any other as Button.
    EXPECT_EQ(iface->role(), button->menu() ? QAccessible::ButtonMenu : QAccessible::Button);
  }
  // Names drop the mnemonic sign: the menu button whose text is "&Go" is named "Go".
  EXPECT_EQ(names, (QStringList{QStringLiteral("Go"), QStringLiteral("Tamrel"), QStringLiteral("Next Article"),
                                QStringLiteral("Close")}));
  // The popups they open are named by their titles too.
  QStringList menus;
  for (QToolButton* button : Widget()->findChildren<QToolButton*>()) {
    if (button->menu()) menus << QAccessible::queryAccessibleInterface(button->menu())->text(QAccessible::Name);
  }
  // Each popup is named by its menu's title, matching its button's name.
  EXPECT_EQ(menus, (QStringList{QStringLiteral("Go"), QStringLiteral("Tamrel")}));
}

TEST_F(QtAccessible, MenuItemsAreNamedByTheirTextsWithTheirShortcutsApart) {
  BarHandle bar = CreateCommandBar(window_, kCommandBarMain);
  ASSERT_TRUE(InsertBarMenu(bar, kMenuMain));
  QMenu* go = nullptr;
  for (QToolButton* button : Widget()->findChildren<QToolButton*>()) {
    // The button's text keeps the mnemonic sign, so the search matches "&Go".
    if (button->menu() && button->text() == QStringLiteral("&Go")) go = button->menu();
  }
  ASSERT_NE(go, nullptr);
  QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(go);
  QStringList names;
  QStringList keys;
  for (int i = 0; i < menu->childCount(); ++i) {
    QAccessibleInterface* item = menu->child(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent(), menu);
    // Separators are children too, so child indexes stay aligned with go->actions(), but they are
    // skipped in the name lists.
    if (item->role() == QAccessible::Separator) continue;
    EXPECT_EQ(item->role(), QAccessible::MenuItem);
    names << item->text(QAccessible::Name);
    keys << item->text(QAccessible::Accelerator);
  }
  EXPECT_EQ(names, QStringLiteral("About|Check For Updates|Font|Reverse|Index|Bookmark|Previous Article|Next Article|"
                                  "Search|Search Again|Copy|Append to ClipBoard|Exit")
                       .split(QLatin1Char('|')));
  // Shortcuts come apart from the names, one per named item in the same order, empty where an item
  // has none.
  EXPECT_EQ(keys, QStringLiteral("||Ctrl+F||Ctrl+D||||Alt+F3|F3|Ctrl+C|Ctrl+E|Ctrl+Q").split(QLatin1Char('|')));
  // A press sends the item's command, as a click does.
  Notices.clear();
  const QList<QAction*> actions = go->actions();
  // Matched by prefix, as the action's text may carry more after the item's name.
  const auto at = std::find_if(actions.begin(), actions.end(),
                               [](const QAction* a) { return a->text().startsWith(QStringLiteral("&Next Article")); });
  ASSERT_NE(at, actions.end());
  // Works because the menu's children follow its actions one for one, separators included.
  QAccessibleInterface* next = menu->child(static_cast<int>(at - actions.begin()));
  next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(Notices.size(), 1u);
  // The press comes through as kNoticeCommand with the item's command as wParam, as a click would
  // send.
  EXPECT_EQ(Notices[0], std::make_pair(uint32_t{kNoticeCommand}, uintptr_t{kCommandNextArticle}));
}

// A dialog's checks, run inside its loop; what failed is kept.
std::vector<std::string> Failed;
// Keeps a failure instead of asserting, so the checks go on and EndDialog is still reached. The
// test turns each kept failure into ADD_FAILURE after DialogBox returns.
void Check(bool ok, const char* what) {
  if (!ok) Failed.emplace_back(what);
}

// The Qt interface of a dialog control, or null when its id has no live window.
QAccessibleInterface* ControlInterface(WindowHandle dialog, uint16_t id) {
  PlatformWindow* control = LiveWindow(GetDialogItem(dialog, id));
  return control ? QAccessible::queryAccessibleInterface(control->widget.data()) : nullptr;
}

std::vector<uintptr_t> Commands;

// At init it posts notice 0x0400 to itself and returns 1. The checks run when that posted notice
// arrives, with the dialog's loop running. Any other notice returns 0.
intptr_t FontChecks(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t) {
  if (notice == kNoticeInitDialog) {
    PostNotice(dialog, 0x0400, 0, 0);
    return 1;
  }
  // Commands are recorded before the filter below, so clicks the checks cause are seen.
  if (notice == kNoticeCommand) Commands.push_back(wParam);
  if (notice != 0x0400) return 0;
  SetAccessibleName(GetDialogItem(dialog, kControlFaceList), u"Face");
  QAccessibleInterface* faces = ControlInterface(dialog, kControlFaceList);
  Check(faces && faces->text(QAccessible::Name) == QStringLiteral("Face"), "the list named by the program");
  // The dialog's outer frame reads its title as its name.
  QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(LiveWindow(dialog)->frame.data());
  Check(frame && frame->text(QAccessible::Name) == QStringLiteral("Choose Font"), "the frame named by its title");
  for (const uint16_t id : {kControlCodePageBase, kControlUnicodeBase}) {
    QAccessibleInterface* radio = ControlInterface(dialog, id);
    Check(radio && radio->role() == QAccessible::RadioButton, "a radio button is a radio button");
  }
  CheckButton(GetDialogItem(dialog, kControlUnicodeBase), true);
  // CheckButton's state shows in the interface's checked flag.
  Check(ControlInterface(dialog, kControlUnicodeBase)->state().checked, "its check");
  // Tab from the preview reaches the group at its checked button; an arrow
  // moves within it and checks what it reaches, as a click does.
  const QInputDevice keyboard(QStringLiteral("Test keyboard"), 1, QInputDevice::DeviceType::Keyboard);
  // Sends the key straight to the widget's event handler, without the event queue. QWidget::event
  // is protected, so it is called through QObject.
  auto press = [&](QWidget* widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, 0, 0, 0, QString(), false, 1, &keyboard);
    static_cast<QObject*>(widget)->event(&event);
  };
  QWidget* preview = LiveWindow(GetDialogItem(dialog, kControlPreview))->widget;
  QWidget* codePage = LiveWindow(GetDialogItem(dialog, kControlCodePageBase))->widget;
  QWidget* unicode = LiveWindow(GetDialogItem(dialog, kControlUnicodeBase))->widget;
  // The dialog's frame is made the active window and its events processed, so the focus given next
  // holds.
  LiveWindow(dialog)->frame->activateWindow();
  QApplication::processEvents();
  preview->setFocus();
  Check(preview->hasFocus(), "the preview has the keyboard");
  // Tab lands on the checked button of the group, the Unicode one, not on the group's first
  // button.
  press(preview, Qt::Key_Tab);
  Check(unicode->hasFocus(), "Tab reaches the checked radio button");
  Commands.clear();
  press(unicode, Qt::Key_Up);
  Check(codePage->hasFocus() && IsButtonChecked(GetDialogItem(dialog, kControlCodePageBase)) &&
            !IsButtonChecked(GetDialogItem(dialog, kControlUnicodeBase)),
        "an arrow moves the check within the group");
  // The arrow's check reaches the dialog as a command whose wParam is the button's id alone.
  Check(Commands == std::vector<uintptr_t>{kControlCodePageBase}, "the arrow's check is reported as a click");
  CheckButton(GetDialogItem(dialog, kControlCodePageBase), false);
  Check(!IsButtonChecked(GetDialogItem(dialog, kControlCodePageBase)), "the program may clear the group");
  // Ends the dialog with kIdOk, which DialogBox returns and the test expects.
  EndDialog(dialog, kIdOk);
  return 0;
}

TEST(QtAccessibleControls, FontDialogRadioButtonsListsAndFrame) {
  Failed.clear();
  EXPECT_EQ(DialogBox(kTemplateFont, nullptr, FontChecks, 0), kIdOk);
  for (const std::string& failed : Failed) ADD_FAILURE() << failed;
}

intptr_t SearchChecks(WindowHandle dialog, uint32_t notice, uintptr_t, intptr_t) {
  if (notice == kNoticeInitDialog) {
    PostNotice(dialog, 0x0400, 0, 0);
    return 1;
  }
  if (notice != 0x0400) return 0;
  const WindowHandle edit = GetDialogItem(dialog, kControlPattern);
  QAccessibleInterface* iface = ControlInterface(dialog, kControlPattern);
  QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
  Check(text != nullptr, "the edit has a text interface");
  // With no text interface the rest cannot run; the dialog is still ended so DialogBox returns.
  if (!text) return EndDialog(dialog, kIdOk), 0;
  Check(iface->role() == QAccessible::EditableText && iface->state().editable, "an editable text");
  // The edit has no name of its own; it takes the text of the static control before it.
  Check(iface->text(QAccessible::Name) == QStringLiteral("Search"), "named by the static before it");
  // Stored "cba", read "abc"; the stored selection [0, 1) ("c") is read [2, 3).
  SetWindowText(edit, u"cba");
  EditSetSelection(edit, 0, 1);
  Check(text->text(0, 3) == QStringLiteral("cba"), "not reversed: the stored order");
  // From here, reading offset r stands for stored offset 3 - r. The stored selection [0, 1)
  // becomes [3 - 1, 3 - 0) = [2, 3).
  SetAccessibleReversed(edit, true);
  Check(text->characterCount() == 3 && text->text(0, 3) == QStringLiteral("abc"), "reversed: reading order");
  Check(iface->text(QAccessible::Value) == QStringLiteral("abc"), "the value reads in reading order");
  int start = -1;
  int end = -1;
  text->selection(0, &start, &end);
  Check(text->selectionCount() == 1 && start == 2 && end == 3, "the selection turned to match");
  // The stored caret at 1, the selection's end, reads as 3 - 1 = 2.
  Check(text->cursorPosition() == 2, "the caret turned to match");
  int wordStart = -1;
  int wordEnd = -1;
  Check(text->textAtOffset(1, QAccessible::CharBoundary, &wordStart, &wordEnd) == QStringLiteral("b"),
        "a character at an offset");
  // Reading [0, 1) maps back to stored [3 - 1, 3 - 0) = [2, 3), the stored "a".
  text->setSelection(0, 0, 1);  // "a", stored last
  int32_t storedStart = -1;
  int32_t storedEnd = -1;
  EditGetSelection(edit, &storedStart, &storedEnd);
  Check(storedStart == 2 && storedEnd == 3, "a selection set in reading order lands on the stored characters");
  text->setCursorPosition(0);
  EditGetSelection(edit, &storedStart, &storedEnd);
  // Reading caret 0 maps back to stored 3 - 0 = 3, an empty selection there.
  Check(storedStart == 3 && storedEnd == 3, "the caret set in reading order");
  EndDialog(dialog, kIdOk);
  return 0;
}

TEST(QtAccessibleControls, TheEditReadsInReadingOrder) {
  Failed.clear();
  EXPECT_EQ(DialogBox(kTemplateSearch, nullptr, SearchChecks, 0), kIdOk);
  for (const std::string& failed : Failed) ADD_FAILURE() << failed;
}

intptr_t LinkChecks(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t) {
  if (notice == kNoticeInitDialog) {
    PostNotice(dialog, 0x0400, 0, 0);
    return 1;
  }
  if (notice == kNoticeCommand) Commands.push_back(wParam);
  if (notice != 0x0400) return 0;
  const WindowHandle link = GetDialogItem(dialog, kControlLink);
  QAccessibleInterface* plain = ControlInterface(dialog, kControlLink);
  // Before any role is given, the owner-drawn control reads as a plain button.
  Check(plain && plain->role() == QAccessible::Button, "an owner-drawn button is a button");
  // Giving the link role changes the role, the name and the state, and adds a press action.
  SetAccessibleName(link, u"The maker's page", kAccessibleRoleLink);
  QAccessibleInterface* iface = ControlInterface(dialog, kControlLink);
  Check(iface && iface->role() == QAccessible::Link, "given the role of a link, a link");
  Check(iface && iface->text(QAccessible::Name) == QStringLiteral("The maker's page"), "its name");
  Check(iface && iface->state().linked, "linked");
  QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
  Check(actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction()), "a press action");
  Commands.clear();
  if (actions) actions->doAction(QAccessibleActionInterface::pressAction());
  // A press arrives as a click: the control id in the low bits of wParam and kButtonClicked
  // shifted into bits 16 and up.
  Check(Commands == std::vector<uintptr_t>{kControlLink | uintptr_t{kButtonClicked} << 16}, "the press clicks it");
  EndDialog(dialog, kIdOk);
  return 0;
}

TEST(QtAccessibleControls, TheLinkIsALinkThatAPressClicks) {
  Failed.clear();
  EXPECT_EQ(DialogBox(kTemplateAbout, nullptr, LinkChecks, 0), kIdOk);
  for (const std::string& failed : Failed) ADD_FAILURE() << failed;
}

TEST(QtAccessibleControls, AMessageBoxIsAnAlertWithItsTextReadable) {
  QString name;
  QString value;
  QAccessible::Role role = QAccessible::NoRole;
  // The zero timer fires inside MessageBox's modal loop. It reads the box's interface, then
  // rejects it so MessageBox returns and the checks below run.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    role = iface->role();
    name = iface->text(QAccessible::Name);
    value = iface->text(QAccessible::Value);
    static_cast<QMessageBox*>(box)->reject();
  });
  MessageBox(nullptr, u"Not Found!", u"Quenzil", kMbOk);
  EXPECT_EQ(role, QAccessible::AlertMessage);
  // The caption is the box's name and its message is its value.
  EXPECT_EQ(name, QStringLiteral("Quenzil"));
  EXPECT_EQ(value, QStringLiteral("Not Found!"));
}

}  // namespace
