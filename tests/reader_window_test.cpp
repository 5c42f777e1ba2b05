// The reader's window: the panes' geometry to the pixel, the bar, keys,
// scroll-bar requests, taps, stepping through the articles and the shares.
//
// Sections: helpers; geometry and shares; the bar and full screen; article changes;
// keys and scroll bars; taps; stops for lack of memory.
#include <algorithm>
#include <cstring>

#include "chooser/chooser.h"
#include "resources/ids.h"
#include "tests/reader_fixture.h"

namespace {

using Window = ReaderTest;

// --- Helpers -----------------------------------------------------------------------------

bool SameArticle(const TextPane* pane, int32_t number) {
  ArticleBuffer expected = LoadArticle(number, nullptr);
  return expected && pane->article && pane->article.size == expected.size &&
         std::memcmp(pane->article.bytes.get(), expected.bytes.get(), expected.size) == 0;
}

struct Geometry {
  const char* what;
  int32_t gutter;
  bool menuBarAtBottom;
  int32_t share;
  int32_t width, height;
  Rect top, bottom;        // x, y, x + width, y + height of the panes
  Rect topBar, bottomBar;  // the scroll bars in the window
  int32_t separator;       // the red row
  Rect pale;               // the pale area's rectangle
};

Rect PaneRect(const TextPane* p) { return {p->x, p->y, p->x + p->width, p->y + p->height}; }

void ExpectRect(const Rect& actual, const Rect& expected, const char* what) {
  EXPECT_EQ(actual.left, expected.left) << what;
  EXPECT_EQ(actual.top, expected.top) << what;
  EXPECT_EQ(actual.right, expected.right) << what;
  EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

// --- Geometry and shares -----------------------------------------------------------------

TEST_F(Window, PanesAndScrollBarsLieWhereTheGeometrySays) {
  // clang-format off
  const Geometry cases[] = {
      // A = 268, B = 134: the top pane 227 x 132, the commentary from 161.
      {"command bar, no gutter, half", 0, false, 12, 240, 294,
       {0, 26, 227, 158}, {0, 161, 227, 294}, {227, 24, 240, 158}, {227, 159, 240, 294}, 158, {0, 159, 227, 294}},
      // W = 232, H = 312, A = 286, B = 95.
      {"menu bar at the bottom, gutter 4, a third", 4, true, 13, 240, 320,
       {4, 4, 223, 193}, {4, 198, 223, 292}, {227, -2, 240, 193}, {227, 194, 240, 294}, 193, {0, 194, 227, 294}},
  };
  // clang-format on
  for (const Geometry& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    StoreNumber(u"SurroundingGutter", static_cast<uint32_t>(c.gutter), kMakerKey);
    StoreNumber(u"MenuBarOnBottom", c.menuBarAtBottom ? 1 : 0, kMakerKey);
    StoreNumber(u"BottomSection", static_cast<uint32_t>(c.share));
    ASSERT_NE(Start(), nullptr);
    HeadlessResize(window_, c.width, c.height);
    HeadlessPaint(window_);
    ExpectRect(PaneRect(Reader.TopPane), c.top, "top pane");
    ExpectRect(PaneRect(Reader.BottomPane), c.bottom, "bottom pane");
    ExpectRect(HeadlessChildRect(Reader.TopScrollBar), c.topBar, "top scroll bar");
    ExpectRect(HeadlessChildRect(Reader.BottomScrollBar), c.bottomBar, "bottom scroll bar");

    SurfaceHandle s = Reader.TopPane->surface;
    for (int32_t x : {0, c.width / 2, c.width - 1}) {
      EXPECT_EQ(GetPixel(s, x, c.separator), kSeparatorColour) << x;
      EXPECT_NE(GetPixel(s, x, c.separator - 1), kSeparatorColour) << x;
    }
    // The pale rows above the commentary text, and the pale area's edges.
    for (int32_t y = c.pale.top; y < c.bottom.top; ++y) {
      for (int32_t x = c.pale.left; x < c.pale.right; ++x)
        ASSERT_EQ(GetPixel(s, x, y), kCommentaryBackground) << x << "," << y;
    }
    EXPECT_EQ(GetPixel(s, c.pale.left, c.pale.bottom - 1), kCommentaryBackground);
    EXPECT_EQ(GetPixel(s, c.pale.right - 1, c.pale.bottom - 1), kCommentaryBackground);
  }
}

TEST_F(Window, TheNoneShareKeepsTheCommentaryOutOfView) {
  StoreNumber(u"BottomSection", 1);
  ASSERT_NE(Start(), nullptr);
  HeadlessResize(window_, 240, 294);
  HeadlessPaint(window_);
  // A = 268 usable rows from 26: the top pane takes 266, the separator is
  // the second-to-last usable row and the last one is pale.
  EXPECT_EQ(Reader.TopPane->height, 266);
  SurfaceHandle s = Reader.TopPane->surface;
  EXPECT_EQ(GetPixel(s, 10, 292), kSeparatorColour);
  EXPECT_EQ(GetPixel(s, 10, 293), kCommentaryBackground);
  EXPECT_GE(Reader.BottomPane->y, 294);
  for (const DrawnText& t : DrawnTexts(s)) EXPECT_LT(t.y, 292) << "text drawn below the top pane";
  EXPECT_TRUE(SameArticle(Reader.BottomPane, 2));  // still loaded
}

TEST_F(Window, ChoosingAShareRearrangesAndChecksIt) {
  ASSERT_NE(Start(), nullptr);
  HeadlessResize(window_, 240, 294);
  MenuHandle shares = MainMenu(kMenuBarTamrel);
  EXPECT_TRUE(IsMenuItemChecked(shares, kCommandShareHalf));
  Command(kCommandShareQuarter);
  EXPECT_EQ(Reader.BottomSection, 14);
  EXPECT_EQ(Reader.TopPane->height, 268 - 67 - 2);
  EXPECT_TRUE(IsMenuItemChecked(shares, kCommandShareQuarter));
  EXPECT_FALSE(IsMenuItemChecked(shares, kCommandShareHalf));
  const int32_t sets = HeadlessScrollBarOf(Reader.TopScrollBar).sets;
  Command(kCommandShareQuarter);  // already chosen: nothing happens
  EXPECT_EQ(HeadlessScrollBarOf(Reader.TopScrollBar).sets, sets);
}

// --- The bar and full screen -------------------------------------------------------------

TEST_F(Window, TheBarFollowsTheModeAndCarriesTheButtons) {
  struct Case {
    const char* what;
    uint32_t menuBarOnBottom;
    uint32_t fullScreen;
    int32_t systemVersion;
    bool atBottom;
    bool closeButton;
  };
  const Case cases[] = {
      {"command bar", 0, 0, 400, false, false},
      {"menu bar by the option", 1, 0, 400, true, false},
      {"menu bar by the system's version", 0, 0, 421, true, false},
      {"command bar before 4.21", 0, 0, 420, false, false},
      {"full screen: the command bar's close button", 0, 1, 400, false, true},
      {"full screen with the menu bar: no close button", 1, 1, 400, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    StoreNumber(u"MenuBarOnBottom", c.menuBarOnBottom, kMakerKey);
    StoreNumber(u"FullScreen", c.fullScreen, kMakerKey);
    Headless().systemVersion = c.systemVersion;
    ASSERT_NE(Start(), nullptr);
    const HeadlessBar& bar = HeadlessBarOf(Reader.BarWindow);
    EXPECT_EQ(bar.atBottom, c.atBottom);
    EXPECT_EQ(bar.closeButton, c.closeButton);
    EXPECT_TRUE(bar.shown);
    EXPECT_EQ(Reader.BarHeight, 26);
    EXPECT_EQ(bar.tooltips, (std::vector<std::u16string>{u"", u"Previous Article", u"Choose Article", u"Next Article",
                                                         u"Choose Font", u"Search", u"Search Again"}));
    ASSERT_EQ(bar.buttons.size(), 6u);
    const uint16_t commands[] = {kCommandPreviousArticle, kCommandIndex,      kCommandNextArticle, kCommandFont,
                                 kCommandSearch,          kCommandSearchAgain};
    for (uint16_t i = 0; i < 6; ++i) {
      EXPECT_EQ(bar.buttons[i].image, i);
      EXPECT_EQ(bar.buttons[i].command, commands[i]);
    }
    EXPECT_EQ(bar.bitmapId, kBitmapToolButtons);
    EXPECT_EQ(Reader.TopPane->y, c.atBottom ? 0 : 26);
  }
}

// The menu's items and the bar's buttons come from tables apart from the
// code that handles their commands: every item of the menu is a command the
// window handles, and every tool button sends a command the menu has.
TEST_F(Window, EveryMenuItemIsHandledAndEveryButtonIsOnTheMenu) {
  const MenuResource* menu = FindMenu(kMenuMain);
  ASSERT_NE(menu, nullptr);
  std::vector<uint16_t> items;
  for (const PopupResource& popup : menu->popups) {
    for (const MenuItemResource& item : popup.items) {
      if (item.id != 0) items.push_back(item.id);
    }
  }
  ASSERT_FALSE(items.empty());

  ASSERT_NE(Start(), nullptr);
  const std::vector<ToolButton> buttons = HeadlessBarOf(Reader.BarWindow).buttons;
  ASSERT_FALSE(buttons.empty());
  for (const ToolButton& button : buttons) {
    EXPECT_NE(std::find(items.begin(), items.end(), button.command), items.end())
        << "button " << button.image << " sends " << button.command << ", which is on no menu";
  }

  // Each command on a reader of its own: Exit ends one, and the dialogs end
  // as cancelled.
  for (const uint16_t id : items) {
    TearDown();
    SetUp();
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(HandleCommand(window_, id), 0) << "menu item " << id << " is not handled";
  }
}

TEST_F(Window, AMenuBarThatCannotBeMadeLeavesNoBar) {
  StoreNumber(u"MenuBarOnBottom", 1, kMakerKey);
  Headless().refuseMenuBar = true;
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(Reader.BarWindow, nullptr);
  EXPECT_EQ(Reader.BarHeight, 0);
  EXPECT_EQ(Reader.TopPane->y, 0);
  Key(kKeyRight);
  EXPECT_EQ(Reader.Lesson, 3);
}

TEST_F(Window, ActivationSetsTheFullScreenState) {
  struct Case {
    uint32_t ignoreActivate, fullScreen;
    uintptr_t wParam;
    std::vector<uint32_t> flags;
    bool passedOn;
  };
  const Case cases[] = {
      {0, 0, 1, {0x08}, false},
      {0, 1, 2, {0x2A}, false},
      {0, 1, 0, {}, false},
      {1, 1, 1, {}, true},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    StoreNumber(u"IgnoreActivate", c.ignoreActivate, kMakerKey);
    StoreNumber(u"FullScreen", c.fullScreen, kMakerKey);
    ASSERT_NE(Start(), nullptr);
    Headless().fullScreenFlags.clear();
    Headless().defaultNotices.clear();
    SendNotice(window_, kNoticeActivate, c.wParam, 0);
    EXPECT_EQ(Headless().fullScreenFlags, c.flags);
    bool passed = false;
    for (const auto& n : Headless().defaultNotices) passed = passed || n.notice == kNoticeActivate;
    EXPECT_EQ(passed, c.passedOn);
  }
}

// --- Stepping ----------------------------------------------------------------------------

TEST_F(Window, StepsWrapAtBothEnds) {
  struct Case {
    uint32_t stored;
    uint32_t key;
    uint16_t shown;
  };
  const Case cases[] = {{413, kKeyRight, 1}, {1, kKeyLeft, 413}, {5, kKeyRight, 7}, {5, kKeyLeft, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TearDown();
    SetUp();
    StoreNumber(u"Lesson", c.stored);
    ASSERT_NE(Start(), nullptr);
    Key(c.key);
    EXPECT_EQ(Reader.Lesson, c.shown);
    EXPECT_TRUE(SameArticle(Reader.TopPane, c.shown));
    EXPECT_TRUE(SameArticle(Reader.BottomPane, c.shown + 1));
    EXPECT_EQ(Reader.TopPane->topLine, 0);
  }
}

TEST_F(Window, AFailedJumpChangesNothing) {
  ASSERT_NE(Start(), nullptr);
  Key(kKeyRight);
  Key(kKeyDown);
  const int32_t sets = HeadlessScrollBarOf(Reader.TopScrollBar).sets;
  EXPECT_EQ(GoToArticle(window_, 500), 1);
  EXPECT_EQ(Reader.Lesson, 3);
  EXPECT_EQ(Reader.TopPane->topLine, 1);
  EXPECT_TRUE(SameArticle(Reader.TopPane, 3));
  EXPECT_TRUE(Headless().messageBoxes.empty());
  EXPECT_EQ(HeadlessScrollBarOf(Reader.TopScrollBar).sets, sets);
}

TEST_F(Window, AMissingCommentaryKeepsTheOldOne) {
  ASSERT_NE(Start(), nullptr);
  // Page 414 has no commentary after it: the top pane shows it, the bottom
  // pane keeps commentary 2, and the user is told.
  EXPECT_EQ(GoToArticle(window_, 414), 0);
  EXPECT_TRUE(SameArticle(Reader.TopPane, 414));
  EXPECT_TRUE(SameArticle(Reader.BottomPane, 2));
  ASSERT_EQ(Headless().messageBoxes.size(), 1u);
  EXPECT_EQ(Headless().messageBoxes[0].text, u"Resource not found");
}

// --- Keys and scroll bars ----------------------------------------------------------------

// Keys act on the acting pane; P is one unit less than the pane drew, or
// half of it when Flags bits 20 to 22 hold 2 or 4.
TEST_F(Window, KeysScrollTheActingPane) {
  struct Case {
    const char* what;
    uint32_t keyPageField;
    uint16_t startTop;
    uint32_t key;
    int32_t expectedMove;  // in units of: 1000 = P, 2000 = -P, else literal
    bool repaints;
  };
  constexpr int32_t kPlusP = 1000, kMinusP = 2000;
  const Case cases[] = {
      {"Page Down", 1, 0, kKeyPageDown, kPlusP, true},
      {"Page Down, half pages", 4, 0, kKeyPageDown, kPlusP, true},
      {"Page Down, half pages by 2", 2, 0, kKeyPageDown, kPlusP, true},
      {"Page Up", 1, 20, kKeyPageUp, kMinusP, true},
      {"Home", 1, 9, kKeyHome, -9, true},
      {"Home at the top", 1, 0, kKeyHome, 0, false},
      {"Down", 1, 0, kKeyDown, 1, true},
      {"Up", 1, 4, kKeyUp, -1, true},
      {"Up at the top", 1, 0, kKeyUp, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    StoreNumber(u"Flags", (kDefaultFlags & ~0x700000u) | c.keyPageField << 20);
    StoreNumber(u"Lesson", 3);
    StoreNumber(u"LastPosition", c.startTop);
    ASSERT_NE(Start(), nullptr);
    HeadlessPaint(window_);
    TextPane* pane = Reader.TopPane;
    ASSERT_GT(pane->maxTopLine, 40) << "the article is long enough to scroll";
    ASSERT_EQ(pane->topLine, c.startTop);
    const int32_t p = (c.keyPageField == 2 || c.keyPageField == 4) ? pane->drawnUnits / 2 : pane->drawnUnits - 1;
    const int32_t move = c.expectedMove == kPlusP ? p : c.expectedMove == kMinusP ? -p : c.expectedMove;
    const int32_t sets = HeadlessScrollBarOf(Reader.TopScrollBar).sets;
    ClearDrawnTexts(pane->surface);
    Key(c.key);
    EXPECT_EQ(pane->topLine, c.startTop + move);
    EXPECT_EQ(!DrawnTexts(pane->surface).empty(), c.repaints);
    EXPECT_GT(HeadlessScrollBarOf(Reader.TopScrollBar).sets, sets);  // refreshed in every case
    EXPECT_EQ(HeadlessScrollBarOf(Reader.TopScrollBar).position, pane->topLine);
  }
}

TEST_F(Window, EndLandsOnTheLastPage) {
  StoreNumber(u"Lesson", 3);
  ASSERT_NE(Start(), nullptr);
  HeadlessPaint(window_);
  Key(kKeyEnd);
  EXPECT_EQ(Reader.TopPane->topLine, Reader.TopPane->maxTopLine);
  EXPECT_EQ(HandleKey(window_, 'A'), 1);
  EXPECT_EQ(HandleKey(window_, kKeyReturn), 0);  // no pattern: nothing
}

// The scroll bars' requests: the bar chooses the pane, the request the
// amount; the page is always one unit less than the pane drew.
TEST_F(Window, ScrollBarRequestsMoveTheirPane) {
  struct Case {
    const char* what;
    bool bottom;
    uint32_t request;
    int16_t position;
    uint16_t startTop;
    int32_t expectedTop;  // -1: start + drawnUnits - 1; -2: start - drawnUnits + 1
  };
  const Case cases[] = {
      {"line up", false, kScrollLineUp, 0, 5, 4},
      {"line down", false, kScrollLineDown, 0, 5, 6},
      {"page up", false, kScrollPageUp, 0, 20, -2},
      {"page down", false, kScrollPageDown, 0, 5, -1},
      {"thumb released", false, kScrollThumbPosition, 17, 5, 17},
      {"thumb dragged", false, kScrollThumbTrack, 12, 5, 12},
      {"top", false, kScrollTop, 0, 5, 0},
      {"bottom: one line", false, kScrollBottom, 0, 5, 6},
      {"end of scrolling", false, kScrollEnd, 0, 5, 5},
      {"the bottom pane", true, kScrollLineDown, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    StoreNumber(u"Lesson", 3);
    StoreNumber(c.bottom ? u"BottomSectionLastPosition" : u"LastPosition", c.startTop);
    ASSERT_NE(Start(), nullptr);
    HeadlessPaint(window_);
    TextPane* pane = c.bottom ? Reader.BottomPane : Reader.TopPane;
    WindowHandle bar = c.bottom ? Reader.BottomScrollBar : Reader.TopScrollBar;
    const int32_t expected = c.expectedTop == -1   ? c.startTop + pane->drawnUnits - 1
                             : c.expectedTop == -2 ? c.startTop - pane->drawnUnits + 1
                                                   : c.expectedTop;
    Headless().defaultNotices.clear();
    const auto wParam = static_cast<uintptr_t>(c.request) | static_cast<uintptr_t>(static_cast<uint16_t>(c.position))
                                                                << 16;
    SendNotice(window_, kNoticeVerticalScroll, wParam, reinterpret_cast<intptr_t>(bar));
    EXPECT_EQ(pane->topLine, expected);
    EXPECT_EQ(Reader.FocusedPane, pane);
    EXPECT_EQ(Reader.ActiveScrollBar, bar);
    EXPECT_EQ(HeadlessScrollBarOf(bar).position, pane->topLine);
    ASSERT_EQ(Headless().defaultNotices.size(), 1u);  // passed on to default processing
    EXPECT_EQ(Headless().defaultNotices[0].notice, kNoticeVerticalScroll);
  }
}

TEST_F(Window, ScrollBarsStayPutWithTheirFlagsClear) {
  StoreNumber(u"Flags", kDefaultFlags & ~kFlagScrollBars);
  StoreNumber(u"Lesson", 3);
  ASSERT_NE(Start(), nullptr);
  HeadlessPaint(window_);
  Key(kKeyPageDown);
  EXPECT_GT(Reader.TopPane->topLine, 0);
  EXPECT_EQ(HeadlessScrollBarOf(Reader.TopScrollBar).sets, 0);
  EXPECT_EQ(HeadlessScrollBarOf(Reader.BottomScrollBar).sets, 0);
}

// --- Taps --------------------------------------------------------------------------------

// A tap pages back above (or left of) the middle and forward from it; the
// zone reaches the gutter beside and above a pane, never below it.
TEST_F(Window, TapsPageThePaneTheyFallOn) {
  struct Case {
    const char* what;
    uint32_t tapField;
    bool vertical;
    int32_t dx, dy;  // from the top pane's middle
    int32_t move;    // 1000: +page, 2000: -page
    bool bottomFocused;
  };
  constexpr int32_t kForward = 1000, kBack = 2000;
  const Case cases[] = {
      {"upper half", 1, true, 0, -10, kBack, false},
      {"lower half", 1, true, 0, 10, kForward, false},
      {"exactly on the middle", 1, true, 0, 0, kForward, false},
      {"upper half, half pages", 2, true, 0, -10, kBack, false},
      {"horizontal axis, left half", 1, false, -10, 30, kBack, false},
      {"horizontal axis, right half", 4, false, 10, -30, kForward, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    uint32_t flags = (kDefaultFlags & ~0x7000000u) | c.tapField << 24;
    if (!c.vertical) flags &= ~kFlagTapVertical;
    StoreNumber(u"Flags", flags);
    StoreNumber(u"Lesson", 3);
    StoreNumber(u"LastPosition", 20);
    ASSERT_NE(Start(), nullptr);
    HeadlessPaint(window_);
    TextPane* pane = Reader.TopPane;
    const int32_t page = (c.tapField == 2 || c.tapField == 4) ? pane->drawnUnits / 2 : pane->drawnUnits - 1;
    Tap(pane->x + pane->width / 2 + c.dx, pane->y + pane->height / 2 + c.dy);
    EXPECT_EQ(pane->topLine, 20 + (c.move == kForward ? page : -page));
    EXPECT_EQ(Reader.FocusedPane, pane);
    EXPECT_EQ(Reader.ActiveScrollBar, Reader.TopScrollBar);
  }
}

TEST_F(Window, ATapOnTheCommentaryFocusesItEvenWithTapScrollingOff) {
  for (bool tapScrolling : {true, false}) {
    SCOPED_TRACE(tapScrolling);
    TearDown();
    SetUp();
    StoreNumber(u"Flags", tapScrolling ? kDefaultFlags : kDefaultFlags & ~kFlagTapScrolling);
    ASSERT_NE(Start(), nullptr);
    HeadlessPaint(window_);
    TextPane* bottom = Reader.BottomPane;
    const int32_t page = std::min<int32_t>(bottom->drawnUnits - 1, bottom->maxTopLine);
    ASSERT_GT(page, 0);
    Tap(bottom->x + 5, bottom->y + bottom->height - 1);
    EXPECT_EQ(Reader.FocusedPane, bottom);
    EXPECT_EQ(Reader.ActiveScrollBar, Reader.BottomScrollBar);
    EXPECT_EQ(bottom->topLine, tapScrolling ? page : 0);
  }
}

TEST_F(Window, TheHitZoneReachesTheGutterExceptBelow) {
  StoreNumber(u"SurroundingGutter", 4, kMakerKey);
  ASSERT_NE(Start(), nullptr);
  const TextPane* p = Reader.TopPane;
  struct Case {
    int32_t x, y;
    bool hit;
  };
  const Case cases[] = {
      {p->x - 4, p->y, true},
      {p->x - 5, p->y, false},
      {p->x + p->width + 4, p->y + 1, true},
      {p->x + p->width + 5, p->y + 1, false},
      {p->x, p->y - 4, true},
      {p->x, p->y - 5, false},
      {p->x, p->y + p->height, true},
      {p->x, p->y + p->height + 1, false},
      {p->x, p->y + p->height + 3, false},
  };
  for (const Case& c : cases) EXPECT_EQ(HitTestPane(p, c.x, c.y), c.hit) << c.x << "," << c.y;
}

// --- Stops for lack of memory ------------------------------------------------------------

// A stop for lack of memory on the way to the loop: the dialog or message
// box that comes after it ends at the quit, unseen by the user, and the
// loop ends at once with 0; no window is left when the program ends.
TEST_F(Window, AStopForLackOfMemoryEndsTheProgramWithNoWindowLeft) {
  const struct {
    const char* name;
    uint32_t lesson;  // 0: none stored
    bool refuseOnce;  // only the face name's block is refused, so the panes are made
    std::vector<std::u16string_view> messages;
  } cases[] = {
      // The face name cannot be read, so the first run's font dialog opens.
      {"the face name, then the font dialog", 0, false, {u"There is not enough memory, aborting"}},
      {"the face name, then a page without an article",
       999,
       true,
       {u"There is not enough memory, aborting", u"Resource not found"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Store(kProgramKey, u"FontName", kRegistryString, Wide(u"David CLM"));
    if (c.lesson) StoreNumber(u"Lesson", c.lesson);
    Headless().allocationsLeft = 0;
    Headless().refuseOnce = c.refuseOnce;
    int scriptCalls = 0;
    Headless().dialogScript = [&](WindowHandle) { ++scriptCalls; };
    EXPECT_EQ(ReaderMain(nullptr, u"", kShowNormal), 0);
    window_ = Reader.MainWindow;
    ASSERT_NE(window_, nullptr);
    EXPECT_TRUE(HeadlessWindowOf(window_).destroyed);
    std::vector<std::u16string_view> messages;
    for (const RecordedMessageBox& box : Headless().messageBoxes) {
      if (messages.empty() || messages.back() != box.text) messages.push_back(box.text);
    }
    EXPECT_EQ(messages, c.messages);
    ASSERT_EQ(Headless().dialogRuns.size(), 1u);
    EXPECT_EQ(Headless().dialogRuns[0].templateId, kTemplateFont) << "the first run's font dialog";
    EXPECT_EQ(Headless().dialogRuns[0].result, kIdCancel);
    EXPECT_EQ(scriptCalls, 0) << "the dialog ended at the quit before the user could act";
    EXPECT_EQ(Headless().quitRequests, 1);
    EXPECT_EQ(Stored(u"FontName"), Wide(u"David CLM")) << "nothing written of a load cut short";
    Headless().allocationsLeft = -1;
  }
}

// A stop inside the chooser: the chooser ends at the quit, and the loop with 0.
TEST_F(Window, AStopForLackOfMemoryInTheChooserEndsItAndTheLoop) {
  ASSERT_NE(Start(), nullptr);
  Key(kKeyRight);
  int scriptCalls = 0;
  Headless().dialogScript = [&](WindowHandle) { ++scriptCalls; };
  Headless().allocationsLeft = 0;
  Command(kCommandIndex);
  ASSERT_FALSE(Headless().messageBoxes.empty());
  EXPECT_EQ(Headless().messageBoxes[0].text, u"There is not enough memory, aborting");
  ASSERT_FALSE(Headless().dialogRuns.empty());
  EXPECT_EQ(Headless().dialogRuns.back().templateId, kTemplateChooser);
  EXPECT_EQ(Headless().dialogRuns.back().result, kIdCancel);
  EXPECT_EQ(scriptCalls, 0);
  Headless().allocationsLeft = -1;
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(StoredNumber(u"Lesson"), 3u);
}

}  // namespace
