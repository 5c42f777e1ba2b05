// Bookmarks: the list as "&Bookmark" builds it, its question and its answers,
// what is stored, and the bookmarks chapter put in front of the index.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bookmarks/bookmarks.h"
#include "chooser/chooser.h"
#include "outline/outline.h"
#include "platform/memory.h"
#include "reader_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Bookmarks : public ReaderTest {
 protected:
  void GoTo(uint16_t article) { ASSERT_EQ(GoToArticle(window_, article), 0); }
  bool Checked() { return IsMenuItemChecked(MainMenu(kMenuBarGo), kCommandBookmark); }
  std::vector<uint16_t> List() {
    std::vector<uint16_t> list;
    for (const uint16_t* a = Reader.BookmarkList; a && *a; ++a) list.push_back(*a);
    return list;
  }
  // The articles of the bookmarks chapter as the chooser shows it, in order;
  // nothing when the outline does not start with the chapter.
  std::optional<std::vector<uint16_t>> ChapterInChooser() {
    std::optional<std::vector<uint16_t>> chapter;
    Headless().dialogScript = [&chapter](WindowHandle) {
      const OutlineView* view = ::Chooser.view;
      if (!view || view->lineCount == 0 || view->lines[0].id != 0x8877) return;
      chapter.emplace();
      for (uint32_t i = 1; i < view->lineCount && !(view->lines[i].id & kIndexHeading); ++i) {
        const OutlineLine& line = view->lines[i];
        EXPECT_TRUE(line.flags & kOutlineShown) << "a bookmark hidden: " << (line.id & kIndexNumberMask);
        if (chapter->empty() || chapter->back() != (line.id & kIndexNumberMask)) {
          chapter->push_back(line.id & kIndexNumberMask);
        }
      }
    };
    Command(kCommandIndex);
    Headless().dialogScript = nullptr;
    return chapter;
  }
  // The record of the index whose id is id, whole; empty when there is none.
  static Bytes IndexRecordOf(uint16_t id) {
    const ArticleBuffer index = LoadArticle(kIndexArticle, nullptr);
    for (uint32_t at = 0; at + 5 <= index.size && index.bytes[at + 2] != 0;) {
      const uint32_t length = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(&index.bytes[at + 4])));
      if ((index.bytes[at] | index.bytes[at + 1] << 8) == id) {
        return Bytes(&index.bytes[at], &index.bytes[at + 5 + length]);
      }
      at += length + 5;
    }
    return {};
  }
};

TEST_F(Bookmarks, TheCommandAddsOnceInTheOrderOfAddingAndIsKept) {
  ASSERT_NE(Start(), nullptr);
  GoTo(35);
  Command(kCommandBookmark);
  EXPECT_TRUE(Checked());
  AddBookmark();  // already there: nothing changes
  GoTo(7);
  EXPECT_FALSE(Checked());
  Command(kCommandBookmark);
  EXPECT_EQ(List(), (std::vector<uint16_t>{35, 7}));
  EXPECT_EQ(Reader.BookmarkCount, 2);
  EXPECT_TRUE(Headless().messageBoxes.empty());
  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(Stored(u"Bookmarks"), (Bytes{35, 0, 7, 0, 0, 0}));
}

