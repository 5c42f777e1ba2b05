// Arbitrary outline data laid out in views of arbitrary sizes on the headless
// surface, then the path to an article opened, drawn, tapped, scrolled,
// headings toggled, and the open headings kept across a resize: no crash, no
// endless loop, no read outside the data (the buffer holds exactly its size,
// with no zero bytes after it), no block or font left behind, and the line
// table and its counts always agree.
//
// Input: width (16 bits little-endian), height, options, article (16 bits
// little-endian), a mixing byte, then the outline data.
// Options: bit 0 Reverse; bits 1-2 the letter base; bits 3-6 the font size;
// bit 7 memory runs out during the first layout (after the mixing byte's
// low three bits of allocations).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "content/letters.h"
#include "outline/outline.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "reader/settings.h"

namespace {

constexpr size_t kParameterBytes = 7;
constexpr int32_t kMaxWidth = 720;
// Views may lie anywhere; the surface clips. A small one keeps the pixel
// work, which tells the fuzzer nothing, from slowing every run.
constexpr int32_t kSurfaceWidth = 48;
constexpr int32_t kSurfaceHeight = 48;
constexpr int32_t kFontSizes[] = {0, 16, -16, 20, -13, 8, 40, 2, 1, -1, 100, -64, 9, 11, 25, 3};
constexpr int32_t kBases[] = {kUnicodeLetterBase, kCodePageLetterBase, kLatinLetterBase, 0xD7FF};

void Check(bool ok) {
  if (!ok) std::abort();
}

// The table ends at lineCount, every line lies in the data, and the counts
// describe the lines. Right after a layout no line has flags 0.
void CheckView(const OutlineView* view, bool laidOut) {
  if (!view->lines) {
    Check(view->lineCount == 0);
    return;
  }
  Check(view->lineCount <= view->lineCapacity);
  Check(view->lines[view->lineCount].flags == 0);
  int32_t shown = 0;
  for (uint32_t i = 0; i < view->lineCount; ++i) {
    const OutlineLine& line = view->lines[i];
    Check(line.length >= 1);
    Check(size_t{line.offset} + line.length <= view->data.size);
    if (laidOut) Check(line.flags != 0);
    if (line.flags & kOutlineShown) ++shown;
  }
  Check(shown == view->shownCount);
  Check(view->maxTopLine <= view->shownCount);
}

// Tiny glyphs, so that drawing copies bitmaps as the reader does.
void InstallGlyphs() {
  static const std::vector<Colour> pixels(kGlyphSize * kGlyphSize, 0x123456);
  for (BitmapHandle& glyph : Reader.TreeGlyphs) {
    if (!glyph) glyph = CreateBitmap(kGlyphSize, kGlyphSize, pixels.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kParameterBytes) return 0;
  static SurfaceHandle surface = CreateImageSurface(kSurfaceWidth, kSurfaceHeight);
  static int32_t letterBase = kUnicodeLetterBase;
  static uint32_t flags = 0;
  ResetHeadless();
  ClearDrawnTexts(surface);
  BindLetterSettings(&letterBase, &flags);
  // A shut-down started by running out of memory in the run before deletes
  // the glyphs and marks the settings saved; every run starts afresh.
  for (BitmapHandle glyph : Reader.TreeGlyphs) DeleteBitmap(glyph);
  Reader = ReaderState{};
  InstallGlyphs();
  const int64_t blocksBefore = PlatformLiveBlocks();

  // Widths and heights down to a little below 0: nothing fits beside any indent.
  const int32_t width = (data[0] | data[1] << 8) % kMaxWidth - 8;
  const int32_t height = data[2] - 4;
  const uint8_t options = data[3];
  const auto article = static_cast<uint16_t>(data[4] | data[5] << 8);
  const uint8_t mix = data[6];
  flags = (options & 1) ? kFlagReverse : 0;
  letterBase = kBases[(options >> 1) & 3];
  FontSpec fonts{};
  fonts.FontSize = kFontSizes[(options >> 3) & 0x0F];

  // The data, and not one byte more; its block is counted, so it goes
  // before the count is checked.
  {
    const size_t length = std::min<size_t>(size - kParameterBytes, UINT16_MAX);
    ArticleBuffer outline;
    outline.size = static_cast<uint16_t>(length);
    outline.bytes = PlatformArray<uint8_t>::Allocate(length);
    if (length != 0) std::memcpy(outline.bytes.get(), data + kParameterBytes, length);

    const Rect rect{3, 2, 3 + width, 2 + height};
    OutlineView* view = CreateOutline(surface, &rect, fonts, mix % 4);  // small tables grow
    Check(view != nullptr);
    view->glyphs = Reader.TreeGlyphs;  // as the chooser gives them
    if (options & 0x80) Headless().allocationsLeft = mix & 7;
    const int status = LayOutOutline(view, &outline, false);
    const bool memoryShort = Headless().allocationsLeft >= 0;
    Headless().allocationsLeft = -1;
    Check(status == kOutlineOk || status == kOutlineBadData || (memoryShort && status == kOutlineNoMemory));
    if (status == kOutlineBadData) {
      Check(static_cast<bool>(outline));  // not adopted
      Check(view->lineCount == 0);
    } else {
      CheckView(view, true);
    }

    if (status != kOutlineBadData && view->lines) {
      OpenPathTo(view, article);
      CheckView(view, true);
      ComputeOutlineMaxTop(view);
      CheckView(view, true);

      // Draw from several top lines; afterwards the top line is one that exists.
      const uint16_t tops[] = {0, 1, view->maxTopLine, static_cast<uint16_t>(view->shownCount / 2),
                               static_cast<uint16_t>(view->shownCount + 3)};
      for (size_t i = 0; i < std::size(tops); ++i) {
        view->topLine = tops[i];
        Check(DrawOutline(view, i % 2 == 0) == kOutlineOk);
        Check(view->topLine <= view->shownCount);
        Check(view->drawnLines <= view->shownCount);
      }

      // Taps in and around the view, some of which open or close headings.
      for (int32_t i = 0; i < 8; ++i) {
        const int32_t x = rect.left - 2 + (mix * (i + 1) * 37) % (std::max(width, 1) + 5);
        const int32_t y = rect.top - 2 + (mix * (i + 3) * 53) % (std::max(height, 1) + 5);
        const int32_t hit = HitTestOutline(view, x, y);
        Check(hit == kOutlineBelowLines || (hit >= -int32_t{kIndexNumberMask} && hit <= kIndexNumberMask));
        CheckView(view, false);
      }
      for (int32_t delta : {1, -1, 3, 1000, -1000, view->drawnLines, 0}) {
        if (ScrollOutline(view, delta) == kOutlineOk) Check(view->topLine <= view->maxTopLine);
      }
      for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t line = (uint32_t{mix} * (i + 7) + article) % (uint32_t{view->lineCount} + 1);
        ToggleHeading(view, line);
        CheckView(view, false);
        RevealRecord(view, line, i % 2 == 0 ? 1 : -1);
        CheckView(view, false);
      }

      // The open headings kept across a new width.
      uint16_t* open = SaveOpenHeadings(view);
      Check(ResizeOutline(view, (width * 7 + 13) % kMaxWidth - 8, height) == kOutlineOk);
      CheckView(view, true);
      if (open) {
        Check(RestoreOpenHeadings(view, open) == kOutlineOk);
        PlatformFree(open);
      }
      CheckView(view, false);
      Check(DrawOutline(view, true) == kOutlineOk);

      // Letting the data go leaves nothing to draw or tap.
      ArticleBuffer none;
      Check(LayOutOutline(view, &none, true) == kOutlineNothing);
      Check(DrawOutline(view, true) == kOutlineMissing);
      Check(HitTestOutline(view, rect.left, rect.top) == 0);
    }
    DestroyOutline(view);
  }
  Check(Headless().fontsLive == 0);
  Check(PlatformLiveBlocks() == blocksBefore);
  return 0;
}
