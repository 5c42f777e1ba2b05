// The outline engine on the headless metrics: a font of size 20 draws lines
// 20 high, letters 10 wide and spaces 5; large (25) letters 12, small (15)
// letters 7. Texts are stored in reverse reading order; the surface logs
// every run in the order drawn, so a line's log is its stored run.
//
// Sections: layout; the shipped index; open headings; hit testing; scrolling
// and the largest top line; drawing; fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/letters.h"
#include "outline/outline.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "reader/settings.h"

// The fields a line is checked by.
struct ExpectedLine {
  uint16_t offset;
  uint16_t length;
  uint16_t x;
  uint16_t width;
  uint16_t height;
  uint16_t id;
  uint8_t flags;
};

inline bool operator==(const OutlineLine& a, const ExpectedLine& b) {
  return a.offset == b.offset && a.length == b.length && a.x == b.x && a.width == b.width && a.height == b.height &&
         a.id == b.id && a.flags == b.flags;
}

void PrintTo(const OutlineLine& l, std::ostream* os) {
  *os << "{offset " << l.offset << ", length " << l.length << ", x " << l.x << ", width " << l.width << ", height "
      << l.height << ", id 0x" << std::hex << l.id << ", flags 0x" << int{l.flags} << std::dec << "}";
}

namespace {

// One record of test outline data; letters in the letter code (a..{).
struct TestEntry {
  uint16_t id;
  uint8_t flags;
  uint8_t level;
  std::string_view text;
};

std::vector<uint8_t> RecordBytes(const std::vector<TestEntry>& records) {
  std::vector<uint8_t> bytes;
  for (const TestEntry& r : records) {
    bytes.insert(bytes.end(), {static_cast<uint8_t>(r.id), static_cast<uint8_t>(r.id >> 8), r.flags, r.level});
    bytes.insert(bytes.end(), r.text.begin(), r.text.end());
    bytes.push_back(0);
  }
  return bytes;
}

// Data of exactly size bytes, as the fuzzer hands it over: a walk that reads
// past them is caught by the sanitizer build.
ArticleBuffer ExactData(const std::vector<uint8_t>& bytes) {
  ArticleBuffer data;
  data.size = static_cast<uint16_t>(bytes.size());
  data.bytes = PlatformArray<uint8_t>::Allocate(bytes.size());
  if (!bytes.empty()) std::memcpy(data.bytes.get(), bytes.data(), bytes.size());
  return data;
}

// Outline data as the builders make it: the records, five zero bytes
// (counted in the size), then the two zeros of every unpacked buffer.
ArticleBuffer MakeOutline(const std::vector<TestEntry>& records) {
  std::vector<uint8_t> bytes = RecordBytes(records);
  bytes.insert(bytes.end(), 5, 0);
  ArticleBuffer data;
  data.size = static_cast<uint16_t>(bytes.size());
  data.bytes = PlatformArray<uint8_t>::Allocate(bytes.size() + 2);
  std::memcpy(data.bytes.get(), bytes.data(), bytes.size());
  return data;
}

// Drawn characters back in the letter code, for readable comparisons.
std::string Letters(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(c >= kUnicodeLetterBase && c < kUnicodeLetterBase + kLetterCount
                      ? static_cast<char>(kFirstLetter + (c - kUnicodeLetterBase))
                      : static_cast<char>(c));
  }
  return out;
}

// The glyph bitmaps the fixture installs: closed, open, entry.
constexpr Colour kGlyphColours[3] = {0x0000FF, 0x00FF00, 0x123456};

// The shipped index: heading h (0xBFFE - h) holds kEntries[h] entries, the
// odd articles in order.
constexpr int kHeadings = 11;
constexpr int kEntries[kHeadings] = {16, 20, 20, 20, 20, 20, 20, 20, 20, 20, 11};
constexpr uint16_t HeadingId(int h) { return static_cast<uint16_t>(0xBFFE - h); }
int FirstArticle(int h) {
  int article = 1;
  for (int i = 0; i < h; ++i) article += 2 * kEntries[i];
  return article;
}

class OutlineTest : public testing::Test {
 protected:
  static constexpr int32_t kSurfaceWidth = 400;
  static constexpr int32_t kSurfaceHeight = 300;

  void SetUp() override {
    saved_ = Reader;
    Reader = ReaderState{};
    ResetHeadless();
    BindLetterSettings(&letterBase, &flags);
    surface = CreateImageSurface(kSurfaceWidth, kSurfaceHeight);
    ASSERT_NE(surface, nullptr);
    blocksBefore_ = PlatformLiveBlocks();
    for (int i = 0; i < 3; ++i) {
      const std::vector<Colour> pixels(kGlyphSize * kGlyphSize, kGlyphColours[i]);
      glyphs[i] = CreateBitmap(kGlyphSize, kGlyphSize, pixels.data());
    }
  }

  void TearDown() override {
    DestroyOutline(view);
    view = nullptr;
    // The view gives back every block and font it took.
    EXPECT_EQ(PlatformLiveBlocks(), blocksBefore_);
    EXPECT_EQ(Headless().fontsLive, 0);
    for (BitmapHandle glyph : glyphs) DeleteBitmap(glyph);
    Reader = saved_;
    DestroyImageSurface(surface);
    BindLetterSettings(nullptr, nullptr);
    ResetHeadless();
  }

  void MakeView(int32_t width, int32_t height, int32_t left = 0, int32_t top = 0, int32_t fontSize = 20,
                int32_t capacity = 100) {
    FontSpec fonts{};
    fonts.FontSize = fontSize;
    fonts.FontAsciiBase = kUnicodeLetterBase;
    const Rect rect{left, top, left + width, top + height};
    view = CreateOutline(surface, &rect, fonts, capacity);
    ASSERT_NE(view, nullptr);
    view->glyphs = glyphs;
  }

  // A view of the given size laid out with data.
  int LayOut(ArticleBuffer data, int32_t width, int32_t height = 200, int32_t left = 0, int32_t top = 0,
             int32_t fontSize = 20) {
    if (!view) MakeView(width, height, left, top, fontSize);
    return LayOutOutline(view, &data, false);
  }

  // The shipped index, one line per record at this width.
  void LayOutIndex(int32_t height = 200) {
    ArticleBuffer index = LoadArticle(kIndexArticle, nullptr);
    ASSERT_TRUE(index);
    ASSERT_EQ(LayOut(std::move(index), 200, height), kOutlineOk);
    ASSERT_EQ(view->lineCount, 218);
  }

  const OutlineLine& Line(uint32_t i) const { return view->lines[i]; }

  uint32_t LineOf(uint16_t id) const {
    uint32_t i = 0;
    while (i < view->lineCount && Line(i).id != id) ++i;
    return i;
  }

  // The text of the first record of the view's data with that id.
  std::string RecordText(uint16_t id) const {
    const uint8_t* bytes = view->data.bytes.get();
    for (uint32_t at = 0; at + 5 <= view->data.size && bytes[at + 2] != 0;) {
      const std::string text(reinterpret_cast<const char*>(bytes + at + 4));
      if ((bytes[at] | bytes[at + 1] << 8) == id) return text;
      at += static_cast<uint32_t>(text.size()) + 5;
    }
    return {};
  }

