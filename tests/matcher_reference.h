#pragma once
// A plain matcher to check the search against: the same rules written the
// simplest way, one byte at a time with signed positions, the record list
// built first, no byte search. Shared by the matcher's tests and its fuzz
// target.

#include <cstdint>
#include <span>
#include <vector>

#include "content/records.h"

namespace reference {

struct Hit {
  int32_t end = 0;  // 0: nothing found
  int32_t length = 0;
};

// The match of pattern[0 .. m - 1] whose key is met first scanning from s down
// to lower; -1 for none.
inline int32_t MatchBackward(const uint8_t* bytes, int32_t lower, const uint8_t* pattern, int32_t m, int32_t s,
                             int32_t* length) {
  if (m == 0) return -1;
  for (int32_t c = s; c >= lower; --c) {
    if (bytes[c] != pattern[m - 1]) continue;
    if (m == 1) {
      *length = 1;
      return c;
    }
    int32_t j = m - 2;
    int32_t t = c - 1;
    while (t >= lower) {
      if (bytes[t] == pattern[j] || pattern[j] == '?') {
        --j;
        --t;
        if (j < 0) {
          *length = c - t;
          return c;
        }
      } else if (pattern[j] == '*') {
        int32_t n = 0;
        const int32_t p = MatchBackward(bytes, lower, pattern, j, t, &n);
        if (p < 0) return -1;  // no lower candidate is tried
        *length = c - p + n;
        return c;
      } else {
        break;
      }
    }
  }
  return -1;
}

// The first hit in the article's records (the records and the byte after
// them) at or below start.
inline Hit FindInArticle(std::span<const uint8_t> records, std::span<const uint8_t> pattern, int32_t start) {
  struct Span {
    int32_t start;    // the flags byte
    int32_t textEnd;  // the 0 that ends the text
  };
  std::vector<Span> spans;
  TextRecord r;
  for (size_t offset = 0; ReadRecord(records, offset, &r); offset = NextRecordOffset(r)) {
    spans.push_back({r.offset, r.text + r.textLength});
  }
  for (const Span& s : spans) {
    const int32_t text = s.start + 2;
    if (s.textEnd < start || s.textEnd == text) continue;
    const int32_t from = start >= text ? start : s.textEnd - 1;
    int32_t length = 0;
    const int32_t p =
        MatchBackward(records.data(), text, pattern.data(), static_cast<int32_t>(pattern.size()), from, &length);
    if (p >= 0) return {p & 0xFFFF, length};
  }
  return {};
}

}  // namespace reference
