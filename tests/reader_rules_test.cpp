// The reader's scrolling as the user sees it: every scroll-bar request on
// both panes, in the middle of an article and at its ends; the scroll-bar
// page whatever the key and tap page settings say; taps and keys on either
// pane; which page settings halve a page; which Flags bits keep the scroll
// bars in step; the top lines written at exit; a section chosen again or
// not at all; a new font size; and stepping at the edges of the article
// range. Each view is checked on the surface: after a move the
// pane's pixels are those a full repaint of the window gives.
//
// Sections: places, extents and pixels; the fixture; scroll bars; taps and
// keys; page settings and the scroll bars' bits; what the exit writes; the
// chooser and the font dialog; stepping.
#include <algorithm>
#include <cstring>

#include "resources/ids.h"
#include "tests/reader_fixture.h"

namespace {

// --- Places, extents and pixels ----------------------------------------------------------

// A place in an article, resolved against the pane once it is laid out:
// a base, plus some units, plus some pages.
enum class At { Zero, Mid, Max, Units };
struct Spot {
  At at;
  int32_t plus = 0;
  int32_t pages = 0;
};
constexpr int32_t kMid = 12;  // well inside both articles, more than a page from the top

int32_t Resolve(Spot s, int32_t maxTop, int32_t units, int32_t page) {
  const int32_t base = s.at == At::Zero ? 0 : s.at == At::Mid ? kMid : s.at == At::Max ? maxTop : units;
  return base + s.plus + s.pages * page;
}

// The two articles' sizes at the window's first size, learnt from a first
// start: where the last page begins and how many units each has.
struct Extent {
  int32_t maxTop[2];
  int32_t units[2];
};

using Pixels = std::vector<Colour>;

Pixels Grab(const TextPane* p) {
  Pixels pixels;
  for (int32_t y = p->y; y < p->y + p->height; ++y) {
    for (int32_t x = p->x; x < p->x + p->width; ++x) pixels.push_back(GetPixel(p->surface, x, y));
  }
  return pixels;
}

// The pixels that differ between two grabs of one pane.
int32_t Differing(const Pixels& a, const Pixels& b) {
  if (a.size() != b.size()) return -1;
  int32_t n = 0;
  for (size_t k = 0; k < a.size(); ++k) n += a[k] != b[k] ? 1 : 0;
  return n;
}

bool SameArticle(const TextPane* pane, int32_t number) {
  ArticleBuffer expected = LoadArticle(number, nullptr);
  return expected && pane->article && pane->article.size == expected.size &&
         std::memcmp(pane->article.bytes.get(), expected.bytes.get(), expected.size) == 0;
}

// --- The fixture -------------------------------------------------------------------------

class ReaderRules : public ReaderTest {
 protected:
  // Starts page 3 with its commentary, the panes at the given top lines,
  // and paints it.
  void StartAt(int32_t top, int32_t bottom, uint32_t flags = kDefaultFlags) {
    StoreFace();
    StoreNumber(u"Lesson", 3);
    StoreNumber(u"Flags", flags);
    StoreNumber(u"LastPosition", static_cast<uint32_t>(top));
    StoreNumber(u"BottomSectionLastPosition", static_cast<uint32_t>(bottom));
    ASSERT_NE(Start(), nullptr);
    HeadlessPaint(window_);
    ASSERT_EQ(Reader.TopPane->topLine, top);
    ASSERT_EQ(Reader.BottomPane->topLine, bottom);
  }
  // A face chosen in an earlier run: no font dialog at start, whose choice
  // would draw the panes once more on their own.
  static void StoreFace() { Store(kProgramKey, u"FontName", kRegistryString, Wide(u"David CLM")); }
  Extent Measure() {
    StartAt(0, 0);
    Extent e{};
    if (HasFatalFailure()) return e;
    const TextPane* panes[2] = {Reader.TopPane, Reader.BottomPane};
    for (int i = 0; i < 2; ++i) {
      e.maxTop[i] = panes[i]->maxTopLine;
      e.units[i] = panes[i]->unitCount;
    }
    TearDown();
    SetUp();
    return e;
  }
  TextPane* Pane(bool bottom) const { return bottom ? Reader.BottomPane : Reader.TopPane; }
  WindowHandle Bar(bool bottom) const { return bottom ? Reader.BottomScrollBar : Reader.TopScrollBar; }
  void Scroll(WindowHandle bar, uint32_t request, int32_t position = 0) {
    const auto wParam = static_cast<uintptr_t>(request) | static_cast<uintptr_t>(static_cast<uint16_t>(position)) << 16;
    SendNotice(window_, kNoticeVerticalScroll, wParam, reinterpret_cast<intptr_t>(bar));
  }
  // Each pane shows what a repaint of the whole window from scratch shows,
  // and a pane that moved no longer shows what it showed before.
  void ExpectShown(const Pixels before[2], const bool moved[2]) {
    const Pixels after[2] = {Grab(Reader.TopPane), Grab(Reader.BottomPane)};
    InvalidateRect(window_, nullptr, true);
    HeadlessPaint(window_);
    const Pixels fresh[2] = {Grab(Reader.TopPane), Grab(Reader.BottomPane)};
    for (int i = 0; i < 2; ++i) {
      const char* which = i ? "bottom pane" : "top pane";
      EXPECT_EQ(Differing(after[i], fresh[i]), 0) << which << ": pixels that are not its current view";
      if (moved[i]) {
        EXPECT_GT(Differing(after[i], before[i]), 0) << which << ": still shows the old view";
      }
    }
  }
};

// --- Scroll bars -------------------------------------------------------------------------

// Every request the scroll bars send, on both panes: a line, a page, the
// thumb, the top, the bottom, in the middle of the article, at its top, on
// its last page and beyond it. A page is one unit less than the pane drew.
TEST_F(ReaderRules, ScrollBarRequestsOnEitherPaneAtEveryPlace) {
  struct Case {
    const char* what;
    uint32_t request;
    Spot position;  // for the thumb
    Spot start;
    Spot expected;
  };
  const Spot none{At::Zero};
  const Case cases[] = {
      {"line up", kScrollLineUp, none, {At::Mid}, {At::Mid, -1}},
      {"line up at the top", kScrollLineUp, none, {At::Zero}, {At::Zero}},
      {"line up beyond the last page", kScrollLineUp, none, {At::Max, 2}, {At::Max, 1}},
      {"line down", kScrollLineDown, none, {At::Mid}, {At::Mid, 1}},
      {"line down on the last page", kScrollLineDown, none, {At::Max}, {At::Max}},
      {"line down beyond the last page", kScrollLineDown, none, {At::Max, 2}, {At::Max, 2}},
      {"line down just above the last page", kScrollLineDown, none, {At::Max, -1}, {At::Max}},
      {"page up", kScrollPageUp, none, {At::Mid}, {At::Mid, 0, -1}},
      {"page up near the top", kScrollPageUp, none, {At::Zero, 3}, {At::Zero}},
      {"page up at the top", kScrollPageUp, none, {At::Zero}, {At::Zero}},
      {"page down", kScrollPageDown, none, {At::Mid}, {At::Mid, 0, 1}},
      {"page down from just above the last page", kScrollPageDown, none, {At::Max, -1}, {At::Max, -1, 1}},
      {"page down on the last page", kScrollPageDown, none, {At::Max}, {At::Max}},
      {"thumb released", kScrollThumbPosition, {At::Zero, 30}, {At::Mid}, {At::Zero, 30}},
      {"thumb dragged up", kScrollThumbTrack, {At::Zero, 5}, {At::Mid}, {At::Zero, 5}},
      {"thumb where it is", kScrollThumbPosition, {At::Mid}, {At::Mid}, {At::Mid}},
      {"thumb to the last unit", kScrollThumbTrack, {At::Units}, {At::Mid}, {At::Units}},
      {"thumb past the last unit", kScrollThumbTrack, {At::Units, 1}, {At::Mid}, {At::Max}},
      {"thumb far past the end", kScrollThumbPosition, {At::Zero, 30000}, {At::Zero}, {At::Max}},
      {"thumb above the top", kScrollThumbTrack, {At::Zero, -5}, {At::Mid}, {At::Zero}},
      {"thumb down from the last page", kScrollThumbTrack, {At::Max, 3}, {At::Max}, {At::Max}},
      {"thumb up from beyond the last page", kScrollThumbPosition, {At::Max, -4}, {At::Max, 2}, {At::Max, -4}},
      {"to the top", kScrollTop, none, {At::Mid}, {At::Zero}},
      {"to the top at the top", kScrollTop, none, {At::Zero}, {At::Zero}},
      {"to the top from beyond the last page", kScrollTop, none, {At::Max, 2}, {At::Zero}},
      {"to the bottom: one line", kScrollBottom, none, {At::Mid}, {At::Mid, 1}},
      {"to the bottom on the last page", kScrollBottom, none, {At::Max}, {At::Max}},
      {"end of scrolling", kScrollEnd, none, {At::Mid}, {At::Mid}},
      {"a request the bars never send", 9, none, {At::Mid}, {At::Mid}},
  };
  const Extent extent = Measure();
  ASSERT_FALSE(HasFatalFailure());
  for (bool bottom : {false, true}) {
    const int i = bottom ? 1 : 0;
    ASSERT_GT(extent.maxTop[i], kMid + 20) << "the article is long enough to scroll";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(bottom ? "bottom pane: " : "top pane: ") + c.what);
      TearDown();
      SetUp();
      const int32_t start = Resolve(c.start, extent.maxTop[i], extent.units[i], 0);
      const int32_t otherStart = 7;
      StartAt(bottom ? otherStart : start, bottom ? start : otherStart);
      if (HasFatalFailure()) return;
      TextPane* pane = Pane(bottom);
      TextPane* other = Pane(!bottom);
      const int32_t page = pane->drawnUnits - 1;
      ASSERT_GT(page, 2);
      const int32_t expected = Resolve(c.expected, pane->maxTopLine, pane->unitCount, page);
      ASSERT_LE(expected, pane->unitCount) << "a case that the article cannot show";
      const int32_t position = Resolve(c.position, pane->maxTopLine, pane->unitCount, page);

      const Pixels before[2] = {Grab(Reader.TopPane), Grab(Reader.BottomPane)};
      ClearDrawnTexts(pane->surface);
      Scroll(Bar(bottom), c.request, position);

      EXPECT_EQ(pane->topLine, expected);
      EXPECT_EQ(other->topLine, otherStart);
      EXPECT_EQ(Reader.FocusedPane, pane);
      EXPECT_EQ(Reader.ActiveScrollBar, Bar(bottom));
      const HeadlessScrollBar& bar = HeadlessScrollBarOf(Bar(bottom));
      EXPECT_EQ(bar.position, expected);
      EXPECT_EQ(bar.maximum, pane->maxTopLine);
      const bool moved = expected != start;
      // Nothing is drawn when the top line stays.
      if (!moved) {
        EXPECT_TRUE(DrawnTexts(pane->surface).empty());
      }
      const bool movedPanes[2] = {!bottom && moved, bottom && moved};
      ExpectShown(before, movedPanes);
    }
  }
}

