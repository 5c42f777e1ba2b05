// The pictures drawn at build time, as the program finds them among its
// resources: the search dialog's letter keyboard and the About box's logo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"
#include "platform/headless/headless.h"
#include "platform/resources.h"
#include "platform/surface.h"
#include "resources/ids.h"
#include "tools/art/letter_glyphs.h"

namespace {

// The keyboard's geometry: three rows of nine keys 17 x 25 pixels whose
// grid lines they share, and the space bar under key columns 2 to 6.
constexpr int kKeyWidth = 17;
constexpr int kKeyHeight = 25;
constexpr int kColumns = 9;
constexpr int kRows = 3;
constexpr int kKeysBottom = kRows * kKeyHeight;  // the grid's last line
constexpr int kSpaceLeft = 34;
constexpr int kSpaceRight = 119;
constexpr int kKeyboardBottom = 94;

// The letter of each key position, from 1 at the right end of the top row.
constexpr std::string_view kKeyboardOrder = "abcdefghijlkmonqprsutwvxyz{";

// A resource bitmap decoded; fails the test when it is missing or malformed.
BitmapPixels Picture(uint16_t id) {
  BitmapPixels bitmap;
  const ResourceEntry* entry = FindResource(id, kResourceBitmap);
  EXPECT_NE(entry, nullptr) << "bitmap " << id;
  if (entry != nullptr) {
    EXPECT_TRUE(DecodeBitmap({LoadResource(entry), SizeofResource(entry)}, &bitmap)) << "bitmap " << id;
  }
  return bitmap;
}

bool IsInk(const BitmapPixels& b, int x, int y) { return b.pixels[static_cast<size_t>(y * b.width + x)] == kBlack; }

// The ink inside a rectangle, cut to its bounding box: rows of '#' and '.'.
// Empty when there is none.
struct Ink {
  int left = 0;
  int top = 0;
  int right = -1;  // inclusive
  int bottom = -1;
  std::vector<std::string> rows;
};
Ink InkIn(const BitmapPixels& b, int left, int top, int right, int bottom) {
  Ink ink{right + 1, bottom + 1, left - 1, top - 1, {}};
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (IsInk(b, x, y)) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  if (ink.right < ink.left) return Ink{};
  for (int y = ink.top; y <= ink.bottom; ++y) {
    std::string row;
    for (int x = ink.left; x <= ink.right; ++x) row += IsInk(b, x, y) ? '#' : '.';
    ink.rows.push_back(row);
  }
  return ink;
}

// A letter's art cut to its ink.
std::vector<std::string> GlyphInk(char letter) {
  const std::vector<std::string> rows = LetterGlyphRows(kLetterGlyphs[static_cast<size_t>(letter - 'a')]);
  BitmapPixels art{static_cast<int32_t>(rows.front().size()), static_cast<int32_t>(rows.size()), {}};
  for (const std::string& row : rows)
    for (char c : row) art.pixels.push_back(c == '#' ? kBlack : kWhite);
  return InkIn(art, 0, 0, art.width - 1, art.height - 1).rows;
}

// The key in row r (from the top) and column k (from the left), its inside
// between the grid lines.
struct Key {
  int row;
  int column;
  int Position() const { return kColumns * (row + 1) - column; }
  char Letter() const { return kKeyboardOrder[static_cast<size_t>(Position() - 1)]; }
  int Left() const { return column * kKeyWidth + 1; }
  int Right() const { return (column + 1) * kKeyWidth - 1; }
  int Top() const { return row * kKeyHeight + 1; }
  int Bottom() const { return (row + 1) * kKeyHeight - 1; }
};
std::vector<Key> AllKeys() {
  std::vector<Key> keys;
  for (int r = 0; r < kRows; ++r)
    for (int k = 0; k < kColumns; ++k) keys.push_back({r, k});
  return keys;
}

class ArtTest : public testing::Test {
 protected:
  void SetUp() override { ResetHeadless(); }
};

TEST_F(ArtTest, ProgramResourcesAreSortedAndEveryBitmapDecodes) {
  const std::span<const ResourceEntry> table = ProgramResources();
  for (size_t i = 0; i < table.size(); ++i) {
    if (i > 0) {
      const ResourceEntry& a = table[i - 1];
      const ResourceEntry& b = table[i];
      EXPECT_TRUE(a.kind < b.kind || (a.kind == b.kind && a.id < b.id))
          << "entry " << i << ": " << b.kind << "/" << b.id;
    }
    if (table[i].kind == kResourceBitmap) {
      BitmapPixels bitmap;
      EXPECT_TRUE(DecodeBitmap({table[i].bytes, table[i].size}, &bitmap)) << "bitmap " << table[i].id;
    }
  }
}

TEST_F(ArtTest, TwoTonePicturesLoadAtTheirSizes) {
  const struct {
    uint16_t id;
    int32_t width;
    int32_t height;
  } cases[] = {
      {kBitmapAboutLogo, 63, 40},
      {kBitmapLetterKeyboard, 154, 95},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const BitmapHandle handle = LoadBitmap(c.id);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(BitmapWidth(handle), c.width);
    EXPECT_EQ(BitmapHeight(handle), c.height);
    DeleteBitmap(handle);

    const BitmapPixels bitmap = Picture(c.id);
    ASSERT_EQ(bitmap.pixels.size(), static_cast<size_t>(c.width * c.height));
    const auto ink = std::count(bitmap.pixels.begin(), bitmap.pixels.end(), kBlack);
    const auto paper = std::count(bitmap.pixels.begin(), bitmap.pixels.end(), kWhite);
    EXPECT_EQ(ink + paper, static_cast<long>(bitmap.pixels.size())) << "pixels neither black nor white";
    // A picture, not a blank or a blot.
    EXPECT_GT(ink, static_cast<long>(bitmap.pixels.size()) / 10);
    EXPECT_GT(paper, static_cast<long>(bitmap.pixels.size()) / 3);
  }
}

TEST_F(ArtTest, KeyboardGridLinesAndSpaceBarAreWhereTapsFindThem) {
  const BitmapPixels b = Picture(kBitmapLetterKeyboard);
  ASSERT_EQ(b.width, 154);
  ASSERT_EQ(b.height, 95);
  for (int line = 0; line <= kRows; ++line) {
    for (int x = 0; x < b.width; ++x)
      EXPECT_TRUE(IsInk(b, x, line * kKeyHeight)) << "row line " << line << " at x " << x;
  }
  for (int line = 0; line <= kColumns; ++line) {
    for (int y = 0; y <= kKeysBottom; ++y)
      EXPECT_TRUE(IsInk(b, line * kKeyWidth, y)) << "column line " << line << " at y " << y;
  }
  // The space bar's frame: its sides on the grid's columns 2 and 7, its
  // bottom on the picture's last row; nothing else in the band.
  for (int y = kKeysBottom; y <= kKeyboardBottom; ++y) {
    EXPECT_TRUE(IsInk(b, kSpaceLeft, y)) << y;
    EXPECT_TRUE(IsInk(b, kSpaceRight, y)) << y;
  }
  for (int x = kSpaceLeft; x <= kSpaceRight; ++x) EXPECT_TRUE(IsInk(b, x, kKeyboardBottom)) << x;
  EXPECT_TRUE(InkIn(b, 0, kKeysBottom + 1, kSpaceLeft - 1, kKeyboardBottom).rows.empty());
  EXPECT_TRUE(InkIn(b, kSpaceRight + 1, kKeysBottom + 1, b.width - 1, kKeyboardBottom).rows.empty());
  // In the bar a mark, centred and clear of the frame.
  EXPECT_TRUE(InkIn(b, kSpaceLeft + 1, kKeysBottom + 1, kSpaceLeft + 1, kKeyboardBottom - 1).rows.empty());
  EXPECT_TRUE(InkIn(b, kSpaceRight - 1, kKeysBottom + 1, kSpaceRight - 1, kKeyboardBottom - 1).rows.empty());
  EXPECT_TRUE(InkIn(b, kSpaceLeft + 1, kKeysBottom + 1, kSpaceRight - 1, kKeysBottom + 1).rows.empty());
  EXPECT_TRUE(InkIn(b, kSpaceLeft + 1, kKeyboardBottom - 1, kSpaceRight - 1, kKeyboardBottom - 1).rows.empty());
  const Ink mark = InkIn(b, kSpaceLeft + 1, kKeysBottom + 1, kSpaceRight - 1, kKeyboardBottom - 1);
  ASSERT_FALSE(mark.rows.empty());
  EXPECT_LE(std::abs((mark.left - kSpaceLeft) - (kSpaceRight - mark.right)), 1);
}

TEST_F(ArtTest, EveryKeyShowsItsLetterCentredAndClearOfTheGrid) {
  const BitmapPixels b = Picture(kBitmapLetterKeyboard);
  ASSERT_EQ(b.width, 154);
  ASSERT_EQ(b.height, 95);
  for (const Key& key : AllKeys()) {
    SCOPED_TRACE(testing::Message() << "position " << key.Position() << ", letter " << key.Letter());
    // The pixels along the grid lines inside the key stay paper, so no
    // letter touches or crosses a line.
    EXPECT_TRUE(InkIn(b, key.Left(), key.Top(), key.Right(), key.Top()).rows.empty());
    EXPECT_TRUE(InkIn(b, key.Left(), key.Bottom(), key.Right(), key.Bottom()).rows.empty());
    EXPECT_TRUE(InkIn(b, key.Left(), key.Top(), key.Left(), key.Bottom()).rows.empty());
    EXPECT_TRUE(InkIn(b, key.Right(), key.Top(), key.Right(), key.Bottom()).rows.empty());

    const Ink ink = InkIn(b, key.Left(), key.Top(), key.Right(), key.Bottom());
    EXPECT_EQ(ink.rows, GlyphInk(key.Letter()));
    EXPECT_LE(std::abs((ink.left - key.Left()) - (key.Right() - ink.right)), 1) << "not centred across";
  }
}

TEST_F(ArtTest, LettersShareOneBaselineAndOnlyTheirShapesLeaveIt) {
  const BitmapPixels b = Picture(kBitmapLetterKeyboard);
  ASSERT_EQ(b.width, 154);
  // Qof and the final kaf, nun, pe and tsadi go below the baseline, lamed
  // rises above the others' tops, yod is the upper part only; final mem
  // stands on the line.
  const std::set<char> descending = {'x', 'k', 'p', 't', 'v'};
  constexpr char kLamed = 'm';
  constexpr char kYod = 'j';
  // Every other letter fills the body from the same top to the same
  // baseline, relative to its key; the body sits in the middle of the key.
  std::set<std::pair<int, int>> bodies;
  for (const Key& key : AllKeys()) {
    const Ink ink = InkIn(b, key.Left(), key.Top(), key.Right(), key.Bottom());
    ASSERT_FALSE(ink.rows.empty()) << key.Letter();
    if (descending.count(key.Letter()) == 0 && key.Letter() != kLamed && key.Letter() != kYod)
      bodies.insert({ink.top - key.Top(), ink.bottom - key.Top()});
  }
  ASSERT_EQ(bodies.size(), 1u) << "letters of the body alone differ in top or baseline";
  const auto [bodyTop, baseline] = *bodies.begin();
  const int keyRows = kKeyHeight - 1;
  EXPECT_EQ(bodyTop, keyRows - 1 - baseline) << "the body is not in the middle of the key";
  EXPECT_GE(baseline - bodyTop + 1, 12) << "letters too small to read";

  for (const Key& key : AllKeys()) {
    SCOPED_TRACE(key.Letter());
    const Ink ink = InkIn(b, key.Left(), key.Top(), key.Right(), key.Bottom());
    const int top = ink.top - key.Top();
    const int bottom = ink.bottom - key.Top();
    if (descending.count(key.Letter()) != 0) {
      EXPECT_EQ(top, bodyTop);
      EXPECT_GE(bottom, baseline + 3);
    } else if (key.Letter() == kLamed) {
      EXPECT_LE(top, bodyTop - 3);
      EXPECT_EQ(bottom, baseline);
    } else if (key.Letter() == kYod) {
      EXPECT_EQ(top, bodyTop);
      EXPECT_LE(bottom, (bodyTop + baseline) / 2);
    }
  }
}

TEST_F(ArtTest, NoTwoKeysShowTheSameLetter) {
  const BitmapPixels b = Picture(kBitmapLetterKeyboard);
  ASSERT_EQ(b.width, 154);
  std::set<std::vector<std::string>> seen;
  for (const Key& key : AllKeys()) {
    const Ink ink = InkIn(b, key.Left(), key.Top(), key.Right(), key.Bottom());
    EXPECT_TRUE(seen.insert(ink.rows).second) << "position " << key.Position() << " looks like another key";
  }
  EXPECT_EQ(seen.size(), 27u);
}

}  // namespace