  std::vector<uint16_t> ShownIds() const {
    std::vector<uint16_t> ids;
    for (uint32_t i = 0; i < view->lineCount; ++i) {
      if (Line(i).flags & kOutlineShown) ids.push_back(Line(i).id);
    }
    return ids;
  }

  int32_t CountShown() const { return static_cast<int32_t>(ShownIds().size()); }

  std::vector<uint8_t> Flags() const {
    std::vector<uint8_t> all;
    for (uint32_t i = 0; i < view->lineCount; ++i) all.push_back(Line(i).flags);
    return all;
  }

  // Whether the 9 by 9 glyph of colour stands exactly with its top left at (x, y).
  ::testing::AssertionResult GlyphAt(int32_t x, int32_t y, Colour colour) const {
    const struct {
      int32_t x, y;
      bool inside;
    } probes[] = {{x, y, true},      {x + 8, y + 8, true},  {x - 1, y, false},
                  {x, y - 1, false}, {x + 9, y + 8, false}, {x + 8, y + 9, false}};
    for (const auto& p : probes) {
      if ((GetPixel(surface, p.x, p.y) == colour) != p.inside) {
        return ::testing::AssertionFailure()
               << "pixel " << p.x << "," << p.y << " is 0x" << std::hex << GetPixel(surface, p.x, p.y);
      }
    }
    return ::testing::AssertionSuccess();
  }

  int32_t letterBase = kUnicodeLetterBase;
  uint32_t flags = 0;
  SurfaceHandle surface = nullptr;
  BitmapHandle glyphs[3] = {};  // closed heading, open heading, entry: one colour each
  OutlineView* view = nullptr;

 private:
  ReaderState saved_;
  int64_t blocksBefore_ = 0;
};

// --- Layout ------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  std::vector<TestEntry> records;
  int32_t width;
  int32_t left;
  std::vector<ExpectedLine> lines;
  uint16_t shown;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// The first record's text starts at 4; each record adds its text and five bytes.
// clang-format off
const LayoutCase kLayoutCases[] = {
    {"OneLineRightAlignedAtItsIndent",
     {{0x8001, 0x81, 1, "abc"}}, 200, 10,
     {{4, 3, 167, 30, 20, 0x8001, 0x81}}, 1},
    // Read back to front, "ihg fed cba" fits up to the c (80 pixels); the
    // line backs up to the space before it and shows the stored "def ghi".
    {"BreaksFromTheLastStoredBytesAfterTheLastSpace",
     {{0x4001, 0x01, 1, "abc def ghi"}}, 93, 0,
     {{8, 7, 15, 65, 20, 0x4001, 0x01}, {4, 3, 50, 30, 20, 0x4001, 0x01}}, 0},
    {"OnlyTheSpaceOfTheBreakIsDropped",
     {{1, 0x01, 0, "aaa   bbb"}}, 50, 0,
     {{8, 5, 10, 40, 20, 1, 0x01}, {4, 3, 20, 30, 20, 1, 0x01}}, 0},
    {"AWordWithNoSpaceIsCutWhereItStopsFitting",
     {{1, 0x01, 0, "abcdefgh"}}, 50, 0,
     {{7, 5, 0, 50, 20, 1, 0x01}, {4, 3, 20, 30, 20, 1, 0x01}}, 0},
    {"IndentZeroWhenTheLevelReachesTheWidth",
     {{1, 0x01, 4, "ab"}, {2, 0x01, 3, "a"}}, 52, 0,
     {{4, 2, 32, 20, 20, 1, 0x01}, {11, 1, 3, 10, 20, 2, 0x01}}, 0},
    {"ARecordOfOnlySpacesMakesNoLine",
     {{1, 0x81, 0, "ab"}, {2, 0x81, 0, "   "}, {3, 0x81, 0, "cd"}}, 100, 0,
     {{4, 2, 80, 20, 20, 1, 0x81}, {19, 2, 80, 20, 20, 3, 0x81}}, 2},
    {"EachRecordMeasuredInTheFontOfItsStyle",
     {{0xBFFE, 0x8C, 1, "ab"}, {0x4001, 0x01, 2, "ab"}, {0x4003, 0x02, 2, "ab"}}, 200, 0,
     {{4, 2, 163, 24, 25, 0xBFFE, 0x8C}, {11, 2, 154, 20, 20, 0x4001, 0x01}, {18, 2, 160, 14, 15, 0x4003, 0x02}}, 1},
    {"NotOneByteFitsTakesOneByteAnyway",
     {{1, 0x01, 0, "ab"}}, 5, 20,
     {{5, 1, 15, 10, 20, 1, 0x01}, {4, 1, 15, 10, 20, 1, 0x01}}, 0},
};
// clang-format on