// The scroll bars page by one unit less than the pane drew, whatever the
// key and tap page settings say, and report no page size of their own: the
// thumb reaches the last page.
TEST_F(ReaderRules, TheScrollBarPageIgnoresThePageSettings) {
  struct Case {
    uint32_t keyField, tapField;
    int32_t width, height;
    int32_t share;
  };
  const Case cases[] = {
      {1, 1, 240, 320, 12}, {2, 1, 240, 320, 12}, {4, 4, 240, 320, 12}, {2, 2, 240, 480, 13},
      {4, 2, 320, 400, 23}, {0, 4, 240, 200, 12}, {7, 0, 240, 480, 34}, {4, 1, 240, 400, 14},
  };
  for (const Case& c : cases) {
    for (bool bottom : {false, true}) {
      for (uint32_t request : {kScrollPageDown, kScrollPageUp}) {
        SCOPED_TRACE(testing::Message() << "key field " << c.keyField << ", tap field " << c.tapField << ", " << c.width
                                        << " x " << c.height << ", share " << c.share
                                        << (bottom ? ", bottom pane" : ", top pane")
                                        << (request == kScrollPageDown ? ", page down" : ", page up"));
        TearDown();
        SetUp();
        const uint32_t flags = (kDefaultFlags & ~0x7700000u) | c.keyField << 20 | c.tapField << 24;
        const int32_t start = request == kScrollPageDown ? 3 : 25;
        StoreNumber(u"BottomSection", static_cast<uint32_t>(c.share));
        StartAt(bottom ? 0 : start, bottom ? start : 0, flags);
        if (HasFatalFailure()) return;
        HeadlessResize(window_, c.width, c.height);
        HeadlessPaint(window_);
        TextPane* pane = Pane(bottom);
        const int32_t page = pane->drawnUnits - 1;
        // A page that differs from half of what was drawn, and fits.
        ASSERT_GT(page, 2);
        if (request == kScrollPageDown) {
          ASSERT_LE(start + page, pane->maxTopLine);
        } else {
          ASSERT_LE(page, start);
          ASSERT_LE(start, pane->maxTopLine);
        }
        Scroll(Bar(bottom), request);
        const int32_t expected = request == kScrollPageDown ? start + page : start - page;
        EXPECT_EQ(pane->topLine, expected);
        const HeadlessScrollBar& bar = HeadlessScrollBarOf(Bar(bottom));
        EXPECT_EQ(bar.position, expected);
        EXPECT_EQ(bar.page, 0);
        EXPECT_EQ(bar.maximum, pane->maxTopLine);
      }
    }
  }
}