// The question's three answers: Yes removes, No keeps, Cancel removes and
// asks no more in this run; a new start asks again.
TEST_F(Bookmarks, TheQuestionDecidesAndCancelSilencesItForTheRun) {
  Store(kProgramKey, u"Bookmarks", kRegistryBinary, {1, 0, 3, 0, 5, 0, 0, 0});
  ASSERT_NE(Start(), nullptr);
  Headless().messageBoxAnswers = {kIdNo, kIdYes, kIdCancel};
  Command(kCommandBookmark);  // page 1, No
  EXPECT_TRUE(Checked());
  Command(kCommandBookmark);  // Yes
  EXPECT_FALSE(Checked());
  ASSERT_EQ(Headless().messageBoxes.size(), 2u);
  EXPECT_EQ(Headless().messageBoxes[0].text, u"Remove Bookmark?\n\nCancel - Don't ask again");
  EXPECT_EQ(Headless().messageBoxes[0].caption, u"Bookmark");
  EXPECT_EQ(Headless().messageBoxes[0].type, kMbYesNoCancel);
  EXPECT_EQ(Headless().messageBoxes[0].owner, window_);
  GoTo(3);
  Command(kCommandBookmark);  // Cancel: removed
  GoTo(5);
  Command(kCommandBookmark);  // no question any more
  EXPECT_EQ(Headless().messageBoxes.size(), 3u);
  EXPECT_TRUE(List().empty());
  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(Stored(u"Bookmarks"), (Bytes{0, 0}));  // the only ones gone: two zero bytes

  TearDown();
  SetUp();
  Store(kProgramKey, u"Bookmarks", kRegistryBinary, {1, 0, 0, 0});
  ASSERT_NE(Start(), nullptr);
  Command(kCommandBookmark);
  EXPECT_EQ(Headless().messageBoxes.size(), 1u);  // a new run asks again
}

// Stored values as read: the numbers up to the first 0 (or the value's end),
// and a count of just those numbers.
TEST(BookmarkValues, AreReadUpToTheirFirstZeroAndNeverPastTheirEnd) {
  struct Case {
    std::vector<uint8_t> value;
    std::vector<uint16_t> list;
    uint16_t count;
  };
  const Case cases[] = {
      {{35, 0, 0, 0}, {35}, 1},
      {{35, 0, 7, 0, 0, 0}, {35, 7}, 2},
      {{35, 0, 7}, {35}, 1},         // an odd length: the last byte is no number
      {{35, 0, 7, 0}, {35, 7}, 2},   // no closing 0: the copy has one
      {{0, 0, 35, 0, 0, 0}, {}, 0},  // the first 0 ends the list
      {{35, 0, 0, 0, 7, 0, 0, 0}, {35}, 1},
      {{35, 0, 7, 0, 0, 0, 0, 0}, {35, 7}, 2},
      {{0x9F, 0x01, 0x00, 0x01}, {415, 256}, 2},  // both bytes of a number count
      {{7}, {}, 0},
      {{}, {}, 0},
  };
  for (const Case& c : cases) {
    uint16_t count = 99;
    uint16_t* list = BookmarkListFrom(c.value.data(), static_cast<uint32_t>(c.value.size()), &count);
    ASSERT_NE(list, nullptr);
    std::vector<uint16_t> read;
    for (const uint16_t* a = list; *a; ++a) read.push_back(*a);
    EXPECT_EQ(read, c.list);
    EXPECT_EQ(count, c.count);
    PlatformFree(list);
  }
}

// Whatever the stored value looks like, the bookmarks are the numbers before
// its first 0 (or its end), and the check mark, the chapter in the chooser,
// "&Bookmark" and the value saved at exit all agree on them.
struct StoredValueCase {
  const char* name;
  std::optional<std::vector<uint8_t>> value;  // nothing: no value stored
  uint16_t page;
  bool checked;                                  // at start
  std::optional<std::vector<uint16_t>> chapter;  // at start; nothing: no chapter
  bool checkedAfter;                             // after "&Bookmark" (Yes to the question)
  std::optional<std::vector<uint16_t>> chapterAfter;
  std::vector<uint8_t> saved;  // at exit
};

void PrintTo(const StoredValueCase& c, std::ostream* os) { *os << c.name; }

using Articles = std::vector<uint16_t>;

