// The "Choose Section" dialog run from the reader's "&Index" command on the
// headless backend: what the reader does with OK, Cancel, a tap on an entry
// and a tap on a heading. Under the headless metrics the dialog takes the
// main window's 240 by 320 pixels; headings are 20 pixels high and entries
// 16, and an entry's glyph stands from 30 to 21 pixels left of the right edge.
#include <functional>
#include <string>
#include <vector>

#include "chooser/chooser.h"
#include "content/article.h"
#include "reader_fixture.h"

namespace {

class Chooser : public ReaderTest {
 protected:
  // Runs "&Index" with the user's doings in the dialog.
  void Index(std::function<void(WindowHandle)> user) {
    Headless().dialogScript = std::move(user);
    Command(kCommandIndex);
    Headless().dialogScript = nullptr;
  }
  static void TapIn(WindowHandle dialog, int32_t x, int32_t y) {
    SendNotice(dialog, kNoticeStylusDown, 0,
               static_cast<intptr_t>(static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16));
  }
  static constexpr int32_t kEntryGlyphX = 240 - 26 + 6;  // on an entry's glyph
  static constexpr int32_t kHeadingIndentX = 238;        // right of a heading's glyph
  static void Scroll(WindowHandle dialog, uint16_t request, uint16_t position = 0) {
    SendNotice(dialog, kNoticeVerticalScroll, request | uintptr_t{position} << 16, 0);
  }
  static const HeadlessScrollBar& Bar(WindowHandle dialog) { return HeadlessScrollBarOf(dialog); }
};

// The shipped index's headings, 0xBFFE down; heading h holds 16, 20 or 11
// of the odd articles in order.
constexpr uint16_t Heading(int h) { return static_cast<uint16_t>(0xBFFE - h); }
constexpr uint16_t Entry(int article) { return static_cast<uint16_t>(0x4000 + article); }

// The stored text of the index record of that id, as the letter code.
std::string IndexText(uint16_t id) {
  const ArticleBuffer index = LoadArticle(kIndexArticle, nullptr);
  for (uint32_t at = 0; at + 5 <= index.size && index.bytes[at + 2] != 0;) {
    const std::string text(reinterpret_cast<const char*>(&index.bytes[at + 4]));
    if ((index.bytes[at] | index.bytes[at + 1] << 8) == id) return text;
    at += static_cast<uint32_t>(text.size()) + 5;
  }
  return {};
}

// A drawn run back in the letter code (the reader's letters are the
// Unicode Hebrew block unless told otherwise).
std::string Letters(const std::u16string& drawn) {
  std::string out;
  for (const char16_t c : drawn) {
    out.push_back(c >= kUnicodeLetterBase && c < kUnicodeLetterBase + kLetterCount
                      ? static_cast<char>(kFirstLetter + (c - kUnicodeLetterBase))
                      : static_cast<char>(c));
  }
  return out;
}

// The record whose text the chooser drew first since the log was cleared,
// at the view's top; 0 when it drew nothing there.
uint16_t TopRowDrawn(const std::vector<uint16_t>& rows) {
  const std::vector<DrawnText>& drawn = DrawnTexts(::Chooser.surface);
  if (drawn.empty() || drawn[0].y != 0) return 0;
  for (const uint16_t id : rows) {
    if (IndexText(id) == Letters(drawn[0].text)) return id;
  }
  return 1;  // something no row shows
}

// On page 1 with the second and third headings opened, the rows of the
// outline are: heading 0, pages 1 and 3, heading 1 with pages 33 to 71,
// heading 2 with pages 73 to 111, then headings 3 to 10.
std::vector<uint16_t> RowsWithTwoHeadingsOpen() {
  std::vector<uint16_t> rows = {Heading(0), Entry(1), Entry(3), Heading(1)};
  for (int a = 33; a <= 71; a += 2) rows.push_back(Entry(a));
  rows.push_back(Heading(2));
  for (int a = 73; a <= 111; a += 2) rows.push_back(Entry(a));
  for (int h = 3; h < 11; ++h) rows.push_back(Heading(h));
  return rows;
}

// Opens the third heading, then the second, by taps on page 1's outline
// (rows 3 and 4 at the top of the dialog, 52 to 72 and 72 to 92). The
// outline is then 11 headings of 20 and 42 pages of 16: 35 rows more than
// fit in 320 pixels (eight headings and ten pages from the bottom).
void OpenTwoHeadings(WindowHandle dialog) {
  SendNotice(dialog, kNoticeStylusDown, 0, static_cast<intptr_t>(238u | 80u << 16));
  SendNotice(dialog, kNoticeStylusDown, 0, static_cast<intptr_t>(238u | 60u << 16));
  ASSERT_EQ(HeadlessScrollBarOf(dialog).maximum, 35);
}

TEST_F(Chooser, OkKeepsThePageCancelKeepsItToo) {
  StoreNumber(u"Lesson", 3);
  ASSERT_NE(Start(), nullptr);
  uint16_t seen = 0;
  Index([&](WindowHandle dialog) {
    seen = ::Chooser.current;
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(Headless().dialogRuns.back().result, kIdOk);
  EXPECT_EQ(Reader.Lesson, 3);
  EXPECT_EQ(ChooseSection(nullptr, window_, 3, &Reader.FontSpec), 0);  // no script: cancelled
  EXPECT_EQ(Reader.Lesson, 3);
  EXPECT_EQ(::Chooser.view, nullptr);  // released with the dialog
}

TEST_F(Chooser, ATapOnAnEntryShowsItsPage) {
  StoreNumber(u"Lesson", 3);
  ASSERT_NE(Start(), nullptr);
  // Page 3 is current: the first heading, then pages 3 and 5 below it.
  Index([](WindowHandle dialog) { TapIn(dialog, kEntryGlyphX, 20 + 16 + 8); });
  EXPECT_EQ(Reader.Lesson, 5);
  EXPECT_EQ(Reader.TopPane->topLine, 0);
}

// Beside each row its glyph, from the reader's bitmaps for a closed
// heading, an open heading and an entry: the outline as the chooser draws
// it differs in every row from the same outline drawn without glyphs.
TEST_F(Chooser, TheRowsShowTheReadersGlyphs) {
  StoreNumber(u"Lesson", 3);
  ASSERT_NE(Start(), nullptr);
  ASSERT_NE(Reader.TreeGlyphs[2], nullptr);
  // Page 3 is current: the first heading open at 0..20, pages 3 and 5 at
  // 20..36 and 36..52, the second heading, closed, at 52..72.
  struct Row {
    const char* name;
    int32_t top;
    int32_t height;
  };
  const Row rows[] = {{"open heading", 0, 20}, {"entry", 20, 16}, {"closed heading", 52, 20}};
  Index([&](WindowHandle dialog) {
    auto band = [](const Row& row) {
      std::vector<Colour> pixels;
      for (int32_t y = row.top; y < row.top + row.height; ++y) {
        for (int32_t x = 0; x < 240; ++x) pixels.push_back(GetPixel(::Chooser.surface, x, y));
      }
      return pixels;
    };
    ASSERT_EQ(DrawOutline(::Chooser.view, true), kOutlineOk);
    std::vector<std::vector<Colour>> shown;
    for (const Row& row : rows) shown.push_back(band(row));
    ::Chooser.view->glyphs = nullptr;
    ASSERT_EQ(DrawOutline(::Chooser.view, true), kOutlineOk);
    for (size_t i = 0; i < std::size(rows); ++i) {
      SCOPED_TRACE(rows[i].name);
      EXPECT_TRUE(shown[i] != band(rows[i])) << "the row looks the same without its glyph";
    }
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
}

TEST_F(Chooser, ATapOnAHeadingOpensItAndTheDialogStays) {
  ASSERT_NE(Start(), nullptr);
  // Page 1: the first heading with pages 1 and 3, the second heading at 52..72.
  Index([](WindowHandle dialog) {
    const uint16_t shown = ::Chooser.view->shownCount;
    TapIn(dialog, kHeadingIndentX, 60);
    EXPECT_EQ(::Chooser.view->shownCount, shown + 20);
    EXPECT_FALSE(Headless().dialogRuns.back().ended);
    TapIn(dialog, kEntryGlyphX, 72 + 8);  // its first page, 33
  });
  EXPECT_EQ(Reader.Lesson, 33);
}

TEST_F(Chooser, KeysAndTheScrollBarMoveTheOutline) {
  ASSERT_NE(Start(), nullptr);
  Index([](WindowHandle dialog) {
    OutlineView* view = ::Chooser.view;
    // Open every heading, so that the outline is longer than the dialog.
    for (uint32_t i = view->lineCount; i-- > 0;) {
      if ((view->lines[i].id & kIndexHeading) && !(view->lines[i].flags & kOutlineOpen) &&
          (view->lines[i].flags & kOutlineShown)) {
        ToggleHeading(view, i);
      }
    }
    ComputeOutlineMaxTop(view);
    UpdateChooserScrollBar();
    ASSERT_GT(view->maxTopLine, 0);
    EXPECT_EQ(HeadlessScrollBarOf(dialog).maximum, view->maxTopLine);
    SendNotice(dialog, kNoticeKeyDown, kKeyPageDown, 0);  // one line, as Down
    EXPECT_EQ(view->topLine, 1);
    SendNotice(dialog, kNoticeVerticalScroll, kScrollBottom, 0);  // "bottom" moves one line
    EXPECT_EQ(view->topLine, 2);
    SendNotice(dialog, kNoticeVerticalScroll, kScrollThumbTrack | 5u << 16, 0);
    EXPECT_EQ(view->topLine, 5);
    EXPECT_EQ(HeadlessScrollBarOf(dialog).position, 5);
    SendNotice(dialog, kNoticeVerticalScroll, kScrollTop, 0);
    SendNotice(dialog, kNoticeKeyDown, kKeyUp, 0);  // at the top: stays
    EXPECT_EQ(view->topLine, 0);
    SendNotice(dialog, kNoticeCommand, kIdCancel, 0);
  });
  EXPECT_EQ(Reader.Lesson, 1);
}

}  // namespace

namespace {

// A tap that opens or closes a heading gives the scroll bar the outline's
// new range at once; the position stays where the view is.
TEST_F(Chooser, ATapOnAHeadingSetsTheScrollBarsRange) {
  ASSERT_NE(Start(), nullptr);
  Index([](WindowHandle dialog) {
    ASSERT_EQ(Bar(dialog).maximum, 0);  // 11 headings and pages 1 and 3 fit
    const struct {
      const char* step;
      uint16_t thumb;   // the scroll bar's thumb moved here first
      int32_t y;        // then a tap right of a heading's glyph
      int32_t maximum;  // the range after it
    } steps[] = {
        // Heading 1 opens: 33 rows, of which nine headings and eight pages fit from the bottom.
        {"open the second heading", 0, 60, 16},
        // From row 10 the third heading is at 224 to 244; opened, 53 rows,
        // eight headings and ten pages fit from the bottom.
        {"open the third heading, scrolled", 10, 234, 35},
        {"close it again", 10, 234, 16},
        {"close the second heading", 0, 60, 0},
    };
    for (const auto& s : steps) {
      SCOPED_TRACE(s.step);
      Scroll(dialog, kScrollThumbPosition, s.thumb);
      ASSERT_EQ(Bar(dialog).position, s.thumb);
      TapIn(dialog, kHeadingIndentX, s.y);
      EXPECT_EQ(Bar(dialog).minimum, 0);
      EXPECT_EQ(Bar(dialog).maximum, s.maximum);
      EXPECT_EQ(Bar(dialog).position, s.thumb);
      EXPECT_FALSE(Headless().dialogRuns.back().ended);
    }
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
}

// A new size lays the outline out again with its open headings; when it
// then fits whole the view goes back to its first row, else it stays.
struct ResizeCase {
  const char* name;
  uint16_t topLine;  // before
  int32_t height;    // the dialog's new client height
  int32_t maximum;   // the scroll bar's range after
  uint16_t top;      // the row at the top after
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

// 53 rows: 11 headings of 20 and 42 pages of 16 make 892 pixels.
const ResizeCase kResizeCases[] = {
    {"TallerThanTheOutline", 10, 1000, 0, 0},
    {"JustAsTallAsTheOutline", 10, 892, 0, 0},
    {"OnePixelShort", 1, 891, 1, 1},
    {"ShorterKeepsTheRow", 10, 400, 30, 10},
};

class ChooserResize : public Chooser, public testing::WithParamInterface<ResizeCase> {};

TEST_P(ChooserResize, KeepsOpenHeadingsAndTheRowWhileThereIsSomethingToScroll) {
  const ResizeCase& c = GetParam();
  ASSERT_NE(Start(), nullptr);
  Index([&c](WindowHandle dialog) {
    OpenTwoHeadings(dialog);
    Scroll(dialog, kScrollThumbPosition, c.topLine);
    ASSERT_EQ(Bar(dialog).position, c.topLine);
    ClearDrawnTexts(::Chooser.surface);
    HeadlessResize(dialog, 240, c.height);
    const std::vector<uint16_t> rows = RowsWithTwoHeadingsOpen();
    EXPECT_EQ(Bar(dialog).maximum, c.maximum);
    EXPECT_EQ(Bar(dialog).position, c.top);
    EXPECT_EQ(TopRowDrawn(rows), rows[c.top]);
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
}

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserResize, testing::ValuesIn(kResizeCases),
                         [](const testing::TestParamInfo<ResizeCase>& i) { return std::string(i.param.name); });

// Each request of the scroll bar and each key moves the view by its own
// amount, from a view scrolled part way, and goes no further than the
// outline's ends. Pages are the rows drawn last: 19 from rows 5, 10, 24
// and 30 (from row 30 fifteen pages and four headings fill the 320 pixels
// exactly).
struct ScrollCase {
  const char* name;
  uint32_t notice;  // kNoticeVerticalScroll or kNoticeKeyDown
  uintptr_t code;   // the request with its thumb position, or the key
  uint16_t from;
  uint16_t to;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

constexpr uintptr_t Thumb(uint16_t request, uint16_t position) { return request | uintptr_t{position} << 16; }

const ScrollCase kScrollCases[] = {
    {"LineUp", kNoticeVerticalScroll, kScrollLineUp, 5, 4},
    {"LineUpAtTheTop", kNoticeVerticalScroll, kScrollLineUp, 0, 0},
    {"LineDown", kNoticeVerticalScroll, kScrollLineDown, 5, 6},
    {"LineDownAtTheEnd", kNoticeVerticalScroll, kScrollLineDown, 35, 35},
    {"PageUp", kNoticeVerticalScroll, kScrollPageUp, 24, 5},
    {"PageUpStopsAtTheTop", kNoticeVerticalScroll, kScrollPageUp, 10, 0},
    {"PageDown", kNoticeVerticalScroll, kScrollPageDown, 5, 24},
    {"PageDownStopsAtTheEnd", kNoticeVerticalScroll, kScrollPageDown, 30, 35},
    {"ThumbPosition", kNoticeVerticalScroll, Thumb(kScrollThumbPosition, 12), 5, 12},
    {"ThumbTracking", kNoticeVerticalScroll, Thumb(kScrollThumbTrack, 30), 5, 30},
    {"ThumbToTheEnd", kNoticeVerticalScroll, Thumb(kScrollThumbTrack, 35), 5, 35},
    {"ThumbPastTheEnd", kNoticeVerticalScroll, Thumb(kScrollThumbPosition, 100), 5, 35},
    {"ThumbAboveTheTop", kNoticeVerticalScroll, Thumb(kScrollThumbPosition, 0xFFFF), 5, 0},  // -1
    {"ThumbOnTheRowShown", kNoticeVerticalScroll, Thumb(kScrollThumbTrack, 5), 5, 5},
    {"Top", kNoticeVerticalScroll, kScrollTop, 24, 0},
    {"BottomIsOneLine", kNoticeVerticalScroll, kScrollBottom, 5, 6},
    {"EndOfScrolling", kNoticeVerticalScroll, Thumb(kScrollEnd, 20), 5, 5},
    {"KeyUp", kNoticeKeyDown, kKeyUp, 5, 4},
    {"KeyPageUpIsOneLine", kNoticeKeyDown, kKeyPageUp, 5, 4},
    {"KeyDown", kNoticeKeyDown, kKeyDown, 5, 6},
    {"KeyPageDownIsOneLine", kNoticeKeyDown, kKeyPageDown, 5, 6},
    {"KeyDownAtTheEnd", kNoticeKeyDown, kKeyDown, 35, 35},
    {"KeyHome", kNoticeKeyDown, kKeyHome, 5, 5},
    {"KeyEnd", kNoticeKeyDown, kKeyEnd, 5, 5},
};

class ChooserScroll : public Chooser, public testing::WithParamInterface<ScrollCase> {};

TEST_P(ChooserScroll, MovesTheView) {
  const ScrollCase& c = GetParam();
  ASSERT_NE(Start(), nullptr);
  Index([&c](WindowHandle dialog) {
    OpenTwoHeadings(dialog);
    Scroll(dialog, kScrollThumbPosition, c.from);
    ASSERT_EQ(Bar(dialog).position, c.from);
    ClearDrawnTexts(::Chooser.surface);
    SendNotice(dialog, c.notice, c.code, 0);
    EXPECT_EQ(Bar(dialog).position, c.to);
    EXPECT_EQ(Bar(dialog).maximum, 35);
    const std::vector<uint16_t> rows = RowsWithTwoHeadingsOpen();
    // The view is drawn again only when it moved.
    EXPECT_EQ(TopRowDrawn(rows), c.to != c.from ? rows[c.to] : 0);
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
}

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserScroll, testing::ValuesIn(kScrollCases),
                         [](const testing::TestParamInfo<ScrollCase>& i) { return std::string(i.param.name); });

}  // namespace
