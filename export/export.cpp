// Clipboard export. Sections: the export text; plain Unicode text and the
// clipboard reader; the rich-text body; the rich-text document.
#include "export/export.h"

#include <algorithm>
#include <cstring>

#include "content/letters.h"
#include "content/records.h"
#include "platform/clipboard.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "reader/state.h"

namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

// Letter bases above this are the Unicode block: the export inverts Reverse
// for them and hands the text to the rich-text export.
constexpr int32_t kHighestByteBase = 256;

// The dashes of a rule record: its length code in pixels, or twice the
// percent of the pane's width above 160. Code 0 gives none.
uint32_t RuleDashes(uint8_t param) { return param <= 160 ? param : (param - 160u) * 2u; }

// Walks the article's records as the layout does, calling visit with each
// (visit answers false to stop), and returns where the walk ended: the
// offset of the flags byte 0, kept within the article.
template <typename Visit>
size_t WalkRecords(const ArticleBuffer& article, Visit visit) {
  const std::span<const uint8_t> records = article.records();
  TextRecord record;
  size_t offset = 0;
  while (ReadRecord(records, offset, &record)) {
    if (!visit(record)) break;
    offset = NextRecordOffset(record);
  }
  return std::min(offset, size_t{article.size});
}

// Writes into the export buffer, always keeping the place of the
// terminating 0 free.
struct TextWriter {
  char16_t* out;
  uint32_t used;
  uint32_t room;  // characters that may hold text: the capacity less the terminator

  bool Fits(uint32_t n) const { return n <= room - used; }
  bool Repeat(char16_t c, uint32_t n) {
    if (!Fits(n)) return false;
    std::fill_n(out + used, n, c);
    used += n;
    return true;
  }
  bool LineBreak() { return Fits(2) && Repeat(kCr, 1) && Repeat(kLf, 1); }
};

// Converts a text record's bytes into the writer through the shared
// conversion buffer. When that buffer cannot grow, the same characters are
// made in place, so that a lack of memory never drops a paragraph's text.
bool ConvertText(const uint8_t* text, uint16_t length, TextWriter* w) {
  if (!w->Fits(length)) return false;
  char16_t* dest = w->out + w->used;
  if (const char16_t* converted = MapLetters(text, length, SharedConversionBuffer())) {
    std::copy_n(converted, length, dest);
  } else {
    const int32_t base = CurrentLetterBase();
    for (uint16_t i = 0; i < length; ++i) dest[i] = DisplayCharacter(text[i], base);
    if (ReversesRuns(base, CurrentFlags())) ReverseMirrored(dest, length);
  }
  w->used += length;
  return true;
}

}  // namespace

// --- The export text ---------------------------------------------------------------

void ExportArticle(TextPane* pane, bool append) {
  if (!pane || !pane->article) return;
  char16_t* text = MakeExportText(pane->article);
  if (!text) return;
  PutPlainText(text, append);
  PlatformFree(text);
}

uint32_t ExportTextBound(const ArticleBuffer& article) {
  uint32_t lines = 0;   // R: records, and once more those flagged blank after
  uint32_t dashes = 0;  // D
  uint32_t indent = 0;  // I
  const size_t length = WalkRecords(article, [&](const TextRecord& r) {
    lines += static_cast<uint32_t>(RowUnits(r.flags));
    if (IsRule(r.flags)) {
      dashes += RuleDashes(r.param);
    } else {
      indent += r.param & kIndentMask;
    }
    return true;
  });
  const auto l = static_cast<uint32_t>(length);
  return l + l / 2 + 2 * lines + dashes + indent + 1;
}

char16_t* EstimateExportSize(const ArticleBuffer& article, uint32_t* size) {
  const uint32_t bytes = 2 * ExportTextBound(article);
  auto* buffer = static_cast<char16_t*>(CheckedAlloc(bytes));
  *size = buffer ? bytes : 0;
  return buffer;
}

int ArticleToExportText(const ArticleBuffer& article, char16_t* buffer, uint32_t size) {
  // Room below the start plus the size rounded down to even, less the terminator.
  const uint32_t capacity = size / 2;
  TextWriter w{buffer, 0, capacity > 0 ? capacity - 1 : 0};
  bool fits = capacity > 0;
  if (fits) {
    WalkRecords(article, [&](const TextRecord& r) {
      if (IsRule(r.flags)) {
        fits = w.Repeat(u'-', RuleDashes(r.param));
      } else {
        fits = ConvertText(&article.bytes[r.text], r.textLength, &w) && w.Repeat(u' ', r.param & kIndentMask);
      }
      fits = fits && w.LineBreak();
      if (fits && (r.flags & kFlagBlankAfter)) fits = w.LineBreak();
      return fits;
    });
  }
  if (!fits) {
    MessageBox(Reader.MainWindow, u"(obuf > (start + size))", u"", kMbOk);
    return 1;
  }
  buffer[w.used] = 0;
  return 0;
}

