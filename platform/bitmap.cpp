// Bitmap resources, the same for both backends.
#include "platform/bitmap.h"

#include "platform/resources.h"

BitmapHandle LoadBitmap(uint16_t id) {
  const ResourceEntry* entry = FindResource(id, kResourceBitmap);
  if (!entry) return nullptr;
  BitmapPixels decoded;
  if (!DecodeBitmap({LoadResource(entry), SizeofResource(entry)}, &decoded)) return nullptr;
  return CreateBitmap(decoded.width, decoded.height, decoded.pixels.data());
}
