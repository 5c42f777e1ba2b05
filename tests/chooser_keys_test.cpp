// The "Choose Section" dialog by keyboard and as a tree for assistive
// technology, on the headless backend: the keyboard cursor (one stop per
// record), Enter and Space on it, the view following it, its focus frame,
// and the items, actions and notices of the tree.
//
// Under the headless metrics the dialog takes the main window's 240 by 320
// pixels; headings (large, bold) are 20 pixels high with characters 10
// wide, entries 16 high with characters 8 wide, a space a quarter of the
// height. Each new size lays the outline out for the whole client width the
// size notice gives, so a record's text ends level x 13 pixels left of the
// client area's right edge, and its 9-pixel glyph stands 4 pixels right of
// its text.
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chooser/chooser.h"
#include "content/article.h"
#include "platform/accessible.h"
#include "platform/window_records.h"
#include "reader_fixture.h"

namespace {

constexpr uint16_t Heading(int h) { return static_cast<uint16_t>(0xBFFE - h); }
constexpr uint16_t Entry(int article) { return static_cast<uint16_t>(0x4000 + article); }

// The stored text of the shipped index's record of that id, and its level.
struct IndexEntry {
  std::string text;
  int level = 0;
};
IndexEntry IndexRecordOf(uint16_t id) {
  const ArticleBuffer index = LoadArticle(kIndexArticle, nullptr);
  for (uint32_t at = 0; at + 5 <= index.size && index.bytes[at + 2] != 0;) {
    const std::string text(reinterpret_cast<const char*>(&index.bytes[at + 4]));
    if ((index.bytes[at] | index.bytes[at + 1] << 8) == id) return {text, index.bytes[at + 3]};
    at += static_cast<uint32_t>(text.size()) + 5;
  }
  return {};
}

// How a record reads: its stored text back to front, each letter-code byte
// as the letter base's character, brackets turned round, spaces at the ends
// left out.
std::u16string ReadingName(uint16_t id, int32_t base) {
  const std::string stored = IndexRecordOf(id).text;
  std::u16string name;
  for (auto c = stored.rbegin(); c != stored.rend(); ++c) {
    const auto byte = static_cast<uint8_t>(*c);
    char16_t shown = byte >= 0x61 && byte <= 0x7B ? static_cast<char16_t>((base & 0xFFFF) + byte - 0x61)
                     : byte == 0x7E               ? u'{'
                                                  : static_cast<char16_t>(byte);
    switch (shown) {
      case u'(': shown = u')'; break;
      case u')': shown = u'('; break;
      case u'[': shown = u']'; break;
      case u']': shown = u'['; break;
      case u'{': shown = u'}'; break;
      case u'}': shown = u'{'; break;
      default: break;
    }
    name.push_back(shown);
  }
  while (!name.empty() && name.back() == u' ') name.pop_back();
  while (!name.empty() && name.front() == u' ') name.erase(0, 1);
  return name;
}

// A rectangle's left, top, right and bottom, to compare and print.
using Box = std::array<int32_t, 4>;
Box BoxOf(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The part of the view a record of one line takes at y, with its glyph, in
// a dialog of the given client width.
Box OneLineRect(uint16_t id, int32_t y, int32_t clientWidth) {
  const bool heading = (id & 0x8000) != 0;
  const int32_t height = heading ? 20 : 16;
  int32_t width = 0;
  for (const char c : IndexRecordOf(id).text) width += c == ' ' ? height / 4 : height / 2;
  const int32_t textRight = clientWidth - IndexRecordOf(id).level * 13;
  return {textRight - width, y, textRight + 4 + 9, y + height};
}

class ChooserKeys : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    SetHeadlessAccessibilityActive(true);
  }
  void TearDown() override {
    SetHeadlessAccessibilityActive(false);
    ReaderTest::TearDown();
  }
  // Runs "&Index" with the user's doings in the dialog.
  void Index(std::function<void(WindowHandle)> user) {
    Headless().dialogScript = std::move(user);
    Command(kCommandIndex);
    Headless().dialogScript = nullptr;
  }
  void StartOn(uint32_t page) {
    StoreNumber(u"Lesson", page);
    ASSERT_NE(Start(), nullptr);
  }