// --- Taps and keys -----------------------------------------------------------------------

// A tap pages the pane it falls on, back above the middle and forward from
// it, by the tap page; either pane then shows its new view, the commentary
// as well as the main text.
TEST_F(ReaderRules, TapsPageEitherPaneAndShowTheNewView) {
  struct Case {
    const char* what;
    bool bottom;
    uint32_t tapField;
    bool forward;
    Spot start;
    Spot expected;  // pages: the tap page
  };
  const Case cases[] = {
      {"commentary, forward", true, 1, true, {At::Mid}, {At::Mid, 0, 1}},
      {"commentary, back", true, 1, false, {At::Mid}, {At::Mid, 0, -1}},
      {"commentary, half pages forward", true, 4, true, {At::Mid}, {At::Mid, 0, 1}},
      {"commentary, back near the top", true, 1, false, {At::Zero, 2}, {At::Zero}},
      {"commentary, back at the top", true, 1, false, {At::Zero}, {At::Zero}},
      {"commentary, forward on the last page", true, 1, true, {At::Max}, {At::Max}},
      {"commentary, forward just above the last page", true, 1, true, {At::Max, -1}, {At::Max, -1, 1}},
      {"main text, forward", false, 1, true, {At::Mid}, {At::Mid, 0, 1}},
      {"main text, half pages back", false, 2, false, {At::Mid}, {At::Mid, 0, -1}},
      {"main text, back at the top", false, 1, false, {At::Zero}, {At::Zero}},
      {"main text, forward on the last page", false, 1, true, {At::Max}, {At::Max}},
  };
  const Extent extent = Measure();
  ASSERT_FALSE(HasFatalFailure());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const int i = c.bottom ? 1 : 0;
    const int32_t start = Resolve(c.start, extent.maxTop[i], extent.units[i], 0);
    const int32_t otherStart = 5;
    StartAt(c.bottom ? otherStart : start, c.bottom ? start : otherStart,
            (kDefaultFlags & ~0x7000000u) | c.tapField << 24);
    if (HasFatalFailure()) return;
    TextPane* pane = Pane(c.bottom);
    const int32_t page = (c.tapField == 2 || c.tapField == 4) ? pane->drawnUnits / 2 : pane->drawnUnits - 1;
    ASSERT_GT(page, 2);
    const int32_t expected = Resolve(c.expected, pane->maxTopLine, pane->unitCount, page);
    ASSERT_LE(expected, pane->unitCount);

    const Pixels before[2] = {Grab(Reader.TopPane), Grab(Reader.BottomPane)};
    Tap(pane->x + 10, pane->y + pane->height / 2 + (c.forward ? 10 : -10));
    EXPECT_EQ(pane->topLine, expected);
    EXPECT_EQ(Pane(!c.bottom)->topLine, otherStart);
    EXPECT_EQ(Reader.FocusedPane, pane);
    EXPECT_EQ(HeadlessScrollBarOf(Bar(c.bottom)).position, expected);
    const bool moved[2] = {!c.bottom && expected != start, c.bottom && expected != start};
    ExpectShown(before, moved);
  }
}

