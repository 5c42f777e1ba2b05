// The bookmark list: loading, saving, the query and the toggle.
#include "bookmarks/bookmarks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "outline/outline.h"

#include "platform/memory.h"
#include "reader/state.h"

uint16_t* BookmarkListFrom(const uint8_t* bytes, uint32_t length, uint16_t* count) {
  // The list is walked up to its first 0, so it is copied with a 0 after the
  // last whole number: a value that lacks one, or has an odd length, still
  // ends inside its block. The count is the numbers before that first 0, so
  // that adding, removing, saving, the check mark and the chooser's chapter
  // all see the same list whatever the value's length says. A count is 16
  // bits: numbers past the 65,535th are not read.
  const uint32_t numbers = std::min<uint32_t>(length / 2, UINT16_MAX);
  auto* list = static_cast<uint16_t*>(CheckedAlloc((size_t{numbers} + 1) * 2));
  if (!list) return nullptr;
  for (uint32_t i = 0; i < numbers; ++i) list[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  list[numbers] = 0;
  uint32_t before = 0;
  while (list[before] != 0) ++before;
  *count = static_cast<uint16_t>(before);
  return list;
}

namespace {

// What the stored value holds beyond the list in memory, kept so that saving
// gives it back: the numbers past the 65,535th before the value's first 0
// (a count has no room for them; they are bookmarks all the same), and the
// value from its first 0 to its end (the numbers after an early 0 are the
// user's too, though they never show). Both live in the value as it was
// read, which is kept until the list is freed.
struct StoredRest {
  uint8_t* value = nullptr;
  uint32_t uncountedAt = 0;  // byte offset of the first uncounted number
  uint32_t uncounted = 0;    // numbers, none of them 0
  uint32_t endAt = 0;        // byte offset of the first 0
  uint32_t endLength = 0;    // bytes from the first 0 to the value's end; 0: none was stored
};
StoredRest Rest;

void ForgetRest() {
  PlatformFree(Rest.value);
  Rest = StoredRest{};
}

uint16_t NumberAt(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

}  // namespace

void TakeStoredBookmarks(uint8_t* stored, uint32_t length) {
  ForgetRest();
  Reader.BookmarkList = nullptr;
  Reader.BookmarkCount = 0;
  if (!stored) return;
  Reader.BookmarkList = BookmarkListFrom(stored, length, &Reader.BookmarkCount);
  if (!Reader.BookmarkList) {
    PlatformFree(stored);
    return;
  }
  // The list stops at its first 0 or at the 65,535th number; what follows
  // is kept as it was stored. A last odd byte of a value without a 0 is no
  // number and is not kept.
  const uint32_t numbers = length / 2;
  uint32_t i = Reader.BookmarkCount;
  while (i < numbers && NumberAt(stored + 2 * i) != 0) ++i;
  Rest.uncountedAt = 2 * uint32_t{Reader.BookmarkCount};
  Rest.uncounted = i - Reader.BookmarkCount;
  if (i < numbers) {
    Rest.endAt = 2 * i;
    Rest.endLength = length - 2 * i;
  }
  if (Rest.uncounted == 0 && Rest.endLength <= 2) {
    PlatformFree(stored);  // nothing beyond the list and its 0
    Rest = StoredRest{};
    return;
  }
  Rest.value = stored;
}

std::vector<uint8_t> StoredBookmarks() {
  static const uint8_t kNoList[2] = {0, 0};
  if (!Reader.BookmarkList) return {kNoList, kNoList + 2};
  std::vector<uint8_t> bytes;
  bytes.reserve((size_t{Reader.BookmarkCount} + Rest.uncounted) * 2 + std::max<uint32_t>(Rest.endLength, 2));
  for (uint32_t i = 0; i < Reader.BookmarkCount; ++i) {
    bytes.push_back(static_cast<uint8_t>(Reader.BookmarkList[i]));
    bytes.push_back(static_cast<uint8_t>(Reader.BookmarkList[i] >> 8));
  }
  if (Rest.value) {
    const uint8_t* uncounted = Rest.value + Rest.uncountedAt;
    bytes.insert(bytes.end(), uncounted, uncounted + 2 * size_t{Rest.uncounted});
  }
  if (Rest.value && Rest.endLength > 0) {
    bytes.insert(bytes.end(), Rest.value + Rest.endAt, Rest.value + Rest.endAt + Rest.endLength);
  } else {
    bytes.insert(bytes.end(), kNoList, kNoList + 2);
  }
  return bytes;
}

void FreeBookmarks() {
  ForgetRest();
  PlatformFree(Reader.BookmarkList);
  Reader.BookmarkList = nullptr;
  Reader.BookmarkCount = 0;
}

int IsBookmarked() {
  if (!Reader.BookmarkList) return 0;
  for (const uint16_t* a = Reader.BookmarkList; *a != 0; ++a) {
    if (*a == Reader.Lesson) return 1;
  }
  return 0;
}

void AddBookmark() {
  if (IsBookmarked()) return;
  if (Reader.BookmarkCount == UINT16_MAX) return;  // no count for one more
  auto* list = static_cast<uint16_t*>(PlatformAllocate((size_t{Reader.BookmarkCount} + 2) * 2));
  if (!list) return;
  if (Reader.BookmarkList) {
    std::memcpy(list, Reader.BookmarkList, size_t{Reader.BookmarkCount} * 2);
    PlatformFree(Reader.BookmarkList);
  }
  list[Reader.BookmarkCount] = Reader.Lesson;
  ++Reader.BookmarkCount;
  list[Reader.BookmarkCount] = 0;
  Reader.BookmarkList = list;
}

void RemoveBookmark() {
  if (!Reader.BookmarkList) return;
  uint16_t* kept = Reader.BookmarkList;
  for (const uint16_t* a = Reader.BookmarkList; *a != 0; ++a) {
    if (*a == Reader.Lesson) {
      --Reader.BookmarkCount;
    } else {
      *kept++ = *a;
    }
  }
  *kept = 0;
  if (!Rest.value) return;
  // The page goes from the uncounted numbers too, and they move up into the
  // list as far as its count allows, in their stored order. While any are
  // uncounted the list was read full, so its block holds 65,535 numbers and
  // its 0, and adding (refused at a full count) has not replaced it.
  uint8_t* from = Rest.value + Rest.uncountedAt;
  uint8_t* to = from;
  for (uint32_t i = 0; i < Rest.uncounted; ++i, from += 2) {
    if (NumberAt(from) == Reader.Lesson) continue;
    if (to != from) std::memmove(to, from, 2);
    to += 2;
  }
  Rest.uncounted = static_cast<uint32_t>(to - (Rest.value + Rest.uncountedAt)) / 2;
  while (Rest.uncounted > 0 && Reader.BookmarkCount < UINT16_MAX) {
    Reader.BookmarkList[Reader.BookmarkCount++] = NumberAt(Rest.value + Rest.uncountedAt);
    Rest.uncountedAt += 2;
    --Rest.uncounted;
  }
  Reader.BookmarkList[Reader.BookmarkCount] = 0;
}

void ToggleBookmark(int marked) {
  if (!marked) {
    AddBookmark();
    return;
  }
  if ((Reader.BookmarkNoAsk & 1) == 0) {
    const int answer =
        MessageBox(Reader.MainWindow, u"Remove Bookmark?\n\nCancel - Don't ask again", u"Bookmark", kMbYesNoCancel);
    if (answer == kIdNo) return;
    if (answer == kIdCancel) Reader.BookmarkNoAsk |= 1;
  }
  RemoveBookmark();
}

// --- The bookmarks chapter ----------------------------------------------------------

namespace {

constexpr uint8_t kChapterHeading[4] = {0x77, 0x88, 0xC1, 0x01};  // id 0x8877, shown and open, level 1
constexpr uint8_t kChapterEntryFlags = 0x81;                      // shown, plain
constexpr uint8_t kChapterEntryLevel = 2;
constexpr uint32_t kRecordEnd = 5;  // id 0, flags 0, level 0 and an empty text

// The length of the text of the record at offset, without its 0 byte; -1
// when the record ends the data (flags 0) or runs past it.
int32_t RecordTextLength(const ArticleBuffer& data, uint32_t offset) {
  const uint32_t size = data.size;
  if (offset + 5 > size || data.bytes[offset + 2] == 0) return -1;
  const uint8_t* text = &data.bytes[offset + 4];
  const auto* end = static_cast<const uint8_t*>(std::memchr(text, 0, size - offset - 4));
  return end ? static_cast<int32_t>(end - text) : -1;
}

// The bytes of data's records, up to the end or the first record that does
// not fit.
uint32_t RecordsLength(const ArticleBuffer& data) {
  uint32_t offset = 0;
  for (int32_t n; (n = RecordTextLength(data, offset)) >= 0;) offset += static_cast<uint32_t>(n) + 5;
  return offset;
}

ArticleBuffer NewOutline(uint32_t size) {
  if (size > 0xFFFF) return {};
  return NewArticleBuffer(static_cast<uint16_t>(size));
}

}  // namespace

uint32_t BuildBookmarkChapter(const ArticleBuffer* index, const uint16_t* list, uint16_t count, uint8_t* destination) {
  uint32_t size = 9;
  if (destination) {
    std::memcpy(destination, kChapterHeading, 4);
    std::memcpy(destination + 4, kBookmarkChapterTitle, 4);
    destination[8] = 0;
  }
  for (uint32_t i = 0; list && i < count && list[i] != 0; ++i) {
    if (!index || !*index) continue;
    const uint16_t id = static_cast<uint16_t>(list[i] | kIndexSelectable);
    uint32_t offset = 0;
    for (int32_t n; (n = RecordTextLength(*index, offset)) >= 0; offset += static_cast<uint32_t>(n) + 5) {
      if ((index->bytes[offset] | index->bytes[offset + 1] << 8) != id) continue;
      if (destination) {
        uint8_t* record = destination + size;
        record[0] = static_cast<uint8_t>(id & 0xFF);
        record[1] = static_cast<uint8_t>(id >> 8);
        record[2] = kChapterEntryFlags;
        record[3] = kChapterEntryLevel;
        std::memcpy(record + 4, &index->bytes[offset + 4], static_cast<size_t>(n) + 1);
      }
      size += static_cast<uint32_t>(n) + 5;
      break;
    }
  }
  if (destination) std::memset(destination + size, 0, kRecordEnd);
  return size;
}

ArticleBuffer AddBookmarkChapter(ArticleBuffer index) {
  if (!Reader.BookmarkList || Reader.BookmarkCount == 0) return index;
  const uint16_t* list = Reader.BookmarkList;
  const uint16_t count = Reader.BookmarkCount;
  ArticleBuffer chapter = NewOutline(BuildBookmarkChapter(&index, list, count, nullptr) + kRecordEnd);
  if (!chapter) return index;
  BuildBookmarkChapter(&index, list, count, chapter.bytes.get());
  return JoinOutlines(std::move(chapter), std::move(index));
}

ArticleBuffer JoinOutlines(ArticleBuffer first, ArticleBuffer second) {
  if (!second) return first;
  if (!first) return second;
  const uint32_t firstLength = RecordsLength(first);
  const uint32_t secondLength = RecordsLength(second);
  ArticleBuffer joined = NewOutline(firstLength + secondLength + kRecordEnd);
  if (!joined) return second;
  std::memcpy(joined.bytes.get(), first.bytes.get(), firstLength);
  std::memcpy(joined.bytes.get() + firstLength, second.bytes.get(), secondLength);
  return joined;  // the end's five bytes are the block's zeros
}