char16_t* MakeExportText(const ArticleBuffer& article) {
  uint32_t size = 0;
  char16_t* buffer = EstimateExportSize(article, &size);
  if (!buffer) return nullptr;
  // The Unicode letters are stored in drawing order; inverted, Reverse gives
  // the reading order that other programs expect. Put back whatever happens.
  const uint32_t kept = CurrentFlags();
  if (CurrentLetterBase() > kHighestByteBase) RestoreFlags(kept ^ kFlagReverse);
  const int made = ArticleToExportText(article, buffer, size);
  RestoreFlags(kept);
  if (made != 0) {
    PlatformFree(buffer);
    return nullptr;
  }
  return buffer;
}

// --- Plain Unicode text and the clipboard reader --------------------------------------

void PutPlainText(const char16_t* text, bool append) {
  if (CurrentLetterBase() > kHighestByteBase) {
    PutRichText(text, append);
    return;
  }
  size_t n = 0;
  uint8_t* old = append ? ReadClipboard(0, &n) : nullptr;
  size_t k = 0;
  while (text[k] != 0) ++k;
  // The block is the clipboard's: plainly allocated, its lack leaves the
  // clipboard emptied and without text rather than stopping the program.
  const size_t blockSize = n + 2 * (k + 1);
  auto* block = static_cast<uint8_t*>(PlatformAllocate(blockSize));
  if (block) {
    if (n > 0) std::memcpy(block, old, n);
    std::memcpy(block + n, text, 2 * (k + 1));
  }
  PlatformFree(old);
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    if (block) SetClipboardData(kClipboardUnicodeText, {block, blockSize});
    CloseClipboard();
  }
  PlatformFree(block);
}

uint8_t* ReadClipboard(uint32_t format, size_t* length) {
  *length = 0;
  if (!OpenClipboard(nullptr)) return nullptr;
  if (format == 0) format = kClipboardUnicodeText;
  const std::optional<std::vector<uint8_t>> data = GetClipboardData(format);
  if (!data) {
    CloseClipboard();
    return nullptr;
  }
  // Text up to its terminator; data without one is taken whole (whole
  // characters for Unicode text).
  size_t n = 0;
  if (format == kClipboardUnicodeText) {
    while (n + 1 < data->size() && ((*data)[n] | (*data)[n + 1]) != 0) n += 2;
  } else {
    n = static_cast<size_t>(std::find(data->begin(), data->end(), uint8_t{0}) - data->begin());
  }
  auto* copy = static_cast<uint8_t*>(CheckedAlloc(n));
  if (copy && n > 0) std::memcpy(copy, data->data(), n);
  CloseClipboard();
  if (copy) *length = n;
  return copy;
}

// --- The rich-text body ------------------------------------------------------------

namespace {

// The Hebrew presentation forms and their full canonical decompositions,
// ended by a key of 0. Word processors take the parts more readily than the
// forms, so the parts are what the body spells out.
struct Decomposition {
  char16_t key;
  char16_t parts[3];
};

// clang-format off
constexpr Decomposition kDecompositions[] = {
    {0xFB2A, {0x05E9, 0x05C1, 0}},      {0xFB2B, {0x05E9, 0x05C2, 0}},      {0xFB2C, {0x05E9, 0x05BC, 0x05C1}},
    {0xFB2D, {0x05E9, 0x05BC, 0x05C2}}, {0xFB30, {0x05D0, 0x05BC, 0}},      {0xFB31, {0x05D1, 0x05BC, 0}},
    {0xFB32, {0x05D2, 0x05BC, 0}},      {0xFB33, {0x05D3, 0x05BC, 0}},      {0xFB34, {0x05D4, 0x05BC, 0}},
    {0xFB35, {0x05D5, 0x05BC, 0}},      {0xFB36, {0x05D6, 0x05BC, 0}},      {0xFB38, {0x05D8, 0x05BC, 0}},
    {0xFB39, {0x05D9, 0x05BC, 0}},      {0xFB3A, {0x05DA, 0x05BC, 0}},      {0xFB3B, {0x05DB, 0x05BC, 0}},
    {0xFB3C, {0x05DC, 0x05BC, 0}},      {0xFB3E, {0x05DE, 0x05BC, 0}},      {0xFB40, {0x05E0, 0x05BC, 0}},
    {0xFB41, {0x05E1, 0x05BC, 0}},      {0xFB43, {0x05E3, 0x05BC, 0}},      {0xFB44, {0x05E4, 0x05BC, 0}},
    {0xFB46, {0x05E6, 0x05BC, 0}},      {0xFB47, {0x05E7, 0x05BC, 0}},      {0xFB48, {0x05E8, 0x05BC, 0}},
    {0xFB49, {0x05E9, 0x05BC, 0}},      {0xFB4A, {0x05EA, 0x05BC, 0}},      {0xFB4B, {0x05D5, 0x05B9, 0}},
    {0, {0, 0, 0}},
};
// clang-format on
static_assert(std::size(kDecompositions) == 28);

// The last Hebrew letter: only characters above it are looked up.
constexpr char16_t kLastHebrewLetter = 0x05EA;

const Decomposition* FindDecomposition(char16_t c) {
  if (c <= kLastHebrewLetter) return nullptr;
  for (const Decomposition* d = kDecompositions; d->key != 0; ++d) {
    if (d->key == c) return d;
  }
  return nullptr;
}

bool IsLineBreak(char16_t c) { return c == kCr || c == kLf; }
bool IsPrintable(char16_t c) { return c >= 0x21 && c <= 0x7E; }
// The characters that would open or close a group or an escape if written bare.
bool IsSpecial(char16_t c) { return c == u'{' || c == u'}' || c == u'\\'; }
// A character written right after a \u escape gets an empty group "{}"
// before it: a digit or letter would otherwise run into the escape's number,
// and readers that skip one fallback character after every \u, whatever
// \uc0 says, would drop it. The group ends the escape and is what they skip.
constexpr std::string_view kEscapeEnd = "{}";

constexpr std::string_view kParagraphEnd = "\\par\\par\r\n";

// Puts the body's bytes into out, or, made to count (kWrites false), only
// counts them: the measure and the writing are the same walk, so the size
// measured is the number of bytes written. The choice is made when compiled,
// so that neither walk tests it at every byte.
template <bool kWrites>
struct BodyWriter {
  uint8_t* out;  // unused when counting
  size_t at = 0;

