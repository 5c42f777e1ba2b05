// The headless window services behave as platform/headless/headless.h says:
// the reader's tests drive the reader through them, so a wrong fixture would
// make those tests pass or fail for the wrong reason.
//
// Sections: creating; the kept surface, resizing and painting; the queue; bars;
// scroll bars and geometry; dialogs; memory; finding the single instance; modal
// loops.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "resources/ids.h"

namespace {

// How the test procedure answers kNoticeEraseBackground.
enum class Erase { kDefault, kHandled, kIgnored };

// What the test procedure got and how it answers.
struct Script {
  std::vector<HeadlessNotice> got;  // every notice, in order
  intptr_t createAnswer = 0;        // kNoticeCreate's answer
  bool paint = true;                // kNoticePaint: BeginPaint and EndPaint, else DefaultProcedure
  Rect paintDirty{};                // BeginPaint's rect in the last paint
  SurfaceHandle paintSurface = nullptr;
  std::vector<uint32_t> postOnDispatch;  // notices posted back to the window when kNoticeCommand arrives
  Erase erase = Erase::kDefault;         // kNoticeEraseBackground: DefaultProcedure, answer 1, or answer 0
  Rect eraseMark{};                      // the window's mark when kNoticeEraseBackground came last
  intptr_t eraseAnswer = -1;             // the last answer to kNoticeEraseBackground
  std::optional<intptr_t> endOnInit;     // kNoticeInitDialog ends the dialog with this
  std::optional<intptr_t> endOnCommand;  // kNoticeCommand ends the dialog with this
};
// Shared between TestProcedure and the tests, because the window services call the procedure
// through a plain function pointer that carries no context. SetUp clears it, and several tests
// clear it again per case so that `got` holds only the notices of that case.
Script Scripted;

// Records each notice before answering, so the order in `got` is the order in which the procedure
// was entered. A notice sent from inside another appears after it: kNoticeEraseBackground, sent
// while kNoticePaint is handled, comes second. Whatever the script does not answer falls through
// to DefaultProcedure, so default behaviour such as destroying on close stays in play.
intptr_t TestProcedure(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  Scripted.got.push_back({window, notice, wParam, lParam});
  switch (notice) {
    // A createAnswer of -1 is how the refused-create case gets its null window and its
    // kNoticeDestroy.
    case kNoticeCreate: return Scripted.createAnswer;
    case kNoticePaint:
      // With paint off, this breaks out of the switch to DefaultProcedure, whose own paint
      // handling is what HiddenWindowsWaitForPaint checks.
      if (!Scripted.paint) break;
      // EndPaint straight after BeginPaint keeps every paint balanced; PaintSends checks that
      // paintsOpen is back to zero at the end.
      Scripted.paintSurface = BeginPaint(window, &Scripted.paintDirty);
      EndPaint(window);
      return 0;
    case kNoticeEraseBackground:
      // Read before answering, so a test can see that the mark is still set while the background
      // is erased, before BeginPaint returns.
      Scripted.eraseMark = HeadlessWindowOf(window).dirty;
      switch (Scripted.erase) {
        // Only this branch reaches the code that fills the marked part; kHandled and kIgnored
        // leave the pixels as they were, which is what the erase test tells apart.
        case Erase::kDefault: Scripted.eraseAnswer = DefaultProcedure(window, notice, wParam, lParam); break;
        case Erase::kHandled: Scripted.eraseAnswer = 1; break;
        case Erase::kIgnored: Scripted.eraseAnswer = 0; break;
      }
      return Scripted.eraseAnswer;
    case kNoticeInitDialog:
      // Ending from inside kNoticeInitDialog is the "ended while it starts" case: the dialog then
      // gets no kNoticeSize and no Cancel command, and it is never shown.
      if (Scripted.endOnInit) EndDialog(window, *Scripted.endOnInit);
      return 0;
    case kNoticeCommand:
      // These are posted from inside a dispatch, so they join the end of the queue, behind
      // anything already waiting there, including a queued quit. The list is cleared so a later
      // command does not post them again.
      for (uint32_t n : Scripted.postOnDispatch) PostNotice(window, n, 0, 0);
      Scripted.postOnDispatch.clear();
      // EndDialog runs after the posts, so a dialog that ends here still has those notices queued
      // behind it.
      if (Scripted.endOnCommand) EndDialog(window, *Scripted.endOnCommand);
      return 0;
    default: break;
  }
  return DefaultProcedure(window, notice, wParam, lParam);
}

// Packs the width into the low 16 bits and the height into the next 16. Because << binds tighter
// than |, 60 by 20 gives 60 | 1310720 = 1310780. All the sizes used here are far below 65536, so
// the two halves never overlap.
intptr_t SizeParameter(int32_t width, int32_t height) { return width | height << 16; }

// A rect with zero or negative width or height counts as empty, so the all-zero Rect{} is empty.
// The dialog cases use an empty buttonRect to mean that no control 1 exists.
bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Compares field by field and labels each failure with `what`, so a wrong edge names its case.
void ExpectRect(const Rect& got, const Rect& expected, const char* what) {
  EXPECT_EQ(got.left, expected.left) << what;
  EXPECT_EQ(got.top, expected.top) << what;
  EXPECT_EQ(got.right, expected.right) << what;
  EXPECT_EQ(got.bottom, expected.bottom) << what;
}

// Keeps only the notice numbers for one window, in the order they arrived. Other windows' notices
// in `got` are skipped.
std::vector<uint32_t> NoticesOf(WindowHandle window) {
  std::vector<uint32_t> notices;
  for (const HeadlessNotice& n : Scripted.got) {
    if (n.window == window) notices.push_back(n.notice);
  }
  return notices;
}

// Every test starts from a reset headless state with three classes registered. White and Black
// differ only in their stock brush, while Redraw also sets the last field of the class
// description. TearDown resets again so that no window or record leaks into the next test.
class HeadlessWindows : public testing::Test {
 protected:
  void SetUp() override {
    ResetHeadless();
    Scripted = Script{};
    // A fatal failure here stops the test body from running, so no test drives unregistered
    // classes.
    ASSERT_TRUE(RegisterWindowClass({u"White", TestProcedure, 0, kWhiteBrush, false}));
    ASSERT_TRUE(RegisterWindowClass({u"Black", TestProcedure, 0, kBlackBrush, false}));
    ASSERT_TRUE(RegisterWindowClass({u"Redraw", TestProcedure, 0, kWhiteBrush, true}));
  }
  void TearDown() override { ResetHeadless(); }

