#pragma once
// The program's pictures, drawn by quenzil-art at build time in the raw
// bitmap format of platform/bitmap.h.

#include <cstdint>

extern const uint8_t kAboutLogoBitmap[];  // bitmap 113: the About box's logo, 63 x 40, black and white
extern const uint32_t kAboutLogoBitmapSize;
extern const uint8_t kToolbarBitmap[];  // bitmap 114: six 16 x 16 button images in a row
extern const uint32_t kToolbarBitmapSize;
extern const uint8_t kLetterKeyboardBitmap[];  // bitmap 119: the letter keyboard, 154 x 95, black and white
extern const uint32_t kLetterKeyboardBitmapSize;
extern const uint8_t kProgramIcon[];  // icon 101
extern const uint32_t kProgramIconSize;
extern const uint8_t kGlyphClosedBitmap[];  // bitmap 201: a closed heading, 9 x 9
extern const uint32_t kGlyphClosedBitmapSize;
extern const uint8_t kGlyphOpenBitmap[];  // bitmap 202: an open heading
extern const uint32_t kGlyphOpenBitmapSize;
extern const uint8_t kGlyphEntryBitmap[];  // bitmap 203: an entry
extern const uint32_t kGlyphEntryBitmapSize;
