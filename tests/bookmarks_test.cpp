// Bookmarks: the list as "&Bookmark" builds it, its question and its answers,
// what is stored, and the bookmarks chapter put in front of the index.
#include <cstring>
#include <vector>

#include "bookmarks/bookmarks.h"
#include "chooser/outline.h"
#include "platform/memory.h"
#include "reader_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Bookmarks : public ReaderTest {
 protected:
  void GoTo(uint16_t article) { ASSERT_EQ(GoToArticle(window_, article), 0); }
  bool Checked() { return IsMenuItemChecked(MainMenu(kGoButton), kCommandBookmark); }
  std::vector<uint16_t> List() {
    std::vector<uint16_t> list;
    for (const uint16_t* a = Reader.BookmarkList; a && *a; ++a) list.push_back(*a);
    return list;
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
// and the count its length gives.
TEST(BookmarkValues, AreReadUpToTheirFirstZeroAndNeverPastTheirEnd) {
  struct Case {
    std::vector<uint8_t> value;
    std::vector<uint16_t> list;
    uint16_t count;
  };
  const Case cases[] = {
      {{35, 0, 0, 0}, {35}, 1},
      {{35, 0, 7, 0, 0, 0}, {35, 7}, 2},
      {{35, 0, 7}, {35}, 0},          // an odd length: the last byte is no number
      {{35, 0, 7, 0}, {35, 7}, 1},    // no closing 0: the copy has one
      {{0, 0, 35, 0, 0, 0}, {}, 2},   // the first 0 ends the list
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
  EXPECT_EQ(BuildBookmarkChapter(&index, nullptr), chapter);
  ASSERT_EQ(outline.size, chapter + index.size);
  EXPECT_EQ(Bytes(outline.bytes.get(), outline.bytes.get() + chapter), expected);
  EXPECT_EQ(std::memcmp(outline.bytes.get() + chapter, index.bytes.get(), index.size), 0);

  EXPECT_EQ(Exit(), 0);
  // Written back as read: the count (length / 2 less 1) and the number after it.
  EXPECT_EQ(Stored(u"Bookmarks"), (Bytes{35, 0, 36, 0, 7, 0}));
}

TEST_F(Bookmarks, NoListNoIndexOrNoMemoryGivesTheIndexOrTheHeadingAlone) {
  ASSERT_NE(Start(), nullptr);
  ArticleBuffer alone = AddBookmarkChapter(LoadArticle(kIndexArticle, nullptr));
  EXPECT_EQ(alone.size, LoadArticle(kIndexArticle, nullptr).size);  // no bookmarks: the index as it is

  GoTo(35);
  Command(kCommandBookmark);
  const ArticleBuffer none;
  EXPECT_EQ(BuildBookmarkChapter(&none, nullptr), 9u);  // no index: the heading alone
  ArticleBuffer chapterOnly = AddBookmarkChapter(ArticleBuffer{});
  ASSERT_TRUE(chapterOnly);
  EXPECT_EQ(chapterOnly.size, 9u + 5u);

  // Index data that stops in the middle of a record is read only as far as it goes.
  ArticleBuffer cut = LoadArticle(kIndexArticle, nullptr);
  cut.size = 7;
  EXPECT_EQ(BuildBookmarkChapter(&cut, nullptr), 9u);
}

}  // namespace