  // The default style makes a visible window. Passing 0 makes it hidden, which the surface tests
  // use to start with nothing marked.
  static WindowHandle TopLevel(std::u16string_view className, Rect rect, uint32_t style = kStyleVisible) {
    return CreateWindow(className, u"Window", style, rect, nullptr, 0);
  }
};

// --- Creating -----------------------------------------------------------------------

TEST_F(HeadlessWindows, CreateSendsCreateThenSizeToTopLevelWindowsOnly) {
  // Made first so the child case has a parent. Clearing `got` drops its own create and size
  // notices.
  const WindowHandle main = TopLevel(u"White", {0, 0, 100, 100});
  Scripted.got.clear();
  const struct {
    const char* name;
    WindowHandle parent;
    Rect rect;
    std::vector<uint32_t> notices;
    Rect client;
  } cases[] = {
      {"default position", nullptr, {kDefaultPosition, 0, 0, 0}, {kNoticeCreate, kNoticeSize}, {0, 0, 240, 320}},
      {"given rect", nullptr, {10, 20, 110, 220}, {kNoticeCreate, kNoticeSize}, {0, 0, 100, 200}},
      {"child", main, {5, 6, 25, 16}, {kNoticeCreate}, {0, 0, 20, 10}},
  };
  for (const auto& c : cases) {
    Scripted.got.clear();
    // The child bit is set only when there is a parent; a top-level window gets just
    // kStyleVisible.
    const uint32_t style = c.parent ? kStyleVisible | kStyleChild : uint32_t{kStyleVisible};
    const WindowHandle w = CreateWindow(u"White", u"Window", style, c.rect, c.parent, 77);
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_EQ(NoticesOf(w), c.notices) << c.name;
    // Matching the total size of `got` to this window's notices shows that creating a child sends
    // nothing to its parent.
    EXPECT_EQ(Scripted.got.size(), c.notices.size()) << c.name << ": notices to other windows";
    // The last argument of CreateWindow, 77, is expected to arrive as kNoticeCreate's lParam.
    EXPECT_EQ(Scripted.got.front().lParam, 77) << c.name << ": the start parameter";
    if (c.notices.size() > 1) {
      // The kNoticeSize lParam must carry the client size packed as SizeParameter does, for
      // example 100 by 200 for the given-rect case.
      EXPECT_EQ(Scripted.got[1].lParam, SizeParameter(c.client.right, c.client.bottom)) << c.name;
    }
    const Rect client = GetClientRect(w);
    EXPECT_EQ(client.right, c.client.right) << c.name;
    EXPECT_EQ(client.bottom, c.client.bottom) << c.name;
  }
  // Of the three windows made in the loop, only the child case names main as its parent.
  EXPECT_EQ(HeadlessWindowOf(main).children.size(), 1u);
}

TEST_F(HeadlessWindows, CreateGivesNothingForAnUnknownClassOrARefusedCreate) {
  // White was registered in SetUp, so registering the name again is refused.
  EXPECT_FALSE(RegisterWindowClass({u"White", TestProcedure, 0, kWhiteBrush, false})) << "the name is taken";
  EXPECT_EQ(TopLevel(u"Unknown", {0, 0, 10, 10}), nullptr);
  // An unknown class fails before any procedure is called, so `got` stays empty.
  EXPECT_TRUE(Scripted.got.empty());

  // Refusing kNoticeCreate is expected to send kNoticeDestroy to the same window and keep its
  // record marked destroyed. Such a window never becomes the foreground window.
  Scripted.createAnswer = -1;
  EXPECT_EQ(TopLevel(u"White", {0, 0, 10, 10}), nullptr);
  ASSERT_EQ(Scripted.got.size(), 2u);
  EXPECT_EQ(Scripted.got[1].notice, kNoticeDestroy);
  EXPECT_TRUE(HeadlessWindowOf(Scripted.got[0].window).destroyed);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
}

// --- The kept surface, resizing and painting ------------------------------------------

TEST_F(HeadlessWindows, TheKeptSurfaceSurvivesAResizeWithItsPixels) {
  const struct {
    const char* name;
    std::u16string_view className;
    Colour background;
    Rect markedAfter;  // growing the width, shrinking the height
  } cases[] = {
      {"white", u"White", kWhite, {40, 0, 60, 20}},
      {"black", u"Black", kBlack, {40, 0, 60, 20}},
      {"redraw on resize", u"Redraw", kWhite, {0, 0, 60, 20}},
  };
  for (const auto& c : cases) {
    const char* name = c.name;
    // Created hidden, so the window has no mark of its own. Any mark checked after the resize
    // comes from the resize alone.
    const WindowHandle w = TopLevel(c.className, {0, 0, 40, 30}, 0);  // hidden: nothing marked
    const SurfaceHandle surface = GetWindowSurface(w);
    ASSERT_NE(surface, nullptr);
    // A fresh surface is filled with the class background; (39, 29) is the last pixel of the 40 by
    // 30 client.
    EXPECT_EQ(GetPixel(surface, 39, 29), c.background) << name;
    // All black with a white 10 by 10 square at the top left, so kept pixels can be told apart
    // from new ones in both classes.
    FillRect(surface, {0, 0, 40, 30}, GetStockBrush(kBlackBrush));
    FillRect(surface, {0, 0, 10, 10}, GetStockBrush(kWhiteBrush));
    ReleaseWindowSurface(w, surface);

    Scripted.got.clear();
    // Resizing to 60 by 20 widens the client by 20 and shortens it by 10, and is expected to send
    // exactly one kNoticeSize.
    HeadlessResize(w, 60, 20);
    ASSERT_EQ(Scripted.got.size(), 1u) << name;
    EXPECT_EQ(Scripted.got[0].notice, kNoticeSize) << name;
    EXPECT_EQ(Scripted.got[0].lParam, SizeParameter(60, 20)) << name;
    EXPECT_EQ(GetClientRect(w).right, 60) << name;
    EXPECT_EQ(GetClientRect(w).bottom, 20) << name;

    const SurfaceHandle after = GetWindowSurface(w);
    EXPECT_EQ(after, surface) << name << ": one surface for the window's life";
    // (5, 5) lies in the white square and (39, 19) in the old last column within the new height;
    // both survive. Columns 40 to 59 are new and take the background. Row 20 lies past the new
    // height of 20, so it reads kNoPixel.
    EXPECT_EQ(GetPixel(after, 5, 5), kWhite) << name << ": kept top left";
    EXPECT_EQ(GetPixel(after, 39, 19), kBlack) << name << ": kept";
    EXPECT_EQ(GetPixel(after, 40, 0), c.background) << name << ": new area";
    EXPECT_EQ(GetPixel(after, 59, 19), c.background) << name << ": new area";
    EXPECT_EQ(GetPixel(after, 0, 20), kNoPixel) << name << ": cut off";
    ReleaseWindowSurface(w, after);

    // For White and Black, only the added strip is marked: columns 40 to 59 over the new height 0
    // to 20. The Redraw case marks the whole 60 by 20 client. In both, erasing is requested.
    const HeadlessWindow& r = HeadlessWindowOf(w);
    EXPECT_EQ(r.dirty.left, c.markedAfter.left) << name;
    EXPECT_EQ(r.dirty.top, c.markedAfter.top) << name;
    EXPECT_EQ(r.dirty.right, c.markedAfter.right) << name;
    EXPECT_EQ(r.dirty.bottom, c.markedAfter.bottom) << name;
    EXPECT_TRUE(r.erase) << name;

    Scripted.got.clear();
    // A resize or move to the size the window already has sends nothing. The move to 50 by 50 then
    // sends kNoticeSize, and (49, 49) in the grown area reads the background.
    HeadlessResize(w, 60, 20);
    MoveWindow(w, {0, 0, 60, 20}, false);
    EXPECT_TRUE(Scripted.got.empty()) << name << ": the same size is no change";
    MoveWindow(w, {0, 0, 50, 50}, false);
    EXPECT_EQ(NoticesOf(w), std::vector<uint32_t>{kNoticeSize}) << name;
    EXPECT_EQ(GetPixel(GetWindowSurface(w), 49, 49), c.background) << name;
    // The surface fetched for the pixel check is the same handle as `surface` (checked above), so
    // this release balances it. Every fetch in the loop is paired with a release, which the
    // surfacesHeld check after the loop relies on.
    ReleaseWindowSurface(w, surface);
  }
  EXPECT_EQ(Headless().surfacesHeld, 0);
}

TEST_F(HeadlessWindows, PaintSendsWhatIsMarkedAndErasesWhenAsked) {
  const struct {
    const char* name;
    bool erase;
    Colour inside;
    std::vector<uint32_t> notices;
  } cases[] = {
      {"erase", true, kWhite, {kNoticePaint, kNoticeEraseBackground}},
      {"keep", false, kBlack, {kNoticePaint}},
  };
  for (const auto& c : cases) {
    const WindowHandle w = TopLevel(u"White", {0, 0, 40, 30});
    // A window created visible starts marked over its whole client, so this first paint takes the
    // full 40 by 30 mark and clears it before the case's own marks.
    HeadlessPaint(w);  // the first paint of a window created visible
    EXPECT_EQ(Scripted.paintDirty.right, 40) << c.name;
    EXPECT_EQ(Scripted.paintDirty.bottom, 30) << c.name;

    const SurfaceHandle surface = GetWindowSurface(w);
    FillRect(surface, {0, 0, 40, 30}, GetStockBrush(kBlackBrush));
    ReleaseWindowSurface(w, surface);
    // b is clipped to the client as {10, 10, 20, 30}. The union with a is {5, 5, 20, 30}, the rect
    // BeginPaint must give.
    const Rect a{5, 5, 15, 15};
    const Rect b{10, 10, 20, 50};  // clipped to the client area
    // Only a asks to erase. The white pixel at (19, 29), which lies in b alone, shows that one
    // erase request fills the whole marked union.
    InvalidateRect(w, &a, c.erase);
    InvalidateRect(w, &b, false);
    Scripted.got.clear();
    HeadlessPaint(w);
    // In the erase case, kNoticeEraseBackground follows kNoticePaint because BeginPaint sends it
    // while the paint is handled.
    EXPECT_EQ(NoticesOf(w), c.notices) << c.name;
    EXPECT_EQ(Scripted.paintSurface, surface) << c.name;
    const Rect& d = Scripted.paintDirty;
    EXPECT_EQ(d.left, 5) << c.name;
    EXPECT_EQ(d.top, 5) << c.name;
    EXPECT_EQ(d.right, 20) << c.name;
    EXPECT_EQ(d.bottom, 30) << c.name;
    EXPECT_EQ(GetPixel(surface, 5, 5), c.inside) << c.name;
    EXPECT_EQ(GetPixel(surface, 19, 29), c.inside) << c.name;
    // (4, 5) and (20, 29) lie one pixel outside the union on the left and right, so they keep the
    // black fill.
    EXPECT_EQ(GetPixel(surface, 4, 5), kBlack) << c.name << ": outside the mark";
    EXPECT_EQ(GetPixel(surface, 20, 29), kBlack) << c.name << ": outside the mark";

    Scripted.got.clear();
    // BeginPaint and EndPaint cleared the mark, so a second paint finds nothing to send.
    HeadlessPaint(w);
    EXPECT_TRUE(Scripted.got.empty()) << c.name << ": the mark was cleared";
  }
  EXPECT_EQ(Headless().paintsOpen, 0);
}

TEST_F(HeadlessWindows, HiddenWindowsWaitForPaintAndDefaultPaintClearsTheMark) {
  const WindowHandle w = TopLevel(u"White", {0, 0, 40, 30}, 0);
  Scripted.got.clear();
  // defaultNotices records what reached DefaultProcedure. It is cleared so only the paint below
  // counts.
  Headless().defaultNotices.clear();
  // A null rect marks the whole client. The window is hidden, so the paint is held back.
  InvalidateRect(w, nullptr, true);
  HeadlessPaint(w);
  EXPECT_TRUE(Scripted.got.empty()) << "hidden";

  ShowWindow(w, kShowNormal);
  // With paint off, kNoticePaint goes to DefaultProcedure. Its BeginPaint sends
  // kNoticeEraseBackground, which the script also passes on under Erase::kDefault, so both notices
  // reach the default.
  Scripted.paint = false;
  HeadlessPaint(w);
  const std::vector<uint32_t> expected = {kNoticePaint, kNoticeEraseBackground};  // the default paint's BeginPaint
  EXPECT_EQ(NoticesOf(w), expected);
  ASSERT_EQ(Headless().defaultNotices.size(), 2u);
  EXPECT_EQ(Headless().defaultNotices[0].notice, kNoticePaint);
  EXPECT_EQ(Headless().defaultNotices[1].notice, kNoticeEraseBackground);
  // The default paint clears the mark just as an explicit BeginPaint and EndPaint would.
  EXPECT_TRUE(IsEmpty(HeadlessWindowOf(w).dirty));
}

TEST_F(HeadlessWindows, EraseBackgroundGoesToTheProcedureAndOnlyTheDefaultFills) {
  const struct {
    const char* name;
    Erase erase;
    Colour inside;  // the marked part after the paint
    intptr_t answer;
  } cases[] = {
      {"left to the default", Erase::kDefault, kWhite, 1},
      {"handled by the procedure", Erase::kHandled, kBlack, 1},
      {"refused by the procedure", Erase::kIgnored, kBlack, 0},
  };
  for (const auto& c : cases) {
    const WindowHandle w = TopLevel(u"White", {0, 0, 40, 30});
    HeadlessPaint(w);  // the first paint of a window created visible
    const SurfaceHandle surface = GetWindowSurface(w);
    FillRect(surface, {0, 0, 40, 30}, GetStockBrush(kBlackBrush));
    ReleaseWindowSurface(w, surface);
    // Inside the mark, the checks use (5, 6) and (14, 15), because right and bottom are exclusive.
    // Just outside, they use (15, 15) and (4, 6).
    const Rect marked{5, 6, 15, 16};
    InvalidateRect(w, &marked, true);

    Scripted.erase = c.erase;
    Scripted.got.clear();
    HeadlessPaint(w);
    ASSERT_EQ(NoticesOf(w), (std::vector<uint32_t>{kNoticePaint, kNoticeEraseBackground})) << c.name;
    // The erase notice's wParam is expected to carry the window's surface handle.
    EXPECT_EQ(Scripted.got[1].wParam, reinterpret_cast<uintptr_t>(surface)) << c.name << ": the window's surface";
    ExpectRect(Scripted.eraseMark, marked, c.name);  // the mark is still set while erasing
    ExpectRect(Scripted.paintDirty, marked, c.name);
    // The default answer is expected to be 1, the same as a procedure that handles the erase
    // itself.
    EXPECT_EQ(Scripted.eraseAnswer, c.answer) << c.name;
    EXPECT_EQ(GetPixel(surface, 5, 6), c.inside) << c.name;
    EXPECT_EQ(GetPixel(surface, 14, 15), c.inside) << c.name;
    EXPECT_EQ(GetPixel(surface, 15, 15), kBlack) << c.name << ": outside the mark";
    EXPECT_EQ(GetPixel(surface, 4, 6), kBlack) << c.name << ": outside the mark";
    // The mark is cleared whatever the erase answer was, even when the procedure refused.
    EXPECT_TRUE(IsEmpty(HeadlessWindowOf(w).dirty)) << c.name;
    // Each case destroys its window so the next case starts with a fresh one.
    DestroyWindow(w);
  }
}

// --- The queue ----------------------------------------------------------------------

TEST_F(HeadlessWindows, TheLoopDispatchesInOrderUntilTheQuitAndGivesMinusOneWhenDry) {
  const WindowHandle w = TopLevel(u"White", {0, 0, 10, 10});
  Scripted.got.clear();
  EXPECT_TRUE(PostNotice(w, kNoticeKeyDown, kKeyUp, 0));
  EXPECT_TRUE(PostNotice(w, kNoticeCommand, kCommandSearch, 0));
  // The Help notice is posted when the command is dispatched. At that point the quit and the
  // second key are already queued, so Help lands last.
  Scripted.postOnDispatch = {kNoticeHelp};  // posted while the loop runs: after what is queued
  PostQuit(7);
  EXPECT_TRUE(PostNotice(w, kNoticeKeyDown, kKeyDown, 0));

  // The loop dispatches the key and the command, then stops at the quit and returns its code, 7.
  // The second key and Help stay queued.
  EXPECT_EQ(RunMessageLoop(), 7);
  EXPECT_EQ(NoticesOf(w), (std::vector<uint32_t>{kNoticeKeyDown, kNoticeCommand}));
  // The second run dispatches the remaining key and then Help. With no quit left, it returns -1
  // when the queue is empty.
  EXPECT_EQ(RunMessageLoop(), -1) << "the queue ran dry";
  EXPECT_EQ(NoticesOf(w), (std::vector<uint32_t>{kNoticeKeyDown, kNoticeCommand, kNoticeKeyDown, kNoticeHelp}));
  // `got` holds only w's notices after the clear, so index 2 is the key posted after the quit.
  EXPECT_EQ(Scripted.got[2].wParam, kKeyDown);
  // quitRequests counts PostQuit calls, and there was one.
  EXPECT_EQ(Headless().quitRequests, 1);
}

TEST_F(HeadlessWindows, PumpStopsAtAQuitAndRemembersIt) {
  const WindowHandle w = TopLevel(u"White", {0, 0, 10, 10});
  Scripted.got.clear();
  PostNotice(w, kNoticeCommand, 1, 0);
  PostQuit(5);
  PostNotice(w, kNoticeCommand, 2, 0);
  // A pump dispatches up to a quit and no further. It is expected to keep the quit's code in
  // quitCode rather than return it.
  HeadlessPump();
  ASSERT_EQ(Scripted.got.size(), 1u);
  EXPECT_EQ(Headless().quitCode, 5);
  // The next pump carries on past the quit with the command queued behind it.
  HeadlessPump();
  ASSERT_EQ(Scripted.got.size(), 2u);
  EXPECT_EQ(Scripted.got[1].wParam, 2u);
}

TEST_F(HeadlessWindows, DestroySendsDestroyThenTakesTheChildrenAndDropsLaterNotices) {
  const WindowHandle main = TopLevel(u"White", {0, 0, 100, 100});
  // A small tree: main has children first and second, and first has its own child inner.
  const WindowHandle first = CreateWindow(u"White", u"", kStyleChild | kStyleVisible, {0, 0, 10, 10}, main, 0);
  const WindowHandle inner = CreateWindow(u"White", u"", kStyleChild | kStyleVisible, {0, 0, 5, 5}, first, 0);
  const WindowHandle second = CreateWindow(u"White", u"", kStyleChild | kStyleVisible, {0, 0, 10, 10}, main, 0);
  const WindowHandle bar = CreateScrollBar(main, u"scroll", {0, 0, 0, 0});
  // Focus sits on a child, so the check below shows that destroying the tree clears focus.
  SetFocus(second);
  Scripted.got.clear();

  EXPECT_TRUE(PostNotice(main, kNoticeCommand, 1, 0));
  EXPECT_TRUE(PostNotice(main, kNoticeClose, 0, 0));    // the default procedure destroys on close
  EXPECT_TRUE(PostNotice(main, kNoticeCommand, 2, 0));  // queued before the window went: dropped
  // The close reaches DefaultProcedure, which destroys main. kNoticeDestroy goes to main first,
  // then depth first through its children in creation order. The later command was queued for a
  // window that is now gone, so it is dropped.
  HeadlessPump();
  const std::vector<HeadlessNotice> expected = {{main, kNoticeCommand, 1, 0},  {main, kNoticeClose, 0, 0},
                                                {main, kNoticeDestroy, 0, 0},  {first, kNoticeDestroy, 0, 0},
                                                {inner, kNoticeDestroy, 0, 0}, {second, kNoticeDestroy, 0, 0}};
  ASSERT_EQ(Scripted.got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Scripted.got[i].window, expected[i].window) << i;
    EXPECT_EQ(Scripted.got[i].notice, expected[i].notice) << i;
  }
  // The scroll bar has no entry in `got`, yet it is expected to be destroyed along with its
  // parent.
  for (WindowHandle w : {main, first, inner, second, bar}) EXPECT_TRUE(HeadlessWindowOf(w).destroyed);
  EXPECT_TRUE(HeadlessWindowOf(main).children.empty());
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);

  Scripted.got.clear();
  // Posting to a destroyed window fails, and sending to one returns 0 without reaching the
  // procedure. Destroying or painting it again does nothing.
  EXPECT_FALSE(PostNotice(main, kNoticeCommand, 2, 0));
  EXPECT_EQ(SendNotice(first, kNoticeCommand, 3, 0), 0);
  DestroyWindow(main);
  HeadlessPaint(main);
  EXPECT_TRUE(Scripted.got.empty());
  EXPECT_EQ(GetWindowSurface(main), nullptr);
  // The record outlives the window, which is why the tests can keep reading HeadlessWindowOf and
  // HeadlessBarOf after a destroy.
  EXPECT_EQ(HeadlessWindowOf(main).title, u"Window") << "the record stays";
}