// Keys act on the acting pane from wherever it stands; the bottom pane
// becomes the acting pane when its scroll bar is let go.
TEST_F(ReaderRules, KeysMoveTheActingPaneFromAnywhere) {
  struct Case {
    const char* what;
    bool bottom;
    uint32_t keyField;
    uint32_t key;
    Spot start;
    Spot expected;  // pages: the key page
  };
  const Case cases[] = {
      {"Page Down", false, 1, kKeyPageDown, {At::Mid}, {At::Mid, 0, 1}},
      {"Page Down, half pages", false, 4, kKeyPageDown, {At::Mid}, {At::Mid, 0, 1}},
      {"Page Down on the commentary", true, 1, kKeyPageDown, {At::Mid}, {At::Mid, 0, 1}},
      {"Page Up on the commentary, half pages", true, 2, kKeyPageUp, {At::Mid}, {At::Mid, 0, -1}},
      {"Page Up near the top", false, 1, kKeyPageUp, {At::Zero, 2}, {At::Zero}},
      {"Home on the commentary", true, 1, kKeyHome, {At::Mid}, {At::Zero}},
      {"Home on the commentary at its top", true, 1, kKeyHome, {At::Zero}, {At::Zero}},
      {"End from the top", false, 1, kKeyEnd, {At::Zero}, {At::Max}},
      {"End from near the top: beyond the last page", false, 1, kKeyEnd, {At::Zero, 3}, {At::Max, 3}},
      {"End on the commentary from the middle", true, 1, kKeyEnd, {At::Mid}, {At::Max}},
      {"End on the last page", true, 1, kKeyEnd, {At::Max}, {At::Max}},
      {"Down on the commentary", true, 1, kKeyDown, {At::Mid}, {At::Mid, 1}},
      {"Down on the last page", true, 1, kKeyDown, {At::Max}, {At::Max}},
      {"Up beyond the last page", true, 1, kKeyUp, {At::Max, 2}, {At::Max, 1}},
      {"Up at the top", false, 1, kKeyUp, {At::Zero}, {At::Zero}},
  };
  const Extent extent = Measure();
  ASSERT_FALSE(HasFatalFailure());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const int i = c.bottom ? 1 : 0;
    const int32_t start = Resolve(c.start, extent.maxTop[i], extent.units[i], 0);
    const int32_t otherStart = 5;
    StartAt(c.bottom ? otherStart : start, c.bottom ? start : otherStart,
            (kDefaultFlags & ~0x700000u) | c.keyField << 20);
    if (HasFatalFailure()) return;
    if (c.bottom) Scroll(Reader.BottomScrollBar, kScrollEnd);
    TextPane* pane = Pane(c.bottom);
    ASSERT_EQ(pane->topLine, start);
    const int32_t page = (c.keyField == 2 || c.keyField == 4) ? pane->drawnUnits / 2 : pane->drawnUnits - 1;
    ASSERT_GT(page, 2);
    const int32_t expected = Resolve(c.expected, pane->maxTopLine, pane->unitCount, page);
    ASSERT_LE(expected, pane->unitCount);

    const Pixels before[2] = {Grab(Reader.TopPane), Grab(Reader.BottomPane)};
    ClearDrawnTexts(pane->surface);
    Key(c.key);
    EXPECT_EQ(pane->topLine, expected);
    EXPECT_EQ(Pane(!c.bottom)->topLine, otherStart);
    EXPECT_EQ(HeadlessScrollBarOf(Bar(c.bottom)).position, expected);
    if (expected == start) {
      EXPECT_TRUE(DrawnTexts(pane->surface).empty());
    }
    const bool moved[2] = {!c.bottom && expected != start, c.bottom && expected != start};
    ExpectShown(before, moved);
  }
}