class OutlineLayout : public OutlineTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(OutlineLayout, MakesTheLines) {
  const LayoutCase& c = GetParam();
  ASSERT_EQ(LayOut(MakeOutline(c.records), c.width, 200, c.left), kOutlineOk);
  ASSERT_EQ(view->lineCount, c.lines.size());
  for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(Line(static_cast<uint32_t>(i)), c.lines[i]) << "line " << i;
  EXPECT_EQ(Line(view->lineCount).flags, 0);
  EXPECT_EQ(view->shownCount, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Outline, OutlineLayout, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

// A record that runs past the data's size ends the data, as flags 0 does.
TEST_F(OutlineTest, ARecordRunningPastTheEndEndsTheData) {
  const std::vector<uint8_t> good = RecordBytes({{1, 0x81, 0, "ab"}});
  for (const std::vector<uint8_t>& tail : std::vector<std::vector<uint8_t>>{
           {2, 0, 0x81, 0, 'c', 'd'},  // a text with no 0 byte
           {2, 0, 0x81},               // a header cut short
           {2, 0, 0, 0, 'c', 0},       // flags 0
       }) {
    std::vector<uint8_t> bytes = good;
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    ASSERT_EQ(LayOut(ExactData(bytes), 100), kOutlineOk);
    EXPECT_EQ(view->lineCount, 1);
    EXPECT_EQ(Line(0), (ExpectedLine{4, 2, 80, 20, 20, 1, 0x81}));
    EXPECT_EQ(Line(1).flags, 0);
  }
}

TEST_F(OutlineTest, AdoptsTheDataAndLaysItsOwnDataOutAgainOnResize) {
  ArticleBuffer data = MakeOutline({{1, 0x81, 0, "abc def ghi"}});
  const uint8_t* bytes = data.bytes.get();
  MakeView(200, 100);
  ASSERT_EQ(LayOutOutline(view, &data, false), kOutlineOk);
  EXPECT_FALSE(data);
  EXPECT_EQ(view->data.bytes.get(), bytes);
  EXPECT_EQ(view->lineCount, 1);

  ASSERT_EQ(ResizeOutline(view, 80, 100), kOutlineOk);
  EXPECT_EQ(view->data.bytes.get(), bytes);
  EXPECT_EQ(view->width, 80);
  ASSERT_EQ(view->lineCount, 2);
  EXPECT_EQ(Line(0), (ExpectedLine{8, 7, 15, 65, 20, 1, 0x81}));
  EXPECT_EQ(view->shownCount, 2);
}

TEST_F(OutlineTest, LayoutStatuses) {
  ArticleBuffer none;
  EXPECT_EQ(LayOutOutline(nullptr, &none, false), kOutlineMissing);
  EXPECT_EQ(ResizeOutline(nullptr, 10, 10), kOutlineMissing);

  ASSERT_EQ(LayOut(MakeOutline({{1, 0x81, 0, "ab"}}), 100), kOutlineOk);
  // No data: nothing laid out; the view keeps its own unless told to let it go.
  EXPECT_EQ(LayOutOutline(view, nullptr, false), kOutlineNothing);
  EXPECT_EQ(LayOutOutline(view, &none, false), kOutlineNothing);
  EXPECT_TRUE(view->data);
  EXPECT_EQ(view->shownCount, 0);

  // A first record with no flags or no text: nothing is adopted.
  ASSERT_EQ(ResizeOutline(view, 100, 200), kOutlineOk);
  for (const std::vector<uint8_t>& bad : std::vector<std::vector<uint8_t>>{
           {1, 0, 0, 0, 'a', 0, 0, 0, 0, 0},  // flags 0
           {1, 0, 0x81, 0, 0, 0, 0, 0, 0},    // an empty text
           {1, 0, 0x81, 0, 'a', 'b'},         // a text with no end
           {1, 0, 0x81},                      // not even a header
           {},
       }) {
    ArticleBuffer data = ExactData(bad);
    EXPECT_EQ(LayOutOutline(view, &data, false), kOutlineBadData);
    EXPECT_TRUE(data);
    EXPECT_EQ(view->lineCount, 1);
    EXPECT_EQ(Line(0).id, 1);
  }

  EXPECT_EQ(LayOutOutline(view, &none, true), kOutlineNothing);
  EXPECT_FALSE(view->data);
  EXPECT_EQ(DrawOutline(view, true), kOutlineMissing);
  EXPECT_EQ(ResizeOutline(view, 100, 200), kOutlineNothing);
}

// Out of memory: a message, the shut-down once, and a view that still
// agrees with itself and lays out again once memory is back.
struct MemoryCase {
  const char* name;
  int32_t capacity;
  int64_t allocations;  // after the view is made
  uint16_t lines;       // laid out before memory ran out
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

const MemoryCase kMemoryCases[] = {
    {"NoLineTable", 0, 0, 0},
    {"NoCopyOfTheFirstText", 0, 1, 0},
    {"NoCopyOfTheSecondText", 0, 2, 1},
    {"TheTableCannotGrow", 1, 2, 1},
};

class OutlineMemory : public OutlineTest, public testing::WithParamInterface<MemoryCase> {};

TEST_P(OutlineMemory, StopsWithNoMemory) {
  const MemoryCase& c = GetParam();
  MakeView(100, 200, 0, 0, 20, c.capacity);
  ArticleBuffer data = MakeOutline({{1, 0x85, 0, "ab"}, {2, 0x81, 0, "cd"}, {3, 0x81, 0, "ef"}});
  Headless().allocationsLeft = c.allocations;
  EXPECT_EQ(LayOutOutline(view, &data, false), kOutlineNoMemory);
  Headless().allocationsLeft = -1;

  ASSERT_EQ(Headless().messageBoxes.size(), 1u);
  EXPECT_EQ(Headless().messageBoxes[0].text, u"There is not enough memory, aborting");
  EXPECT_EQ(Headless().quitRequests, 1);
  EXPECT_EQ(GetTextMetrics(surface).height, kHeadlessDefaultHeight);  // the surface's own font is back
  EXPECT_EQ(view->lineCount, c.lines);
  if (view->lines) {
    EXPECT_EQ(Line(view->lineCount).flags, 0);
  }
  EXPECT_EQ(view->shownCount, CountShown());
  EXPECT_TRUE(view->data);

  ASSERT_EQ(ResizeOutline(view, 100, 200), kOutlineOk);
  EXPECT_EQ(view->lineCount, 3);
  EXPECT_EQ(view->shownCount, 3);
}

INSTANTIATE_TEST_SUITE_P(Outline, OutlineMemory, testing::ValuesIn(kMemoryCases),
                         [](const testing::TestParamInfo<MemoryCase>& i) { return std::string(i.param.name); });

TEST_F(OutlineTest, GrowsTheLineTableAndKeepsTheLinesMade) {
  std::vector<TestEntry> records;
  for (uint16_t id = 1; id <= 300; ++id) records.push_back({id, 0x81, 0, "ab"});
  MakeView(100, 200, 0, 0, 20, 1);
  ArticleBuffer data = MakeOutline(records);
  ASSERT_EQ(LayOutOutline(view, &data, false), kOutlineOk);
  EXPECT_EQ(view->lineCapacity, 1 + 3 * 128);
  ASSERT_EQ(view->lineCount, 300);
  for (uint16_t i = 0; i < 300; ++i) ASSERT_EQ(Line(i).id, i + 1);
  EXPECT_EQ(view->shownCount, 300);
}

TEST_F(OutlineTest, CreatesAndDestroysViews) {
  EXPECT_EQ(CreateOutline(nullptr, nullptr, FontSpec{}, 10), nullptr);

  FontSpec fonts{};
  std::u16string_view face = u"David CLM";
  std::copy(face.begin(), face.end(), fonts.FontName);
  fonts.FontSize = 17;
  const Rect rect{5, 7, 105, 57};
  view = CreateOutline(surface, &rect, fonts, 10);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->surface, surface);
  EXPECT_EQ(view->left, 5);
  EXPECT_EQ(view->top, 7);
  EXPECT_EQ(view->width, 100);
  EXPECT_EQ(view->height, 50);
  EXPECT_EQ(view->fontSpec.FontSize, 17);
  EXPECT_EQ(std::u16string(view->fontSpec.FontName), face);
  EXPECT_EQ(view->lineCapacity, 10);
  ASSERT_NE(view->lines, nullptr);
  EXPECT_EQ(view->lines[0].flags, 0);
  EXPECT_EQ(view->lineCount + view->shownCount + view->topLine + view->maxTopLine, 0);
  DestroyOutline(view);

  view = CreateOutline(surface, nullptr, fonts, 0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->lines, nullptr);
  EXPECT_EQ(view->width + view->height + view->left + view->top, 0);
  DestroyOutline(view);
  view = nullptr;

  // Without memory for the view or its table there is no view.
  for (int64_t allocations : {0, 1}) {
    Headless().allocationsLeft = allocations;
    EXPECT_EQ(CreateOutline(surface, &rect, fonts, 10), nullptr);
  }
  Headless().allocationsLeft = -1;
  EXPECT_EQ(Headless().messageBoxes.size(), 2u);
}

// --- The shipped index ----------------------------------------------------------------

TEST_F(OutlineTest, TheShippedIndexShowsItsHeadingsClosed) {
  LayOutIndex();
  std::vector<uint16_t> headings;
  for (int h = 0; h < kHeadings; ++h) headings.push_back(HeadingId(h));
  EXPECT_EQ(ShownIds(), headings);
  EXPECT_EQ(view->shownCount, kHeadings);
  EXPECT_EQ(Line(0).height, 25);
  EXPECT_EQ(view->maxTopLine, kHeadings - 8);  // eight headings 25 high fill 200 pixels
}

class OutlineShippedHeading : public OutlineTest, public testing::WithParamInterface<int> {};

TEST_P(OutlineShippedHeading, OpensAndCloses) {
  const int h = GetParam();
  LayOutIndex();
  const uint32_t line = LineOf(HeadingId(h));

  EXPECT_EQ(ToggleHeading(view, line), -(HeadingId(h) & kIndexNumberMask));
  EXPECT_TRUE(Line(line).flags & kOutlineOpen);
  std::vector<uint16_t> expected;
  for (int i = 0; i < kHeadings; ++i) {
    expected.push_back(HeadingId(i));
    if (i != h) continue;
    for (int e = 0; e < kEntries[h]; ++e) expected.push_back(static_cast<uint16_t>(0x4000 + FirstArticle(h) + 2 * e));
  }
  EXPECT_EQ(ShownIds(), expected);
  EXPECT_EQ(view->shownCount, kHeadings + kEntries[h]);
  EXPECT_FALSE(DrawnTexts(surface).empty());

  EXPECT_EQ(ToggleHeading(view, line), -(HeadingId(h) & kIndexNumberMask));
  EXPECT_FALSE(Line(line).flags & kOutlineOpen);
  EXPECT_EQ(view->shownCount, kHeadings);
  EXPECT_EQ(CountShown(), kHeadings);
}

INSTANTIATE_TEST_SUITE_P(Outline, OutlineShippedHeading, testing::Values(0, 1, 10));

struct PathCase {
  uint16_t article;
  int heading;  // the heading above it
  std::vector<uint16_t> revealed;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << "article " << c.article; }

class OutlinePath : public OutlineTest, public testing::WithParamInterface<PathCase> {};

TEST_P(OutlinePath, RevealsTheEntryAndTheOneAfterItUnderAClosedHeading) {
  const PathCase& c = GetParam();
  LayOutIndex();
  const uint16_t maxTop = view->maxTopLine;
  OpenPathTo(view, c.article);

  std::set<uint16_t> expected(c.revealed.begin(), c.revealed.end());
  for (int h = 0; h < kHeadings; ++h) expected.insert(HeadingId(h));
  const std::vector<uint16_t> shown = ShownIds();
  EXPECT_EQ(std::set<uint16_t>(shown.begin(), shown.end()), expected);
  EXPECT_EQ(view->shownCount, shown.size());
  for (int h = 0; h < kHeadings; ++h) EXPECT_FALSE(Line(LineOf(HeadingId(h))).flags & kOutlineOpen) << h;
  EXPECT_LT(LineOf(HeadingId(c.heading)), LineOf(c.revealed[0]));
  EXPECT_EQ(view->maxTopLine, maxTop);
}

INSTANTIATE_TEST_SUITE_P(Outline, OutlinePath,
                         testing::Values(PathCase{35, 1, {0x4000 + 35, 0x4000 + 37}},
                                         PathCase{1, 0, {0x4000 + 1, 0x4000 + 3}},
                                         // The last entry of a heading: the heading after it is shown already.
                                         PathCase{31, 0, {0x4000 + 31}},
                                         // The last entry of all: nothing follows it.
                                         PathCase{413, 10, {0x4000 + 413}}));

TEST_F(OutlineTest, OpenPathToFindsNothingToReveal) {
  LayOutIndex();
  const std::vector<uint8_t> before = Flags();
  for (uint16_t article : std::vector<uint16_t>{0, 36, 415, 0x3FFE}) {
    OpenPathTo(view, article);
    EXPECT_EQ(Flags(), before) << article;
  }
  EXPECT_EQ(view->shownCount, kHeadings);
  OpenPathTo(nullptr, 35);
}

// A chapter in front whose entry for the article is shown already: the
// search stops there and the index below stays as it was.
TEST_F(OutlineTest, OpenPathToStopsAtAnEntryShownAlready) {
  ArticleBuffer index = LoadArticle(kIndexArticle, nullptr);
  ASSERT_TRUE(index);
  const std::vector<uint8_t> chapter = RecordBytes({{0xBFFF, 0xCC, 1, "abc"}, {0x4000 + 35, 0x81, 2, "de"}});
  std::vector<uint8_t> bytes(chapter);
  bytes.insert(bytes.end(), index.bytes.get(), index.bytes.get() + index.size);
  ASSERT_EQ(LayOut(ExactData(bytes), 200), kOutlineOk);
  ASSERT_EQ(view->lineCount, 220);
  const std::vector<uint8_t> before = Flags();
  OpenPathTo(view, 35);
  EXPECT_EQ(Flags(), before);
  EXPECT_EQ(view->shownCount, kHeadings + 2);
}

// A hidden heading above the entry is shown again closed.
TEST_F(OutlineTest, OpenPathToShowsHiddenHeadingsAboveClosed) {
  ASSERT_EQ(LayOut(MakeOutline({{0x8001, 0xC1, 0, "aa"},
                                {0x8002, 0x41, 1, "bb"},
                                {0x4000 + 7, 0x01, 2, "cc"},
                                {0x4000 + 9, 0x01, 2, "dd"},
                                {0x8003, 0x81, 0, "ee"}}),
                   200),
            kOutlineOk);
  OpenPathTo(view, 9);
  EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{0x8001, 0x8002, 0x4000 + 9, 0x8003}));
  EXPECT_EQ(Line(1).flags, 0x81);  // shown, and no longer open
  EXPECT_EQ(Line(0).flags, 0xC1);  // shown already: left as it was
  EXPECT_EQ(view->shownCount, 4);
}

