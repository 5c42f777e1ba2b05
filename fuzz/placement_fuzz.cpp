// The window's place as stored in the settings file, read from any text: a
// read either fails or gives a place of a size a window can have, on a
// state ShowWindow knows, that is written back as text which reads as the
// same place; and any place read is tried against the screens without harm.
//
// Input: the stored text as little-endian wide characters (an odd last byte
// is dropped).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window.h"
#include "reader/settings.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  WindowPlacement placement{};
  if (!ParseWindowPlacement(text, &placement)) return 0;
  const Rect& r = placement.normal;
  const int64_t width = int64_t{r.right} - r.left;
  const int64_t height = int64_t{r.bottom} - r.top;
  Check(width >= 1 && width <= 32767 && height >= 1 && height <= 32767);
  Check(placement.state == kShowNormal || placement.state == kShowMaximised || placement.state == kShowFullScreen);
  WindowPlacement again{};
  Check(ParseWindowPlacement(FormatWindowPlacement(placement), &again));
  Check(again.normal.left == r.left && again.normal.top == r.top && again.normal.right == r.right &&
        again.normal.bottom == r.bottom && again.state == placement.state);
  const std::vector<Rect> screens = {{0, 0, 1280, 1024}, {-1920, 0, 0, 1080}};
  PlacementFitsScreens(r, screens);
  return 0;
}