// --- Page settings and the scroll bars' bits ---------------------------------------------

// The key and the tap page settings halve the page for the values 2 and 4
// only; any other value of the field pages by one unit less than the pane
// drew.
TEST_F(ReaderRules, OnlyTwoAndFourMakeHalfPages) {
  for (bool tap : {false, true}) {
    for (uint32_t field = 0; field < 8; ++field) {
      SCOPED_TRACE(testing::Message() << (tap ? "tap" : "key") << " page field " << field);
      TearDown();
      SetUp();
      const uint32_t shift = tap ? 24 : 20;
      StartAt(kMid, 0, (kDefaultFlags & ~(7u << shift)) | field << shift);
      if (HasFatalFailure()) return;
      TextPane* pane = Reader.TopPane;
      const int32_t drawn = pane->drawnUnits;
      ASSERT_GT(drawn, 3);  // half of it and one less differ
      if (tap) {
        Tap(pane->x + 10, pane->y + pane->height - 2);
      } else {
        Key(kKeyPageDown);
      }
      const int32_t expected = kMid + (field == 2 || field == 4 ? drawn / 2 : drawn - 1);
      EXPECT_EQ(pane->topLine, expected);
      EXPECT_EQ(HeadlessScrollBarOf(Reader.TopScrollBar).position, expected);
    }
  }
}