// --- Open headings ---------------------------------------------------------------------

TEST_F(OutlineTest, ClosingHidesEveryDepthOpeningShowsTheFirstChildsDepth) {
  ASSERT_EQ(LayOut(MakeOutline({{0x8001, 0xC1, 0, "aa"},
                                {0x8002, 0xC1, 1, "bb"},
                                {0x4003, 0x81, 2, "cc"},
                                {0x4005, 0x81, 1, "dd"},
                                {0x8004, 0x81, 0, "ee"}}),
                   200, 40),
            kOutlineOk);
  EXPECT_EQ(view->maxTopLine, 3);
  EXPECT_EQ(ToggleHeading(view, 0), -1);
  EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{0x8001, 0x8004}));
  EXPECT_EQ(view->shownCount, 2);
  EXPECT_EQ(view->maxTopLine, 0);
  EXPECT_EQ(Line(1).flags & kOutlineOpen, kOutlineOpen);  // a heading inside keeps its open bit

  EXPECT_EQ(ToggleHeading(view, 0), -1);
  EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{0x8001, 0x8002, 0x4005, 0x8004}));
  EXPECT_EQ(view->shownCount, 4);
  EXPECT_EQ(view->maxTopLine, 2);
}

// The heading's own further lines are passed over: its children are the
// lines after them.
TEST_F(OutlineTest, OpeningAHeadingOfTwoLinesShowsItsChildren) {
  ASSERT_EQ(LayOut(MakeOutline({{0x8001, 0x81, 0, "aaa bbb"}, {0x4003, 0x01, 1, "c"}, {0x4005, 0x01, 1, "d"}}), 50),
            kOutlineOk);
  ASSERT_EQ(view->lineCount, 4);
  EXPECT_EQ(ToggleHeading(view, 0), -1);
  EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{0x8001, 0x8001, 0x4003, 0x4005}));
  EXPECT_EQ(view->shownCount, 4);
  EXPECT_TRUE(Line(0).flags & kOutlineOpen);
  EXPECT_FALSE(Line(1).flags & kOutlineOpen);  // the open bit is the tapped line's alone
}