// --- Bars -----------------------------------------------------------------------------

TEST_F(HeadlessWindows, BarsRecordWhatWasAskedAndTakeTheRealMenu) {
  // The main menu: popup 0 "Go" holds Reverse, popup 1 "Tamrel" the share items.
  const struct {
    const char* name;
    bool menuBar;
    uint16_t goButton;
    uint16_t tamrelButton;
  } cases[] = {
      {"menu bar", true, kMenuBarGo, kMenuBarTamrel},
      {"command bar", false, 0, 0},
  };
  for (const auto& c : cases) {
    const WindowHandle w = TopLevel(u"White", {kDefaultPosition, 0, 0, 0});
    const BarHandle bar = c.menuBar ? CreateMenuBar(w, kMenuBarMain) : CreateCommandBar(w, kCommandBarMain);
    ASSERT_NE(bar, nullptr) << c.name;
    // A menu bar has its popups as soon as it is created. A command bar has no menu until
    // InsertBarMenu gives it one, and an unknown menu id is refused.
    EXPECT_EQ(BarMenu(bar, c.goButton) == nullptr, !c.menuBar) << c.name << ": a command bar's menu is inserted";
    if (!c.menuBar) {
      EXPECT_FALSE(InsertBarMenu(bar, 999)) << c.name;
      EXPECT_TRUE(InsertBarMenu(bar, kMenuMain)) << c.name;
    }
    const HeadlessBar& r = HeadlessBarOf(bar);
    // atBottom is expected to be set for the menu bar only, while both kinds record the one menu,
    // kMenuMain, and the same height, 26.
    EXPECT_EQ(r.atBottom, c.menuBar) << c.name;
    EXPECT_EQ(r.menus, std::vector<uint16_t>{kMenuMain}) << c.name;
    EXPECT_EQ(BarHeight(bar), 26) << c.name;

    const MenuHandle go = BarMenu(bar, c.goButton);
    const MenuHandle tamrel = BarMenu(bar, c.tamrelButton);
    ASSERT_NE(go, nullptr) << c.name;
    ASSERT_NE(tamrel, nullptr) << c.name;
    // The command bar gives its single menu whatever button is asked, so both handles are equal.
    // The menu bar gives each popup separately.
    EXPECT_EQ(go == tamrel, !c.menuBar) << c.name;
    // For a button the menu bar lacks it gives nullptr, while the command bar again gives its one
    // menu.
    EXPECT_EQ(BarMenu(bar, 40002) == nullptr, c.menuBar) << c.name << ": a button the menu bar lacks";

    CheckMenuItem(go, kCommandReverse, true);
    EXPECT_TRUE(IsMenuItemChecked(go, kCommandReverse)) << c.name;
    EXPECT_TRUE(HeadlessIsChecked(bar, kCommandReverse)) << c.name;
    // In the menu bar case this check targets the Go popup, which lacks the share items, so
    // nothing changes. The command bar's single menu holds them, so the item is checked.
    CheckMenuItem(go, kCommandShareQuarter, true);
    EXPECT_EQ(HeadlessIsChecked(bar, kCommandShareQuarter), !c.menuBar)
        << c.name << ": the Go popup lacks the share items";
    EXPECT_EQ(IsMenuItemChecked(go, kCommandShareQuarter), !c.menuBar) << c.name;

    CheckMenuItem(tamrel, kCommandShareHalf, true);
    CheckMenuItem(tamrel, kCommandShareQuarter, true);
    CheckMenuItem(tamrel, kCommandShareThreeQuarters, true);
    // Here the first item is kCommandShareHalf, the last is kCommandShareQuarter and the chosen
    // one is kCommandShareThird. Afterwards only the chosen item in the range is checked.
    // kCommandShareThreeQuarters and kCommandReverse count as outside the range and keep their
    // checks.
    CheckMenuRadioItem(tamrel, kCommandShareHalf, kCommandShareQuarter, kCommandShareThird);
    EXPECT_FALSE(HeadlessIsChecked(bar, kCommandShareHalf)) << c.name << ": the first of the range";
    EXPECT_TRUE(HeadlessIsChecked(bar, kCommandShareThird)) << c.name;
    EXPECT_FALSE(HeadlessIsChecked(bar, kCommandShareQuarter)) << c.name << ": the last of the range";
    EXPECT_TRUE(HeadlessIsChecked(bar, kCommandShareThreeQuarters)) << c.name << ": outside the range";
    EXPECT_TRUE(HeadlessIsChecked(bar, kCommandReverse)) << c.name << ": outside the range";
    // A chosen id that the menu lacks leaves every check as it was.
    CheckMenuRadioItem(tamrel, kCommandShareHalf, kCommandShareQuarter, 999);
    EXPECT_TRUE(HeadlessIsChecked(bar, kCommandShareThird)) << c.name << ": an id the menu lacks changes nothing";
    CheckMenuItem(tamrel, kCommandShareThird, false);
    EXPECT_FALSE(IsMenuItemChecked(tamrel, kCommandShareThird)) << c.name;

    const std::u16string_view tips[] = {u"Menu"};
    const ToolButton buttons[] = {{0, kCommandIndex, u"Index"}, {3, kCommandSearch, u"Search"}};
    // The tooltips are expected in call order: the given tip first, then each button's text as the
    // buttons are added.
    AddBarTooltips(bar, tips);
    AddBarBitmap(bar, kBitmapToolButtons, 6, 16, 16);
    AddBarButtons(bar, buttons);
    AddBarCloseButton(bar);
    ShowBar(bar);
    EXPECT_EQ(r.tooltips, (std::vector<std::u16string>{u"Menu", u"Index", u"Search"})) << c.name;
    EXPECT_EQ(r.bitmapId, kBitmapToolButtons) << c.name;
    EXPECT_EQ(r.images, 6) << c.name;
    ASSERT_EQ(r.buttons.size(), 2u) << c.name;
    EXPECT_EQ(r.buttons[1].command, kCommandSearch) << c.name;
    EXPECT_TRUE(r.closeButton) << c.name;
    EXPECT_TRUE(r.shown) << c.name;

    // Destroying the window takes its bar. After that the bar reports height 0 and no menus, while
    // its record, still held through r, stays readable.
    DestroyWindow(w);
    EXPECT_TRUE(r.destroyed) << c.name << ": the window took its bar";
    EXPECT_EQ(BarHeight(bar), 0) << c.name;
    EXPECT_EQ(BarMenu(bar, c.goButton), nullptr) << c.name;
  }
}

