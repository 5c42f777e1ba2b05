/*
 * Converts letter-code texts to zero-terminated display strings, either into the one shared buffer
 * that grows on demand or into a new string per call. Every conversion reads the letter base and
 * Flags word through the pointers BindLetterSettings stored, so a settings change applies to the
 * next call without rebinding.
 */
#include "content/letters.h"

#include <algorithm>
#include <new>

namespace {

struct LetterSettings {
  const int32_t* letterBase = nullptr;
  uint32_t* flags = nullptr;
};

LetterSettings Letters;

// Converts into dest, which has room for n + 1 characters; returns the count.
int32_t Convert(const uint8_t* text, int32_t n, char16_t* dest) {
  const int32_t base = CurrentLetterBase();
  int32_t count = 0;
  if (text) {
    while (count < n && text[count] != 0) {
      dest[count] = DisplayCharacter(text[count], base);
      ++count;
    }
  }
  // Written even for a null text or n of 0, so the result is always terminated; dest has n + 1
  // slots, so count == n still fits.
  dest[count] = 0;
  if (count > 0 && ReversesRuns(base, CurrentFlags())) {
    ReverseMirrored(dest, count);
  }
  return count;
}

}  // namespace

ConversionBuffer& SharedConversionBuffer() {
  static ConversionBuffer buffer;
  return buffer;
}

void BindLetterSettings(const int32_t* letterBase, uint32_t* flags) {
  Letters.letterBase = letterBase;
  Letters.flags = flags;
}

int32_t CurrentLetterBase() { return Letters.letterBase ? *Letters.letterBase : kUnicodeLetterBase; }

uint32_t CurrentFlags() { return Letters.flags ? *Letters.flags : 0; }

uint32_t SuspendReverse() {
  const uint32_t flags = CurrentFlags();
  // Unbound, nothing is written and 0 comes back, which RestoreFlags also ignores.
  if (Letters.flags) *Letters.flags = flags & ~kFlagReverse;
  return flags;
}

void RestoreFlags(uint32_t flags) {
  if (Letters.flags) *Letters.flags = flags;
}

const char16_t* MapLetters(const uint8_t* text, int32_t n, ConversionBuffer& shared) {
  n = std::max(n, 0);
  // Grows only when too small: capacity 40 with n 12 reuses the block; a failed allocation leaves
  // capacity 0 and chars empty.
  if (!shared.chars || shared.capacity < n) {
    shared.chars.reset();
    shared.capacity = 0;
    shared.chars.reset(new (std::nothrow) char16_t[static_cast<size_t>(n) + 1]);
    if (!shared.chars) return nullptr;
    shared.capacity = n;
  }
  Convert(text, n, shared.chars.get());
  return shared.chars.get();
}

std::unique_ptr<char16_t[]> MapLetters(const uint8_t* text, int32_t n) {
  n = std::max(n, 0);
  std::unique_ptr<char16_t[]> result(new (std::nothrow) char16_t[static_cast<size_t>(n) + 1]);
  if (result) Convert(text, n, result.get());
  return result;
}

int ReverseMirrored(char16_t* s, int32_t n) {
  if (!s || n <= 0) return 0;
  std::reverse(s, s + n);
  std::transform(s, s + n, s, MirroredBracket);
  return 0;
}