  static const AccessibleSource* Source(WindowHandle dialog) { return LiveRecord(dialog)->accessibleSource; }
  static std::vector<AccessibleItem> Items(WindowHandle dialog) {
    std::vector<AccessibleItem> items;
    const AccessibleSource* source = Source(dialog);
    EXPECT_NE(source, nullptr);
    if (source) {
      EXPECT_TRUE(source->describeItems(dialog, 0, &items));
    }
    return items;
  }
  static std::vector<std::u16string> Names(WindowHandle dialog) {
    std::vector<std::u16string> names;
    for (const AccessibleItem& item : Items(dialog)) names.push_back(item.name);
    return names;
  }
  static std::vector<std::u16string> NamesOf(const std::vector<uint16_t>& ids) {
    std::vector<std::u16string> names;
    for (const uint16_t id : ids) names.push_back(ReadingName(id, CurrentLetterBase()));
    return names;
  }
  // The item the keyboard cursor is on: its index, or -1.
  static int32_t Focused(WindowHandle dialog) {
    const std::vector<AccessibleItem> items = Items(dialog);
    int32_t found = -1;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].state & kAccessibleFocused) {
        EXPECT_EQ(found, -1) << "two items have the cursor";
        found = static_cast<int32_t>(i);
      }
    }
    return found;
  }
  static std::u16string FocusedName(WindowHandle dialog) {
    const int32_t at = Focused(dialog);
    return at < 0 ? u"" : Items(dialog)[static_cast<size_t>(at)].name;
  }
  static std::optional<Box> Frame(WindowHandle dialog) {
    const std::optional<Rect>& frame = LiveRecord(dialog)->keyboardFocus;
    return frame ? std::optional<Box>(BoxOf(*frame)) : std::nullopt;
  }
  static void Tab(WindowHandle dialog, bool shift = false) {
    SendNotice(dialog, kNoticeKeyDown, kKeyTab, shift ? 1 : 0);
  }
  static void Enter(WindowHandle dialog) {
    SendNotice(dialog, kNoticeCommand, kIdOk | uintptr_t{kCommandByKey} << 16, 0);
  }
  static void TapIn(WindowHandle dialog, int32_t x, int32_t y) {
    SendNotice(dialog, kNoticeStylusDown, 0,
               static_cast<intptr_t>(static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16));
  }
  static std::vector<HeadlessAccessibleNotice> NoticesOf(WindowHandle dialog) {
    std::vector<HeadlessAccessibleNotice> of;
    for (const HeadlessAccessibleNotice& n : HeadlessAccessibleNotices()) {
      if (n.window == dialog) of.push_back(n);
    }
    return of;
  }
};

// Page 35 (not bookmarked) opens the chooser on every heading, with pages 35
// and 37 revealed under the second.
std::vector<uint16_t> RowsOnPage35() {
  std::vector<uint16_t> rows = {Heading(0), Heading(1), Entry(35), Entry(37)};
  for (int h = 2; h < 11; ++h) rows.push_back(Heading(h));
  return rows;
}