TEST_F(HeadlessWindows, AMenuBarIsNothingWithoutItsResourceOrWhenRefused) {
  // Menu bar 200 names menu 999, which does not exist; 201 is cut short.
  static constexpr uint8_t kNoMenu[] = {0xE7, 0x03, 0, 0};
  // Neither table is meant to decode to a usable menu bar. CreateMenuBar is expected to give
  // nothing for both, and also for id 7.
  static constexpr uint8_t kShort[] = {102, 0, 1, 0, 0x41};
  const ResourceEntry overrides[] = {{kResourceRcData, 200, sizeof kNoMenu, kNoMenu},
                                     {kResourceRcData, 201, sizeof kShort, kShort}};
  // The overrides take the place of the program's resources for the rest of this test.
  Headless().resources = overrides;
  const WindowHandle w = TopLevel(u"White", {0, 0, 10, 10});
  for (uint16_t id : {uint16_t{200}, uint16_t{201}, uint16_t{7}}) EXPECT_EQ(CreateMenuBar(w, id), nullptr) << id;
  // refuseMenuBar makes the request for kMenuBarMain fail as well.
  Headless().refuseMenuBar = true;
  EXPECT_EQ(CreateMenuBar(w, kMenuBarMain), nullptr);

  // Calls on no bar do nothing.
  EXPECT_EQ(BarHeight(nullptr), 0);
  // Each bar call is expected to accept a null bar and do nothing: zero, nullptr or false.
  EXPECT_EQ(BarMenu(nullptr, kMenuBarGo), nullptr);
  EXPECT_FALSE(InsertBarMenu(nullptr, kMenuMain));
  CheckMenuItem(nullptr, kCommandReverse, true);
  EXPECT_FALSE(IsMenuItemChecked(nullptr, kCommandReverse));
  ShowBar(nullptr);
  DestroyBar(nullptr);
}