  void Byte(char c) {
    if constexpr (kWrites) out[at] = static_cast<uint8_t>(c);
    ++at;
  }
  void Text(std::string_view s) {
    if constexpr (kWrites) std::memcpy(out + at, s.data(), s.size());
    at += s.size();
  }
  // "\u" and the code point in decimal.
  void Escape(char16_t c) {
    char digits[5];
    int n = 0;
    uint32_t v = c;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    Byte('\\');
    Byte('u');
    while (n > 0) Byte(digits[--n]);
  }
};

// Walks the export text once, writing the body into output and its 0 byte
// after it, or when counting only counting; returns the body's length
// without the 0 byte.
template <bool kWrites>
size_t WriteBody(const char16_t* text, uint8_t* output) {
  BodyWriter<kWrites> w{output};
  bool afterEscape = false;  // the last thing written was a \u escape
  for (const char16_t* p = text; *p != 0;) {
    const char16_t c = *p;
    if (c == u' ') {
      // After a \u escape the first space ends the escape's number and is
      // not shown, so the run gets one more there; after anything else each
      // space is shown as it is.
      if (afterEscape) w.Byte(' ');
      while (*p == u' ') {
        w.Byte(' ');
        ++p;
      }
      afterEscape = false;
      continue;
    }
    if (IsLineBreak(c)) {
      w.Text(kParagraphEnd);
      while (IsLineBreak(*p)) ++p;
      afterEscape = false;
      continue;
    }
    ++p;
    if (IsPrintable(c)) {
      if (afterEscape) w.Text(kEscapeEnd);
      if (IsSpecial(c)) w.Byte('\\');
      w.Byte(static_cast<char>(c));
      afterEscape = false;
    } else if (const Decomposition* d = FindDecomposition(c)) {
      for (char16_t part : d->parts) {
        if (part != 0) w.Escape(part);
      }
      afterEscape = true;
    } else {
      w.Escape(c);
      afterEscape = true;
    }
  }
  w.Text(kParagraphEnd);
  if constexpr (kWrites) output[w.at] = 0;
  return w.at;
}

}  // namespace

size_t RichTextBody(const char16_t* text, uint8_t* output) {
  return output ? WriteBody<true>(text, output) : WriteBody<false>(text, nullptr);
}

// --- The rich-text document ---------------------------------------------------------

size_t RichTextDocumentSize(size_t bodyLength, size_t oldLength) {
  // The separator or header, the closing, its 0 byte and two spare bytes.
  return oldLength > 0 ? bodyLength + oldLength + kAppendSeparator.size() + kRichTextClosing.size() + 3
                       : bodyLength + kRichTextHeader.size() + kRichTextClosing.size() + 3;
}