TEST_F(OutlineTest, AHeadingWithoutChildrenOnlyChangesItsOpenBit) {
  // Last in the table: nothing follows it.
  ASSERT_EQ(LayOut(MakeOutline({{0x8001, 0x81, 0, "aa"}, {0x8002, 0x81, 0, "bb"}}), 200), kOutlineOk);
  EXPECT_EQ(ToggleHeading(view, 1), -2);
  EXPECT_EQ(Line(1).flags, 0xC1);
  EXPECT_EQ(view->shownCount, 2);
  EXPECT_EQ(ToggleHeading(view, 1), -2);
  EXPECT_EQ(Line(1).flags, 0x81);
  EXPECT_EQ(view->shownCount, 2);
  // Followed by a sibling: opening shows nothing new.
  EXPECT_EQ(ToggleHeading(view, 0), -1);
  EXPECT_EQ(Flags(), (std::vector<uint8_t>{0xC1, 0x81}));
  EXPECT_EQ(view->shownCount, 2);
  // Lines that are not there are not toggled.
  EXPECT_EQ(ToggleHeading(view, 2), 0);
  EXPECT_EQ(ToggleHeading(nullptr, 0), 0);
}

// Open headings survive a new layout at another width, where every record
// of the index takes two lines.
TEST_F(OutlineTest, KeepsOpenHeadingsAcrossAResize) {
  LayOutIndex(100);
  ToggleHeading(view, LineOf(HeadingId(1)));
  OpenPathTo(view, 413);
  uint16_t* list = SaveOpenHeadings(view);
  ASSERT_NE(list, nullptr);
  std::vector<uint16_t> pairs;
  for (const uint16_t* p = list; *p != 0; p += 2) pairs.insert(pairs.end(), {p[0], p[1]});
  ASSERT_EQ(pairs.size(), 2u * (kHeadings + 20 + 1));
  EXPECT_EQ(std::vector<uint16_t>(pairs.begin(), pairs.begin() + 6),
            (std::vector<uint16_t>{HeadingId(0), 0, HeadingId(1), kOutlineOpen, 0x4000 + 33, 0}));
  EXPECT_EQ(std::vector<uint16_t>(pairs.end() - 2, pairs.end()), (std::vector<uint16_t>{0x4000 + 413, 0}));

  ASSERT_EQ(ResizeOutline(view, 60, 100), kOutlineOk);
  ASSERT_EQ(view->lineCount, 2 * 218);
  EXPECT_EQ(view->shownCount, 2 * kHeadings);
  EXPECT_EQ(RestoreOpenHeadings(view, list), kOutlineOk);

  std::set<uint16_t> kept;
  for (size_t i = 0; i < pairs.size(); i += 2) kept.insert(pairs[i]);
  for (uint32_t i = 0; i < view->lineCount; ++i) {
    const bool open = Line(i).id == HeadingId(1);
    EXPECT_EQ(Line(i).flags & (kOutlineShown | kOutlineOpen),
              (kept.count(Line(i).id) ? kOutlineShown : 0) | (open ? kOutlineOpen : 0))
        << "line " << i;
  }
  EXPECT_EQ(view->shownCount, 2 * (kHeadings + 20 + 1));
  // From the bottom: 413's two lines (40), hidden entries, the last heading's
  // two lines (50); the entry above them does not fit the 10 left.
  EXPECT_EQ(view->maxTopLine, view->shownCount - 4);
  PlatformFree(list);
}

TEST_F(OutlineTest, RestoreSearchesOnFromWhereThePairBeforeLeftOff) {
  LayOutIndex();
  const uint16_t laterFirst[] = {HeadingId(2), kOutlineOpen, HeadingId(1), kOutlineOpen, 0};
  EXPECT_EQ(RestoreOpenHeadings(view, laterFirst), kOutlineOk);
  EXPECT_TRUE(Line(LineOf(HeadingId(2))).flags & kOutlineOpen);
  EXPECT_FALSE(Line(LineOf(HeadingId(1))).flags & kOutlineOpen);

  // An id not found ends the list.
  const uint16_t missing[] = {HeadingId(3), kOutlineOpen, 0x1234, 0, HeadingId(4), kOutlineOpen, 0x4000 + 1, 0, 0};
  EXPECT_EQ(RestoreOpenHeadings(view, missing), kOutlineOk);
  EXPECT_TRUE(Line(LineOf(HeadingId(3))).flags & kOutlineOpen);
  EXPECT_FALSE(Line(LineOf(HeadingId(4))).flags & kOutlineOpen);
  EXPECT_FALSE(Line(LineOf(0x4000 + 1)).flags & kOutlineShown);

  // Restoring only sets bits: what the list leaves out stays as it is.
  const uint16_t entry[] = {0x4000 + 3, 0, 0};
  EXPECT_EQ(RestoreOpenHeadings(view, entry), kOutlineOk);
  EXPECT_EQ(view->shownCount, kHeadings + 1);
  EXPECT_EQ(CountShown(), kHeadings + 1);
  EXPECT_TRUE(Line(LineOf(HeadingId(2))).flags & kOutlineOpen);
}

TEST_F(OutlineTest, NothingToSaveOrRestore) {
  const uint16_t list[] = {1, 0, 0};
  EXPECT_EQ(SaveOpenHeadings(nullptr), nullptr);
  EXPECT_EQ(RestoreOpenHeadings(nullptr, list), kOutlineMissing);
  MakeView(100, 100);
  EXPECT_EQ(SaveOpenHeadings(view), nullptr);  // no data, no line
  EXPECT_EQ(RestoreOpenHeadings(view, list), kOutlineMissing);
  ASSERT_EQ(LayOut(MakeOutline({{1, 0x01, 0, "a"}, {2, 0x41, 0, "b"}}), 100), kOutlineOk);
  EXPECT_EQ(SaveOpenHeadings(view), nullptr);  // no line shown
  EXPECT_EQ(RestoreOpenHeadings(view, nullptr), kOutlineMissing);
}

// --- Hit testing -------------------------------------------------------------------------