// The scroll bars follow the panes when either of the two scroll-bar bits
// of the Flags word is set; with both clear they keep their first state.
TEST_F(ReaderRules, EitherScrollBarBitKeepsTheBarsInStep) {
  for (uint32_t bits : {0x00u, 0x40u, 0x80u, 0xC0u}) {
    SCOPED_TRACE(testing::Message() << "bits " << bits);
    TearDown();
    SetUp();
    StartAt(kMid, 7, (kDefaultFlags & ~0xC0u) | bits);
    if (HasFatalFailure()) return;
    Key(kKeyDown);
    Scroll(Reader.BottomScrollBar, kScrollLineDown);
    const bool follow = bits != 0;
    const HeadlessScrollBar& top = HeadlessScrollBarOf(Reader.TopScrollBar);
    const HeadlessScrollBar& bottom = HeadlessScrollBarOf(Reader.BottomScrollBar);
    EXPECT_EQ(Reader.TopPane->topLine, kMid + 1);
    EXPECT_EQ(Reader.BottomPane->topLine, 8);
    EXPECT_EQ(top.position, follow ? kMid + 1 : 0);
    EXPECT_EQ(top.maximum, follow ? Reader.TopPane->maxTopLine : 0);
    EXPECT_EQ(bottom.position, follow ? 8 : 0);
    EXPECT_EQ(bottom.maximum, follow ? Reader.BottomPane->maxTopLine : 0);
  }
}

// --- What the exit writes ----------------------------------------------------------------