// --- Scroll bars and geometry ------------------------------------------------------------

TEST_F(HeadlessWindows, ScrollBarsAndWindowRects) {
  const WindowHandle main = TopLevel(u"White", {30, 40, 270, 360});
  // The pane sits 26 pixels below the top of main's client and is 240 by 174.
  const WindowHandle pane = CreateWindow(u"White", u"", kStyleChild | kStyleVisible, {0, 26, 240, 200}, main, 0);
  // The zero width and height ask for the default size, which is expected to be {227, 0, 240, 100}
  // in the pane.
  const WindowHandle bar = CreateScrollBar(pane, u"scroll", {227, 0, 227, 0});
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(IsWindowVisible(bar));
  // GetTopLevelWindow walks up from the scroll bar through the pane to main.
  EXPECT_EQ(GetTopLevelWindow(bar), main);

  const struct {
    const char* name;
    WindowHandle window;
    Rect child;
    Rect screen;
  } cases[] = {
      {"top-level", main, {30, 40, 270, 360}, {30, 40, 270, 360}},
      {"pane", pane, {0, 26, 240, 200}, {30, 66, 270, 240}},
      {"default scroll bar", bar, {227, 0, 240, 100}, {257, 66, 270, 166}},
  };
  for (const auto& c : cases) {
    const Rect child = HeadlessChildRect(c.window);
    const Rect screen = GetWindowRect(c.window);
    EXPECT_EQ(child.left, c.child.left) << c.name;
    EXPECT_EQ(child.top, c.child.top) << c.name;
    EXPECT_EQ(child.right, c.child.right) << c.name;
    EXPECT_EQ(child.bottom, c.child.bottom) << c.name;
    EXPECT_EQ(screen.left, c.screen.left) << c.name;
    EXPECT_EQ(screen.top, c.screen.top) << c.name;
    EXPECT_EQ(screen.right, c.screen.right) << c.name;
    EXPECT_EQ(screen.bottom, c.screen.bottom) << c.name;
  }

  // The second call's maximum and position replace the first's. sets counts both calls, and
  // redraws counts only the call whose last argument is true.
  SetScrollInfo(bar, 0, 99, 10, 40, true);
  SetScrollInfo(bar, 0, 120, 10, 50, false);
  const HeadlessScrollBar& s = HeadlessScrollBarOf(bar);
  EXPECT_EQ(s.maximum, 120);
  EXPECT_EQ(s.position, 50);
  EXPECT_EQ(s.sets, 2);
  EXPECT_EQ(s.redraws, 1);

  // The bar's own style stays visible, but hiding its parent makes it invisible too.
  ShowWindow(pane, kShowHide);
  EXPECT_FALSE(IsWindowVisible(bar)) << "its parent is hidden";
}

// --- Dialogs --------------------------------------------------------------------------------

// Template 7: 60 by 40 units with an OK button and a label.
constexpr DialogControlResource kTestControls[] = {
    {1, u"BUTTON", u"OK", kStyleVisible, 4, 5, 50, 14},
    {1000, u"STATIC", u"Label", 0, 60, 5, 30, 10},
};
// The fields of the control rows and the template are in dialog units. The expected rects below
// show each unit as two pixels here: 60 by 40 becomes 120 by 80.
constexpr DialogResource kTestTemplates[] = {
    {7, u"Test Dialog", 60, 40, kStyleVisible, 0, 8, u"System", kTestControls},
};

// Like NoticesOf, but it keeps whole notices so their parameters can be compared.
std::vector<HeadlessNotice> GotBy(WindowHandle window) {
  std::vector<HeadlessNotice> got;
  for (const HeadlessNotice& n : Scripted.got) {
    if (n.window == window) got.push_back(n);
  }
  return got;
}

