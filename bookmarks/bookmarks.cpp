// The bookmark list: loading, saving, the query and the toggle.
#include "bookmarks/bookmarks.h"

#include <cstring>
#include <new>
#include <vector>

#include "chooser/outline.h"

#include "platform/memory.h"
#include "reader/settings.h"

uint16_t* BookmarkListFrom(const uint8_t* bytes, uint32_t length, uint16_t* count) {
  // The list is walked up to its first 0, so it is copied with a 0 after the
  // last whole number: a value that lacks one, or has an odd length, still
  // ends inside its block.
  const uint32_t numbers = length / 2;
  auto* list = static_cast<uint16_t*>(CheckedAlloc((size_t{numbers} + 1) * 2));
  if (!list) return nullptr;
  for (uint32_t i = 0; i < numbers; ++i) list[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  list[numbers] = 0;
  *count = static_cast<uint16_t>(numbers > 0 ? numbers - 1 : 0);
  return list;
}

void LoadBookmarks() {
  Reader.BookmarkList = nullptr;
  Reader.BookmarkCount = 0;
  uint32_t length = 0;
  uint8_t* stored = ReadSettingBytes(u"Bookmarks", &length);
  if (!stored) return;
  Reader.BookmarkList = BookmarkListFrom(stored, length, &Reader.BookmarkCount);
  PlatformFree(stored);
}

void SaveBookmarks() {
  static const uint8_t kNoList[2] = {0, 0};
  if (!Reader.BookmarkList) {
    WriteSettingBytes(u"Bookmarks", kNoList, 2);
    return;
  }
  const uint32_t numbers = uint32_t{Reader.BookmarkCount} + 1;
  std::vector<uint8_t> bytes;
  bytes.reserve(numbers * 2);
  for (uint32_t i = 0; i < numbers; ++i) {
    bytes.push_back(static_cast<uint8_t>(Reader.BookmarkList[i]));
    bytes.push_back(static_cast<uint8_t>(Reader.BookmarkList[i] >> 8));
  }
  WriteSettingBytes(u"Bookmarks", bytes.data(), numbers * 2);
}

void FreeBookmarks() {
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
}

void ToggleBookmark(int marked) {
  if (!marked) {
    AddBookmark();
    return;
  }
  if ((Reader.BookmarkNoAsk & 1) == 0) {
    const int answer = MessageBox(Reader.MainWindow, u"Remove Bookmark?\n\nCancel - Don't ask again", u"Bookmark",
                                  kMbYesNoCancel);
    if (answer == kIdNo) return;
    if (answer == kIdCancel) Reader.BookmarkNoAsk |= 1;
  }
  RemoveBookmark();
}

// --- The bookmarks chapter ----------------------------------------------------------

namespace {

constexpr uint8_t kChapterHeading[4] = {0x77, 0x88, 0xC1, 0x01};  // id 0x8877, shown and open, level 1
constexpr uint8_t kChapterEntryFlags = 0x81;                       // shown, plain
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

uint32_t BuildBookmarkChapter(const ArticleBuffer* index, uint8_t* destination) {
  uint32_t size = 9;
  if (destination) {
    std::memcpy(destination, kChapterHeading, 4);
    std::memcpy(destination + 4, kBookmarkChapterTitle, 4);
    destination[8] = 0;
  }
  for (const uint16_t* a = Reader.BookmarkList; a && *a != 0; ++a) {
    if (!index || !*index) continue;
    const uint16_t id = static_cast<uint16_t>(*a | kIndexSelectable);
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
  ArticleBuffer chapter = NewOutline(BuildBookmarkChapter(&index, nullptr) + kRecordEnd);
  if (!chapter) return index;
  BuildBookmarkChapter(&index, chapter.bytes.get());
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
