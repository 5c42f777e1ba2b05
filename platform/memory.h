#pragma once
// Memory that a caller can see run out: the settings store, the outline, the
// matcher and the export allocate through here, so that a test backend can
// refuse a block on demand.

#include <cstddef>

// A block of size bytes, or nothing when memory has run out.
void* PlatformAllocate(std::size_t size);
void PlatformFree(void* block);