TEST_F(ChooserKeys, TheCursorStartsOnTheCurrentPagesEntryWithItsFrame) {
  StartOn(35);
  Index([](WindowHandle dialog) {
    EXPECT_EQ(FocusedName(dialog), ReadingName(Entry(35), CurrentLetterBase()));
    // The third row: below two headings of 20 pixels.
    ASSERT_TRUE(Frame(dialog).has_value());
    EXPECT_EQ(*Frame(dialog), OneLineRect(Entry(35), 40, 240));
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
}

// The tree's items for page 35: one per row, read in reading order, with
// the levels and states of their records; under every letter base, and the
// same under Reverse, which turns only what is drawn round.
TEST_F(ChooserKeys, TheItemsAreTheRowsInReadingOrderWithLevelsAndStates) {
  struct Case {
    int32_t base;
    bool reverse;
  };
  StartOn(35);
  for (const Case c : {Case{kUnicodeLetterBase, false}, Case{kCodePageLetterBase, false}, Case{kLatinLetterBase, false},
                       Case{kUnicodeLetterBase, true}}) {
    SCOPED_TRACE(testing::Message() << "base " << c.base << (c.reverse ? " reversed" : ""));
    Reader.FontSpec.FontAsciiBase = c.base;
    Reader.Flags = c.reverse ? Reader.Flags | kFlagReverse : Reader.Flags & ~kFlagReverse;
    ASSERT_EQ(CurrentLetterBase(), c.base);
    Index([&c](WindowHandle dialog) {
      AccessiblePart part;
      ASSERT_TRUE(Source(dialog)->describePart(dialog, 0, &part));
      EXPECT_EQ(Source(dialog)->partCount(dialog), 1);
      EXPECT_EQ(part.kind, kAccessibleTree);
      EXPECT_EQ(part.name, u"Choose Section");
      const std::vector<uint16_t> rows = RowsOnPage35();
      const std::vector<AccessibleItem> items = Items(dialog);
      ASSERT_EQ(items.size(), rows.size());
      int32_t y = 0;
      for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const bool heading = (rows[i] & 0x8000) != 0;
        EXPECT_EQ(items[i].name, ReadingName(rows[i], c.base));
        EXPECT_EQ(items[i].level, heading ? 0 : 1);
        // Every heading stays closed, the second too while pages 35 and 37 show below it.
        const uint8_t state = heading                ? kAccessibleExpandable
                              : rows[i] == Entry(35) ? kAccessibleCurrent | kAccessibleFocused
                                                     : 0;
        EXPECT_EQ(items[i].state, state);
        EXPECT_EQ(BoxOf(items[i].rect), OneLineRect(rows[i], y, 240));
        y += heading ? 20 : 16;
      }
      SendNotice(dialog, kNoticeCommand, kIdOk, 0);
    });
  }
}

// Tab and Shift+Tab walk the rows one record at a time; the cursor stops at
// either end. Each move is told with the item it reached.
struct WalkCase {
  const char* name;
  std::vector<bool> shifts;  // one Tab each: with Shift or without
  uint16_t reached;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

const WalkCase kWalkCases[] = {
    {"TabGoesToTheNextRow", {false}, Entry(37)},
    {"TabPassesFromAnEntryToTheNextHeading", {false, false}, Heading(2)},
    {"ShiftTabGoesToTheRowAbove", {true}, Heading(1)},
    {"ShiftTabToTheFirstRow", {true, true}, Heading(0)},
    {"ShiftTabStopsAtTheFirstRow", {true, true, true, true}, Heading(0)},
    {"TabToTheLastRow", std::vector<bool>(10, false), Heading(10)},
    {"TabStopsAtTheLastRow", std::vector<bool>(12, false), Heading(10)},
    {"TabThenShiftTabComesBack", {false, true}, Entry(35)},
};

class ChooserWalk : public ChooserKeys, public testing::WithParamInterface<WalkCase> {};

TEST_P(ChooserWalk, MovesTheCursorOneRecordAtATime) {
  const WalkCase& c = GetParam();
  StartOn(35);
  Index([&c](WindowHandle dialog) {
    const std::vector<uint16_t> rows = RowsOnPage35();
    for (const bool shift : c.shifts) {
      const int32_t before = Focused(dialog);
      HeadlessAccessibleNotices().clear();
      Tab(dialog, shift);
      const int32_t after = Focused(dialog);
      const std::vector<HeadlessAccessibleNotice> told = NoticesOf(dialog);
      if (after == before) {
        EXPECT_TRUE(told.empty()) << "a move told at an end";
      } else {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].change, kAccessibleFocusChanged);
        EXPECT_EQ(told[0].item, after);
      }
    }
    EXPECT_EQ(FocusedName(dialog), ReadingName(c.reached, CurrentLetterBase()));
    const size_t row = static_cast<size_t>(std::find(rows.begin(), rows.end(), c.reached) - rows.begin());
    int32_t y = 0;
    for (size_t i = 0; i < row; ++i) y += (rows[i] & 0x8000) ? 20 : 16;
    ASSERT_TRUE(Frame(dialog).has_value());
    EXPECT_EQ(*Frame(dialog), OneLineRect(c.reached, y, 240));
    EXPECT_FALSE(Headless().dialogRuns.back().ended);
    SendNotice(dialog, kNoticeCommand, kIdCancel, 0);
  });
}

INSTANTIATE_TEST_SUITE_P(ChooserKeys, ChooserWalk, testing::ValuesIn(kWalkCases),
                         [](const testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.name); });