TEST_F(HeadlessWindows, ADialogRunsItsScriptBetweenItsFirstNoticesAndItsDestroy) {
  // Adds template 7 to the templates the fixture can find, alongside the program's own
  // kTemplateChooser.
  Headless().dialogs = kTestTemplates;
  const struct {
    const char* name;
    uint16_t templateId;
    std::u16string_view caption;
    Rect screen;      // centred over the owner at {100, 50, 340, 370}
    Rect buttonRect;  // control 1 in the dialog's client area; empty: no such control
  } cases[] = {
      {"the program's template", kTemplateChooser, u"Choose Section", {60, 50, 380, 370}, {}},
      {"a template with controls", 7, u"Test Dialog", {160, 170, 280, 250}, {8, 10, 108, 38}},
  };
  for (const auto& c : cases) {
    const char* name = c.name;
    const int32_t width = c.screen.right - c.screen.left;
    const int32_t height = c.screen.bottom - c.screen.top;
    const WindowHandle owner = TopLevel(u"White", {100, 50, 340, 370});
    const WindowHandle field = CreateWindow(u"White", u"", kStyleChild | kStyleVisible, {0, 0, 10, 10}, owner, 0);
    // Focus is on a child of the owner before the dialog runs, so the last check can see that it
    // is restored afterwards.
    SetFocus(field);
    // Cleared after the owner and field were made, so `got` starts with the dialog's notices.
    Scripted = Script{};
    Scripted.endOnCommand = 42;
    int scriptCalls = 0;
    WindowHandle button = nullptr;
    // The script runs once, inside DialogBox, after kNoticeInitDialog and kNoticeSize. By then the
    // dialog is expected to be shown, in front and marked whole.
    Headless().dialogScript = [&](WindowHandle dialog) {
      ++scriptCalls;
      EXPECT_EQ(NoticesOf(dialog), (std::vector<uint32_t>{kNoticeInitDialog, kNoticeSize})) << name;
      const HeadlessWindow& r = HeadlessWindowOf(dialog);
      EXPECT_EQ(r.className, u"Dialog") << name;
      EXPECT_EQ(r.title, c.caption) << name;
      EXPECT_TRUE(r.dialog) << name;
      EXPECT_EQ(r.owner, owner) << name;
      EXPECT_EQ(r.parent, nullptr) << name;
      EXPECT_TRUE(IsWindowVisible(dialog)) << name;
      EXPECT_EQ(GetForegroundWindow(), dialog) << name;
      ExpectRect(GetWindowRect(dialog), c.screen, name);
      ExpectRect(r.dirty, {0, 0, width, height}, name);
      EXPECT_TRUE(r.erase) << name;

      const SurfaceHandle surface = GetWindowSurface(dialog);
      EXPECT_EQ(GetPixel(surface, width - 1, height - 1), kWhite) << name;
      // The surface is exactly the client size, so the first column and the first row past it read
      // kNoPixel.
      EXPECT_EQ(GetPixel(surface, width, height - 1), kNoPixel) << name << ": the client size";
      EXPECT_EQ(GetPixel(surface, width - 1, height), kNoPixel) << name << ": the client size";
      ReleaseWindowSurface(dialog, surface);

      button = GetDialogItem(dialog, 1);
      EXPECT_EQ(button != nullptr, !IsEmpty(c.buttonRect)) << name;
      if (button) {
        const HeadlessWindow& b = HeadlessWindowOf(button);
        EXPECT_EQ(b.className, u"BUTTON") << name;
        EXPECT_EQ(b.text, u"OK") << name;
        EXPECT_EQ(b.parent, dialog) << name;
        EXPECT_TRUE(IsWindowVisible(button)) << name;
        ExpectRect(HeadlessChildRect(button), c.buttonRect, name);
        const WindowHandle label = GetDialogItem(dialog, 1000);
        ASSERT_NE(label, nullptr) << name;
        // The label's style lacks kStyleVisible, so it exists without being visible.
        EXPECT_FALSE(IsWindowVisible(label)) << name << ": its style lacks kStyleVisible";
      }
      EXPECT_EQ(GetDialogItem(dialog, 2), nullptr) << name;
      // GetDialogItem finds only the controls of a running dialog, never a child of an ordinary
      // window.
      EXPECT_EQ(GetDialogItem(owner, 1), nullptr) << name << ": no control of the owner";

      // The dialog's own scroll settings are kept in the dialog's scroll bar record.
      SetScrollInfo(dialog, 0, 50, 10, 5, true);
      EXPECT_EQ(HeadlessScrollBarOf(dialog).maximum, 50) << name << ": the dialog's own scroll bar";
      EXPECT_EQ(HeadlessScrollBarOf(dialog).position, 5) << name;

      SetFocus(button ? button : dialog);
      EXPECT_TRUE(PostNotice(dialog, kNoticeCommand, 1, 0));
      // The pump dispatches the posted command, and the test procedure ends the dialog with 42
      // through endOnCommand.
      HeadlessPump();  // the procedure ends the dialog with 42
      // A second EndDialog is counted in ends but leaves the result at the first one's 42. The
      // dialog stays alive until DialogBox returns.
      EndDialog(dialog, 5);
      EXPECT_FALSE(HeadlessWindowOf(dialog).destroyed) << name << ": it goes when DialogBox returns";
    };

    // The start parameter 77 is expected as kNoticeInitDialog's lParam in the list below.
    EXPECT_EQ(DialogBox(c.templateId, owner, TestProcedure, 77), 42) << name << ": the first EndDialog's result";
    EXPECT_EQ(scriptCalls, 1) << name;
    ASSERT_FALSE(Headless().dialogRuns.empty()) << name;
    const HeadlessDialogRun& run = Headless().dialogRuns.back();
    const WindowHandle dialog = run.dialog;
    EXPECT_EQ(run.templateId, c.templateId) << name;
    EXPECT_EQ(run.owner, owner) << name;
    EXPECT_EQ(run.ended, 42) << name;
    // `ended` keeps the first EndDialog's value while `ends` counts both calls.
    EXPECT_EQ(run.ends, 2) << name;
    EXPECT_TRUE(run.returned) << name;
    EXPECT_EQ(run.result, 42) << name;

    // The full life of the dialog: init, size, the command the script posted, then destroy. There
    // is no Cancel, because the dialog had already ended.
    const std::vector<HeadlessNotice> expected = {{dialog, kNoticeInitDialog, 0, 77},
                                                  {dialog, kNoticeSize, 0, SizeParameter(width, height)},
                                                  {dialog, kNoticeCommand, 1, 0},
                                                  {dialog, kNoticeDestroy, 0, 0}};
    const std::vector<HeadlessNotice> got = GotBy(dialog);
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(got[i].notice, expected[i].notice) << name << ", notice " << i;
      EXPECT_EQ(got[i].wParam, expected[i].wParam) << name << ", notice " << i;
      EXPECT_EQ(got[i].lParam, expected[i].lParam) << name << ", notice " << i;
    }
    EXPECT_TRUE(HeadlessWindowOf(dialog).destroyed) << name;
    if (button) {
      EXPECT_TRUE(HeadlessWindowOf(button).destroyed) << name << ": its controls went with it";
    }
    // After DialogBox returns the dialog cannot be found, its controls are gone, and the owner and
    // the focused field are restored.
    EXPECT_EQ(FindWindow(u"Dialog", c.caption), nullptr) << name;
    EXPECT_EQ(GetDialogItem(dialog, 1), nullptr) << name;
    EXPECT_EQ(GetForegroundWindow(), owner) << name;
    EXPECT_EQ(GetFocus(), field) << name << ": the focus went back";
    DestroyWindow(owner);
  }
}

TEST_F(HeadlessWindows, ADialogLeftOpenGetsCancelAndEndsWithWhatItsProcedureGives) {
  enum class Act { kNothing, kKey, kClose };
  const struct {
    const char* name;
    bool script;
    Act act;  // what the script does
    std::optional<intptr_t> endOnInit;
    std::optional<intptr_t> endOnCommand;
    std::vector<uint32_t> notices;
    intptr_t result;
    int scriptCalls;
    bool shown;
  } cases[] = {
      {"no script, Cancel ends it",
       false,
       Act::kNothing,
       std::nullopt,
       9,
       {kNoticeInitDialog, kNoticeSize, kNoticeCommand, kNoticeDestroy},
       9,
       0,
       true},
      {"no script, Cancel left alone",
       false,
       Act::kNothing,
       std::nullopt,
       std::nullopt,
       {kNoticeInitDialog, kNoticeSize, kNoticeCommand, kNoticeDestroy},
       kIdCancel,
       0,
       true},
      {"a script that does not end it",
       true,
       Act::kKey,
       std::nullopt,
       9,
       {kNoticeInitDialog, kNoticeSize, kNoticeKeyDown, kNoticeCommand, kNoticeDestroy},
       9,
       1,
       true},
      {"the close request is Cancel",
       true,
       Act::kClose,
       std::nullopt,
       9,
       {kNoticeInitDialog, kNoticeSize, kNoticeClose, kNoticeCommand, kNoticeDestroy},
       9,
       1,
       true},
      {"ended while it starts", true, Act::kNothing, 3, 9, {kNoticeInitDialog, kNoticeDestroy}, 3, 0, false},
  };
  for (const auto& c : cases) {
    const WindowHandle owner = TopLevel(u"White", {0, 0, 240, 320});
    Scripted = Script{};
    Scripted.endOnInit = c.endOnInit;
    Scripted.endOnCommand = c.endOnCommand;
    // `shows` is cleared per case; one entry is expected for each dialog that got as far as being
    // shown.
    Headless().shows.clear();
    int scriptCalls = 0;
    // Cleared before each case because a script from an earlier case captures that case's locals
    // by reference.
    Headless().dialogScript = nullptr;
    if (c.script) {
      Headless().dialogScript = [&](WindowHandle dialog) {
        ++scriptCalls;
        if (c.act == Act::kKey) {
          PostNotice(dialog, kNoticeKeyDown, kKeyDown, 0);
          HeadlessPump();
        } else if (c.act == Act::kClose) {
          // The close goes to DefaultProcedure. Under DialogBox this is expected not to destroy
          // the dialog; it ends with exactly one Cancel command, as the notices in the case table
          // show.
          SendNotice(dialog, kNoticeClose, 0, 0);  // the test procedure leaves it to DefaultProcedure
          EXPECT_FALSE(HeadlessWindowOf(dialog).destroyed) << c.name << ": not destroyed under DialogBox";
        }
      };
    }

    EXPECT_EQ(DialogBox(kTemplateChooser, owner, TestProcedure, 0), c.result) << c.name;
    const HeadlessDialogRun& run = Headless().dialogRuns.back();
    EXPECT_EQ(run.result, c.result) << c.name;
    EXPECT_EQ(run.ended, c.result) << c.name;
    EXPECT_EQ(NoticesOf(run.dialog), c.notices) << c.name;
    // Every command the dialog got is Cancel, kIdCancel in wParam, whoever sent it.
    for (const HeadlessNotice& n : GotBy(run.dialog)) {
      if (n.notice == kNoticeCommand) {
        EXPECT_EQ(n.wParam, uintptr_t{kIdCancel}) << c.name;
      }
    }
    EXPECT_EQ(scriptCalls, c.scriptCalls) << c.name;
    EXPECT_EQ(Headless().shows.size(), c.shown ? 1u : 0u) << c.name;
    EXPECT_TRUE(HeadlessWindowOf(run.dialog).destroyed) << c.name;
    EXPECT_EQ(GetForegroundWindow(), owner) << c.name;
    DestroyWindow(owner);
  }
}

