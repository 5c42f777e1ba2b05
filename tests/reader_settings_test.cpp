// The reader's settings store: what a first run reads and leaves stored,
// numbers stored as strings, empty values, sizes, gutters and shares at the
// ends of their range, Reverse keeping the Flags word, the stops for lack of
// memory, and writes that keep what others put in the file.
//
// Sections: reading the stored values; values at the ends of their range;
// reverse; running out of memory; writing the file; closing and starting.
#include <cctype>
#include <cstring>

#include "bookmarks/bookmarks.h"
#include "platform/memory.h"
#include "tests/reader_fixture.h"

namespace {

using Settings = ReaderTest;

// --- Reading the stored values -----------------------------------------------------------

TEST_F(Settings, FirstRunReadsTheDefaultsAndStoresWhatARunLeaves) {
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(Reader.FontSpec.FontName[0], 0);
  EXPECT_EQ(Reader.SearchString[0], 0);
  EXPECT_EQ(Reader.FontSpec.FontSize, 0);
  EXPECT_EQ(Reader.FontSpec.FontAsciiBase, 1488);
  EXPECT_EQ(Reader.LastPosition, 0);
  EXPECT_EQ(Reader.Flags, 0xD1140040u);
  EXPECT_EQ(Reader.Lesson, 1);  // none stored: the first page
  EXPECT_EQ(Reader.BottomSection, 12);
  EXPECT_EQ(Reader.BottomSectionLastPosition, 0);
  EXPECT_EQ(Reader.BookmarkList, nullptr);

  ASSERT_EQ(Exit(), 0);
  uint32_t type = 0;
  EXPECT_EQ(Stored(u"Program Path", &type), Wide(u"/usr/bin/quenzil"));
  EXPECT_EQ(type, kRegistryString);
  EXPECT_EQ(StoredNumber(u"Flags"), 0xD1140040u);
  EXPECT_EQ(StoredNumber(u"Lesson"), 1u);
  EXPECT_EQ(StoredNumber(u"BottomSection"), 12u);
  EXPECT_EQ(StoredNumber(u"LastPosition"), 0u);
  EXPECT_EQ(StoredNumber(u"BottomSectionLastPosition"), 0u);
  EXPECT_EQ(StoredNumber(u"FontAsciiBase"), 1488u);
  EXPECT_EQ(Stored(u"Bookmarks", &type), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(type, kRegistryBinary);
  for (std::u16string_view absent : {u"FontSize", u"FontName", u"SearchString"}) {
    EXPECT_FALSE(Stored(absent)) << std::string(absent.begin(), absent.end());
  }
  // The maker-wide key is never written: it holds nothing and has no section.
  EXPECT_FALSE(Stored(u"MenuBarOnBottom", nullptr, kMakerKey));
  std::string text = RegistryText();
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(text.find("[hkey_current_user\\software\\brantholm]"), std::string::npos);
  EXPECT_NE(text.find("[hkey_current_user\\software\\brantholm\\quenzil]"), std::string::npos);
}

TEST_F(Settings, StoredValuesComeBackCutToTheirFields) {
  Store(kProgramKey, u"FontName", kRegistryString, Wide(u"A face name well beyond thirty-one characters"));
  std::vector<uint8_t> pattern(40, 'a');
  pattern.push_back(0);
  Store(kProgramKey, u"SearchString", kRegistryBinary, pattern);
  StoreNumber(u"Lesson", 0x10005);
  StoreNumber(u"LastPosition", 0x20003);
  StoreNumber(u"FontSize", static_cast<uint32_t>(-20));
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(std::u16string_view(Reader.FontSpec.FontName), u"A face name well beyond thirty-");
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(Reader.SearchString)), 33u);
  EXPECT_EQ(Reader.Lesson, 5);
  EXPECT_EQ(Reader.LastPosition, 3);
  EXPECT_EQ(Reader.FontSpec.FontSize, -20);

  ASSERT_EQ(Exit(), 0);
  EXPECT_EQ(Stored(u"FontName"), Wide(u"A face name well beyond thirty-"));
  std::vector<uint8_t> kept(33, 'a');
  kept.push_back(0);
  EXPECT_EQ(Stored(u"SearchString"), kept);
  EXPECT_EQ(StoredNumber(u"FontSize"), static_cast<uint32_t>(-20));
}