struct HitCase {
  const char* name;
  uint16_t topLine;
  int32_t x;
  int32_t y;
  int32_t result;
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

// The view: left 10, top 5, 200 by 70. Every line's text is 20 wide at an
// indent of 26: x 164 to 184, its glyph up to 197, the indent to 210. Lines
// at 5-25 (a heading), 25-45 (entry 35), 45-65 (a plain record 2); entry 37
// needs 20 of the 10 left.
const HitCase kHitCases[] = {
    {"LeftOfTheView", 0, 9, 10, 0},
    {"RightOfTheView", 0, 211, 10, 0},
    {"AboveTheView", 0, 170, 4, 0},
    {"BelowTheView", 0, 170, 76, 0},
    {"LeftOfTheText", 0, 163, 10, 0},
    {"HeadingText", 0, 164, 10, -1},
    {"HeadingGlyph", 0, 197, 10, -1},
    {"HeadingIndentUpToTheEdge", 0, 210, 10, -1},
    {"TopEdge", 0, 170, 5, -1},
    {"ALinesBottomBelongsToIt", 0, 170, 25, -1},
    {"EntryText", 0, 164, 26, 35},
    {"EntryGlyph", 0, 197, 30, 35},
    {"EntryIndent", 0, 198, 30, 0},
    {"PlainRecordTextToggles", 0, 184, 50, -2},
    {"PlainRecordIndent", 0, 198, 50, 0},
    {"PartlyVisibleLine", 0, 170, 66, kOutlineBelowLines},
    {"BottomEdge", 0, 170, 75, kOutlineBelowLines},
    {"FromTheTopLine", 1, 170, 10, 35},
    {"BelowTheLastLine", 3, 170, 26, kOutlineBelowLines},
    {"TheLastLineFromTheTop", 3, 170, 25, 37},
};

class OutlineHit : public OutlineTest, public testing::WithParamInterface<HitCase> {};

TEST_P(OutlineHit, Answers) {
  const HitCase& c = GetParam();
  ASSERT_EQ(LayOut(MakeOutline({{0x8001, 0x81, 2, "ab"},
                                {0x4000 + 35, 0x81, 2, "ab"},
                                {0x4000 + 36, 0x01, 2, "ab"},  // hidden: takes no room
                                {0x0002, 0x81, 2, "ab"},
                                {0x4000 + 37, 0x81, 2, "ab"}}),
                   200, 70, 10, 5),
            kOutlineOk);
  view->topLine = c.topLine;
  const std::vector<uint8_t> before = Flags();
  EXPECT_EQ(HitTestOutline(view, c.x, c.y), c.result);
  // Only a toggle changes a line, and only the open bit of the line hit.
  EXPECT_EQ(Flags() != before, c.result < 0 && c.result != kOutlineBelowLines);
}

INSTANTIATE_TEST_SUITE_P(Outline, OutlineHit, testing::ValuesIn(kHitCases),
                         [](const testing::TestParamInfo<HitCase>& i) { return std::string(i.param.name); });

// A view just as tall as its two lines, the first as wide as the view: the
// left edge and the bottom edge belong to the view and to the lines there.
TEST_F(OutlineTest, HitTestingAViewFilledToItsEdges) {
  ASSERT_EQ(LayOut(MakeOutline({{0x4000 + 35, 0x81, 0, "aaaaaaaaaaaaaaaaaaaa"}, {0x4000 + 37, 0x81, 0, "ab"}}), 200, 40,
                   10, 5),
            kOutlineOk);
  ASSERT_EQ(Line(0).x, 10);
  const struct {
    int32_t x, y, result;
  } taps[] = {
      {10, 10, 35},  {9, 10, 0},                   // the left edge
      {200, 44, 37}, {200, 45, 37}, {200, 46, 0},  // the bottom edge
      {190, 25, 35}, {190, 26, 37},
  };
  for (const auto& t : taps) EXPECT_EQ(HitTestOutline(view, t.x, t.y), t.result) << t.x << "," << t.y;
}

TEST_F(OutlineTest, HitTestingWithoutAViewOrDataGivesNothing) {
  EXPECT_EQ(HitTestOutline(nullptr, 0, 0), 0);
  MakeView(100, 100);
  EXPECT_EQ(HitTestOutline(view, 50, 50), 0);
}

// --- Scrolling and the largest top line ------------------------------------------------------

TEST_F(OutlineTest, ScrollsWithinZeroAndTheLargestTopLine) {
  LayOutIndex(100);
  ASSERT_EQ(view->maxTopLine, kHeadings - 4);
  const struct {
    int32_t delta;
    int result;
    uint16_t topLine;
  } steps[] = {{3, 0, 3},  {100, 0, 7}, {1, 1, 7}, {-2, 0, 5}, {2, 0, 7},
               {-7, 0, 0}, {-1, 1, 0},  {0, 1, 0}, {7, 0, 7},  {-100, 0, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.delta);
    ClearDrawnTexts(surface);
    EXPECT_EQ(ScrollOutline(view, s.delta), s.result);
    EXPECT_EQ(view->topLine, s.topLine);
    if (s.result == 0) {
      ASSERT_FALSE(DrawnTexts(surface).empty());
      // The heading numbered by the top line is drawn at the view's top.
      EXPECT_EQ(Letters(DrawnTexts(surface)[0].text), RecordText(HeadingId(s.topLine)));
      EXPECT_EQ(DrawnTexts(surface)[0].y, 0);
      EXPECT_EQ(view->drawnLines, 4);
    } else {
      EXPECT_TRUE(DrawnTexts(surface).empty());
    }
  }
  EXPECT_EQ(ScrollOutline(nullptr, 1), kOutlineMissing);
}

struct MaxTopCase {
  const char* name;
  std::vector<uint8_t> flags;  // one one-letter record each: 0x80 shown, 0x04 large (25), 0x02 small (15)
  int32_t height;
  int32_t maxTop;
};

void PrintTo(const MaxTopCase& c, std::ostream* os) { *os << c.name; }

const MaxTopCase kMaxTopCases[] = {
    {"AllFit", {0x81, 0x81}, 100, 0},
    {"AllFitExactly", {0x81, 0x81}, 40, 0},
    {"OnePixelShort", {0x81, 0x81}, 39, 1},
    {"ShownLinesThatFitFromTheBottom", {0x81, 0x81, 0x81, 0x81}, 50, 2},
    {"HiddenLinesTakeNoRoom", {0x81, 0x81, 0x01, 0x01, 0x81}, 40, 1},
    {"AHiddenLineTallerThanTheRoomStops", {0x81, 0x81, 0x05, 0x83}, 30, 2},
    {"AHiddenLineThatFitsIsPassed", {0x81, 0x81, 0x05, 0x83}, 40, 1},
    {"NoLineFits", {0x85}, 10, 1},
    {"NoLineShown", {0x01, 0x05}, 10, -1},
};

class OutlineMaxTop : public OutlineTest, public testing::WithParamInterface<MaxTopCase> {};

TEST_P(OutlineMaxTop, Computes) {
  const MaxTopCase& c = GetParam();
  std::vector<TestEntry> records;
  for (size_t i = 0; i < c.flags.size(); ++i) records.push_back({static_cast<uint16_t>(i + 1), c.flags[i], 0, "a"});
  ASSERT_EQ(LayOut(MakeOutline(records), 100, c.height), kOutlineOk);
  EXPECT_EQ(view->maxTopLine, std::max(c.maxTop, 0));
  EXPECT_EQ(ComputeOutlineMaxTop(view), c.maxTop);
}

INSTANTIATE_TEST_SUITE_P(Outline, OutlineMaxTop, testing::ValuesIn(kMaxTopCases),
                         [](const testing::TestParamInfo<MaxTopCase>& i) { return std::string(i.param.name); });

// --- Drawing ---------------------------------------------------------------------------------

TEST_F(OutlineTest, DrawsTheShownLinesInTheirStylesWithTheirGlyphs) {
  ASSERT_EQ(
      LayOut(MakeOutline(
                 {{0x8001, 0x8C, 0, "ab"}, {0x4003, 0x81, 1, "cd"}, {0x4005, 0x01, 1, "ef"}, {0x4007, 0x82, 1, "gh"}}),
             200, 200, 10, 5),
      kOutlineOk);
  FillBox(surface, 0, 0, kSurfaceWidth, kSurfaceHeight, kBlackBrush);
  SetTextColour(surface, kRed);
  ASSERT_EQ(DrawOutline(view, true), kOutlineOk);

  const std::vector<DrawnText>& d = DrawnTexts(surface);
  ASSERT_EQ(d.size(), 3u);
  const struct {
    const char* text;
    int32_t x, y, height, weight;
    Colour colour;
  } expected[] = {{"ab", 186, 5, 25, kWeightBold, kBlue},
                  {"cd", 177, 30, 20, kWeightNormal, kBlack},
                  {"gh", 183, 50, 15, kWeightNormal, kBlack}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Letters(d[i].text), expected[i].text);
    EXPECT_EQ(d[i].x, expected[i].x);
    EXPECT_EQ(d[i].y, expected[i].y);
    EXPECT_EQ(d[i].height, expected[i].height);
    EXPECT_EQ(d[i].font.weight, expected[i].weight);
    EXPECT_EQ(d[i].textColour, expected[i].colour);
  }
  EXPECT_EQ(view->drawnLines, 3);
  EXPECT_TRUE(GlyphAt(186 + 24 + 4, 5 + 8, kGlyphColours[0]));
  EXPECT_TRUE(GlyphAt(177 + 20 + 4, 30 + 5, kGlyphColours[2]));
  EXPECT_TRUE(GlyphAt(183 + 14 + 4, 50 + 3, kGlyphColours[2]));
  // The view is erased, what lies outside it is not; the surface's colour
  // and font are as they were.
  EXPECT_EQ(GetPixel(surface, 10, 5), kWhite);
  EXPECT_EQ(GetPixel(surface, 209, 204), kWhite);
  EXPECT_EQ(GetPixel(surface, 9, 5), kBlack);
  EXPECT_EQ(GetPixel(surface, 210, 5), kBlack);
  EXPECT_EQ(GetPixel(surface, 10, 205), kBlack);
  EXPECT_EQ(GetTextColour(surface), kRed);
  EXPECT_EQ(GetTextMetrics(surface).height, kHeadlessDefaultHeight);

