// The search matcher on arbitrary article bytes, starts and patterns,
// checked against the plain matcher of the tests: the same hit or none,
// no read outside the article's records and the byte after them (the buffer
// is exactly as long as an unpacked article would be, and its last byte is
// poisoned under AddressSanitizer), and the pattern left as it was.
//
// Input: start (16 bits little-endian), pattern length (its value modulo 34),
// options, copy offset (16 bits little-endian), then as many wildcard bytes
// and as many pattern bytes as the pattern is long, then the article.
// Options: bit 0 takes the pattern from the article at the copy offset
// instead of from the pattern bytes. Each wildcard byte that is 0 mod 4 makes
// its pattern byte an asterisk and each that is 1 mod 4 a question mark.
// A 0 among the pattern bytes ends the pattern, as it does the stored one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "content/article.h"
#include "reader/settings.h"
#include "search/matcher.h"
#include "tests/matcher_reference.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define QUENZIL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QUENZIL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#endif
#endif
#ifndef QUENZIL_POISON
#define QUENZIL_POISON(p, n) static_cast<void>(0)
#define QUENZIL_UNPOISON(p, n) static_cast<void>(0)
#endif

namespace {

constexpr size_t kHeader = 6;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const auto start = static_cast<uint16_t>(data[0] | data[1] << 8);
  const size_t patternLength = data[2] % kSearchStringSize;
  const bool fromArticle = data[3] & 1;
  const size_t copyOffset = size_t{data[4]} | size_t{data[5]} << 8;
  if (size < kHeader + 2 * patternLength) return 0;
  const uint8_t* wildcards = data + kHeader;
  const uint8_t* patternBytes = wildcards + patternLength;
  const uint8_t* articleBytes = patternBytes + patternLength;

  // An unpacked article: its bytes, then two zeros, and not one byte more.
  const size_t length = std::min<size_t>(size - kHeader - 2 * patternLength, UINT16_MAX);
  ArticleBuffer article;
  article.size = static_cast<uint16_t>(length);
  article.bytes = PlatformArray<uint8_t>::Allocate(length + 2);
  if (length > 0) std::memcpy(article.bytes.get(), articleBytes, length);
  article.bytes[length] = 0;
  article.bytes[length + 1] = 0;

  // The stored pattern: its bytes, then zeros to the end of the field.
  Reader = ReaderState{};
  for (size_t i = 0; i < patternLength; ++i) {
    uint8_t b = fromArticle && length > 0 ? articleBytes[(copyOffset + i) % length] : patternBytes[i];
    if (wildcards[i] % 4 == 0) b = '*';
    if (wildcards[i] % 4 == 1) b = '?';
    Reader.SearchString[i] = b;
  }
  uint8_t before[kSearchStringSize];
  std::memcpy(before, Reader.SearchString, sizeof before);
  const size_t used = strnlen(reinterpret_cast<const char*>(before), sizeof before);

  // The walk may read the records and the 0 after them, never the last zero.
  QUENZIL_POISON(article.bytes.get() + length + 1, 1);
  uint16_t found = 0xA5A5;
  const uint16_t end = FindInArticle(article, start, &found);
  const reference::Hit want = reference::FindInArticle(article.records(), {before, used}, start);
  Check(end == want.end);
  Check(end == 0 ? found == 0xA5A5 : found == want.length);
  Check(std::memcmp(before, Reader.SearchString, sizeof before) == 0);

  // Every hit of the article in the walk's order: each one the reference's
  // answer from the walk's start, and each within its record's text.
  HitWalk walk;
  SearchHit hit;
  for (int i = 0; i < 64; ++i) {
    const uint16_t from = walk.start;
    if (!NextHit(article, &walk, &hit)) break;
    const reference::Hit next = reference::FindInArticle(article.records(), {before, used}, from);
    Check(hit.end == next.end && hit.length == next.length);
    Check(hit.record.text + hit.length <= hit.end + 1 && hit.end < hit.record.text + hit.record.textLength);
  }
  QUENZIL_UNPOISON(article.bytes.get() + length + 1, 1);
  return 0;
}
