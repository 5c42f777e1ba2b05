// The reader's main window for assistive technology and the keyboard, on the
// headless backend: its two text parts with their names, places, acting
// part and text; the changes told for a page step, a scroll, Tab and a
// search hit; Tab switching the acting pane; the focus frame; bringing a
// character into view; the scroll bars' names.
//
// Sections: the fixture; the parts; Tab; changes; the focus frame; a
// character brought into view.
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "export/export.h"
#include "platform/memory.h"
#include "platform/window_records.h"
#include "resources/ids.h"
#include "search/search.h"
#include "tests/pane_fixture.h"
#include "tests/reader_fixture.h"

namespace {

// --- The fixture -------------------------------------------------------------------------------

struct Told {
  int32_t part;
  uint8_t change;
  bool operator==(const Told&) const = default;
};

void PrintTo(const Told& t, std::ostream* os) { *os << "{part " << t.part << ", change " << int{t.change} << "}"; }

Rect RectOf(const TextPane* p) { return {p->x, p->y, p->x + p->width, p->y + p->height}; }

bool Same(const Rect& a, const Rect& b) { return a == b; }

class Accessible : public ReaderTest {
 protected:
  // Page 3 and its commentary, painted, with a face chosen in an earlier
  // run (no font dialog at start).
  void StartReader() {
    Store(kProgramKey, u"FontName", kRegistryString, Wide(u"David CLM"));
    StoreNumber(u"Lesson", 3);
    ASSERT_NE(Start(), nullptr);
    HeadlessPaint(window_);
    source_ = LiveRecord(window_)->accessibleSource;
    ASSERT_NE(source_, nullptr);
    HeadlessAccessibleNotices().clear();
  }

  void ShiftTab() { SendNotice(window_, kNoticeKeyDown, kKeyTab, 1); }

  AccessiblePart Part(int32_t part) const {
    AccessiblePart out;
    EXPECT_TRUE(source_->describePart(window_, part, &out));
    return out;
  }
  AccessibleText Text(int32_t part) const {
    AccessibleText out;
    EXPECT_TRUE(source_->describeText(window_, part, &out));
    return out;
  }
  // What was told since the last call, for the main window.
  static std::vector<Told> TakeTold(WindowHandle window) {
    std::vector<Told> told;
    for (const HeadlessAccessibleNotice& n : HeadlessAccessibleNotices()) {
      EXPECT_EQ(n.window, window);
      EXPECT_EQ(n.item, -1);
      told.push_back({n.part, n.change});
    }
    HeadlessAccessibleNotices().clear();
    return told;
  }
  // The font dialog, answered with a size of 20 (for kControlSizeList) or a
  // letter base's button, then OK or Cancel.
  void ChooseFont(uint16_t control, bool ok) {
    Headless().dialogScript = [control, ok](WindowHandle dialog) {
      if (control == kControlSizeList) {
        const WindowHandle sizes = GetDialogItem(dialog, kControlSizeList);
        const std::vector<std::u16string>& entries = HeadlessWindowOf(sizes).items;
        const auto at = std::find(entries.begin(), entries.end(), u"20");
        ASSERT_NE(at, entries.end());
        HeadlessSelect(sizes, static_cast<int32_t>(at - entries.begin()));
      } else {
        HeadlessClick(GetDialogItem(dialog, control));
      }
      SendNotice(dialog, kNoticeCommand, ok ? kIdOk : kIdCancel, 0);
    };
    Command(kCommandFont);
    Headless().dialogScript = nullptr;
  }
  std::optional<Rect> Frame() const { return LiveRecord(window_)->keyboardFocus; }
  void ScrollBar(WindowHandle bar, uint32_t request) {
    SendNotice(window_, kNoticeVerticalScroll, request, reinterpret_cast<intptr_t>(bar));
  }

  const AccessibleSource* source_ = nullptr;
};

std::u16string Slice(const std::u16string& text, int32_t start, int32_t end) {
  return start <= end ? text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)) : u"(reversed)";
}

// --- The parts ---------------------------------------------------------------------------------

