// Arbitrary stored bookmark values and index data: the list read from the
// value, the bookmarks chapter built from it and joined to the index, and
// the outline laid out. No read outside either input, no leak, the count
// always the numbers before the list's 0, and the chapter exactly as long
// as its measuring said. Stored, loaded, a page added and taken out again,
// and saved, the value comes back with every number it held: the whole
// numbers and a 0 when it had no 0, else byte for byte.
//
// Input: the length of the stored value (one byte), the value, then the
// index data.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "bookmarks/bookmarks.h"
#include "outline/outline.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "reader/settings.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Bytes in a block of exactly their length (plus the two zeros every
// unpacked buffer has), so that any overread is caught.
ArticleBuffer Block(const uint8_t* bytes, size_t size) {
  ArticleBuffer block;
  if (size == 0 || size > 0xFFFF) return block;
  block.bytes = PlatformArray<uint8_t>::Allocate(size + 2);
  std::memcpy(block.bytes.get(), bytes, size);
  block.size = static_cast<uint16_t>(size);
  return block;
}

uint32_t NumbersBeforeZero(const uint16_t* list) {
  uint32_t n = 0;
  while (list[n] != 0) ++n;
  return n;
}

std::string StorePath() {
  static const std::string path = [] {
    const char* shm =
        access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    return std::string(shm) + "/quenzil-bookmarks-fuzz-" + std::to_string(getpid()) + ".reg";
  }();
  return path;
}

void StoreValue(const uint8_t* value, size_t length) {
  RegistryKey key = CreateRegistryKey(kProgramKey);
  Check(key != nullptr);
  Check(SetRegistryValue(key, u"Bookmarks", kRegistryBinary, std::span<const uint8_t>(value, length)));
  Check(CloseRegistryKey(key));
}

std::vector<uint8_t> StoredValue() {
  RegistryKey key = OpenRegistryKey(kProgramKey);
  Check(key != nullptr);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  Check(QueryRegistryValue(key, u"Bookmarks", &type, &data));
  CloseRegistryKey(key);
  return data;
}

// The value a run that leaves the bookmarks as they were saves back.
std::vector<uint8_t> SavedUnchanged(const uint8_t* value, size_t length) {
  for (size_t i = 0; i + 1 < length; i += 2) {
    if (value[i] == 0 && value[i + 1] == 0) return std::vector<uint8_t>(value, value + length);
  }
  std::vector<uint8_t> saved(value, value + length / 2 * 2);
  saved.insert(saved.end(), {0, 0});
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t valueLength = data[0];
  if (size < 1 + valueLength) return 0;
  const uint8_t* value = data + 1;
  const uint8_t* index = value + valueLength;
  const size_t indexLength = size - 1 - valueLength;

  Reader.BookmarkList = BookmarkListFrom(value, static_cast<uint32_t>(valueLength), &Reader.BookmarkCount);
  Check(Reader.BookmarkList != nullptr);
  Check(Reader.BookmarkCount == NumbersBeforeZero(Reader.BookmarkList));

  // Adding and taking out a page keeps the count on the numbers before the 0
  // and leaves the list as it was.
  const uint16_t count = Reader.BookmarkCount;
  for (const uint16_t page : {uint16_t{35}, Reader.BookmarkList[0]}) {
    if (page == 0) continue;
    Reader.Lesson = page;
    const int was = IsBookmarked();
    AddBookmark();
    Check(IsBookmarked() == 1 && Reader.BookmarkCount == NumbersBeforeZero(Reader.BookmarkList));
    if (!was) {
      RemoveBookmark();
      Check(IsBookmarked() == 0 && Reader.BookmarkCount == count &&
            Reader.BookmarkCount == NumbersBeforeZero(Reader.BookmarkList));
    }
  }

  // The outline blocks are counted, so they go before the count is checked.
  {
    ArticleBuffer indexData = Block(index, indexLength);
    const uint32_t measured = BuildBookmarkChapter(&indexData, Reader.BookmarkList, Reader.BookmarkCount, nullptr);
    auto* chapter = new uint8_t[measured + 5];
    Check(BuildBookmarkChapter(&indexData, Reader.BookmarkList, Reader.BookmarkCount, chapter) == measured);
    delete[] chapter;

    ArticleBuffer outline = AddBookmarkChapter(std::move(indexData));
    SurfaceHandle surface = CreateHeadlessSurface(48, 48, kWhite);
    const Rect rect{0, 0, 200, 100};
    OutlineView* view = CreateOutline(surface, &rect, FontSpec{}, 4);
    Check(view != nullptr);
    LayOutOutline(view, &outline, false);
    OpenPathTo(view, 35);
    DrawOutline(view, true);
    DestroyOutline(view);
    DestroyImageSurface(surface);
  }

  FreeBookmarks();
  Check(PlatformLiveBlocks() == 0);

  // The same value through the store.
  std::remove(StorePath().c_str());
  SetRegistryPath(StorePath());
  StoreValue(value, valueLength);
  LoadBookmarks();
  Check(Reader.BookmarkList != nullptr);
  Check(Reader.BookmarkCount == NumbersBeforeZero(Reader.BookmarkList));
  Reader.Lesson = 35;
  if (!IsBookmarked()) {
    AddBookmark();
    Check(IsBookmarked() == 1);
    RemoveBookmark();
  }
  SaveBookmarks();
  FreeBookmarks();
  Check(StoredValue() == SavedUnchanged(value, valueLength));
  Check(PlatformLiveBlocks() == 0);
  std::remove(StorePath().c_str());
  return 0;
}