// At exit each pane's top line is written as it is then, not as it was read
// at start.
TEST_F(ReaderRules, TheTopLinesWrittenAtExitAreThePanesOwn) {
  enum Action { kNothing, kBottomLineDown, kBottomToTop, kBottomThumb, kBottomTap, kTopDown, kTopHome, kNextPage };
  struct Case {
    const char* what;
    Action action;
    uint32_t top, bottom;  // written; 1000 + k: the stored value and k pages of the bottom pane
  };
  const Case cases[] = {
      {"nothing done", kNothing, 5, 7},
      {"the commentary a line down", kBottomLineDown, 5, 8},
      {"the commentary to its top", kBottomToTop, 5, 0},
      {"the commentary's thumb", kBottomThumb, 5, 3},
      {"a tap on the commentary", kBottomTap, 5, 1001},
      {"the main text a line down", kTopDown, 6, 7},
      {"the main text to its top", kTopHome, 0, 7},
      {"the next page", kNextPage, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    StartAt(5, 7);
    if (HasFatalFailure()) return;
    const int32_t page = Reader.BottomPane->drawnUnits - 1;
    switch (c.action) {
      case kNothing: break;
      case kBottomLineDown: Scroll(Reader.BottomScrollBar, kScrollLineDown); break;
      case kBottomToTop: Scroll(Reader.BottomScrollBar, kScrollTop); break;
      case kBottomThumb: Scroll(Reader.BottomScrollBar, kScrollThumbPosition, 3); break;
      case kBottomTap: Tap(Reader.BottomPane->x + 10, Reader.BottomPane->y + Reader.BottomPane->height - 2); break;
      case kTopDown: Key(kKeyDown); break;
      case kTopHome: Key(kKeyHome); break;
      case kNextPage: Key(kKeyRight); break;
    }
    ASSERT_EQ(Exit(), 0);
    const uint32_t bottom = c.bottom >= 1000 ? 7 + (c.bottom - 1000) * static_cast<uint32_t>(page) : c.bottom;
    EXPECT_EQ(StoredNumber(u"LastPosition"), c.top);
    EXPECT_EQ(StoredNumber(u"BottomSectionLastPosition"), bottom);
  }
}

// --- The chooser and the font dialog -----------------------------------------------------

// A choice in "Choose Section" of the page already shown, OK or Cancel
// changes nothing: both panes stay where they stood and nothing is drawn.
// Another page is shown from the top of both panes.
TEST_F(ReaderRules, OnlyAnotherChosenPageMovesThePanes) {
  enum User { kOk, kCancel, kTapCurrent, kTapNext };
  struct Case {
    const char* what;
    User user;
    uint16_t shown;
  };
  const Case cases[] = {
      {"OK", kOk, 3}, {"Cancel", kCancel, 3}, {"the page shown", kTapCurrent, 3}, {"the next page", kTapNext, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    StartAt(20, 7);
    if (HasFatalFailure()) return;
    const Pixels before[2] = {Grab(Reader.TopPane), Grab(Reader.BottomPane)};
    ClearDrawnTexts(Reader.TopPane->surface);
    // Page 3 is current: its heading is 20 pixels high, then pages 3 and 5
    // take 16 each; an entry's glyph stands 26 pixels left of the right edge.
    Headless().dialogScript = [&c](WindowHandle dialog) {
      const auto tap = [dialog](int32_t y) {
        SendNotice(dialog, kNoticeStylusDown, 0,
                   static_cast<intptr_t>(uint32_t{240 - 20} | static_cast<uint32_t>(y) << 16));
      };
      switch (c.user) {
        case kOk: SendNotice(dialog, kNoticeCommand, kIdOk, 0); break;
        case kCancel: SendNotice(dialog, kNoticeCommand, kIdCancel, 0); break;
        case kTapCurrent: tap(20 + 8); break;
        case kTapNext: tap(20 + 16 + 8); break;
      }
    };
    Command(kCommandIndex);
    Headless().dialogScript = nullptr;
    ASSERT_FALSE(Headless().dialogRuns.empty());
    EXPECT_EQ(Reader.Lesson, c.shown);
    const bool moved = c.shown != 3;
    EXPECT_TRUE(SameArticle(Reader.TopPane, c.shown));
    EXPECT_TRUE(SameArticle(Reader.BottomPane, c.shown + 1));
    EXPECT_EQ(Reader.TopPane->topLine, moved ? 0 : 20);
    EXPECT_EQ(Reader.BottomPane->topLine, moved ? 0 : 7);
    EXPECT_EQ(DrawnTexts(Reader.TopPane->surface).empty(), !moved);
    const bool movedPanes[2] = {moved, moved};
    ExpectShown(before, movedPanes);
  }
}

// A size chosen in the font dialog redraws both panes in the new size at
// once; a cancelled dialog draws nothing.
TEST_F(ReaderRules, AChosenFontSizeRedrawsBothPanes) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    TearDown();
    SetUp();
    StartAt(20, 7);
    if (HasFatalFailure()) return;
    SurfaceHandle surface = Reader.TopPane->surface;
    ClearDrawnTexts(surface);
    Headless().dialogScript = [ok](WindowHandle dialog) {
      const WindowHandle sizes = GetDialogItem(dialog, kControlSizeList);
      const std::vector<std::u16string>& entries = HeadlessWindowOf(sizes).items;
      const auto at = std::find(entries.begin(), entries.end(), u"20");
      ASSERT_NE(at, entries.end());
      HeadlessSelect(sizes, static_cast<int32_t>(at - entries.begin()));
      SendNotice(dialog, kNoticeCommand, ok ? kIdOk : kIdCancel, 0);
    };
    Command(kCommandFont);
    Headless().dialogScript = nullptr;
    EXPECT_EQ(Reader.FontSpec.FontSize, ok ? 20 : 0);
    int32_t top = 0, bottom = 0;
    for (const DrawnText& t : DrawnTexts(surface)) {
      // Size 20: plain text 20 high, the large style 25, the small one 15.
      EXPECT_TRUE(t.height == 20 || t.height == 25 || t.height == 15) << t.height;
      const TextPane* p = Reader.TopPane;
      const TextPane* q = Reader.BottomPane;
      top += t.y >= p->y && t.y < p->y + p->height ? 1 : 0;
      bottom += t.y >= q->y && t.y < q->y + q->height ? 1 : 0;
    }
    EXPECT_EQ(top > 0, ok);
    EXPECT_EQ(bottom > 0, ok);
    // The panes keep their places in their articles.
    EXPECT_EQ(Reader.TopPane->topLine, 20);
    EXPECT_EQ(Reader.BottomPane->topLine, 7);
  }
}

