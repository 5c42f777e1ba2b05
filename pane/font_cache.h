#pragma once
// The font cache the text pane and the chooser's outline share: the font
// settings, a list of slots with one font per style key, the rule that
// turns the settings and a style key into a font, and the keeper that puts
// a surface's own font back when an operation ends.

#include <cstdint>

#include "platform/surface.h"

// The font settings a pane or an outline keeps a copy of.
struct FontSpec {
  char16_t FontName[kFaceNameLength];  // face, terminated; empty: the platform's default face
  int32_t FontSize;                    // height handed to font creation (see FontDescription); 0: the reading height
  int32_t FontAsciiBase;               // letter base; conversions read the setting, not this copy
};

// One font of a cache, made for one style key.
struct FontSlot {
  FontSlot* next;
  FontHandle font;   // owned; nothing when it could not be made
  uint8_t styleKey;  // flags & 0x1F
};

// Where a cache's slots come from. The pane takes them from the platform's
// allocator, so that a pane short of memory selects nothing for a style it
// cannot hold; the outline's slots come from the ordinary heap and do not
// count against the outline's blocks.
enum class FontSlotMemory { kPlatform, kHeap };

// The font height of a style key for a FontSize: with the large bit
// FontSize * 5 / 4, else with the small bit FontSize * 6 / 8, else FontSize
// itself. A FontSize of 0 (none chosen) gives the platform's
// DefaultReadingHeight R, and with the large bit R * 20 / 16, with the small
// bit R * 14 / 16: the heights 20 and 14 of size 0 beside text 16 high,
// scaled with the text so that the titles stay larger than it at the
// desktop's reading height. The divisions truncate towards zero; worked out
// in 64 bits and clamped to the 32-bit range, so no stored FontSize
// overflows.
int32_t StyleFontHeight(int32_t fontSize, uint8_t styleKey);

// The description of a style key's font: the face of the settings (empty:
// the default face), StyleFontHeight, weight 700 with the bold bit, else 400;
// every other field at its default.
FontDescription StyleFontDescription(const FontSpec& fonts, uint8_t styleKey);

// Makes the font of a style key from the settings: nothing when it cannot be made.
FontHandle MakeStyleFont(const FontSpec& fonts, uint8_t styleKey);

// The slot of key in *slots (newest first), made and put in front the first
// time; nothing when no slot can be had. A slot whose font could not be made
// tries again in place, so failures do not pile up slots; meanwhile the
// style measures and draws in whatever font the surface has selected.
FontSlot* StyleSlot(FontSlot** slots, FontSlotMemory memory, const FontSpec& fonts, uint8_t key);

// Selects the slot's font into the surface: the font selected before, or
// nothing without a slot or a font.
FontHandle SelectSlotFont(SurfaceHandle surface, const FontSlot* slot);

// Remakes the font of every slot from the settings, newest slot first.
void RemakeSlotFonts(FontSlot* slots, const FontSpec& fonts);

// Releases every slot and its font; *slots is empty afterwards.
void ReleaseFontSlots(FontSlot** slots, FontSlotMemory memory);

// The font a surface had when an operation began, so that the operation can
// leave the surface as it found it. A style whose slot or font cannot be made
// selects nothing and answers nothing, so the first answer that is a font is
// the surface's own, however many styles failed before it.
struct SurfaceFontKeeper {
  FontHandle before = nullptr;
  // Takes a style selection's answer.
  void Keep(FontHandle previous) {
    if (!before) before = previous;
  }
  // Selects the surface's own font back, when any style was selected.
  void Restore(SurfaceHandle surface) const {
    if (before) SelectFont(surface, before);
  }
};
