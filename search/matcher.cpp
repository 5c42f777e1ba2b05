#include "search/matcher.h"

#include <bit>
#include <cstring>

#include "reader/state.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t kAnyRun = '*';
constexpr uint8_t kAnyByte = '?';

// Visits the candidates among the count bytes from lower up, from the top
// down: the bytes equal to key and, when pair is set, with the byte before
// just below them (a candidate with no byte below fails at once then, so it
// is never visited). Stops when visit returns true. Skipping the bytes that
// fail these tests leaves the order of the others, and what they find, as a
// byte-by-byte scan has them.
template <typename Visit>
void VisitCandidates(const uint8_t* lower, size_t count, uint8_t key, bool pair, uint8_t before, Visit&& visit) {
  size_t top = count;  // the candidates left are lower .. lower + top - 1
#if defined(__SSE2__)
  // Blocks of sixteen candidates, each with a byte below it to load, tested
  // at once; a block's mask has a bit for each candidate that passes.
  const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
  const __m128i befores = _mm_set1_epi8(static_cast<char>(before));
  auto candidates = [&](const uint8_t* block) {
    __m128i hits = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), keys);
    if (pair) {
      hits = _mm_and_si128(hits, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block - 1)), befores));
    }
    return static_cast<uint32_t>(_mm_movemask_epi8(hits));
  };
  // Visits the candidates of a block's mask, highest first.
  auto visitMask = [&](const uint8_t* block, uint32_t mask) {
    for (; mask != 0;) {
      const auto highest = static_cast<uint32_t>(std::bit_width(mask)) - 1;
      if (visit(block + highest)) return true;
      mask &= ~(uint32_t{1} << highest);
    }
    return false;
  };
  // From the top down, two blocks at a time while there are, then one.
  for (; top > 32; top -= 32) {
    const uint8_t* block = lower + (top - 32);
    const uint32_t mask = candidates(block) | candidates(block + 16) << 16;
    if (mask != 0 && visitMask(block, mask)) return;
  }
  for (; top > 16; top -= 16) {
    const uint8_t* block = lower + (top - 16);
    if (visitMask(block, candidates(block))) return;
  }
  // The last few above the lowest byte: the block just above it again, less
  // the candidates already visited.
  if (count > 16 && top > 1) {
    if (visitMask(lower + 1, candidates(lower + 1) & ((uint32_t{1} << (top - 1)) - 1))) return;
    top = 1;
  }
#endif
  while (top > 0) {
    const uint8_t* c = lower + --top;
    if (*c == key && (!pair || (top > 0 && c[-1] == before)) && visit(c)) return;
  }
}

}  // namespace

const uint8_t* MatchBackward(const uint8_t* lower, std::span<const uint8_t> pattern, const uint8_t* start,
                             uint32_t* length) {
  // An empty pattern (what is left before a leading asterisk) has no key.
  if (pattern.empty() || start < lower) return nullptr;
  const size_t m = pattern.size();
  // The key test comes first; when the byte before the key is a plain one,
  // the byte below a candidate must equal it too, so both are tested at once.
  const uint8_t before = m > 1 ? pattern[m - 2] : 0;
  const bool pair = m > 1 && before != kAnyRun && before != kAnyByte;
  const uint8_t* found = nullptr;
  VisitCandidates(lower, static_cast<size_t>(start - lower) + 1, pattern[m - 1], pair, before, [&](const uint8_t* c) {
    if (m == 1) {
      *length = 1;
      found = c;
      return true;
    }
    // Walk the rest of the pattern down against the bytes below c: j counts
    // the pattern bytes left (the next is pattern[j - 1]), t the text bytes
    // left below (the next is lower[t - 1]).
    const auto at = static_cast<size_t>(c - lower);
    size_t j = m - 1;
    size_t t = at;
    while (t > 0) {
      const uint8_t p = pattern[j - 1];
      const uint8_t b = lower[t - 1];
      if (b == p || p == kAnyByte) {
        --j;
        --t;
        if (j == 0) {
          *length = static_cast<uint32_t>(at - t + 1);
          found = c;
          return true;
        }
      } else if (p == kAnyRun) {
        // The run ends at the first match of the pattern before the asterisk
        // found from here down: the shortest run. When there is none, the
        // search ends there, without trying the lower candidates.
        uint32_t n = 0;
        const uint8_t* inner = MatchBackward(lower, pattern.first(j - 1), lower + (t - 1), &n);
        if (inner) {
          *length = static_cast<uint32_t>(c - inner) + n;
          found = c;
        }
        return true;
      } else {
        break;
      }
    }
    return false;
  });
  return found;
}

