// The font cache of the panes and the outline.
#include "pane/font_cache.h"

#include <algorithm>
#include <new>

#include "content/records.h"
#include "platform/memory.h"

namespace {

FontSlot* NewSlot(FontSlotMemory memory, FontSlot* next, uint8_t key) {
  if (memory == FontSlotMemory::kHeap) return new (std::nothrow) FontSlot{next, nullptr, key};
  void* block = PlatformAllocate(sizeof(FontSlot));
  return block ? new (block) FontSlot{next, nullptr, key} : nullptr;
}

void DeleteSlot(FontSlotMemory memory, FontSlot* slot) {
  if (memory == FontSlotMemory::kHeap) {
    delete slot;
    return;
  }
  slot->~FontSlot();
  PlatformFree(slot);
}

// The heights of the large and the small style with no size chosen, beside
// text of kTextAtSize0.
constexpr int64_t kLargeAtSize0 = 20;
constexpr int64_t kSmallAtSize0 = 14;
constexpr int64_t kTextAtSize0 = 16;

}  // namespace

int32_t StyleFontHeight(int32_t fontSize, uint8_t styleKey) {
  // No size chosen reads at the desktop's reading height. The titles and the
  // small text keep the heights set for that case, 20 and 14 beside text 16
  // high, in proportion to it, so that the titles stay larger than the text
  // at any reading height (the test backend's reading height is 16).
  const int64_t size = fontSize;
  int64_t height = size;
  if (size == 0) {
    const int64_t reading = DefaultReadingHeight();
    height = reading;
    if (styleKey & kFlagLarge) {
      height = reading * kLargeAtSize0 / kTextAtSize0;
    } else if (styleKey & kFlagSmall) {
      height = reading * kSmallAtSize0 / kTextAtSize0;
    }
  } else if (styleKey & kFlagLarge) {
    height = size * 5 / 4;
  } else if (styleKey & kFlagSmall) {
    height = size * 6 / 8;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX));
}

FontDescription StyleFontDescription(const FontSpec& fonts, uint8_t styleKey) {
  FontDescription d;
  d.height = StyleFontHeight(fonts.FontSize, styleKey);
  d.weight = (styleKey & kFlagBold) ? kWeightBold : kWeightNormal;
  // The face up to its terminator; the rest of the name stays zero.
  for (int i = 0; i < kFaceNameLength - 1 && fonts.FontName[i] != 0; ++i) d.faceName[i] = fonts.FontName[i];
  return d;
}

FontHandle MakeStyleFont(const FontSpec& fonts, uint8_t styleKey) {
  return CreateFont(StyleFontDescription(fonts, styleKey));
}

FontSlot* StyleSlot(FontSlot** slots, FontSlotMemory memory, const FontSpec& fonts, uint8_t key) {
  FontSlot* slot = *slots;
  while (slot && slot->styleKey != key) slot = slot->next;
  if (!slot) {
    slot = NewSlot(memory, *slots, key);
    if (slot) *slots = slot;
  }
  if (slot && !slot->font) slot->font = MakeStyleFont(fonts, key);
  return slot;
}

FontHandle SelectSlotFont(SurfaceHandle surface, const FontSlot* slot) {
  return slot ? SelectFont(surface, slot->font) : nullptr;
}

void RemakeSlotFonts(FontSlot* slots, const FontSpec& fonts) {
  for (FontSlot* slot = slots; slot; slot = slot->next) {
    DeleteFont(slot->font);
    slot->font = MakeStyleFont(fonts, slot->styleKey);
  }
}

void ReleaseFontSlots(FontSlot** slots, FontSlotMemory memory) {
  for (FontSlot* slot = *slots; slot;) {
    FontSlot* next = slot->next;
    DeleteFont(slot->font);
    DeleteSlot(memory, slot);
    slot = next;
  }
  *slots = nullptr;
}
