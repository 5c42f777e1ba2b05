#pragma once
// Rectangle arithmetic the backends share: sizes, emptiness, the part two
// rectangles have in common and the smallest one around both. Right and
// bottom edges are exclusive.

#include <algorithm>
#include <cstdint>

#include "platform/surface.h"

inline int32_t RectWidth(const Rect& r) { return r.right - r.left; }
inline int32_t RectHeight(const Rect& r) { return r.bottom - r.top; }
inline bool RectIsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

inline Rect RectIntersection(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The smallest rectangle holding both; an empty one adds nothing.
inline Rect RectUnion(const Rect& a, const Rect& b) {
  if (RectIsEmpty(a)) return b;
  if (RectIsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