// --- Stepping ----------------------------------------------------------------------------

// Stepping wraps only past the ends of the range, and shows both panes
// from their first line whatever they showed before. A page without a
// commentary leaves the old commentary where it stood.
TEST_F(ReaderRules, SteppingStartsBothPanesAtTheirTop) {
  struct Case {
    uint32_t stored;
    uint32_t key;
    uint16_t shown;
    int32_t commentary;     // the article the bottom pane shows
    int32_t commentaryTop;  // and its top line
  };
  const Case cases[] = {
      {3, kKeyLeft, 1, 2, 0},     {5, kKeyRight, 7, 8, 0},       {413, kKeyRight, 1, 2, 0}, {1, kKeyLeft, 413, 414, 0},
      {2, kKeyLeft, 413, 414, 0}, {412, kKeyRight, 414, 413, 7}, {414, kKeyRight, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << (c.key == kKeyLeft ? " back" : " forward"));
    TearDown();
    SetUp();
    StoreFace();
    StoreNumber(u"Lesson", c.stored);
    StoreNumber(u"LastPosition", 5);
    StoreNumber(u"BottomSectionLastPosition", 7);
    ASSERT_NE(Start(), nullptr);
    HeadlessPaint(window_);
    ASSERT_EQ(Reader.TopPane->topLine, 5);
    ASSERT_EQ(Reader.BottomPane->topLine, 7);
    const Pixels before[2] = {Grab(Reader.TopPane), Grab(Reader.BottomPane)};
    Headless().messageBoxes.clear();
    Key(c.key);
    EXPECT_EQ(Reader.Lesson, c.shown);
    EXPECT_TRUE(SameArticle(Reader.TopPane, c.shown));
    EXPECT_TRUE(SameArticle(Reader.BottomPane, c.commentary));
    EXPECT_EQ(Reader.TopPane->topLine, 0);
    EXPECT_EQ(Reader.BottomPane->topLine, c.commentaryTop);
    EXPECT_EQ(HeadlessScrollBarOf(Reader.TopScrollBar).position, 0);
    EXPECT_EQ(HeadlessScrollBarOf(Reader.BottomScrollBar).position, c.commentaryTop);
    EXPECT_EQ(Headless().messageBoxes.size(), c.commentary == c.shown + 1 ? 0u : 1u);
    const bool moved[2] = {true, c.commentary == c.shown + 1};
    ExpectShown(before, moved);
  }
}

}  // namespace
