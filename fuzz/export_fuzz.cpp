// Arbitrary article bytes through the export: the export text always fits
// its bound W and the buffer of 2 * W bytes, a buffer too small by any amount
// is refused without a byte written past it, the Flags word comes back as it
// was, and the rich-text body of the text (and of the input itself taken as
// wide characters, every code point included) stays within its bound. Every
// buffer is exactly as long as asked, so AddressSanitizer sees any overrun.
//
// Input: options, then the article. Options: bit 0 Reverse; bits 1-2 the
// letter base (1488, 224, 97, or 0xFB1F, whose letters are the presentation
// forms the body decomposes); bits 3-7 how many characters short the too
// small buffer is (at least one).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "content/letters.h"
#include "export/export.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "reader/settings.h"

namespace {

constexpr int32_t kBases[] = {kUnicodeLetterBase, kCodePageLetterBase, kLatinLetterBase, 0xFB1F};

void Check(bool ok) {
  if (!ok) std::abort();
}

// The body of a text written into exactly its bound plus one byte.
void CheckBody(const char16_t* text) {
  const size_t bound = RichTextBody(text, nullptr);
  const std::unique_ptr<uint8_t[]> body(new uint8_t[bound + 1]);
  const size_t length = RichTextBody(text, body.get());
  Check(length <= bound);
  Check(body[length] == 0);
  Check(std::memchr(body.get(), 0, length) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static int32_t letterBase = kUnicodeLetterBase;
  static uint32_t flags = 0;
  ResetHeadless();
  Reader = ReaderState{};
  BindLetterSettings(&letterBase, &flags);
  const uint8_t options = data[0];
  letterBase = kBases[(options >> 1) & 3];
  flags = (options & 1) ? kDefaultFlags | kFlagReverse : kDefaultFlags;
  const uint32_t flagsBefore = flags;

  // An unpacked article: its bytes, then two zeros, and not one byte more.
  // Its block is counted, so it goes before the count is checked.
  {
    const size_t length = std::min<size_t>(size - 1, UINT16_MAX);
    ArticleBuffer article;
    article.size = static_cast<uint16_t>(length);
    article.bytes = PlatformArray<uint8_t>::Allocate(length + 2);
    if (length > 0) std::memcpy(article.bytes.get(), data + 1, length);
    article.bytes[length] = 0;
    article.bytes[length + 1] = 0;

    // As Copy makes it: the buffer of 2 * W bytes always holds it.
    char16_t* text = MakeExportText(article);
    Check(text != nullptr);
    Check(flags == flagsBefore);
    Check(Headless().messageBoxes.empty());
    const size_t characters = std::char_traits<char16_t>::length(text);
    Check(characters + 1 <= ExportTextBound(article));
    CheckBody(text);

    // Short by one character or more: refused, and nothing past the buffer.
    const size_t shortBy = 1 + (options >> 3);
    if (characters + 1 > shortBy) {
      const size_t room = characters + 1 - shortBy;
      const std::unique_ptr<char16_t[]> small(new char16_t[room]);
      Check(ArticleToExportText(article, small.get(), static_cast<uint32_t>(2 * room)) == 1);
      Check(Headless().messageBoxes.size() == 1);
    }
    PlatformFree(text);
  }

  // The input itself as wide characters.
  std::u16string wide;
  for (size_t i = 0; i + 1 < size; i += 2) wide += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  CheckBody(wide.c_str());

  BindLetterSettings(nullptr, nullptr);
  Check(PlatformLiveBlocks() == 0);
  return 0;
}