// Enter, Space and Enter as the key's OK do on the cursor's row what a tap
// does: a heading opens and closes and the dialog stays, an entry is chosen.
// OK from the button still keeps the current page, wherever the cursor is.
TEST_F(ChooserKeys, EnterAndSpaceActOnTheCursorsRowAsATapDoes) {
  using Press = void (*)(WindowHandle);
  struct Case {
    const char* name;
    Press press;
  };
  const Case cases[] = {
      {"Enter", [](WindowHandle d) { Enter(d); }},
      {"Return key", [](WindowHandle d) { SendNotice(d, kNoticeKeyDown, kKeyReturn, 0); }},
      {"Space", [](WindowHandle d) { SendNotice(d, kNoticeKeyDown, 0x20, 0); }},
  };
  StartOn(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless().dialogScript = [&c](WindowHandle dialog) {
      Tab(dialog);
      Tab(dialog);  // the third heading, closed
      const uint16_t shown = ::Chooser.view->shownCount;
      HeadlessAccessibleNotices().clear();
      c.press(dialog);
      EXPECT_EQ(::Chooser.view->shownCount, shown + 20);
      EXPECT_EQ(Items(dialog)[4].state, kAccessibleExpandable | kAccessibleExpanded | kAccessibleFocused);
      ASSERT_FALSE(NoticesOf(dialog).empty());
      EXPECT_EQ(NoticesOf(dialog).back().change, kAccessibleItemsChanged);
      EXPECT_FALSE(Headless().dialogRuns.back().ended);
      c.press(dialog);  // and closes again
      EXPECT_EQ(::Chooser.view->shownCount, shown);
      EXPECT_EQ(Items(dialog)[4].state, kAccessibleExpandable | kAccessibleFocused);
      Tab(dialog, true);  // page 37
      c.press(dialog);
    };
    EXPECT_EQ(ChooseSection(nullptr, window_, 35, &Reader.FontSpec), 37);
    EXPECT_EQ(Headless().dialogRuns.back().result, kIdOk);

    Headless().dialogScript = [](WindowHandle dialog) {
      Tab(dialog);                                   // page 37
      SendNotice(dialog, kNoticeCommand, kIdOk, 0);  // the OK button
    };
    EXPECT_EQ(ChooseSection(nullptr, window_, 35, &Reader.FontSpec), 35);
    Headless().dialogScript = nullptr;
  }
}

// On a commentary page no entry is current: there is no cursor and no
// frame, and Enter is OK. Tab then starts at the first row drawn, Shift+Tab
// at the last.
TEST_F(ChooserKeys, WithoutACursorEnterIsOkAndTabStartsAtAnEnd) {
  StartOn(1);
  std::vector<std::u16string> reached;
  const auto run = [&](const std::function<void(WindowHandle)>& keys) {
    Headless().dialogScript = [&](WindowHandle dialog) {
      EXPECT_EQ(Focused(dialog), -1);
      EXPECT_FALSE(Frame(dialog).has_value());
      keys(dialog);
      reached.push_back(FocusedName(dialog));
    };
    const uint16_t result = ChooseSection(nullptr, window_, 36, &Reader.FontSpec);
    Headless().dialogScript = nullptr;
    return result;
  };
  EXPECT_EQ(run(Enter), 36);
  EXPECT_EQ(Headless().dialogRuns.back().result, kIdOk);
  EXPECT_EQ(run([](WindowHandle d) { SendNotice(d, kNoticeKeyDown, kKeyReturn, 0); }), 36);
  EXPECT_EQ(Headless().dialogRuns.back().result, kIdOk);
  run([](WindowHandle d) { Tab(d); });
  run([](WindowHandle d) { Tab(d, true); });
  EXPECT_EQ(reached[2], ReadingName(Heading(0), CurrentLetterBase()));
  EXPECT_EQ(reached[3], ReadingName(Heading(10), CurrentLetterBase()));
}