// clang-format off
const StoredValueCase kStoredValueCases[] = {
    {"WithItsZeroAddsAtTheEnd", Bytes{35, 0, 7, 0, 0, 0}, 9,
     false, Articles{35, 7}, true, Articles{35, 7, 9}, {35, 0, 7, 0, 9, 0, 0, 0}},
    {"WithoutItsZeroAddsAtTheEnd", Bytes{35, 0, 7, 0}, 9,
     false, Articles{35, 7}, true, Articles{35, 7, 9}, {35, 0, 7, 0, 9, 0, 0, 0}},
    {"WithoutItsZeroRemovesTheLast", Bytes{35, 0, 7, 0}, 7,
     true, Articles{35, 7}, false, Articles{35}, {35, 0, 0, 0}},
    {"WithoutItsZeroRemovesTheFirst", Bytes{35, 0, 7, 0}, 35,
     true, Articles{35, 7}, false, Articles{7}, {7, 0, 0, 0}},
    {"TheOnlyOneWithoutItsZeroRemoved", Bytes{35, 0}, 35,
     true, Articles{35}, false, std::nullopt, {0, 0}},
    // What follows an early 0 never shows, but it is the user's and is
    // saved back as it was stored, after the list and its 0.
    {"AnEarlyZeroEndsTheList", Bytes{35, 0, 0, 0, 7, 0, 0, 0}, 9,
     false, Articles{35}, true, Articles{35, 9}, {35, 0, 9, 0, 0, 0, 7, 0, 0, 0}},
    {"ANumberPastAnEarlyZeroIsNoBookmark", Bytes{35, 0, 0, 0, 7, 0}, 7,
     false, Articles{35}, true, Articles{35, 7}, {35, 0, 7, 0, 0, 0, 7, 0}},
    {"AZeroFirstIsAnEmptyList", Bytes{0, 0, 35, 0, 0, 0}, 35,
     false, std::nullopt, true, Articles{35}, {35, 0, 0, 0, 35, 0, 0, 0}},
    {"WhatFollowsAnEarlyZeroStaysWhenTheListEmpties", Bytes{35, 0, 0, 0, 7, 0, 9}, 35,
     true, Articles{35}, false, std::nullopt, {0, 0, 7, 0, 9}},
    {"ZerosAfterAnEarlyZeroStay", Bytes{35, 0, 0, 0, 0, 0}, 7,
     false, Articles{35}, true, Articles{35, 7}, {35, 0, 7, 0, 0, 0, 0, 0}},
    {"AnOddLengthDropsTheLastByte", Bytes{35, 0, 7}, 9,
     false, Articles{35}, true, Articles{35, 9}, {35, 0, 9, 0, 0, 0}},
    {"AnOddLengthsOnlyBookmarkRemoved", Bytes{35, 0, 7}, 35,
     true, Articles{35}, false, std::nullopt, {0, 0}},
    {"OneByteIsNoList", Bytes{7}, 9,
     false, std::nullopt, true, Articles{9}, {9, 0, 0, 0}},
    {"AnEmptyValue", Bytes{}, 9,
     false, std::nullopt, true, Articles{9}, {9, 0, 0, 0}},
    {"TwoZeroBytes", Bytes{0, 0}, 9,
     false, std::nullopt, true, Articles{9}, {9, 0, 0, 0}},
    {"NoValue", std::nullopt, 9,
     false, std::nullopt, true, Articles{9}, {9, 0, 0, 0}},
    // A number stored twice (no list the command builds holds one) goes
    // out whole; the chapter's two entries in a row show as one.
    {"ANumberStoredTwiceIsRemovedWhole", Bytes{35, 0, 35, 0, 7, 0}, 35,
     true, Articles{35, 7}, false, Articles{7}, {7, 0, 0, 0}},
    // An even article has no entry: the chapter is its heading alone, and
    // the number stays.
    {"ANumberWithoutAnEntryStays", Bytes{36, 0, 35, 0}, 35,
     true, Articles{35}, false, Articles{}, {36, 0, 0, 0}},
};
// clang-format on

class BookmarkStoredValue : public Bookmarks, public testing::WithParamInterface<StoredValueCase> {};

TEST_P(BookmarkStoredValue, CheckMarkChapterAndSavedListAgree) {
  const StoredValueCase& c = GetParam();
  if (c.value) Store(kProgramKey, u"Bookmarks", kRegistryBinary, *c.value);
  StoreNumber(u"Lesson", c.page);
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(Reader.Lesson, c.page);
  EXPECT_EQ(Checked(), c.checked);
  EXPECT_EQ(ChapterInChooser(), c.chapter);

  Headless().messageBoxAnswers = {kIdYes};
  Command(kCommandBookmark);
  EXPECT_EQ(Headless().messageBoxes.size(), c.checked ? 1u : 0u);  // asked only to remove
  EXPECT_EQ(Checked(), c.checkedAfter);
  EXPECT_EQ(ChapterInChooser(), c.chapterAfter);
  EXPECT_EQ(Reader.Lesson, c.page);  // the chooser was left with Cancel

  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(Stored(u"Bookmarks"), c.saved);
}

