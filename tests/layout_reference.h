#pragma once
// A plain line layout to check the pane's against: the layout rules written
// out step by step over the article's bytes, with the headless backend's
// metrics worked out by hand instead of asked of a surface. Fonts are
// assumed to be had; widths come from the font height H of a style: a space
// is H / 4 wide (at least 1), every other character H / 2, the widest H.
//
// Positions are kept as full integers here; the pane holds them in 16 bits.

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace reference {

struct Row {
  int32_t offset = 0;
  int32_t length = 0;
  int32_t x = 0;
  int32_t hangWidth = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t flags = 0;
};

struct Layout {
  int status = 0;  // 0 laid out, -4 bad data
  std::vector<Row> rows;
  int32_t unitCount = 0;
  int32_t maxTopLine = 0;
};

// The height a headless font of style key has for a FontSize.
inline int32_t FontHeight(int32_t fontSize, int32_t key) {
  int64_t h = fontSize;
  if (key & 0x04) {
    h = fontSize == 0 ? 20 : int64_t{fontSize} * 5 / 4;
  } else if (key & 0x02) {
    h = fontSize == 0 ? 14 : int64_t{fontSize} * 6 / 8;
  }
  if (h == 0) return 16;  // the default height
  return static_cast<int32_t>(h < 0 ? -h : h);
}

inline int32_t ByteWidth(uint8_t b, int32_t h) {
  if (b == 0x20) return h / 4 < 1 ? 1 : h / 4;
  return h / 2;
}

// How many of count bytes fit in extent, and their width.
inline void Fit(const uint8_t* run, int32_t count, int32_t h, int32_t* extent, int32_t* fitted) {
  int32_t width = 0;
  int32_t n = 0;
  while (n < count && width + ByteWidth(run[n], h) <= *extent) {
    width += ByteWidth(run[n], h);
    ++n;
  }
  *fitted = n;
  *extent = width;
}

// The layout of an article (its bytes, ended by zeros) in a pane at left, of
// width by height pixels, with the fonts of fontSize.
inline Layout LayOut(const std::vector<uint8_t>& a, int32_t left, int32_t width, int32_t height, int32_t fontSize) {
  Layout out;
  auto at = [&a](size_t i) -> uint8_t { return i < a.size() ? a[i] : 0; };
  auto textLength = [&](size_t from) {
    size_t n = 0;
    while (at(from + n) != 0) ++n;
    return static_cast<int32_t>(n);
  };
  // Bad data: an empty article, or a first text record with an empty text.
  if (at(0) == 0 || ((at(0) & 7) != 7 && at(2) == 0)) {
    out.status = -4;
    return out;
  }
  int32_t style = 0x01;
  int32_t rowHeight = FontHeight(fontSize, 0x01);
  int32_t indent = 0;
  int32_t blanks = 0;
  int32_t previousParam = 0;
  for (size_t r = 0; r < a.size() && at(r) != 0;) {
    const uint8_t flags = at(r);
    const uint8_t param = at(r + 1);
    const size_t e = r + 2;  // the text
    const int32_t length = textLength(e);
    const bool rule = (flags & 7) == 7;
    size_t next = e + static_cast<size_t>(length) + 1;
    int32_t hang = param >> 6;
    if (hang != 0 && at(e) == 0x20 && !out.rows.empty()) {
      hang = 0;
      indent += (param & 0x3F) - (previousParam & 0x3F);
    } else {
      indent = (!rule && hang != 0) ? (param & 0x3F) : param;
    }
    previousParam = param;

    if (rule) {
      if (param == 0) {
        next = r + 3;
      } else {
        int32_t len = param <= 160 ? param : (param - 160) * 2 * width / 100;
        if (len > width) len = width;
        Row row;
        row.offset = static_cast<int32_t>(e);
        row.width = len;
        row.height = rowHeight;
        row.flags = flags;
        const int32_t align = flags & 0x60;
        row.x = align == 0x20 ? left + width - len : align == 0x40 ? left + (width - len) / 2 : left;
        out.rows.push_back(row);
        if (flags & 0x80) ++blanks;
      }
      r = next;
      continue;
    }

    if (((flags ^ style) & 0x1F) != 0) rowHeight = FontHeight(fontSize, flags & 0x1F);
    style = flags;
    const int32_t h = rowHeight;  // the text height of the record's font
    int32_t f = hang != 0 ? (hang + 1) * h / 2 : 0;
    const bool reversed = (flags & 0x10) != 0;
    std::vector<uint8_t> text(a.begin() + static_cast<std::ptrdiff_t>(e),
                              a.begin() + static_cast<std::ptrdiff_t>(e) + length);
    if (reversed) text = std::vector<uint8_t>(text.rbegin(), text.rend());
    text.push_back(0);
    if (indent >= width) indent = 0;

    int32_t k = 0;
    int32_t n = length;
    while (true) {
      while (n > 0 && text[static_cast<size_t>(k)] == 0x20) {
        ++k;
        --n;
      }
      if (n == 0) break;
      int32_t extent = width - indent;
      int32_t count = n;
      int32_t hangBytes = 0;
      if (f != 0) {
        while (hangBytes < n && text[static_cast<size_t>(k + hangBytes)] != 0x20) ++hangBytes;
        while (hangBytes < n && text[static_cast<size_t>(k + hangBytes)] == 0x20) ++hangBytes;
        count -= hangBytes;
        extent = width - indent - f;
        if (extent < 0) extent = 0;
      }
      const int32_t bodyStart = k + hangBytes;
      const uint8_t* body = text.data() + bodyStart;
      int32_t kept = 0;
      int32_t bodyWidth = extent;
      Fit(body, count, h, &bodyWidth, &kept);
      // The row would end inside a word: back up to a space or hyphen after
      // the body's first byte.
      if (kept < count && body[kept] != 0x20 && kept >= 2) {
        for (int32_t m = kept - 1; m >= 1; --m) {
          if (body[m] == 0x20 || body[m] == 0x2D) {
            kept = body[m] == 0x20 ? m : m + 1;
            int32_t again = bodyWidth;
            Fit(body, kept, h, &again, &kept);
            bodyWidth = again;
            break;
          }
        }
      }
      // Nothing fits and nothing hangs: the row takes one byte, so that the
      // layout moves on.
      if (kept == 0 && hangBytes == 0) {
        kept = 1;
        bodyWidth = ByteWidth(body[0], h);
      }
      Row row;
      row.length = kept;
      row.hangWidth = f;
      row.width = bodyWidth;
      row.height = h;
      row.offset = reversed ? static_cast<int32_t>(e) + length - bodyStart - kept
                            : static_cast<int32_t>(e) + (hangBytes != 0 ? k : bodyStart);
      const int32_t t = indent + f;
      const int32_t align = flags & 0x60;
      row.x = align == 0x20   ? left + width - t - bodyWidth
              : align == 0x40 ? left + indent + (width - t - bodyWidth) / 2
                              : left + t;
      indent = t;
      f = 0;
      const int32_t advance = kept + hangBytes;
      row.flags = advance == n ? flags : (flags & 0x7F);
      if (advance == n && (flags & 0x80)) ++blanks;
      out.rows.push_back(row);
      k += advance;
      n -= advance;
    }
    r = next;
  }

  const auto rows = static_cast<int32_t>(out.rows.size());
  out.unitCount = rows + blanks;
  if (rows > 0 && (out.rows.back().flags & 0x80)) {
    out.rows.back().flags &= 0x7F;
    --out.unitCount;
  }

  // The smallest top line at which the last unit is in the pane.
  if (rows > 0 && out.unitCount > 0) {
    int32_t room = static_cast<int16_t>(height);
    int32_t units = 0;
    for (int32_t i = rows - 1; i >= 0; --i) {
      const Row& row = out.rows[static_cast<size_t>(i)];
      if (row.height > room) break;
      room -= row.height;
      ++units;
      if (row.flags & 0x80) {
        room -= row.height;
        ++units;
      }
    }
    if (room < 0) --units;
    out.maxTopLine = out.unitCount - units;
  }
  return out;
}

}  // namespace reference
