// The bookmark list: loading, saving, the query and the toggle.
#include "bookmarks/bookmarks.h"

#include <cstring>
#include <vector>

#include "platform/memory.h"
#include "reader/settings.h"

void LoadBookmarks() {
  Reader.BookmarkList = nullptr;
  Reader.BookmarkCount = 0;
  uint32_t length = 0;
  uint8_t* stored = ReadSettingBytes(u"Bookmarks", &length);
  if (!stored) return;
  // The list is walked up to its first 0, so it is copied with a 0 after the
  // last whole number: a value that lacks one, or has an odd length, still
  // ends inside its block.
  const uint32_t numbers = length / 2;
  auto* list = static_cast<uint16_t*>(CheckedAlloc((size_t{numbers} + 1) * 2));
  if (list) {
    for (uint32_t i = 0; i < numbers; ++i) list[i] = static_cast<uint16_t>(stored[2 * i] | stored[2 * i + 1] << 8);
    list[numbers] = 0;
    Reader.BookmarkCount = static_cast<uint16_t>(numbers > 0 ? numbers - 1 : 0);
    Reader.BookmarkList = list;
  }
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