  // Without erasing, what was there stays around the texts.
  FillBox(surface, 0, 0, kSurfaceWidth, kSurfaceHeight, kBlackBrush);
  ASSERT_EQ(DrawOutline(view, false), kOutlineOk);
  EXPECT_EQ(GetPixel(surface, 10, 5), kBlack);
}

// Each line is its stored run; the glyph stands by the record's first line.
TEST_F(OutlineTest, DrawsARecordOfTwoLinesWithOneGlyph) {
  ASSERT_EQ(LayOut(MakeOutline({{0x4001, 0x81, 1, "abc def ghi"}}), 93), kOutlineOk);
  ASSERT_EQ(DrawOutline(view, true), kOutlineOk);
  const std::vector<DrawnText>& d = DrawnTexts(surface);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(Letters(d[0].text), "def ghi");
  EXPECT_EQ(d[0].x, 15);
  EXPECT_EQ(d[0].y, 0);
  EXPECT_EQ(Letters(d[1].text), "abc");
  EXPECT_EQ(d[1].x, 50);
  EXPECT_EQ(d[1].y, 20);
  EXPECT_TRUE(GlyphAt(15 + 65 + 4, 5, kGlyphColours[2]));
  EXPECT_EQ(GetPixel(surface, 50 + 30 + 4, 25), kWhite);

  // Scrolled by one line, the record's second line is at the top and has
  // the glyph beside it.
  view->topLine = 1;
  ClearDrawnTexts(surface);
  ASSERT_EQ(DrawOutline(view, true), kOutlineOk);
  ASSERT_EQ(DrawnTexts(surface).size(), 1u);
  EXPECT_EQ(Letters(DrawnTexts(surface)[0].text), "abc");
  EXPECT_EQ(DrawnTexts(surface)[0].y, 0);
  EXPECT_TRUE(GlyphAt(50 + 30 + 4, 5, kGlyphColours[2]));
}

struct GlyphCase {
  const char* name;
  int32_t fontSize;
  uint16_t id;
  uint8_t flags;
  int glyph;         // which of the three
  int32_t centring;  // below the line's top
};

void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.name; }

const GlyphCase kGlyphCases[] = {
    {"ClosedHeadingCentredOnATallLine", 20, 0x8001, 0x8C, 0, 8},
    {"OpenHeading", 20, 0x8001, 0xCC, 1, 8},
    {"Entry", 20, 0x4001, 0x81, 2, 5},
    {"OpenEntryIsAnEntry", 20, 0x4001, 0xC1, 2, 5},
    {"ElevenHigh", 11, 0x4001, 0x81, 2, 1},
    {"TenHighSitsAtTheTop", 10, 0x4001, 0x81, 2, 0},
    {"ShorterThanTheGlyph", 8, 0x4001, 0x81, 2, 0},
};

class OutlineGlyph : public OutlineTest, public testing::WithParamInterface<GlyphCase> {};

TEST_P(OutlineGlyph, StandsRightOfTheText) {
  const GlyphCase& c = GetParam();
  ASSERT_EQ(LayOut(MakeOutline({{c.id, c.flags, 1, "ab"}}), 200, 100, 10, 20, c.fontSize), kOutlineOk);
  ASSERT_EQ(DrawOutline(view, true), kOutlineOk);
  EXPECT_TRUE(GlyphAt(Line(0).x + Line(0).width + kGlyphGap, 20 + c.centring, kGlyphColours[c.glyph]));
}

INSTANTIATE_TEST_SUITE_P(Outline, OutlineGlyph, testing::ValuesIn(kGlyphCases),
                         [](const testing::TestParamInfo<GlyphCase>& i) { return std::string(i.param.name); });

TEST_F(OutlineTest, AMissingGlyphIsNotDrawn) {
  DeleteBitmap(glyphs[2]);
  glyphs[2] = nullptr;
  ASSERT_EQ(LayOut(MakeOutline({{0x8001, 0x81, 0, "ab"}, {0x4001, 0x81, 1, "cd"}}), 200), kOutlineOk);
  ASSERT_EQ(DrawOutline(view, true), kOutlineOk);
  EXPECT_EQ(DrawnTexts(surface).size(), 2u);
  EXPECT_TRUE(GlyphAt(180 + 20 + 4, 5, kGlyphColours[0]));
  for (int32_t y = 0; y < kSurfaceHeight; ++y) {
    for (int32_t x = 0; x < kSurfaceWidth; ++x) ASSERT_NE(GetPixel(surface, x, y), kGlyphColours[2]) << x << "," << y;
  }
}

// A line that does not fit ends the drawing, even a hidden one.
TEST_F(OutlineTest, DrawingStopsAtTheFirstLineThatDoesNotFit) {
  ASSERT_EQ(LayOut(MakeOutline({{1, 0x81, 0, "a"}, {2, 0x05, 0, "b"}, {3, 0x81, 0, "c"}}), 100, 40), kOutlineOk);
  ASSERT_EQ(DrawOutline(view, true), kOutlineOk);
  EXPECT_EQ(view->drawnLines, 1);
  ASSERT_EQ(DrawnTexts(surface).size(), 1u);

  ASSERT_EQ(ResizeOutline(view, 100, 45), kOutlineOk);
  ClearDrawnTexts(surface);
  ASSERT_EQ(DrawOutline(view, true), kOutlineOk);
  EXPECT_EQ(view->drawnLines, 2);
  ASSERT_EQ(DrawnTexts(surface).size(), 2u);
  EXPECT_EQ(Letters(DrawnTexts(surface)[1].text), "c");
  EXPECT_EQ(DrawnTexts(surface)[1].y, 20);
}