INSTANTIATE_TEST_SUITE_P(Bookmarks, BookmarkStoredValue, testing::ValuesIn(kStoredValueCases),
                         [](const testing::TestParamInfo<StoredValueCase>& i) { return std::string(i.param.name); });

// Every press on the same page toggles: a stored value with an early 0 never
// gains a copy of the page that does not show.
TEST_F(Bookmarks, PressingAgainAndAgainTogglesOnAValueWithAnEarlyZero) {
  Store(kProgramKey, u"Bookmarks", kRegistryBinary, {35, 0, 0, 0, 7, 0});
  StoreNumber(u"Lesson", 9);
  ASSERT_NE(Start(), nullptr);
  Headless().messageBoxAnswers = {kIdYes, kIdYes};
  for (const bool checked : {true, false, true, false, true}) {
    Command(kCommandBookmark);
    EXPECT_EQ(Checked(), checked);
    EXPECT_EQ(ChapterInChooser(), checked ? Articles({35, 9}) : Articles({35}));
  }
  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(Stored(u"Bookmarks"), (Bytes{35, 0, 9, 0, 0, 0, 7, 0}));
}

// A count is 16 bits: a stored value of more numbers than that keeps the
// first 65,535 in the list (the check mark, the chapter and "&Bookmark" see
// those) and gives every other one back at exit. Removing the page takes it
// from all of them, and the uncounted numbers move up into the room it
// leaves; adding is refused while the count is full.
struct LongValueCase {
  const char* name;
  uint32_t numbers;                                   // stored, with no 0 among them
  std::vector<std::pair<uint32_t, uint16_t>> placed;  // position, article
  Bytes after;                                        // stored after the numbers
  int presses;                                        // of "&Bookmark", Yes to the question
  bool checked;                                       // at start
  Articles chapter;                                   // at start
  bool checkedAfter;
  Articles chapterAfter;
  uint16_t countAfter;
  bool removed;  // the page is gone from the saved value
  bool added;    // the page ends the saved value's numbers
};

void PrintTo(const LongValueCase& c, std::ostream* os) { *os << c.name; }

// The page is 35 in every case. The other numbers are even articles, which
// have no entry in the index, so the chapter shows just the odd ones placed.
// clang-format off
const LongValueCase kLongValueCases[] = {
    {"FullCountPageAbsentIsNotAdded", 65535, {}, {0, 0}, 1,
     false, {}, false, {}, 65535, false, false},
    {"FullCountPageCountedIsRemoved", 65535, {{100, 35}, {65534, 7}}, {0, 0}, 1,
     true, {35, 7}, false, {7}, 65534, true, false},
    {"OneOverPageUncountedIsNotAdded", 65536, {{65535, 35}}, {0, 0}, 1,
     false, {}, false, {}, 65535, false, false},
    {"OneOverPageCountedRemovedTheLastMovesUp", 65536, {{0, 35}, {65535, 7}}, {0, 0}, 1,
     true, {35}, false, {7}, 65535, true, false},
    {"SeventyThousandPageUncountedIsNotAdded", 70000, {{69999, 35}, {3, 7}}, {0, 0}, 1,
     false, {7}, false, {7}, 65535, false, false},
    {"SeventyThousandPageCountedAndUncountedRemovedFromBoth", 70000, {{10, 35}, {68000, 35}, {65535, 7}}, {0, 0}, 1,
     true, {35}, false, {7}, 65535, true, false},
    {"SeventyThousandWithoutAClosingZeroGainsOne", 70000, {{5, 35}}, {}, 1,
     true, {35}, false, {}, 65535, true, false},
    {"SeventyThousandOddLengthWithoutAZeroDropsTheHalfNumber", 70000, {{69000, 35}}, {9}, 1,
     false, {}, false, {}, 65535, false, false},
    {"SeventyThousandWithMoreAfterTheirZeroKeepIt", 70000, {{5, 35}}, {0, 0, 7, 0, 0, 0, 9}, 1,
     true, {35}, false, {}, 65535, true, false},
    // Two counted copies out, one uncounted moves up, none is left over: the
    // next press adds the page again, at the end.
    {"OneOverTwoCopiesRemovedThenAddedBack", 65536, {{0, 35}, {1, 35}}, {0, 0}, 2,
     true, {35}, true, {35}, 65535, true, true},
};
// clang-format on

