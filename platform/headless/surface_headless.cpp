// The headless drawing surface: fixed metrics and an array of pixels, as
// platform/headless/headless.h describes them.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <utility>

#include "platform/bitmap.h"
#include "platform/headless/headless.h"
#include "platform/surface_state.h"

// Emulates a drawing platform entirely in memory, with no display behind it. A surface holds a
// row-major vector of width × height colours, and text is drawn as solid blocks whose sizes come
// from the selected font's height. Every drawn text run is also logged, so callers can inspect
// what was drawn as well as the pixels. Fonts, bitmaps and surfaces are heap objects handed out as
// handles. CreateFont and DeleteFont keep counts in Headless(). A new surface has its own
// defaultFont selected, and measuring, fitting and drawing text all read whichever font SelectFont
// last installed.
struct PlatformFont {
  FontDescription description;
  int32_t size;  // the text height
};

struct PlatformBitmap {
  BitmapPixels bitmap;
};

struct PlatformSurface {
  int32_t width;
  int32_t height;
  std::vector<Colour> pixels;
  PlatformFont defaultFont;
  // Points at defaultFont until SelectFont replaces it; the surface never deletes the font it
  // points to.
  FontHandle font;
  SurfaceState state;
  // Holds one record per DrawRun call; only ClearDrawnTexts empties it.
  std::vector<DrawnText> drawn;
};

namespace {

// A zero height gives the default, and a negative height uses its magnitude, so -12 and 12 both
// give 12; the result is capped at kHeadlessLargestHeight. Widening to int64_t first keeps
// std::abs defined for INT32_MIN.
int32_t FontSize(const FontDescription& d) {
  if (d.height == 0) return kHeadlessDefaultHeight;
  return static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{d.height}), kHeadlessLargestHeight));
}

// With size 16, a space is 4 wide and any other character is 8. With size 2, a space would be 0,
// so it is raised to 1.
int32_t CharacterWidth(const PlatformFont& font, char16_t c) {
  return c == u' ' ? std::max(1, font.size / 4) : font.size / 2;
}

// Fills the part of the rectangle that lies on the surface and in clip.
void Fill(PlatformSurface* s, Rect r, const Rect& clip, Colour colour) {
  // Intersects the rectangle with both clip and the surface bounds, so callers may pass rectangles
  // partly or wholly off the surface.
  r.left = std::max({r.left, clip.left, 0});
  r.top = std::max({r.top, clip.top, 0});
  r.right = std::min({r.right, clip.right, s->width});
  r.bottom = std::min({r.bottom, clip.bottom, s->height});
  // An empty width returns here; an empty height simply skips the loop.
  if (r.left >= r.right) return;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    // The row offset is computed in size_t so width × y cannot overflow int32_t.
    const auto row = static_cast<size_t>(y) * static_cast<size_t>(s->width);
    std::fill(s->pixels.begin() + static_cast<std::ptrdiff_t>(row + static_cast<size_t>(r.left)),
              s->pixels.begin() + static_cast<std::ptrdiff_t>(row + static_cast<size_t>(r.right)), colour);
  }
}

Rect Whole(const PlatformSurface* s) { return {0, 0, s->width, s->height}; }

int32_t RunWidth(const PlatformFont& font, const char16_t* s, int32_t n) {
  int32_t width = 0;
  for (int32_t i = 0; i < n; ++i) width += CharacterWidth(font, s[i]);
  return width;
}

// Draws a run with the top left of its first cell at (x, y), clipped.
void DrawRun(PlatformSurface* surface, int32_t x, int32_t y, const char16_t* s, int32_t n, const Rect& clip) {
  const PlatformFont& font = *surface->font;
  const int32_t h = font.size;
  // The run is logged at its unclipped position and full width, even when clipping leaves no
  // pixels. A negative n logs an empty string.
  surface->drawn.push_back({std::u16string(s, static_cast<size_t>(std::max(n, 0))), x, y, RunWidth(font, s, n), h,
                            surface->state.textColour, surface->state.backgroundColour, surface->state.backgroundMode,
                            font.description});
  for (int32_t i = 0; i < n; ++i) {
    const int32_t w = CharacterWidth(font, s[i]);
    if (surface->state.backgroundMode == kOpaque) {
      Fill(surface, {x, y, x + w, y + h}, clip, surface->state.backgroundColour);
    }
    // Each non-space glyph is a block inset one pixel on every side. For example, with size 16,
    // 'a' at (0,0) inks x 1..7 and y 1..15. Spaces get background only, and only in opaque mode.
    if (s[i] != u' ') Fill(surface, {x + 1, y + 1, x + w - 1, y + h - 1}, clip, surface->state.textColour);
    x += w;
  }
}

}  // namespace

// --- Surfaces -----------------------------------------------------------------------