TEST_F(HeadlessWindows, AMissingTemplateGivesMinusOneAndNoWindow) {
  const WindowHandle owner = TopLevel(u"White", {0, 0, 240, 320});
  Scripted.got.clear();
  bool scripted = false;
  Headless().dialogScript = [&](WindowHandle) { scripted = true; };
  // An unknown template gives -1 before any window is made. No notice is sent and the script never
  // runs, yet the run is still recorded with a null dialog.
  EXPECT_EQ(DialogBox(999, owner, TestProcedure, 5), -1);
  EXPECT_TRUE(Scripted.got.empty());
  EXPECT_FALSE(scripted);
  ASSERT_EQ(Headless().dialogRuns.size(), 1u);
  const HeadlessDialogRun& run = Headless().dialogRuns[0];
  EXPECT_EQ(run.templateId, 999);
  EXPECT_EQ(run.owner, owner);
  EXPECT_EQ(run.dialog, nullptr);
  EXPECT_EQ(run.result, -1);
  EXPECT_TRUE(run.returned);
  EXPECT_EQ(GetForegroundWindow(), owner);
  EXPECT_EQ(FindWindow(u"Dialog", u""), nullptr);

  // Ending or searching what is no running dialog does nothing.
  EndDialog(owner, 1);
  EndDialog(nullptr, 1);
  EXPECT_EQ(GetDialogItem(nullptr, 1), nullptr);
  EXPECT_FALSE(HeadlessWindowOf(owner).destroyed);
  EXPECT_TRUE(Scripted.got.empty());
}

TEST_F(HeadlessWindows, TheFullScreenSetUpGivesADialogTheMainWindowsArea) {
  enum class Main { kNone, kBefore, kInScript };
  constexpr Rect kMainRect{10, 20, 250, 340};
  const struct {
    const char* name;
    Main main;
    uint32_t flags;
    Rect screen;  // the dialog's after the set-up
    bool sized;
  } cases[] = {
      {"full screen", Main::kBefore, 0x02 | 0x04 | 0x08 | 0x10, kMainRect, true},
      {"sized only", Main::kBefore, 0x02, {-30, 20, 290, 340}, false},
      {"full screen without sizing", Main::kBefore, 0x04, {-30, 20, 290, 340}, false},
      {"no main window", Main::kNone, 0x06, {0, 0, 320, 320}, false},
      {"a main window made after the dialog", Main::kInScript, 0x06, kMainRect, true},
  };
  for (const auto& c : cases) {
    // A top-level window that is already destroyed, so the set-up must never take its area as the
    // main window's.
    DestroyWindow(TopLevel(u"White", {0, 0, 50, 50}));  // gone: never the main window
    WindowHandle main = c.main == Main::kBefore ? TopLevel(u"White", kMainRect) : nullptr;
    Scripted = Script{};
    Headless().dialogScript = [&](WindowHandle dialog) {
      if (c.main == Main::kInScript) main = TopLevel(u"White", kMainRect);
      Scripted.got.clear();
      // The set-up is expected to give the dialog the main window's {10, 20, 250, 340}, a 240 by
      // 320 client, and one kNoticeSize. Otherwise the dialog stays where DialogBox put it: the
      // chooser's 320 by 320 centred over kMainRect at (130, 180) gives {-30, 20, 290, 340}, and
      // with no owner it stays at {0, 0, 320, 320}.
      SetUpFullScreenDialog(dialog, c.flags);
      ExpectRect(GetWindowRect(dialog), c.screen, c.name);
      const std::vector<HeadlessNotice> got = GotBy(dialog);
      ASSERT_EQ(got.size(), c.sized ? 1u : 0u) << c.name;
      if (c.sized) {
        EXPECT_EQ(got[0].notice, kNoticeSize) << c.name;
        EXPECT_EQ(got[0].lParam, SizeParameter(240, 320)) << c.name;
        const SurfaceHandle surface = GetWindowSurface(dialog);
        EXPECT_EQ(GetPixel(surface, 239, 319), kWhite) << c.name;
        // When the dialog is resized, its surface follows: column 240 now lies past the 240-pixel
        // client.
        EXPECT_EQ(GetPixel(surface, 240, 0), kNoPixel) << c.name << ": the surface follows";
        ReleaseWindowSurface(dialog, surface);
      }
      ASSERT_FALSE(Headless().fullScreenDialogs.empty()) << c.name;
      EXPECT_EQ(Headless().fullScreenDialogs.back().dialog, dialog) << c.name;
      EXPECT_EQ(Headless().fullScreenDialogs.back().flags, c.flags) << c.name;
    };
    // Nothing ends the dialog, so each case returns kIdCancel. The main window made inside the
    // script is not the owner, yet it still supplies the area.
    EXPECT_EQ(DialogBox(kTemplateChooser, c.main == Main::kBefore ? main : nullptr, TestProcedure, 0), kIdCancel)
        << c.name;
    if (main) {
      const int32_t moves = HeadlessWindowOf(main).moves;
      // Given an ordinary window, the set-up moves nothing, so its moves count and rect stay the
      // same.
      SetUpFullScreenDialog(main, 0x06);
      EXPECT_EQ(HeadlessWindowOf(main).moves, moves) << c.name << ": only a dialog is set up";
      ExpectRect(GetWindowRect(main), kMainRect, c.name);
      DestroyWindow(main);
    }
  }
}

TEST_F(HeadlessWindows, ADialogInsideADialogRunsTheSameScript) {
  Headless().dialogs = kTestTemplates;
  const WindowHandle owner = TopLevel(u"White", {0, 0, 240, 320});
  std::vector<WindowHandle> seen;
  intptr_t inner = 0;
  Headless().dialogScript = [&](WindowHandle dialog) {
    seen.push_back(dialog);
    if (seen.size() == 1) {
      // The inner dialog is owned by the outer one and gets the same script. On the second call
      // the script takes the else branch and ends the inner dialog with 12.
      inner = DialogBox(7, dialog, TestProcedure, 0);
      EXPECT_EQ(GetForegroundWindow(), dialog) << "the outer dialog is its owner";
      EndDialog(dialog, 11);
    } else {
      EndDialog(dialog, 12);
    }
  };
  EXPECT_EQ(DialogBox(kTemplateChooser, owner, TestProcedure, 0), 11);
  EXPECT_EQ(inner, 12);
  ASSERT_EQ(seen.size(), 2u);
  // Runs are recorded in the order they started, so the outer dialog is first even though the
  // inner one returns first.
  const std::vector<HeadlessDialogRun>& runs = Headless().dialogRuns;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].dialog, seen[0]);
  EXPECT_EQ(runs[0].result, 11);
  EXPECT_EQ(runs[1].dialog, seen[1]);
  EXPECT_EQ(runs[1].owner, seen[0]);
  EXPECT_EQ(runs[1].result, 12);
  for (WindowHandle dialog : seen) EXPECT_TRUE(HeadlessWindowOf(dialog).destroyed);
  EXPECT_EQ(GetForegroundWindow(), owner);
}

// --- Memory ---------------------------------------------------------------------------------

TEST_F(HeadlessWindows, AllocationFailsOnDemand) {
  const struct {
    int64_t allowed;
    int attempts;
    int succeeding;
    int64_t leftAfter;
  } cases[] = {{-1, 3, 3, -1}, {0, 2, 0, 0}, {2, 4, 2, 0}};
  for (const auto& c : cases) {
    // -1 lets every allocation succeed and stays -1. Otherwise each success lowers the count until
    // 0, after which allocations fail: with 2 allowed, 4 attempts give 2 blocks and leave 0.
    Headless().allocationsLeft = c.allowed;
    const int64_t before = Headless().blocksLive;
    std::vector<void*> blocks;
    int succeeded = 0;
    for (int i = 0; i < c.attempts; ++i) {
      void* block = PlatformAllocate(16);
      if (block) ++succeeded;
      blocks.push_back(block);
    }
    EXPECT_EQ(succeeded, c.succeeding) << c.allowed;
    for (int i = 0; i < c.attempts; ++i) {
      // The failures come only after the allowed successes, never among them.
      EXPECT_EQ(blocks[static_cast<size_t>(i)] != nullptr, i < c.succeeding) << c.allowed << ", block " << i;
    }
    EXPECT_EQ(Headless().allocationsLeft, c.leftAfter) << c.allowed;
    EXPECT_EQ(Headless().blocksLive, before + c.succeeding) << c.allowed;
    // Failed attempts give nullptr and go to PlatformFree too. blocksLive returning to `before`
    // shows that only real blocks were counted.
    for (void* block : blocks) PlatformFree(block);
    EXPECT_EQ(Headless().blocksLive, before) << c.allowed;
  }
}

// --- Finding the single instance ------------------------------------------------------------