class BookmarkLongValue : public Bookmarks, public testing::WithParamInterface<LongValueCase> {};

TEST_P(BookmarkLongValue, EveryStoredNumberTheUserKeptIsSaved) {
  const LongValueCase& c = GetParam();
  constexpr uint16_t kPage = 35;
  std::vector<uint16_t> numbers(c.numbers);
  for (uint32_t i = 0; i < c.numbers; ++i) numbers[i] = static_cast<uint16_t>(2 + 2 * (i % 20000));
  for (const auto& [at, article] : c.placed) numbers[at] = article;
  Bytes value;
  for (const uint16_t n : numbers)
    value.insert(value.end(), {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)});
  value.insert(value.end(), c.after.begin(), c.after.end());
  Store(kProgramKey, u"Bookmarks", kRegistryBinary, value);
  StoreNumber(u"Lesson", kPage);
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(Checked(), c.checked);
  EXPECT_EQ(ChapterInChooser(), c.chapter);

  Headless().messageBoxAnswers = {kIdYes};
  for (int i = 0; i < c.presses; ++i) Command(kCommandBookmark);
  EXPECT_EQ(Checked(), c.checkedAfter);
  EXPECT_EQ(ChapterInChooser(), c.chapterAfter);
  EXPECT_EQ(Reader.BookmarkCount, c.countAfter);
  EXPECT_EQ(List().size(), Reader.BookmarkCount);
  EXPECT_EQ(Exit(), 0);

  std::vector<uint16_t> kept;
  for (const uint16_t n : numbers) {
    if (!(c.removed && n == kPage)) kept.push_back(n);
  }
  if (c.added) kept.push_back(kPage);
  Bytes saved;
  for (const uint16_t n : kept)
    saved.insert(saved.end(), {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)});
  // A value without its 0 gains one; a last odd byte there is no number.
  if (c.after.size() >= 2) {
    saved.insert(saved.end(), c.after.begin(), c.after.end());
  } else {
    saved.insert(saved.end(), {0, 0});
  }
  const Bytes stored = Stored(u"Bookmarks").value_or(Bytes{});
  EXPECT_EQ(stored.size(), saved.size());
  EXPECT_TRUE(stored == saved) << "the saved value differs from the stored numbers the user kept";
}

INSTANTIATE_TEST_SUITE_P(Bookmarks, BookmarkLongValue, testing::ValuesIn(kLongValueCases),
                         [](const testing::TestParamInfo<LongValueCase>& i) { return std::string(i.param.name); });