SurfaceHandle CreateImageSurface(int32_t width, int32_t height) {
  // Unlike CreateHeadlessSurface, this rejects zero sizes; that function clamps negatives to 0 and
  // allows an empty surface.
  if (width <= 0 || height <= 0) return nullptr;
  return CreateHeadlessSurface(width, height, kWhite);
}

SurfaceHandle CreateHeadlessSurface(int32_t width, int32_t height, Colour fill) {
  auto* s = new (std::nothrow) PlatformSurface{};
  if (!s) return nullptr;
  s->width = std::max(width, 0);
  s->height = std::max(height, 0);
  s->pixels.assign(static_cast<size_t>(s->width) * static_cast<size_t>(s->height), fill);
  s->defaultFont = {FontDescription{}, kHeadlessDefaultHeight};
  s->font = &s->defaultFont;
  return s;
}

void ResizeHeadlessSurface(SurfaceHandle surface, int32_t width, int32_t height, Colour fill) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Keeps the overlapping top-left region and fills the rest. Going from 4×3 to 2×5, rows 0–2 keep
  // columns 0–1, and rows 3–4 take the fill colour.
  std::vector<Colour> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  const int32_t keptWidth = std::min(width, surface->width);
  const int32_t keptHeight = std::min(height, surface->height);
  for (int32_t y = 0; y < keptHeight; ++y) {
    // The source row uses the old width as its stride, while the destination on the next line uses
    // the new width.
    const auto from = surface->pixels.begin() + static_cast<std::ptrdiff_t>(y) * surface->width;
    std::copy(from, from + keptWidth, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
  }
  surface->width = width;
  surface->height = height;
  surface->pixels = std::move(pixels);
}

void DestroyImageSurface(SurfaceHandle surface) { delete surface; }

Colour GetPixel(SurfaceHandle surface, int32_t x, int32_t y) {
  // A null surface or any coordinate outside the surface yields kNoPixel instead of indexing.
  if (!surface || x < 0 || y < 0 || x >= surface->width || y >= surface->height) return kNoPixel;
  return surface->pixels[static_cast<size_t>(y) * static_cast<size_t>(surface->width) + static_cast<size_t>(x)];
}

const std::vector<DrawnText>& DrawnTexts(SurfaceHandle surface) { return surface->drawn; }

void ClearDrawnTexts(SurfaceHandle surface) { surface->drawn.clear(); }

// --- Fonts and text metrics -------------------------------------------------------

FontHandle CreateFont(const FontDescription& description) {
  HeadlessPlatform& p = Headless();
  if (p.refuseFonts) return nullptr;
  auto* font = new (std::nothrow) PlatformFont{description, FontSize(description)};
  if (!font) return nullptr;
  // Forces the copied face name to be terminated, whatever the caller passed.
  font->description.faceName[kFaceNameLength - 1] = 0;
  // fontsMade counts only fonts actually created; fontsLive is decremented again by DeleteFont.
  ++p.fontsMade;
  ++p.fontsLive;
  return font;
}

void DeleteFont(FontHandle font) {
  if (!font) return;
  --Headless().fontsLive;
  delete font;
}

FontDescription GetFontDescription(FontHandle font) { return font ? font->description : FontDescription{}; }

FontHandle SelectFont(SurfaceHandle surface, FontHandle font) {
  if (!surface || !font) return nullptr;
  FontHandle before = surface->font;
  surface->font = font;
  return before;
}

TextMetrics GetTextMetrics(SurfaceHandle surface) {
  const int32_t h = surface->font->size;
  // All four values scale from the height; size 20 gives {20, 16, 10, 20}.
  return {h, h * 4 / 5, h / 2, h};
}

// --- Measuring -------------------------------------------------------------------

int32_t FitText(SurfaceHandle surface, const char16_t* s, int32_t n, int32_t maxExtent) {
  // Returns how many leading characters fit. With size 16, "ab c" and maxExtent 20, the widths run
  // 8, 16, 20, then 28, so the result is 3. A negative n gives 0.
  int32_t width = 0;
  for (int32_t i = 0; i < n; ++i) {
    width += CharacterWidth(*surface->font, s[i]);
    if (width > maxExtent) return i;
  }
  return std::max(n, 0);
}

TextExtent MeasureText(SurfaceHandle surface, const char16_t* s, int32_t n) {
  return {RunWidth(*surface->font, s, n), surface->font->size};
}

// --- Drawing text ------------------------------------------------------------------

void DrawTextCentred(SurfaceHandle surface, const char16_t* s, int32_t n, const Rect& box) {
  if (n <= 0) return;
  const TextExtent e = MeasureText(surface, s, n);
  // When the text is wider than the box, the offset goes negative, so the overflow is split on
  // both sides and the box clip trims it. A box 0..100 with text width 40 gives x = 30.
  const int32_t x = box.left + (box.right - box.left - e.width) / 2;
  const int32_t y = box.top + (box.bottom - box.top - e.height) / 2;
  DrawRun(surface, x, y, s, n, box);
}