TEST_F(HeadlessWindows, FindWindowPrefersALocalWindowThenAnotherStart) {
  enum class Found { kNothing, kLocal, kOther };
  const struct {
    const char* name;
    bool local;
    bool running;
    std::u16string_view title;
    Found found;
  } cases[] = {
      {"local first", true, true, u"Quenzil", Found::kLocal},
      {"local only", true, false, u"Quenzil", Found::kLocal},
      {"another start", false, true, u"Quenzil", Found::kOther},
      {"not the single instance", false, true, u"Other", Found::kNothing},
      {"neither", false, false, u"Quenzil", Found::kNothing},
  };
  for (const auto& c : cases) {
    // Each case resets everything and registers Quenzil again, since registering a name twice is
    // refused.
    ResetHeadless();
    ASSERT_TRUE(RegisterWindowClass({u"Quenzil", TestProcedure, 0, kWhiteBrush, false}));
    Headless().otherStart.running = c.running;
    const WindowHandle local =
        c.local ? CreateWindow(u"Quenzil", u"Quenzil", kStyleVisible, {kDefaultPosition, 0, 0, 0}, nullptr, 0)
                : nullptr;
    // A local window with this class and title wins. Failing that, a running other start answers
    // with a handle whose record has no class name. A different title finds neither.
    const WindowHandle found = FindWindow(u"Quenzil", c.title);
    switch (c.found) {
      case Found::kNothing: EXPECT_EQ(found, nullptr) << c.name; break;
      case Found::kLocal: EXPECT_EQ(found, local) << c.name; break;
      case Found::kOther:
        EXPECT_NE(found, nullptr) << c.name;
        EXPECT_TRUE(HeadlessWindowOf(found).className.empty()) << c.name << ": not a local window";
        break;
    }
  }
}

TEST_F(HeadlessWindows, AnotherStartTakesCommandsAndRaises) {
  const WindowHandle local = TopLevel(u"White", {0, 0, 10, 10});
  HeadlessOtherStart& other = Headless().otherStart;
  other.running = true;
  // No Quenzil class is registered in this test, yet the other start is still found.
  const WindowHandle found = FindWindow(u"Quenzil", u"Quenzil");
  ASSERT_NE(found, nullptr);
  // The other start counts as foreground only while it is active; until then the local window
  // keeps that place.
  EXPECT_EQ(GetForegroundWindow(), local) << "another start that is not active";
  other.active = true;
  EXPECT_EQ(GetForegroundWindow(), found);
  EXPECT_EQ(GetTopLevelWindow(found), found);

  Scripted.got.clear();
  // A command sent to it is recorded in `commands` and answered with 0. Posting to it fails, and
  // raising it counts in `raised`. None of this reaches the test procedure.
  EXPECT_EQ(SendNotice(found, kNoticeCommand, kCommandIndex, 0), 0);
  EXPECT_FALSE(PostNotice(found, kNoticeCommand, kCommandSearch, 0)) << "it answers SendNotice only";
  SetForegroundWindow(found);
  EXPECT_EQ(other.commands, std::vector<uint16_t>{kCommandIndex});
  EXPECT_EQ(other.raised, 1);
  EXPECT_TRUE(Scripted.got.empty());
}

TEST_F(HeadlessWindows, ACloseRequestReachesTheSingleInstanceWindow) {
  ASSERT_TRUE(RegisterWindowClass({u"Quenzil", TestProcedure, 0, kWhiteBrush, false}));
  // With no Quenzil window there is nothing to close, so the request reports false.
  EXPECT_FALSE(HeadlessCloseRequest());
  TopLevel(u"Quenzil", {0, 0, 10, 10});  // titled "Window": not the single instance
  const WindowHandle main = CreateWindow(u"Quenzil", u"Quenzil", kStyleVisible, {0, 0, 10, 10}, nullptr, 0);
  Scripted.got.clear();
  // The request finds the window with class and title Quenzil and posts kNoticeCloseReader. It
  // arrives only when the queue is pumped.
  EXPECT_TRUE(HeadlessCloseRequest());
  EXPECT_TRUE(Scripted.got.empty()) << "posted, not sent";
  HeadlessPump();
  ASSERT_EQ(Scripted.got.size(), 1u);
  EXPECT_EQ(Scripted.got[0].window, main);
  EXPECT_EQ(Scripted.got[0].notice, kNoticeCloseReader);
}

}  // namespace

namespace {

// --- Modal loops ------------------------------------------------------------------------------

// A dialog or message box run while a quit or close request is queued or
// comes: the modal loop dispatches what is queued before it, ends at the
// request, and leaves the request to the main loop.
TEST_F(HeadlessWindows, AModalLoopEndsAtAQuitOrCloseRequestAndLeavesItToTheMainLoop) {
  enum class When { kBefore, kInScript };
  enum class What { kQuit, kClose };
  const struct {
    const char* name;
    What what;
    When when;
    bool box;  // a message box, else a dialog
  } cases[] = {
      {"a quit queued before a dialog", What::kQuit, When::kBefore, false},
      {"a quit posted in the dialog's script", What::kQuit, When::kInScript, false},
      {"a quit queued before a message box", What::kQuit, When::kBefore, true},
      {"a close request before a dialog", What::kClose, When::kBefore, false},
      {"a close request in the dialog's script", What::kClose, When::kInScript, false},
      {"a close request before a message box", What::kClose, When::kBefore, true},
  };
  // Registered once here; each case makes its own main window and destroys it at the end.
  ASSERT_TRUE(RegisterWindowClass({u"Quenzil", TestProcedure, 0, kWhiteBrush, false}));
  for (const auto& c : cases) {
    const char* name = c.name;
    const WindowHandle main = CreateWindow(u"Quenzil", u"Quenzil", kStyleVisible, {0, 0, 240, 320}, nullptr, 0);
    Scripted = Script{};
    // One scripted answer is queued. The message box case checks that it is not used while a quit
    // or close is pending.
    Headless().messageBoxAnswers = {kIdYes};
    auto request = [&] {
      if (c.what == What::kQuit) {
        PostQuit(4);
      } else {
        EXPECT_TRUE(HeadlessCloseRequest()) << name;
      }
    };
    // Queued before the request: the modal loop delivers it.
    EXPECT_TRUE(PostNotice(main, kNoticeCommand, 77, 0));
    // A request made before the dialog or box opens sits in the queue behind the command 77.
    if (c.when == When::kBefore) request();
    int scriptCalls = 0;
    Headless().dialogScript = [&](WindowHandle) {
      ++scriptCalls;
      request();
      // Where the request comes in the script, this pump is the turn of the dialog's loop that
      // reaches it.
      HeadlessPump();  // the dialog's loop turns
    };

    if (c.box) {
      // With a request pending, the box is expected to return kIdNo without taking the scripted
      // kIdYes.
      EXPECT_EQ(MessageBox(main, u"Remove Bookmark?", u"Bookmark", kMbYesNoCancel), kIdNo) << name;
      EXPECT_EQ(Headless().messageBoxAnswers.size(), 1u) << name << ": no scripted answer taken";
    } else {
      EXPECT_EQ(DialogBox(kTemplateChooser, main, TestProcedure, 0), kIdCancel) << name;
      const HeadlessDialogRun& run = Headless().dialogRuns.back();
      // Ended by its loop: no Cancel command, no script after the request.
      EXPECT_EQ(NoticesOf(run.dialog), (std::vector<uint32_t>{kNoticeInitDialog, kNoticeSize, kNoticeDestroy})) << name;
      // A request queued before the dialog stops it before the script runs. A request made in the
      // script allows that one call.
      EXPECT_EQ(scriptCalls, c.when == When::kInScript ? 1 : 0) << name;
    }
    std::vector<uint32_t> got = NoticesOf(main);
    // The modal loop delivered the command 77 ahead of the request but left the request itself
    // unhandled.
    EXPECT_EQ(got, (std::vector<uint32_t>{kNoticeCommand})) << name << ": the request is still queued";

    if (c.what == What::kQuit) {
      // The quit left in the queue ends the main loop with its code, 4.
      EXPECT_EQ(RunMessageLoop(), 4) << name;
    } else {
      // The close request arrives as kNoticeCloseReader in the main loop. The queue then runs dry,
      // so the loop gives -1.
      EXPECT_EQ(RunMessageLoop(), -1) << name;
      got = NoticesOf(main);
      EXPECT_EQ(got, (std::vector<uint32_t>{kNoticeCommand, kNoticeCloseReader})) << name << ": in the main loop";
    }
    // The next dialog runs its script again.
    scriptCalls = 0;
    // A fresh script replaces the one that captured `request`. Its single call shows that the
    // pending request did not carry over to the next dialog.
    Headless().dialogScript = [&](WindowHandle) { ++scriptCalls; };
    DialogBox(kTemplateChooser, main, TestProcedure, 0);
    EXPECT_EQ(scriptCalls, 1) << name;
    DestroyWindow(main);
  }
}

}  // namespace