TEST_F(OutlineTest, ATopLineBeyondTheShownLinesFallsBackToTheLargest) {
  LayOutIndex(100);
  // Only a top line above the shown lines falls back: one equal to them
  // stays, past every line, and draws nothing.
  const struct {
    uint16_t topLine;
    uint16_t kept;
    size_t drawn;
  } limits[] = {{kHeadings + 1, kHeadings - 4, 4}, {kHeadings, kHeadings, 0}, {kHeadings - 1, kHeadings - 1, 1}};
  for (const auto& l : limits) {
    SCOPED_TRACE(l.topLine);
    view->topLine = l.topLine;
    ClearDrawnTexts(surface);
    ASSERT_EQ(DrawOutline(view, true), kOutlineOk);
    EXPECT_EQ(view->topLine, l.kept);
    EXPECT_EQ(DrawnTexts(surface).size(), l.drawn);
    EXPECT_EQ(view->drawnLines, static_cast<int32_t>(l.drawn));
  }

  view->topLine = 50;
  ClearDrawnTexts(surface);
  ASSERT_EQ(DrawOutline(view, false), kOutlineOk);
  EXPECT_EQ(view->topLine, kHeadings - 4);
  ASSERT_EQ(DrawnTexts(surface).size(), 4u);
  EXPECT_EQ(DrawnTexts(surface)[0].y, 0);
  EXPECT_EQ(HitTestOutline(view, 199, 1), -(HeadingId(kHeadings - 4) & kIndexNumberMask));
}

TEST_F(OutlineTest, DrawingWithoutAViewOrDataFails) {
  EXPECT_EQ(DrawOutline(nullptr, true), kOutlineMissing);
  MakeView(100, 100);
  EXPECT_EQ(DrawOutline(view, true), kOutlineMissing);
}

// --- Fonts -----------------------------------------------------------------------------------

struct FontCase {
  int32_t fontSize;
  uint8_t style;
  int32_t height;  // of the font's description
  int32_t weight;
  Colour colour;
};

void PrintTo(const FontCase& c, std::ostream* os) {
  *os << "size " << c.fontSize << " style 0x" << std::hex << int{c.style};
}

class OutlineFont : public OutlineTest, public testing::WithParamInterface<FontCase> {};

TEST_P(OutlineFont, FollowsTheStyleKey) {
  const FontCase& c = GetParam();
  ASSERT_EQ(
      LayOut(MakeOutline({{1, static_cast<uint8_t>(c.style | kOutlineShown), 0, "a"}}), 100, 100, 0, 0, c.fontSize),
      kOutlineOk);
  ASSERT_EQ(DrawOutline(view, true), kOutlineOk);
  ASSERT_EQ(DrawnTexts(surface).size(), 1u);
  const DrawnText& d = DrawnTexts(surface)[0];
  EXPECT_EQ(d.font.height, c.height);
  EXPECT_EQ(d.font.weight, c.weight);
  EXPECT_FALSE(d.font.underline);
  EXPECT_EQ(d.font.faceName[0], 0);
  EXPECT_EQ(d.textColour, c.colour);
}

INSTANTIATE_TEST_SUITE_P(
    Outline, OutlineFont,
    testing::Values(FontCase{20, 0x01, 20, kWeightNormal, kBlack},
                    FontCase{20, 0x02, 15, kWeightNormal, kBlack},  // small is black here
                    FontCase{20, 0x04, 25, kWeightNormal, kBlack}, FontCase{20, 0x08, 20, kWeightBold, kBlack},
                    FontCase{20, 0x0C, 25, kWeightBold, kBlue}, FontCase{20, 0x0A, 15, kWeightBold, kBlack},
                    FontCase{20, 0x06, 25, kWeightNormal, kBlack},  // large wins
                    FontCase{20, 0x1C, 25, kWeightBold, kBlue},
                    FontCase{0, 0x01, 16, kWeightNormal, kBlack},  // 0: the reading height, 16
                    FontCase{0, 0x04, 20, kWeightNormal, kBlack}, FontCase{0, 0x02, 14, kWeightNormal, kBlack},
                    FontCase{-13, 0x04, -16, kWeightNormal, kBlack},  // toward zero
                    FontCase{-13, 0x02, -9, kWeightNormal, kBlack}));

TEST_F(OutlineTest, MakesOneFontPerStyleKeyInTheViewsFace) {
  FontSpec fonts{};
  std::u16string_view face = u"David CLM";
  std::copy(face.begin(), face.end(), fonts.FontName);
  fonts.FontSize = 20;
  const Rect rect{0, 0, 200, 200};
  view = CreateOutline(surface, &rect, fonts, 10);
  ASSERT_NE(view, nullptr);
  view->glyphs = glyphs;
  ArticleBuffer data = MakeOutline({{1, 0x8C, 0, "a"}, {2, 0x81, 1, "b"}, {3, 0x8C, 0, "c"}, {4, 0x91, 1, "d"}});
  ASSERT_EQ(LayOutOutline(view, &data, false), kOutlineOk);
  ASSERT_EQ(DrawOutline(view, true), kOutlineOk);
  const int32_t made = Headless().fontsMade;
  EXPECT_EQ(made, 3);  // 0x01 (the layout's start), 0x0C and 0x11
  ASSERT_EQ(ResizeOutline(view, 150, 200), kOutlineOk);
  ASSERT_EQ(DrawOutline(view, true), kOutlineOk);
  EXPECT_EQ(Headless().fontsMade, made);
  for (const DrawnText& d : DrawnTexts(surface)) EXPECT_EQ(std::u16string(d.font.faceName), face);
}

// A font that cannot be made leaves the surface's own font in use, and is
// made when it can be.
TEST_F(OutlineTest, WithoutItsFontAStyleUsesTheSurfacesFont) {
  MakeView(100, 100);
  Headless().refuseFonts = true;
  ArticleBuffer data = MakeOutline({{1, 0x8C, 0, "ab"}});
  ASSERT_EQ(LayOutOutline(view, &data, false), kOutlineOk);
  EXPECT_EQ(Line(0).height, kHeadlessDefaultHeight);
  EXPECT_EQ(Line(0).width, kHeadlessDefaultHeight);
  ASSERT_EQ(DrawOutline(view, true), kOutlineOk);
  ASSERT_EQ(DrawnTexts(surface).size(), 1u);
  EXPECT_EQ(DrawnTexts(surface)[0].height, kHeadlessDefaultHeight);

  Headless().refuseFonts = false;
  ClearDrawnTexts(surface);
  ASSERT_EQ(DrawOutline(view, true), kOutlineOk);
  ASSERT_EQ(DrawnTexts(surface).size(), 1u);
  EXPECT_EQ(DrawnTexts(surface)[0].height, 25);
  EXPECT_EQ(GetTextMetrics(surface).height, kHeadlessDefaultHeight);
}

}  // namespace