void DrawTextFilled(SurfaceHandle surface, int32_t x, int32_t y, const Rect& fill, const char16_t* s, int32_t n) {
  // Paints the fill rectangle with the background colour whatever backgroundMode is, then draws
  // the text clipped to that same rectangle.
  Fill(surface, fill, Whole(surface), surface->state.backgroundColour);
  if (n > 0) DrawRun(surface, x, y, s, n, fill);
}

// --- Rectangles -------------------------------------------------------------------------

SurfaceState& StateOf(SurfaceHandle surface) { return surface->state; }

void DrawRectangle(SurfaceHandle surface, const Rect& r) {
  // An empty or inverted rectangle draws nothing.
  if (r.right <= r.left || r.bottom <= r.top) return;
  const Rect all = Whole(surface);
  const Colour pen = surface->state.pen->colour;
  // These four one-pixel strips form the pen border: top, bottom, left, right.
  Fill(surface, {r.left, r.top, r.right, r.top + 1}, all, pen);
  Fill(surface, {r.left, r.bottom - 1, r.right, r.bottom}, all, pen);
  Fill(surface, {r.left, r.top, r.left + 1, r.bottom}, all, pen);
  Fill(surface, {r.right - 1, r.top, r.right, r.bottom}, all, pen);
  // The brush fills only the interior, which is empty when either side is 2 pixels or less.
  Fill(surface, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, all, surface->state.brush->colour);
}

void FillRect(SurfaceHandle surface, const Rect& rect, BrushHandle brush) {
  if (brush) Fill(surface, rect, Whole(surface), brush->colour);
}

// --- Bitmaps ----------------------------------------------------------------------------

BitmapHandle CreateBitmap(int32_t width, int32_t height, const Colour* pixels) {
  if (width <= 0 || height <= 0 || !pixels) return nullptr;
  auto* bitmap = new (std::nothrow) PlatformBitmap{};
  if (!bitmap) return nullptr;
  bitmap->bitmap.width = width;
  bitmap->bitmap.height = height;
  // Copies exactly width × height colours from the caller's buffer, which must hold that many.
  bitmap->bitmap.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
  return bitmap;
}

// Ignores its arguments; a headless bitmap keeps only the pixels given to CreateBitmap.
void SetBitmapTwiceSize(BitmapHandle, const Colour*) {}

void DeleteBitmap(BitmapHandle bitmap) { delete bitmap; }

int32_t BitmapWidth(BitmapHandle bitmap) { return bitmap ? bitmap->bitmap.width : 0; }

int32_t BitmapHeight(BitmapHandle bitmap) { return bitmap ? bitmap->bitmap.height : 0; }

void CopyBitmap(SurfaceHandle surface, int32_t x, int32_t y, int32_t width, int32_t height, BitmapHandle bitmap,
                int32_t sourceX, int32_t sourceY) {
  if (!surface || !bitmap) return;
  const BitmapPixels& b = bitmap->bitmap;
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t column = 0; column < width; ++column) {
      const int32_t sx = sourceX + column;
      const int32_t sy = sourceY + row;
      const int32_t dx = x + column;
      const int32_t dy = y + row;
      // Copies one pixel at a time without scaling, skipping any pixel that falls outside the
      // source bitmap or the surface.
      if (sx < 0 || sy < 0 || sx >= b.width || sy >= b.height) continue;
      if (dx < 0 || dy < 0 || dx >= surface->width || dy >= surface->height) continue;
      surface->pixels[static_cast<size_t>(dy) * static_cast<size_t>(surface->width) + static_cast<size_t>(dx)] =
          b.pixels[static_cast<size_t>(sy) * static_cast<size_t>(b.width) + static_cast<size_t>(sx)];
    }
  }
}

// --- Screen metrics ---------------------------------------------------------------------

int32_t LogicalPixelsPerInchY() { return 96; }

// Returns fixed values; any metric not listed gives 0.
int32_t GetSystemMetric(int32_t metric) {
  switch (metric) {
    case kMetricVerticalScrollWidth: return 13;
    case kMetricEdgeWidth:
    case kMetricEdgeHeight: return 2;
    default: return 0;
  }
}

int32_t DefaultReadingHeight() { return Headless().readingHeight; }

// --- Font families ----------------------------------------------------------------------

std::vector<FontFamily> EnumerateFontFamilies(SurfaceHandle) {
  // Sorts a copy by faceName, so the platform's own list keeps its order.
  std::vector<FontFamily> families = Headless().fontFamilies;
  std::sort(families.begin(), families.end(),
            [](const FontFamily& a, const FontFamily& b) { return a.faceName < b.faceName; });
  return families;
}