TEST_F(Settings, NumbersReadWhateverTheirStoredType) {
  struct Case {
    const char* what;
    uint32_t type;
    std::vector<uint8_t> data;
    int32_t expected;
  };
  const Case cases[] = {
      {"a number", kRegistryNumber, {7, 1, 0, 0}, 263},
      {"digits as a string", kRegistryString, Wide(u"23"), 23},
      {"an empty string", kRegistryString, Wide(u""), 0},
      {"digits as bytes", kRegistryBinary, {'2', 0, '3', 0}, 23},
      {"digits without a terminator", kRegistryBinary, {'4', 0, '2', 0}, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(kProgramKey, u"Value", c.type, c.data);
    EXPECT_EQ(ReadSettingNumber(kProgramKey, u"Value", -1), c.expected);
  }
  EXPECT_EQ(ReadSettingNumber(kProgramKey, u"Missing", -7), -7);
  EXPECT_EQ(ReadSettingNumber(u"Software\\Nobody", u"Value", -9), -9);
}

// An empty value of any type reads as a number of 0, as a face or pattern of
// nothing, and as no page; nothing of it is written back.
TEST_F(Settings, EmptyValuesReadAsNothing) {
  const struct {
    const char* what;
    std::u16string_view name;
    uint32_t type;
  } cases[] = {
      {"bytes as the size", u"FontSize", kRegistryBinary},
      {"a string as the size", u"FontSize", kRegistryString},
      {"bytes as the face", u"FontName", kRegistryBinary},
      {"a string as the face", u"FontName", kRegistryString},
      {"bytes as the page", u"Lesson", kRegistryBinary},
      {"bytes as the pattern", u"SearchString", kRegistryBinary},
      {"a string as the pattern", u"SearchString", kRegistryString},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Store(kProgramKey, c.name, c.type, {});
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(Reader.FontSpec.FontSize, 0);
    EXPECT_EQ(Reader.FontSpec.FontName[0], 0);
    EXPECT_EQ(Reader.SearchString[0], 0);
    EXPECT_EQ(Reader.Lesson, 1);
    EXPECT_EQ(ReadSettingNumber(kProgramKey, c.name, -1), 0);
    ASSERT_EQ(Exit(), 0);
    EXPECT_EQ(StoredNumber(u"Lesson"), 1u);
    for (std::u16string_view name : {u"FontSize", u"FontName", u"SearchString"}) {
      if (name != c.name) {
        EXPECT_FALSE(Stored(name)) << std::string(name.begin(), name.end());
      }
    }
    if (c.name != u"Lesson") {
      EXPECT_EQ(Stored(c.name), std::vector<uint8_t>{}) << "kept as it was";
    }
  }
}

// --- Values at the ends of their range ---------------------------------------------------

// Font sizes at the ends of their range: the reader shows its page in the
// largest font there is, and the size goes back exactly as it was stored.
TEST_F(Settings, FontSizesAtTheirExtremesShowThePageAndGoBackUnchanged) {
  for (uint32_t size : {0x80000000u, 0x7FFFFFFFu, 0x80000001u, 0x40000000u, 0xC0000000u}) {
    SCOPED_TRACE(size);
    TearDown();
    SetUp();
    StoreNumber(u"FontSize", size);
    ASSERT_NE(Start(), nullptr);
    HeadlessResize(window_, 240, 294);
    HeadlessPaint(window_);
    EXPECT_EQ(Reader.FontSpec.FontSize, static_cast<int32_t>(size));
    EXPECT_GT(Reader.TopPane->lineCount, 0);
    Key(kKeyPageDown);
    Tap(100, 60);
    EXPECT_EQ(Reader.FocusedPane, Reader.TopPane);
    ASSERT_EQ(Exit(), 0);
    EXPECT_EQ(StoredNumber(u"FontSize"), size);
  }
}

// A stored gutter at any size, on a 240 x 294 window with the command bar
// (26 high) and half the height for the commentary. A gutter at least as
// wide as the window moves nothing inward: the top pane, the separator and
// the pale area lie where they do without one, and the gutter pushes the
// scroll bars and the commentary text beyond the window. A gutter below
// minus half the window widens the panes and moves them out in step: the
// scroll bars, the separator and the pale area come back to where they are
// without a gutter, and the text lies outside the window.
TEST_F(Settings, GuttersAtTheirExtremesKeepTheWindowsRows) {
  const struct {
    const char* what;
    uint32_t gutter;
    bool outward;  // below zero
  } cases[] = {
      {"0x7FFFFFFF", 0x7FFFFFFF, false},
      {"2^30", 0x40000000, false},
      {"100000", 100000, false},
      {"-2^31", 0x80000000, true},
      {"-2^30", 0xC0000000, true},
      {"-1000000000", static_cast<uint32_t>(-1000000000), true},
      {"-100000", static_cast<uint32_t>(-100000), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    StoreNumber(u"SurroundingGutter", c.gutter, kMakerKey);
    ASSERT_NE(Start(), nullptr);
    HeadlessPaint(window_);
    const TextPane* top = Reader.TopPane;
    const TextPane* bottom = Reader.BottomPane;
    SurfaceHandle s = top->surface;
    ClearDrawnTexts(s);
    HeadlessResize(window_, 240, 294);
    HeadlessPaint(window_);
    const Rect topBar = HeadlessChildRect(Reader.TopScrollBar);
    const Rect bottomBar = HeadlessChildRect(Reader.BottomScrollBar);
    // The top pane ends above the separator row, 158, whatever the gutter.
    EXPECT_EQ(top->y + top->height, 158);
    for (int32_t x : {0, 120, 239}) {
      EXPECT_EQ(GetPixel(s, x, 158), kSeparatorColour) << x;
      EXPECT_NE(GetPixel(s, x, 157), kSeparatorColour) << x;
    }
    const int32_t paleRight = c.outward ? 227 : 240;
    for (int32_t y : {159, 200, 293}) {
      for (int32_t x : {0, 120, paleRight - 1}) EXPECT_EQ(GetPixel(s, x, y), kCommentaryBackground) << x << "," << y;
    }
    if (c.outward) {
      EXPECT_LE(top->y, 26);
      EXPECT_LE(top->x, 0);
      EXPECT_GE(top->x + top->width, 227);
      EXPECT_LT(bottom->y, 0);
      EXPECT_GE(bottom->y + bottom->height, 294);
      EXPECT_EQ(topBar.left, 227);
      EXPECT_EQ(topBar.top, 24);
      EXPECT_EQ(topBar.right, 240);
      EXPECT_EQ(topBar.bottom, 158);
      EXPECT_EQ(bottomBar.left, 227);
      EXPECT_EQ(bottomBar.top, 159);
      EXPECT_EQ(bottomBar.right, 240);
      EXPECT_EQ(bottomBar.bottom, 294);
    } else {
      EXPECT_EQ(top->x, 0);
      EXPECT_EQ(top->y, 26);
      EXPECT_EQ(top->width, 227);
      EXPECT_GE(bottom->y, 294);
      EXPECT_GE(topBar.left, 240);
      EXPECT_GE(bottomBar.left, 240);
    }
    // No text in the window but the top pane's, and with the gutter outward
    // not even that.
    EXPECT_FALSE(DrawnTexts(s).empty());
    for (const DrawnText& t : DrawnTexts(s)) {
      const bool inWindow = t.x < 240 && t.x + t.width > 0 && t.y < 294 && t.y + t.height > 0;
      EXPECT_FALSE(inWindow && (c.outward || t.y + t.height > 158)) << t.x << "," << t.y;
    }
    // A tap on the page still focuses the top pane; the gutter's key is
    // never written.
    Tap(100, 60);
    EXPECT_EQ(Reader.FocusedPane, top);
    EXPECT_EQ(Reader.SurroundingGutter, static_cast<int32_t>(c.gutter));
    ASSERT_EQ(Exit(), 0);
    EXPECT_EQ(Stored(u"SurroundingGutter", nullptr, kMakerKey),
              (std::vector<uint8_t>{static_cast<uint8_t>(c.gutter), static_cast<uint8_t>(c.gutter >> 8),
                                    static_cast<uint8_t>(c.gutter >> 16), static_cast<uint8_t>(c.gutter >> 24)}));
  }
}

// A stored share at any value, on a 240 x 300 window with the command bar:
// 274 rows are available. The share is 10 x numerator + denominator, both
// truncated toward zero, so -12 is a half and -1 or a last digit of 0 none;
// a commentary taller than the window refuses the top pane its new size,
// starts above the window and ends at its foot, its pale area covering the
// panes. Every share goes back exactly as it was read.
TEST_F(Settings, SharesAtTheirExtremesGiveTheirCommentaryHeight) {
  enum Shape { kHalf, kNone, kBeyond };
  const struct {
    const char* what;
    uint32_t share;
    Shape shape;
  } cases[] = {
      {"-12", static_cast<uint32_t>(-12), kHalf},
      {"-1", 0xFFFFFFFF, kNone},
      {"2147483640", 2147483640, kNone},
      {"0x7FFFFFFF", 0x7FFFFFFF, kBeyond},
      {"0x7FFFFFFE", 0x7FFFFFFE, kBeyond},
      {"-2^31", 0x80000000, kBeyond},
      {"-2147483641", static_cast<uint32_t>(-2147483641), kBeyond},
      {"10000001", 10000001, kBeyond},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    StoreNumber(u"BottomSection", c.share);
    ASSERT_NE(Start(), nullptr);
    HeadlessResize(window_, 240, 300);
    HeadlessPaint(window_);
    const TextPane* top = Reader.TopPane;
    const TextPane* bottom = Reader.BottomPane;
    SurfaceHandle s = top->surface;
    switch (c.shape) {
      case kHalf:  // 137 rows
        EXPECT_EQ(bottom->y + bottom->height, 300);
        EXPECT_EQ(top->height, 135);
        EXPECT_EQ(bottom->y, 164);
        EXPECT_EQ(GetPixel(s, 10, 161), kSeparatorColour);
        EXPECT_EQ(GetPixel(s, 10, 162), kCommentaryBackground);
        break;
      case kNone:
        EXPECT_EQ(top->height, 272);
        EXPECT_EQ(GetPixel(s, 10, 298), kSeparatorColour);
        EXPECT_EQ(GetPixel(s, 10, 299), kCommentaryBackground);
        break;
      case kBeyond:
        // The commentary ends at the foot of the window all the same.
        EXPECT_EQ(bottom->y + bottom->height, 300);
        EXPECT_LT(bottom->y, 0);
        for (int32_t y : {26, 100, 161, 298}) {
          EXPECT_EQ(GetPixel(s, 10, y), kCommentaryBackground) << y;
          EXPECT_EQ(GetPixel(s, 226, y), kCommentaryBackground) << y;
        }
        break;
    }
    Tap(100, 60);
    Key(kKeyPageDown);
    ASSERT_EQ(Exit(), 0);
    EXPECT_EQ(StoredNumber(u"BottomSection"), c.share);
  }
}

// --- Reverse -----------------------------------------------------------------------------

TEST_F(Settings, ReverseTwiceGivesBackTheFlagsAsLoaded) {
  const uint32_t loaded = 0xD1140040u | 0x00002001u | 0x00040000u;  // bits nothing interprets
  StoreNumber(u"Flags", loaded);
  ASSERT_NE(Start(), nullptr);
  MenuHandle go = MainMenu(kMenuBarGo);
  EXPECT_FALSE(IsMenuItemChecked(go, kCommandReverse));
  Command(kCommandReverse);
  EXPECT_EQ(Reader.Flags, loaded | kFlagReverse);
  EXPECT_TRUE(IsMenuItemChecked(go, kCommandReverse));
  Command(kCommandReverse);
  EXPECT_EQ(Reader.Flags, loaded);
  EXPECT_FALSE(IsMenuItemChecked(go, kCommandReverse));
  ASSERT_EQ(Exit(), 0);
  EXPECT_EQ(StoredNumber(u"Flags"), loaded);
}

TEST_F(Settings, StoredReverseSetsTheCheckMarkAtStart) {
  StoreNumber(u"Flags", kDefaultFlags | kFlagReverse);
  Store(kProgramKey, u"Bookmarks", kRegistryBinary, {9, 0, 1, 0, 0, 0});
  ASSERT_NE(Start(), nullptr);
  EXPECT_TRUE(IsMenuItemChecked(MainMenu(kMenuBarGo), kCommandReverse));
  EXPECT_TRUE(IsMenuItemChecked(MainMenu(kMenuBarGo), kCommandBookmark));  // page 1 is bookmarked
  EXPECT_EQ(Reader.Flags, kDefaultFlags | kFlagReverse);
}

// --- Running out of memory ---------------------------------------------------------------

TEST_F(Settings, RunningOutOfMemoryStopsAndSavesOnce) {
  StoreNumber(u"Lesson", 7);
  ASSERT_NE(Start(), nullptr);
  Command(kCommandNextArticle);
  Headless().allocationsLeft = 0;
  EXPECT_EQ(CheckedAlloc(16), nullptr);
  ASSERT_EQ(Headless().messageBoxes.size(), 1u);
  EXPECT_EQ(Headless().messageBoxes[0].text, u"There is not enough memory, aborting");
  EXPECT_EQ(Headless().messageBoxes[0].caption, u"Error");
  EXPECT_EQ(Headless().messageBoxes[0].type, 16u);
  EXPECT_EQ(Headless().messageBoxes[0].owner, nullptr);
  EXPECT_EQ(StoredNumber(u"Lesson"), 9u);
  EXPECT_EQ(Reader.TopPane, nullptr);
  EXPECT_EQ(Headless().quitRequests, 1);

  // The window's destruction afterwards saves nothing again.
  Headless().allocationsLeft = -1;
  Reader.Lesson = 21;
  const std::string saved = RegistryText();
  DestroyWindow(window_);
  EXPECT_EQ(RegistryText(), saved);
  EXPECT_EQ(Headless().quitRequests, 1);
  EXPECT_EQ(RunMessageLoop(), 0);
}

// Memory running out while the settings are still being read must not write
// back values that were never read: the stored ones stay.
TEST_F(Settings, RunningOutOfMemoryWhileLoadingKeepsTheStoredValues) {
  for (int64_t allocations : {0, 1, 2}) {
    SCOPED_TRACE(allocations);
    TearDown();
    SetUp();
    Store(kProgramKey, u"FontName", kRegistryString, Wide(u"David CLM"));
    StoreNumber(u"Flags", 0x12345678);
    StoreNumber(u"Lesson", 7);
    StoreNumber(u"BottomSection", 13);
    Store(kProgramKey, u"Bookmarks", kRegistryBinary, {35, 0, 0, 0});
    Headless().allocationsLeft = allocations;  // the name, the bookmarks read, their copy
    Start();
    // Every read that finds no memory says so; the shut-down starts once.
    ASSERT_FALSE(Headless().messageBoxes.empty());
    for (const RecordedMessageBox& box : Headless().messageBoxes) {
      EXPECT_EQ(box.text, u"There is not enough memory, aborting");
    }
    Headless().allocationsLeft = -1;
    if (window_) DestroyWindow(window_);
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_EQ(Headless().quitRequests, 1);
    EXPECT_EQ(Stored(u"FontName"), Wide(u"David CLM"));
    EXPECT_EQ(StoredNumber(u"Flags"), 0x12345678u);
    EXPECT_EQ(StoredNumber(u"Lesson"), 7u);
    EXPECT_EQ(StoredNumber(u"BottomSection"), 13u);
    EXPECT_EQ(Stored(u"Bookmarks"), (std::vector<uint8_t>{35, 0, 0, 0}));
    EXPECT_FALSE(Stored(u"LastPosition"));
    EXPECT_EQ(PlatformLiveBlocks(), 0);
  }
}

// --- Writing the file --------------------------------------------------------------------

TEST_F(Settings, AWriteCutShortLeavesTheEarlierFileReadable) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(Exit(), 0);
  ASSERT_EQ(StoredNumber(u"Lesson"), 1u);
  const std::string before = RegistryText();

  TearDown();
  SetUp();
  SetRegistryPath(directory_ + "/registry.reg");
  // The same file again, in a fresh folder.
  { std::ofstream(directory_ + "/registry.reg", std::ios::binary) << before; }
  ASSERT_NE(Start(), nullptr);
  Key(kKeyRight);
  Key(kKeyRight);
  SetRegistryRenameHook([](const std::string&) { return false; });
  ASSERT_EQ(Exit(), 0);
  SetRegistryRenameHook(nullptr);
  EXPECT_EQ(RegistryText(), before);
  EXPECT_EQ(StoredNumber(u"Lesson"), 1u);
}

// The exit stores its values in one write of the file: a stop at any moment
// leaves either all of them or none, never new and old mixed.
TEST_F(Settings, TheExitStoresAllItsValuesInOneWrite) {
  static int renames = 0;
  ASSERT_NE(Start(), nullptr);
  Key(kKeyRight);
  Key(kKeyDown);
  renames = 0;
  SetRegistryRenameHook([](const std::string&) {
    ++renames;
    return true;
  });
  ASSERT_EQ(Exit(), 0);
  EXPECT_EQ(renames, 1);
  EXPECT_EQ(StoredNumber(u"Lesson"), 3u);
  EXPECT_EQ(StoredNumber(u"BottomSection"), 12u);
  EXPECT_TRUE(Stored(u"Flags"));
  EXPECT_TRUE(Stored(u"LastPosition"));
  EXPECT_TRUE(Stored(u"BottomSectionLastPosition"));
  EXPECT_TRUE(Stored(u"Bookmarks"));
}

TEST_F(Settings, WhatWasAddedToTheFileMeanwhileIsKept) {
  ASSERT_NE(Start(), nullptr);
  {
    std::ofstream out(directory_ + "/registry.reg", std::ios::binary | std::ios::app);
    out << "\n[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil\\Notes]\n\"HandMade\"=\"yes\"\n";
  }
  Store(kProgramKey, u"AddedByAnother", kRegistryNumber, {1, 2, 3, 4});
  Key(kKeyRight);
  ASSERT_EQ(Exit(), 0);
  EXPECT_EQ(Stored(u"HandMade", nullptr, u"Software\\Brantholm\\Quenzil\\Notes"), Wide(u"yes"));
  EXPECT_EQ(Stored(u"AddedByAnother"), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(StoredNumber(u"Lesson"), 3u);
}

// --- Closing and starting ----------------------------------------------------------------

TEST_F(Settings, ACloseRequestSavesAsExitDoes) {
  ASSERT_NE(Start(), nullptr);
  Key(kKeyRight);
  HeadlessCloseRequest();
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(StoredNumber(u"Lesson"), 3u);
  EXPECT_EQ(StoredNumber(u"Flags"), kDefaultFlags);
}

TEST_F(Settings, ALessonWithoutAnArticleSaysResourceNotFound) {
  StoreNumber(u"Lesson", 999);
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(Headless().messageBoxes.size(), 1u);
  EXPECT_EQ(Headless().messageBoxes[0].text, u"Resource not found");
  EXPECT_EQ(Headless().messageBoxes[0].caption, u"Error");
  EXPECT_EQ(Headless().messageBoxes[0].type, 48u);
  EXPECT_EQ(Headless().messageBoxes[0].owner, window_);
  ASSERT_NE(Reader.TopPane, nullptr);
  EXPECT_EQ(Reader.TopPane->lineCount, 0);
  EXPECT_EQ(Reader.BottomPane->lineCount, 0);
  EXPECT_EQ(HeadlessScrollBarOf(Reader.TopScrollBar).maximum, 0);
}

// --- The window's place ------------------------------------------------------------------

std::vector<int32_t> Edges(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The article offset of the row drawn at the top pane's top: the passage the
// reader opens at.
int32_t OffsetAtTop(const TextPane* pane) {
  int32_t unit = 0;
  for (size_t row = 0; row < pane->lineCount; ++row) {
    if (unit >= pane->topLine) return pane->lines[row].offset;
    unit += (pane->lines[row].flags & 0x80) ? 2 : 1;
  }
  return -1;
}

TEST(WindowPlacementValue, ReadsFiveFieldsAndNothingElse) {
  struct Case {
    std::u16string_view text;
    bool read;
    Rect normal;
    int32_t state;
  };
  const Case cases[] = {
      {u"312,77,652,870,normal", true, {312, 77, 964, 947}, kShowNormal},
      {u" -40 , 0 ,1,1, maximised ", true, {-40, 0, -39, 1}, kShowMaximised},
      {u"1280,0,800,600,fullscreen", true, {1280, 0, 2080, 600}, kShowFullScreen},
      {u"0,0,32767,32767,normal", true, {0, 0, 32767, 32767}, kShowNormal},
      {u"-1000000,1000000,5,5,normal", true, {-1000000, 1000000, -999995, 1000005}, kShowNormal},
      {u"", false, {}, 0},
      {u"312,77,652,870", false, {}, 0},             // four fields
      {u"312,77,652,870,normal,1", false, {}, 0},    // six
      {u"312,77,652,870,Normal", false, {}, 0},      // an unknown state
      {u"312,77,652,870,", false, {}, 0},            // no state
      {u"312,77,0,870,normal", false, {}, 0},        // no width
      {u"312,77,652,-870,normal", false, {}, 0},     // a height below 0
      {u"312,77,32768,870,normal", false, {}, 0},    // wider than any window
      {u"1000001,77,652,870,normal", false, {}, 0},  // beyond reach
      {u"999999999999,77,652,870,normal", false, {}, 0},
      {u"3 12,77,652,870,normal", false, {}, 0},  // a blank inside a number
      {u"+312,77,652,870,normal", false, {}, 0},
      {u"-,77,652,870,normal", false, {}, 0},
      {u"0x10,77,652,870,normal", false, {}, 0},
      {u"312;77;652;870;normal", false, {}, 0},
  };
  for (const Case& c : cases) {
    const std::string what(c.text.begin(), c.text.end());
    WindowPlacement placement{{7, 7, 7, 7}, 7};
    EXPECT_EQ(ParseWindowPlacement(c.text, &placement), c.read) << what;
    if (!c.read) continue;
    EXPECT_EQ(Edges(placement.normal), Edges(c.normal)) << what;
    EXPECT_EQ(placement.state, c.state) << what;
    // What is written reads back as it was.
    WindowPlacement again{};
    ASSERT_TRUE(ParseWindowPlacement(FormatWindowPlacement(placement), &again)) << what;
    EXPECT_EQ(Edges(again.normal), Edges(placement.normal)) << what;
    EXPECT_EQ(again.state, placement.state) << what;
  }
  EXPECT_EQ(FormatWindowPlacement({{312, 77, 964, 947}, kShowMaximised}), u"312,77,652,870,maximised");
}

TEST(WindowPlacementValue, FitsWhenItLiesWhollyOnOneScreen) {
  const std::vector<Rect> screens = {{0, 0, 1280, 1024}, {1280, 0, 3200, 1080}};
  struct Case {
    Rect normal;
    bool fits;
  };
  const Case cases[] = {
      {{0, 0, 1280, 1024}, true},       // the whole first screen
      {{1300, 50, 2000, 1000}, true},   // on the second
      {{1200, 50, 1400, 500}, false},   // across both
      {{-1, 0, 600, 800}, false},       // a pixel off the left
      {{100, 100, 700, 1025}, false},   // a pixel below the first
      {{100, 1030, 700, 1040}, false},  // below the first, beside the second's foot
      {{4000, 0, 4600, 800}, false},    // where a screen used to be
      {{100, 100, 100, 500}, false},    // no width
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacementFitsScreens(c.normal, screens), c.fits) << testing::PrintToString(Edges(c.normal));
  }
  EXPECT_FALSE(PlacementFitsScreens({0, 0, 10, 10}, {}));
}

TEST_F(Settings, TheWindowComesBackWhereItWasLeftAtTheSamePassage) {
  ASSERT_NE(Start(), nullptr);
  const Rect moved = {50, 40, 450, 540};
  MoveWindow(window_, moved, true);
  for (int i = 0; i < 7; ++i) Key(kKeyDown);
  const uint16_t top = Reader.TopPane->topLine;
  const int32_t offset = OffsetAtTop(Reader.TopPane);
  ASSERT_GT(top, 0);
  ASSERT_EQ(Exit(), 0);
  EXPECT_EQ(Stored(u"WindowPlacement"), Wide(u"50,40,400,500,normal"));

  ResetHeadless();
  Reader = ReaderState{};
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(Edges(GetWindowRect(window_)), Edges(moved));
  EXPECT_EQ(Reader.TopPane->topLine, top);
  EXPECT_EQ(OffsetAtTop(Reader.TopPane), offset);
}

TEST_F(Settings, AStoredPlaceIsUsedOnlyWhenItFitsAScreenAndReadsWhole) {
  struct Case {
    const char* what;
    std::u16string stored;
    std::vector<Rect> screens;
    int32_t fullScreenOption;
    Rect rect;  // where the window opens
    int32_t shownAs;
  };
  const Rect fallback = {0, 0, 240, 320};  // the platform's default place here
  const std::vector<Rect> one = {{0, 0, 1280, 1024}};
  const Case cases[] = {
      {"fits", u"20,30,300,400,normal", one, 0, {20, 30, 320, 430}, kShowNormal},
      {"maximised", u"20,30,300,400,maximised", one, 0, {20, 30, 320, 430}, kShowMaximised},
      {"full screen", u"20,30,300,400,fullscreen", one, 0, {20, 30, 320, 430}, kShowFullScreen},
      // The option's own rule then moves the window to the screen's top.
      {"the FullScreen option decides the state", u"20,30,300,400,maximised", one, 1, {20, 0, 340, 430}, kShowNormal},
      {"on a second screen",
       u"1300,30,300,400,normal",
       {{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}},
       0,
       {1300, 30, 1600, 430},
       kShowNormal},
      {"its screen is gone", u"1300,30,300,400,maximised", one, 0, fallback, kShowNormal},
      {"larger than the screen", u"0,0,1281,400,normal", one, 0, fallback, kShowNormal},
      {"damaged", u"20,30,300,normal", one, 0, fallback, kShowNormal},
      {"not digits", u"20,30,3OO,400,normal", one, 0, fallback, kShowNormal},
  };
  for (const Case& c : cases) {
    ResetHeadless();
    Reader = ReaderState{};
    Headless().screens = c.screens;
    std::filesystem::remove(directory_ + "/registry.reg");
    Store(kProgramKey, u"WindowPlacement", kRegistryString, Wide(c.stored));
    StoreNumber(u"FullScreen", static_cast<uint32_t>(c.fullScreenOption), kMakerKey);
    ASSERT_NE(Start(), nullptr) << c.what;
    EXPECT_EQ(Edges(GetWindowRect(window_)), Edges(c.rect)) << c.what;
    int32_t shownAs = -1;  // the main window's last ShowWindow
    for (const HeadlessShow& show : Headless().shows) {
      if (show.window == window_) shownAs = show.how;
    }
    EXPECT_EQ(shownAs, c.shownAs) << c.what;
    WindowPlacement now{};
    ASSERT_TRUE(GetWindowPlacement(window_, &now)) << c.what;
    ASSERT_EQ(Exit(), 0) << c.what;
    // What the exit stores is where the window stood, whatever was stored.
    EXPECT_EQ(Stored(u"WindowPlacement"), Wide(FormatWindowPlacement(now))) << c.what;
  }
}

TEST_F(Settings, ASecondStartHandsOverAndEnds) {
  struct Case {
    bool active;
    std::vector<uint16_t> commands;
    int raised;
  };
  for (const Case& c : {Case{true, {kCommandIndex}, 0}, Case{false, {}, 1}}) {
    SCOPED_TRACE(c.active);
    ResetHeadless();
    Headless().otherStart.running = true;
    Headless().otherStart.active = c.active;
    EXPECT_EQ(ReaderMain(nullptr, u"", kShowNormal), 0);
    EXPECT_EQ(Headless().otherStart.commands, c.commands);
    EXPECT_EQ(Headless().otherStart.raised, c.raised);
    EXPECT_EQ(Reader.MainWindow, nullptr);
    EXPECT_FALSE(std::filesystem::exists(directory_ + "/registry.reg"));  // nothing loaded or written
  }
}

}  // namespace