// Two text parts, the page and its commentary, where the panes lie; the
// acting pane's part is focused; each reads its article as Copy gives it,
// from the top of the text while the pane shows its top. With no
// commentary shown its part stays, empty. The scroll bars are named after
// the panes they scroll.
TEST_F(Accessible, TwoTextPartsWhereThePanesLie) {
  StartReader();
  ASSERT_EQ(source_->partCount(window_), 2);
  const struct {
    int32_t part;
    const char16_t* name;
    TextPane* pane;
  } parts[] = {{0, u"Text", Reader.TopPane}, {1, u"Commentary", Reader.BottomPane}};
  for (const auto& p : parts) {
    SCOPED_TRACE(p.part);
    const AccessiblePart part = Part(p.part);
    EXPECT_EQ(part.kind, kAccessibleText);
    EXPECT_EQ(part.name, p.name);
    EXPECT_TRUE(Same(part.rect, RectOf(p.pane)));
    EXPECT_EQ(part.state, p.part == 0 ? kAccessibleFocused : 0);
    const AccessibleText text = Text(p.part);
    EXPECT_EQ(text.text, CopiedText(p.pane->article));
    EXPECT_EQ(text.visibleStart, 0);
    EXPECT_GT(text.visibleEnd, 10);
    EXPECT_LT(text.visibleEnd, static_cast<int32_t>(text.text.size()));
    EXPECT_EQ(text.selectionStart, text.selectionEnd);
  }
  EXPECT_EQ(LiveRecord(Reader.TopScrollBar)->accessibleName, u"Text");
  EXPECT_EQ(LiveRecord(Reader.BottomScrollBar)->accessibleName, u"Commentary");

  // A scroll bar's use makes its pane the acting one.
  ScrollBar(Reader.BottomScrollBar, kScrollLineDown);
  EXPECT_EQ(Part(0).state, 0);
  EXPECT_EQ(Part(1).state, kAccessibleFocused);

  Command(kCommandShareNone);
  EXPECT_TRUE(RectIsEmpty(Part(1).rect));
  EXPECT_EQ(Part(1).name, u"Commentary");
  EXPECT_TRUE(Same(Part(0).rect, RectOf(Reader.TopPane)));
}

// --- Tab ---------------------------------------------------------------------------------------

// Tab and Shift+Tab make the other pane the acting one, as its scroll bar
// would: Page Down then scrolls that pane alone. With no commentary shown
// the page stays the acting pane, and becomes it again.
TEST_F(Accessible, TabSwitchesTheActingPane) {
  StartReader();
  TextPane* top = Reader.TopPane;
  TextPane* bottom = Reader.BottomPane;
  struct Step {
    const char* what;
    std::function<void()> act;
    TextPane* acting;
  };
  const Step steps[] = {{"Tab", [&] { Key(kKeyTab); }, bottom},
                        {"Tab again", [&] { Key(kKeyTab); }, top},
                        {"Shift+Tab", [&] { ShiftTab(); }, bottom},
                        {"Shift+Tab again", [&] { ShiftTab(); }, top}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(Reader.FocusedPane, s.acting);
    EXPECT_EQ(Reader.ActiveScrollBar, s.acting == bottom ? Reader.BottomScrollBar : Reader.TopScrollBar);
    TextPane* other = s.acting == bottom ? top : bottom;
    const uint16_t before = s.acting->topLine;
    const uint16_t otherBefore = other->topLine;
    Key(kKeyPageDown);
    EXPECT_GT(s.acting->topLine, before);
    EXPECT_EQ(other->topLine, otherBefore);
    EXPECT_EQ(HeadlessScrollBarOf(s.acting == bottom ? Reader.BottomScrollBar : Reader.TopScrollBar).position,
              s.acting->topLine);
  }

  Key(kKeyTab);
  ASSERT_EQ(Reader.FocusedPane, bottom);
  Command(kCommandShareNone);
  for (const char* what : {"from the hidden commentary", "on the page"}) {
    SCOPED_TRACE(what);
    Key(kKeyTab);
    EXPECT_EQ(Reader.FocusedPane, top);
    EXPECT_EQ(Reader.ActiveScrollBar, Reader.TopScrollBar);
  }
  Command(kCommandShareHalf);
  Key(kKeyTab);
  EXPECT_EQ(Reader.FocusedPane, bottom);
}

