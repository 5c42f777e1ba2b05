// Arbitrary stored bookmark values and index data: the list read from the
// value, the bookmarks chapter built from it and joined to the index, and
// the outline laid out. No read outside either input, no leak, and the
// chapter is exactly as long as its measuring said.
//
// Input: the length of the stored value (one byte), the value, then the
// index data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bookmarks/bookmarks.h"
#include "chooser/outline.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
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

  // The outline blocks are counted, so they go before the count is checked.
  {
    ArticleBuffer indexData = Block(index, indexLength);
    const uint32_t measured = BuildBookmarkChapter(&indexData, nullptr);
    auto* chapter = new uint8_t[measured + 5];
    Check(BuildBookmarkChapter(&indexData, chapter) == measured);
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
  return 0;
}