namespace {

// FindInArticle, telling also the record the hit was found in.
uint16_t FindHit(const ArticleBuffer& article, std::span<const uint8_t> key, uint16_t start, uint16_t* length,
                 TextRecord* found) {
  if (key.empty()) return 0;
  // The records are visited in article order straight from the walk, with
  // no list of them kept.
  const std::span<const uint8_t> bytes = article.records();
  TextRecord record;
  for (size_t offset = 0; ReadRecord(bytes, offset, &record); offset = NextRecordOffset(record)) {
    const size_t text = record.text;
    const size_t textEnd = text + record.textLength;  // the 0 that ends the text
    if (textEnd < start || record.textLength == 0) continue;
    // From the start itself when it lies in the text, else from the last text
    // byte. A start on the terminating 0 is taken from the byte below: the 0
    // never equals a key, as a pattern holds no 0.
    const size_t from = start >= text && start < textEnd ? start : textEnd - 1;
    uint32_t n = 0;
    const uint8_t* hit = MatchBackward(bytes.data() + text, key, bytes.data() + from, &n);
    if (hit) {
      *length = static_cast<uint16_t>(n);
      *found = record;
      return static_cast<uint16_t>(hit - bytes.data());
    }
  }
  return 0;
}

}  // namespace

std::span<const uint8_t> StoredPattern() {
  const uint8_t* const pattern = Reader.SearchString;
  return {pattern, strnlen(reinterpret_cast<const char*>(pattern), kSearchStringSize)};
}

uint16_t FindInArticle(const ArticleBuffer& article, std::span<const uint8_t> pattern, uint16_t start,
                       uint16_t* length) {
  TextRecord record;
  return FindHit(article, pattern, start, length, &record);
}

uint16_t FindInArticle(const ArticleBuffer& article, uint16_t start, uint16_t* length) {
  return FindInArticle(article, StoredPattern(), start, length);
}

bool NextHit(const ArticleBuffer& article, HitWalk* walk, SearchHit* hit) {
  return NextHit(article, StoredPattern(), walk, hit);
}

bool NextHit(const ArticleBuffer& article, std::span<const uint8_t> pattern, HitWalk* walk, SearchHit* hit) {
  if (walk->finished) return false;
  uint16_t length = 0;
  TextRecord record;
  const uint16_t end = FindHit(article, pattern, walk->start, &length, &record);
  walk->finished = true;
  if (end == 0) return false;
  const auto first = static_cast<uint16_t>(end - length + 1);
  if (walk->started &&
      !(record.offset > walk->lastRecord || (record.offset == walk->lastRecord && first < walk->lastFirst))) {
    return false;
  }
  walk->started = true;
  walk->lastRecord = record.offset;
  walk->lastFirst = first;
  // Below the hit in its record, or the next record in full: a start on its
  // flags byte takes it from its last text byte.
  const size_t next = first > record.text ? size_t{first} - 1 : NextRecordOffset(record);
  if (next <= UINT16_MAX) {
    walk->start = static_cast<uint16_t>(next);
    walk->finished = false;
  }
  hit->end = end;
  hit->length = length;
  hit->record = record;
  return true;
}