size_t WriteRichTextDocument(const uint8_t* old, size_t oldLength, const uint8_t* body, size_t bodyLength,
                             uint8_t* block) {
  size_t at = 0;
  if (oldLength > 0) {
    // The old document less its white space at the end and one closing
    // brace, whoever made it, then the separator.
    std::memcpy(block, old, oldLength);
    size_t m = oldLength;
    while (m > 0 && (block[m - 1] == '\r' || block[m - 1] == '\n' || block[m - 1] == ' ' || block[m - 1] == '\t')) {
      --m;
    }
    if (m > 0 && block[m - 1] == '}') --m;
    std::memcpy(block + m, kAppendSeparator.data(), kAppendSeparator.size());
    at = m + kAppendSeparator.size();
  } else {
    std::memcpy(block, kRichTextHeader.data(), kRichTextHeader.size());
    at = kRichTextHeader.size();
  }
  if (bodyLength > 0) std::memcpy(block + at, body, bodyLength);
  at += bodyLength;
  std::memcpy(block + at, kRichTextClosing.data(), kRichTextClosing.size());
  at += kRichTextClosing.size();
  block[at] = 0;
  return at;
}

namespace {

// The length of the old plain text less its line breaks at the end, which
// give way to the blank line before the row of asterisks.
size_t WithoutFinalLineBreaks(const char16_t* old, size_t oldLength) {
  while (oldLength > 0 && IsLineBreak(old[oldLength - 1])) --oldLength;
  return oldLength;
}

// The end of a line and an empty line after it.
constexpr std::u16string_view kBlankLine = u"\r\n\r\n";

}  // namespace

size_t PlainTwinSize(size_t textLength, const char16_t* old, size_t oldLength, bool appended) {
  if (!appended) return textLength + 1;
  oldLength = WithoutFinalLineBreaks(old, oldLength);
  size_t size = kPlainSeparator.size() + kBlankLine.size() + textLength + 1;
  if (oldLength > 0) size += oldLength + kBlankLine.size();
  return size;
}

size_t WritePlainTwin(const char16_t* text, size_t textLength, const char16_t* old, size_t oldLength, bool appended,
                      char16_t* block) {
  size_t at = 0;
  const auto put = [&](std::u16string_view s) {
    std::copy(s.begin(), s.end(), block + at);
    at += s.size();
  };
  if (appended) {
    // The old text's last line, a blank line, the row of asterisks and a
    // blank line: the paragraphs the separator makes in the document.
    oldLength = WithoutFinalLineBreaks(old, oldLength);
    if (oldLength > 0) {
      put({old, oldLength});
      put(kBlankLine);
    }
    put(kPlainSeparator);
    put(kBlankLine);
  }
  put({text, textLength});
  block[at] = 0;
  return at;
}

void PutRichText(const char16_t* text, bool append) {
  const uint32_t format = RegisterClipboardFormat(kRichTextFormatName);
  if (format == 0) return;  // no format to put it in: the clipboard stays as it is
  size_t n = 0;
  uint8_t* old = append ? ReadClipboard(format, &n) : nullptr;
  // The plain text that stood beside the old document: the start of the
  // new plain text when the document is appended to.
  size_t oldTextBytes = 0;
  uint8_t* oldText = n > 0 ? ReadClipboard(0, &oldTextBytes) : nullptr;
  if (!OpenClipboard(nullptr)) {
    PlatformFree(old);
    PlatformFree(oldText);
    return;
  }
  EmptyClipboard();
  // Measured first, by the same walk that then writes it once into exactly
  // that many bytes and its 0.
  auto* body = static_cast<uint8_t*>(CheckedAlloc(RichTextBody(text, nullptr) + 1));
  uint8_t* block = nullptr;
  size_t length = 0;
  if (body) {
    const size_t b = RichTextBody(text, body);
    block = static_cast<uint8_t*>(PlatformAllocate(RichTextDocumentSize(b, n)));
    if (block) length = WriteRichTextDocument(old, n, body, b, block);
  }
  // The document's plain-text twin, for the programs that paste plain text.
  const auto* oldChars = reinterpret_cast<const char16_t*>(oldText);
  const size_t oldLength = oldTextBytes / sizeof(char16_t);
  const size_t k = std::u16string_view(text).size();
  char16_t* plain = nullptr;
  size_t plainLength = 0;
  if (block) {
    plain = static_cast<char16_t*>(PlatformAllocate(PlainTwinSize(k, oldChars, oldLength, n > 0) * sizeof(char16_t)));
    if (plain) plainLength = WritePlainTwin(text, k, oldChars, oldLength, n > 0, plain);
  }
  PlatformFree(old);
  PlatformFree(oldText);
  PlatformFree(body);
  // Both formats in the one opening, so that the clipboard hands them over
  // together; without either block the clipboard stays empty, so that no
  // program pastes a document that is not there.
  if (block && plain) {
    SetClipboardData(format, {block, length + 1});
    SetClipboardData(kClipboardUnicodeText,
                     {reinterpret_cast<const uint8_t*>(plain), (plainLength + 1) * sizeof(char16_t)});
  }
  CloseClipboard();
  PlatformFree(block);
  PlatformFree(plain);
}
