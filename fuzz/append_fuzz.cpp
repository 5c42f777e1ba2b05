// Append onto arbitrary clipboard contents: old rich text (any bytes, with
// or without a 0, white space and braces anywhere) or old Unicode text (any
// bytes, odd lengths and missing terminators included), and an arbitrary
// export text. The result is always one zero-terminated block of the shape
// the export promises, read no further than the old data's own bytes, with
// rich text its plain text beside it, and every block is released.
//
// Input: options, the old data's length (16 bits little-endian), the old
// data, then the export text as little-endian wide characters. Options:
// bit 0 rich text (letter base 1488) or Unicode text (97); bit 1 Append, else
// Copy; bit 2 the clipboard holds the other format too.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "content/letters.h"
#include "export/export.h"
#include "platform/clipboard.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "reader/settings.h"

namespace {

constexpr size_t kHeader = 3;

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsWhite(uint8_t c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  static int32_t letterBase = kUnicodeLetterBase;
  static uint32_t flags = kDefaultFlags;
  ResetHeadless();
  Reader = ReaderState{};
  BindLetterSettings(&letterBase, &flags);
  const uint8_t options = data[0];
  const bool rich = options & 1;
  const bool append = options & 2;
  const size_t oldLength = std::min<size_t>(size_t{data[1]} | size_t{data[2]} << 8, size - kHeader);
  const std::vector<uint8_t> old(data + kHeader, data + kHeader + oldLength);
  std::u16string text;
  for (size_t i = kHeader + oldLength; i + 1 < size; i += 2) {
    const auto c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (c == 0) break;
    text += c;
  }

  letterBase = rich ? kUnicodeLetterBase : kLatinLetterBase;
  const uint32_t richFormat = RegisterClipboardFormat(kRichTextFormatName);
  const uint32_t format = rich ? richFormat : kClipboardUnicodeText;
  const uint32_t other = rich ? kClipboardUnicodeText : richFormat;
  auto& held = Headless().clipboard.formats;
  held[format] = old;
  if (options & 4) held[other] = Bytes("other");

  PutPlainText(text.c_str(), append);

  Check(!Headless().clipboard.open);
  Check(PlatformLiveBlocks() == 0);
  Check(Headless().messageBoxes.empty());
  Check(held.size() == (rich ? 2u : 1u) && held.count(format) == 1);
  const std::vector<uint8_t>& put = held[format];

  if (rich) {
    // The old document up to its first 0 byte, less its white space at the
    // end and one closing brace, and the separator; or the header. Then the
    // body, the closing and a 0 byte.
    const size_t n = append ? static_cast<size_t>(std::find(old.begin(), old.end(), 0) - old.begin()) : 0;
    std::vector<uint8_t> want;
    if (n > 0) {
      size_t m = n;
      while (m > 0 && IsWhite(old[m - 1])) --m;
      if (m > 0 && old[m - 1] == '}') --m;
      want.assign(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(m));
      want.insert(want.end(), kAppendSeparator.begin(), kAppendSeparator.end());
    } else {
      want = Bytes(kRichTextHeader);
    }
    std::vector<uint8_t> body(RichTextBody(text.c_str(), nullptr) + 1);
    body.resize(RichTextBody(text.c_str(), body.data()));
    want.insert(want.end(), body.begin(), body.end());
    want.insert(want.end(), kRichTextClosing.begin(), kRichTextClosing.end());
    want.push_back(0);
    Check(put == want);
    // The plain text: for an Append onto old rich text, the whole characters
    // of the Unicode text there (when there is some) before its 0 character
    // and less its line breaks at the end, with a blank line after them when
    // any are left; the row of asterisks and a blank line; then the text.
    std::u16string plain;
    if (n > 0) {
      if (options & 4) {
        const std::vector<uint8_t> oldText = Bytes("other");
        for (size_t i = 0; i + 1 < oldText.size() && (oldText[i] | oldText[i + 1]) != 0; i += 2) {
          plain += static_cast<char16_t>(oldText[i] | oldText[i + 1] << 8);
        }
        while (!plain.empty() && (plain.back() == u'\r' || plain.back() == u'\n')) plain.pop_back();
        if (!plain.empty()) plain += u"\r\n\r\n";
      }
      plain += u"*  *  *  *  *\r\n\r\n";
    }
    plain += text;
    std::vector<uint8_t> twin;
    for (char16_t c : plain) twin.insert(twin.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    twin.insert(twin.end(), {0, 0});
    Check(held[kClipboardUnicodeText] == twin);
  } else {
    // The old text's whole characters before its 0 character, the new text
    // and one 0 character.
    size_t n = 0;
    while (append && n + 1 < old.size() && (old[n] | old[n + 1]) != 0) n += 2;
    std::vector<uint8_t> want(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(n));
    for (char16_t c : text) want.insert(want.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    want.insert(want.end(), {0, 0});
    Check(put == want);
  }
  BindLetterSettings(nullptr, nullptr);
  return 0;
}