// --- Changes -----------------------------------------------------------------------------------

// What listeners are told, and only that: a page step gives both parts new
// text; a scroll moves one part's view; Tab moves the focus to the other
// part; bringing a character into view scrolls; a new share moves the view
// of both (their places change); a new font or letter base gives both new
// text, and a cancelled font dialog nothing.
TEST_F(Accessible, ChangesAreToldOnceEach) {
  StartReader();
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<Told> told;
  };
  const Case cases[] = {
      {"a page step", [&] { Key(kKeyRight); }, {{0, kAccessibleTextChanged}, {1, kAccessibleTextChanged}}},
      {"the previous page",
       [&] { Command(kCommandPreviousArticle); },
       {{0, kAccessibleTextChanged}, {1, kAccessibleTextChanged}}},
      {"a line down", [&] { Key(kKeyDown); }, {{0, kAccessibleScrolled}}},
      {"Tab", [&] { Key(kKeyTab); }, {{1, kAccessibleFocusChanged}}},
      {"a page down on the commentary", [&] { Key(kKeyPageDown); }, {{1, kAccessibleScrolled}}},
      {"the page's scroll bar",
       [&] { ScrollBar(Reader.TopScrollBar, kScrollLineDown); },
       {{0, kAccessibleScrolled}, {0, kAccessibleFocusChanged}}},
      {"a character brought into view",
       [&] {
         const AccessibleText text = Text(1);
         ASSERT_LT(text.visibleEnd + 100, static_cast<int32_t>(text.text.size()));
         EXPECT_TRUE(source_->act(window_, 1, text.visibleEnd + 100, kAccessibleShowCharacter));
       },
       {{1, kAccessibleScrolled}}},
      {"nothing moves at the top",
       [&] {
         Key(kKeyHome);
         HeadlessAccessibleNotices().clear();
         Key(kKeyUp);
       },
       {}},
      {"a new share", [&] { Command(kCommandShareQuarter); }, {{0, kAccessibleScrolled}, {1, kAccessibleScrolled}}},
      {"a new font size",
       [&] { ChooseFont(kControlSizeList, true); },
       {{0, kAccessibleTextChanged}, {1, kAccessibleTextChanged}}},
      {"the letters of the code page",
       [&] { ChooseFont(kControlCodePageBase, true); },
       {{0, kAccessibleTextChanged}, {1, kAccessibleTextChanged}}},
      {"the font dialog cancelled", [&] { ChooseFont(kControlUnicodeBase, false); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_EQ(TakeTold(window_), c.told);
  }
}

// A search hit highlights the word in its pane: that part is told of the
// new selection, and the selection reads the word in reading order.
TEST_F(Accessible, ASearchHitIsTheSelectionOfItsPart) {
  StartReader();
  // A word of three letters from well down the commentary of the page after next.
  Key(kKeyRight);
  Key(kKeyRight);
  const std::u16string text = Text(1).text;
  size_t at = text.size() / 2;
  auto letter = [](char16_t c) { return c >= 0x5D0 && c <= 0x5EA; };
  while (at + 3 < text.size() && !(letter(text[at]) && letter(text[at + 1]) && letter(text[at + 2]))) ++at;
  ASSERT_LT(at + 3, text.size());
  const std::u16string word = text.substr(at, 3);
  // The pattern is stored as the text is: the word read backwards, in the letter code.
  std::memset(Reader.SearchString, 0, sizeof Reader.SearchString);
  for (size_t k = 0; k < 3; ++k) Reader.SearchString[k] = static_cast<uint8_t>(0x61 + (word[2 - k] - 0x5D0));
  Key(kKeyLeft);
  Key(kKeyLeft);
  HeadlessAccessibleNotices().clear();

  Key(kKeyReturn);  // Enter: search again
  // The word may stand earlier in the volume, on a page as well as in a commentary.
  const int32_t part = Reader.FocusedPane == Reader.BottomPane ? 1 : 0;
  const AccessibleText hit = Text(part);
  EXPECT_EQ(Slice(hit.text, hit.selectionStart, hit.selectionEnd), word);
  EXPECT_LE(hit.visibleStart, hit.selectionStart);
  EXPECT_LE(hit.selectionEnd, hit.visibleEnd);
  bool selection = false;
  for (const HeadlessAccessibleNotice& n : HeadlessAccessibleNotices()) {
    if (n.change == kAccessibleSelectionChanged) {
      EXPECT_EQ(n.part, part);
      selection = true;
    }
  }
  EXPECT_TRUE(selection);
  EXPECT_EQ(Part(part).state, kAccessibleFocused);
}

// --- The focus frame ---------------------------------------------------------------------------

// Nothing shows until Tab; then the frame lies around the acting pane and
// follows it: Tab, a new share, a new window size, a scroll bar's use, a
// tap. With no commentary shown the page keeps it.
TEST_F(Accessible, TheFocusFrameFollowsTheActingPaneAfterTab) {
  StartReader();
  ScrollBar(Reader.BottomScrollBar, kScrollLineDown);
  Tap(Reader.TopPane->x + 5, Reader.TopPane->y + 5);
  Key(kKeyDown);
  EXPECT_FALSE(Frame().has_value());

  struct Step {
    const char* what;
    std::function<void()> act;
    bool bottom;
  };
  const Step steps[] = {
      {"Tab", [&] { Key(kKeyTab); }, true},
      {"a quarter for the commentary", [&] { Command(kCommandShareQuarter); }, true},
      {"a larger window",
       [&] {
         MoveWindow(window_, {0, 0, 300, 420}, true);
       },
       true},
      {"Shift+Tab", [&] { ShiftTab(); }, false},
      {"three quarters", [&] { Command(kCommandShareThreeQuarters); }, false},
      {"the commentary's scroll bar", [&] { ScrollBar(Reader.BottomScrollBar, kScrollLineDown); }, true},
      {"a tap on the page", [&] { Tap(Reader.TopPane->x + 5, Reader.TopPane->y + 5); }, false},
      {"Tab after the share went to none",
       [&] {
         Command(kCommandShareNone);
         Key(kKeyTab);
       },
       false},
  };
  Rect last{};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    const TextPane* acting = s.bottom ? Reader.BottomPane : Reader.TopPane;
    ASSERT_TRUE(Frame().has_value());
    EXPECT_TRUE(Same(*Frame(), RectOf(acting)));
    EXPECT_FALSE(Same(*Frame(), last));  // each step moved it
    last = *Frame();
  }
}