// In a short dialog the view moves by the fewest rows that show the
// cursor's row whole; the scroll bar follows and the move is told.
TEST_F(ChooserKeys, TheViewFollowsTheCursor) {
  StartOn(1);
  // Page 1: heading 0 (0..20), pages 1 and 3 (to 52), headings 1 to 10.
  HeadlessResize(window_, 240, 100);
  Index([](WindowHandle dialog) {
    ASSERT_EQ(GetClientRect(dialog).bottom, 100);
    OutlineView* view = ::Chooser.view;
    EXPECT_EQ(view->topLine, 0);
    for (int i = 0; i < 3; ++i) Tab(dialog);  // page 3, heading 1, heading 2: in view
    EXPECT_EQ(view->topLine, 0);
    HeadlessAccessibleNotices().clear();
    Tab(dialog);  // heading 3, 92..112 from the top: one row down shows it whole
    EXPECT_EQ(view->topLine, 1);
    EXPECT_EQ(HeadlessScrollBarOf(dialog).position, 1);
    EXPECT_EQ(*Frame(dialog), OneLineRect(Heading(3), 72, 240));
    bool scrolled = false;
    for (const HeadlessAccessibleNotice& n : NoticesOf(dialog)) scrolled = scrolled || n.change == kAccessibleScrolled;
    EXPECT_TRUE(scrolled);
    for (int i = 0; i < 4; ++i) Tab(dialog, true);  // back to page 1: in view
    EXPECT_EQ(view->topLine, 1);
    Tab(dialog, true);  // heading 0, above the view
    EXPECT_EQ(view->topLine, 0);
    EXPECT_EQ(HeadlessScrollBarOf(dialog).position, 0);
    EXPECT_EQ(*Frame(dialog), OneLineRect(Heading(0), 0, 240));
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
}

// The dialog opens with the current page's entry in view, however far down
// it stands.
TEST_F(ChooserKeys, TheDialogOpensWithTheCursorInView) {
  StartOn(413);
  HeadlessResize(window_, 240, 100);
  Index([](WindowHandle dialog) {
    // Eleven headings and page 413, the last row: from heading 7 the last
    // four headings and the page take 96 of the 100 pixels.
    EXPECT_EQ(::Chooser.view->topLine, 7);
    EXPECT_EQ(HeadlessScrollBarOf(dialog).position, 7);
    EXPECT_EQ(FocusedName(dialog), ReadingName(Entry(413), CurrentLetterBase()));
    EXPECT_EQ(*Frame(dialog), OneLineRect(Entry(413), 80, 240));
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
}

// Plain Up and Down still scroll the view and leave the cursor where it is;
// its frame moves with its row and goes when the row leaves the view.
TEST_F(ChooserKeys, UpAndDownScrollAndTheFrameKeepsInStep) {
  StartOn(1);
  HeadlessResize(window_, 240, 100);
  Index([](WindowHandle dialog) {
    const std::u16string page1 = ReadingName(Entry(1), CurrentLetterBase());
    EXPECT_EQ(*Frame(dialog), OneLineRect(Entry(1), 20, 240));
    HeadlessAccessibleNotices().clear();
    SendNotice(dialog, kNoticeKeyDown, kKeyDown, 0);
    EXPECT_EQ(::Chooser.view->topLine, 1);
    EXPECT_EQ(FocusedName(dialog), page1);
    EXPECT_EQ(*Frame(dialog), OneLineRect(Entry(1), 0, 240));
    ASSERT_EQ(NoticesOf(dialog).size(), 1u);
    EXPECT_EQ(NoticesOf(dialog)[0].change, kAccessibleScrolled);
    SendNotice(dialog, kNoticeKeyDown, kKeyDown, 0);
    EXPECT_EQ(FocusedName(dialog), page1);
    EXPECT_FALSE(Frame(dialog).has_value());  // scrolled away
    EXPECT_TRUE(Items(dialog)[1].rect.right <= Items(dialog)[1].rect.left);
    SendNotice(dialog, kNoticeVerticalScroll, kScrollTop, 0);  // and the scroll bar
    EXPECT_EQ(*Frame(dialog), OneLineRect(Entry(1), 20, 240));
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
}

// A new size keeps the cursor's row in view and its frame where it is
// drawn.
TEST_F(ChooserKeys, ANewSizeKeepsTheCursorInView) {
  StartOn(1);
  Index([](WindowHandle dialog) {
    for (int i = 0; i < 6; ++i) Tab(dialog);  // heading 5, 132..152
    EXPECT_EQ(*Frame(dialog), OneLineRect(Heading(5), 132, 240));
    HeadlessResize(dialog, 200, 100);
    // From heading 1 the five headings up to heading 5 take the 100 pixels.
    EXPECT_EQ(::Chooser.view->topLine, 3);
    EXPECT_EQ(*Frame(dialog), OneLineRect(Heading(5), 80, 200));
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
}

// One stop and one item per record, however many lines its text takes in
// a narrow dialog, named by its whole text.
TEST_F(ChooserKeys, ARecordOfSeveralLinesIsOneItemAndOneStop) {
  StartOn(35);
  Index([](WindowHandle dialog) {
    // 60 pixels: 4 heading characters fit beside the indent of 13, 4 of an
    // entry beside 26, so every record of 5 or 6 takes two lines.
    HeadlessResize(dialog, 60, 1000);
    ASSERT_GE(::Chooser.view->lineCount, 2 * 218);
    EXPECT_EQ(Names(dialog), NamesOf(RowsOnPage35()));
    Tab(dialog);
    EXPECT_EQ(FocusedName(dialog), ReadingName(Entry(37), CurrentLetterBase()));
    Tab(dialog);
    EXPECT_EQ(FocusedName(dialog), ReadingName(Heading(2), CurrentLetterBase()));
    // The frame goes round both lines of the heading's 5 or 6 characters.
    const Box frame = *Frame(dialog);
    EXPECT_EQ(frame[3] - frame[1], 40);
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
}

// What assistive technology asks of an item: a heading opens, closes and
// toggles; the cursor goes where it is sent; an entry chosen ends the
// dialog with its page.
TEST_F(ChooserKeys, ActionsOnItems) {
  StartOn(35);
  Index([](WindowHandle dialog) {
    const AccessibleSource* source = Source(dialog);
    const auto act = [&](int32_t item, uint8_t action) { return source->act(dialog, 0, item, action); };
    const size_t rows = RowsOnPage35().size();
    EXPECT_FALSE(act(0, kAccessibleCollapse));  // closed already
    HeadlessAccessibleNotices().clear();
    EXPECT_TRUE(act(0, kAccessibleExpand));  // heading 0: its 16 pages show
    EXPECT_EQ(Items(dialog).size(), rows + 16);
    ASSERT_FALSE(NoticesOf(dialog).empty());
    EXPECT_EQ(NoticesOf(dialog).back().change, kAccessibleItemsChanged);
    EXPECT_FALSE(act(0, kAccessibleExpand));  // open already
    EXPECT_TRUE(act(0, kAccessibleCollapse));
    EXPECT_EQ(Items(dialog).size(), rows);
    EXPECT_TRUE(act(0, kAccessibleActivate));
    EXPECT_EQ(Items(dialog).size(), rows + 16);
    EXPECT_TRUE(act(0, kAccessibleActivate));
    EXPECT_FALSE(act(static_cast<int32_t>(rows), kAccessibleFocus));  // no such item
    HeadlessAccessibleNotices().clear();
    EXPECT_TRUE(act(5, kAccessibleFocus));  // heading 3
    EXPECT_EQ(Focused(dialog), 5);
    ASSERT_EQ(NoticesOf(dialog).size(), 1u);
    EXPECT_EQ(NoticesOf(dialog)[0].change, kAccessibleFocusChanged);
    EXPECT_EQ(NoticesOf(dialog)[0].item, 5);
    EXPECT_FALSE(Headless().dialogRuns.back().ended);
    EXPECT_TRUE(act(3, kAccessibleActivate));  // page 37
  });
  EXPECT_EQ(Reader.Lesson, 37);
}

// A heading closed over the cursor's row takes the cursor up to itself.
TEST_F(ChooserKeys, ClosingTheHeadingAboveTheCursorBringsItUp) {
  StartOn(35);
  Index([](WindowHandle dialog) {
    Source(dialog)->act(dialog, 0, 1, kAccessibleExpand);  // heading 1: pages 33 to 71
    EXPECT_EQ(FocusedName(dialog), ReadingName(Entry(35), CurrentLetterBase()));
    TapIn(dialog, 238, 30);  // a tap right of its glyph closes it
    EXPECT_EQ(Items(dialog).size(), 11u);
    EXPECT_EQ(FocusedName(dialog), ReadingName(Heading(1), CurrentLetterBase()));
    EXPECT_EQ(*Frame(dialog), OneLineRect(Heading(1), 20, 240));
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
}

}  // namespace
