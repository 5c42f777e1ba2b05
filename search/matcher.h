#pragma once
// The pattern matcher of the search: finds a pattern (the search's own is
// the stored one, Reader.SearchString) in an unpacked article, scanning each
// record's text from the top down, one record after another in article order.
//
// The pattern is held in stored order. A pattern byte equal to the text byte
// always matches; otherwise '?' matches any one byte and '*' a run of zero or
// more bytes, the shortest there is. The pattern's last byte is the key a
// match is anchored on and is always compared plainly, so a trailing '*' or
// '?' only matches that same character; so is the last byte before an
// asterisk, which is the key of the search for the part of the pattern before
// it. A pattern that starts with '*' matches nothing in text without
// asterisks. A match never leaves one record's text.

#include <cstddef>
#include <cstdint>
#include <span>

#include "content/article.h"
#include "content/records.h"

// The first hit of pattern (stored order, without a terminator, and no 0
// byte in it) at or below start, searching the record that holds start from
// there down, then every later record from its last text byte down (a start
// in a record's two header bytes, or before its text, searches it in full).
// Returns the offset of the hit's highest byte, with *length its byte count
// (bytes end - length + 1 .. end); 0 when nothing is found or the pattern is
// empty, and *length is then left alone.
uint16_t FindInArticle(const ArticleBuffer& article, std::span<const uint8_t> pattern, uint16_t start,
                       uint16_t* length);

// The same for the stored pattern, Reader.SearchString.
uint16_t FindInArticle(const ArticleBuffer& article, uint16_t start, uint16_t* length);

// The first match of pattern found scanning candidates from start down to
// lower: the position of its highest byte, with *length its byte count, or
// nothing. Reads only bytes lower .. start. An empty pattern matches nothing;
// so does a start below lower.
const uint8_t* MatchBackward(const uint8_t* lower, std::span<const uint8_t> pattern, const uint8_t* start,
                             uint32_t* length);

// One hit and the record it was found in.
struct SearchHit {
  uint16_t end;     // offset of the highest byte
  uint16_t length;  // bytes covered
  TextRecord record;
};

// Where a walk over every hit of an article stands.
struct HitWalk {
  uint16_t start = 0;  // where the next search starts
  bool finished = false;
  bool started = false;     // a hit has been met
  uint16_t lastRecord = 0;  // offset of the record of the last hit
  uint16_t lastFirst = 0;   // offset of the last hit's lowest byte
};

// The next hit of pattern in the article, in the order repeated
// searches meet them: the first search starts at offset 0; after a hit the
// next starts at the byte just below it, or at the next record's flags byte
// when the hit began at its record's first text byte. False when there are no
// more. A walk only moves on through the records and down within each one;
// should a malformed article (a rule whose text the walk steps into) bring a
// hit back out of that order, the walk ends there.
bool NextHit(const ArticleBuffer& article, std::span<const uint8_t> pattern, HitWalk* walk, SearchHit* hit);

// The same for the stored pattern, Reader.SearchString.
bool NextHit(const ArticleBuffer& article, HitWalk* walk, SearchHit* hit);

// The stored pattern, Reader.SearchString, up to its terminator.
std::span<const uint8_t> StoredPattern();
