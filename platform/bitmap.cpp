// Bitmap resources, the same for both backends.
#include "platform/bitmap.h"

#include "platform/resources.h"

BitmapHandle LoadBitmap(uint16_t id) {
  const ResourceEntry* entry = FindResource(id, kResourceBitmap);
  if (!entry) return nullptr;
  BitmapPixels decoded;
  if (!DecodeBitmap({LoadResource(entry), SizeofResource(entry)}, &decoded)) return nullptr;
  BitmapHandle bitmap = CreateBitmap(decoded.width, decoded.height, decoded.pixels.data());
  // The same picture drawn at twice the size, under the same id.
  const ResourceEntry* twiceEntry = bitmap ? FindResource(id, kResourceBitmapTwice) : nullptr;
  BitmapPixels twice;
  if (twiceEntry && DecodeBitmap({LoadResource(twiceEntry), SizeofResource(twiceEntry)}, &twice) &&
      twice.width == 2 * decoded.width && twice.height == 2 * decoded.height) {
    SetBitmapTwiceSize(bitmap, twice.pixels.data());
  }
  return bitmap;
}