// --- A character brought into view -------------------------------------------------------------

// A character far down the page, brought into view, puts its row at the
// top: the pane shows it, is drawn anew and its scroll bar follows. A place
// outside the text does nothing; only that action is taken.
TEST_F(Accessible, ACharacterBroughtIntoViewShowsItsRow) {
  StartReader();
  const AccessibleText before = Text(0);
  const int32_t wanted = before.visibleEnd + 200;
  ASSERT_LT(wanted, static_cast<int32_t>(before.text.size()));
  ClearDrawnTexts(Reader.TopPane->surface);
  ASSERT_TRUE(source_->act(window_, 0, wanted, kAccessibleShowCharacter));
  const AccessibleText after = Text(0);
  EXPECT_GT(Reader.TopPane->topLine, 0);
  EXPECT_LE(after.visibleStart, wanted);
  EXPECT_LT(wanted, after.visibleEnd);
  EXPECT_GT(after.visibleStart, before.visibleEnd);
  EXPECT_FALSE(DrawnTexts(Reader.TopPane->surface).empty());
  EXPECT_EQ(HeadlessScrollBarOf(Reader.TopScrollBar).position, Reader.TopPane->topLine);

  const uint16_t top = Reader.TopPane->topLine;
  EXPECT_FALSE(source_->act(window_, 0, static_cast<int32_t>(after.text.size()), kAccessibleShowCharacter));
  EXPECT_FALSE(source_->act(window_, 0, -1, kAccessibleShowCharacter));
  EXPECT_FALSE(source_->act(window_, 0, 0, kAccessibleActivate));
  EXPECT_EQ(Reader.TopPane->topLine, top);
}

}  // namespace
