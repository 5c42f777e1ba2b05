#pragma once
// The program's pictures, drawn by quenzil-art at build time in the raw
// bitmap format of platform/bitmap.h. Each "Twice" array is the picture
// before it at twice the size (kResourceBitmapTwice, the same id).

#include <cstdint>

extern const uint8_t kAboutLogoBitmap[];  // kBitmapAboutLogo: the About box's logo, 63 x 40, black and white
extern const uint32_t kAboutLogoBitmapSize;
extern const uint8_t kAboutLogoTwiceBitmap[];
extern const uint32_t kAboutLogoTwiceBitmapSize;
extern const uint8_t kToolbarBitmap[];  // kBitmapToolButtons: six 16 x 16 button images in a row
extern const uint32_t kToolbarBitmapSize;
extern const uint8_t kToolbarTwiceBitmap[];
extern const uint32_t kToolbarTwiceBitmapSize;
extern const uint8_t kLetterKeyboardBitmap[];  // kBitmapLetterKeyboard: the letter keyboard, 154 x 95, black and white
extern const uint32_t kLetterKeyboardBitmapSize;
extern const uint8_t kLetterKeyboardTwiceBitmap[];
extern const uint32_t kLetterKeyboardTwiceBitmapSize;
extern const uint8_t kProgramIcon[];  // kIconProgram
extern const uint32_t kProgramIconSize;
extern const uint8_t kGlyphClosedBitmap[];  // kBitmapGlyphClosed: a closed heading, 9 x 9
extern const uint32_t kGlyphClosedBitmapSize;
extern const uint8_t kGlyphClosedTwiceBitmap[];
extern const uint32_t kGlyphClosedTwiceBitmapSize;
extern const uint8_t kGlyphOpenBitmap[];  // kBitmapGlyphOpen: an open heading
extern const uint32_t kGlyphOpenBitmapSize;
extern const uint8_t kGlyphOpenTwiceBitmap[];
extern const uint32_t kGlyphOpenTwiceBitmapSize;
extern const uint8_t kGlyphEntryBitmap[];  // kBitmapGlyphEntry: an entry
extern const uint32_t kGlyphEntryBitmapSize;
extern const uint8_t kGlyphEntryTwiceBitmap[];
extern const uint32_t kGlyphEntryTwiceBitmapSize;