TEST_F(Bookmarks, ChapterHoldsTheEntriesOfTheIndexInTheOrderAdded) {
  // Stored: 35, an even article with no entry, 7, and no closing 0.
  Store(kProgramKey, u"Bookmarks", kRegistryBinary, {35, 0, 36, 0, 7, 0});
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(List(), (std::vector<uint16_t>{35, 36, 7}));

  const ArticleBuffer index = LoadArticle(kIndexArticle, nullptr);
  ASSERT_TRUE(index);
  ArticleBuffer outline = AddBookmarkChapter(LoadArticle(kIndexArticle, nullptr));
  ASSERT_TRUE(outline);
  Bytes expected = {0x77, 0x88, 0xC1, 0x01};
  expected.insert(expected.end(), std::begin(kBookmarkChapterTitle), std::end(kBookmarkChapterTitle));
  expected.push_back(0);
  for (const int article : {35, 7}) {
    Bytes entry = IndexRecordOf(static_cast<uint16_t>(0x4000 | article));
    ASSERT_FALSE(entry.empty());
    entry[2] = 0x81;  // shown, plain
    entry[3] = 2;
    expected.insert(expected.end(), entry.begin(), entry.end());
  }
  const size_t chapter = expected.size();
  EXPECT_EQ(BuildBookmarkChapter(&index, Reader.BookmarkList, Reader.BookmarkCount, nullptr), chapter);
  ASSERT_EQ(outline.size, chapter + index.size);
  EXPECT_EQ(Bytes(outline.bytes.get(), outline.bytes.get() + chapter), expected);
  EXPECT_EQ(std::memcmp(outline.bytes.get() + chapter, index.bytes.get(), index.size), 0);

  EXPECT_EQ(Exit(), 0);
  // Written back whole, with the closing 0 it lacked.
  EXPECT_EQ(Stored(u"Bookmarks"), (Bytes{35, 0, 36, 0, 7, 0, 0, 0}));
}

// The chapter is built from the list and count it is given, not from the
// reader's list: the count bounds it, and a 0 ends it early.
TEST_F(Bookmarks, ChapterIsBuiltFromTheListItIsGiven) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(Reader.BookmarkList, nullptr);
  const ArticleBuffer index = LoadArticle(kIndexArticle, nullptr);
  ASSERT_TRUE(index);
  struct ListCase {
    const char* name;
    std::vector<uint16_t> list;
    uint16_t count;
    std::vector<int> shown;  // the articles of the entries, in order
  };
  const ListCase cases[] = {
      {"in the order given", {7, 35, 0}, 2, {7, 35}},
      {"as far as the count", {7, 35, 0}, 1, {7}},
      {"up to a 0 within the count", {7, 0, 35, 0}, 3, {7}},
      {"none", {0}, 0, {}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes expected = {0x77, 0x88, 0xC1, 0x01};
    expected.insert(expected.end(), std::begin(kBookmarkChapterTitle), std::end(kBookmarkChapterTitle));
    expected.push_back(0);
    for (const int article : c.shown) {
      Bytes entry = IndexRecordOf(static_cast<uint16_t>(0x4000 | article));
      ASSERT_FALSE(entry.empty());
      entry[2] = 0x81;  // shown, plain
      entry[3] = 2;
      expected.insert(expected.end(), entry.begin(), entry.end());
    }
    const uint32_t size = BuildBookmarkChapter(&index, c.list.data(), c.count, nullptr);
    EXPECT_EQ(size, expected.size());
    Bytes written(size + 5, 0xEE);
    EXPECT_EQ(BuildBookmarkChapter(&index, c.list.data(), c.count, written.data()), size);
    expected.insert(expected.end(), 5, 0);  // the end
    EXPECT_EQ(written, expected);
  }
}

TEST_F(Bookmarks, NoListNoIndexOrNoMemoryGivesTheIndexOrTheHeadingAlone) {
  ASSERT_NE(Start(), nullptr);
  ArticleBuffer alone = AddBookmarkChapter(LoadArticle(kIndexArticle, nullptr));
  EXPECT_EQ(alone.size, LoadArticle(kIndexArticle, nullptr).size);  // no bookmarks: the index as it is

  GoTo(35);
  Command(kCommandBookmark);
  const ArticleBuffer none;
  // No index: the heading alone.
  EXPECT_EQ(BuildBookmarkChapter(&none, Reader.BookmarkList, Reader.BookmarkCount, nullptr), 9u);
  ArticleBuffer chapterOnly = AddBookmarkChapter(ArticleBuffer{});
  ASSERT_TRUE(chapterOnly);
  EXPECT_EQ(chapterOnly.size, 9u + 5u);

  // Index data that stops in the middle of a record is read only as far as it goes.
  ArticleBuffer cut = LoadArticle(kIndexArticle, nullptr);
  cut.size = 7;
  EXPECT_EQ(BuildBookmarkChapter(&cut, Reader.BookmarkList, Reader.BookmarkCount, nullptr), 9u);
}

}  // namespace
