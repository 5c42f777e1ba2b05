#pragma once
// Clipboard export: "&Copy" (kCommandCopy) and "&Append to ClipBoard"
// (kCommandAppend) put the focused pane's whole article on the clipboard, as
// Unicode text, or as a right-to-left rich-text document when the letter base
// is 257 or more, with its text beside it as plain Unicode text for the
// programs that paste plain text.
//
// Sections: the export text; the plain Unicode transfer and the clipboard
// reader; the rich-text body and document.
//
// The export text is one line per record: a text record's converted text,
// then as many spaces as its indent (param & 0x3F), then CR LF; a rule record
// as many dashes as its length code gives pixels (param up to 160) or
// (param - 160) * 2, then CR LF; one more CR LF after a record flagged blank
// after. While it is made the Reverse bit of Flags is inverted when the letter
// base is above 256, so that the Unicode letters come out in reading order by
// default; the word is put back afterwards.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/article.h"
#include "pane/pane.h"

// --- The export text ---------------------------------------------------------------

// Copies the pane's article to the clipboard, or appends it to what the
// clipboard holds. Nothing happens without a pane or an article.
void ExportArticle(TextPane* pane, bool append);

// W, the characters the export text of an article can take at most with its
// terminator: L + L / 2 + 2 * R + D + I + 1, where L is the article's length
// up to the flags byte 0 that ends it, R counts the records and once more
// those flagged blank after, D sums the rules' dashes and I the text records'
// indents.
uint32_t ExportTextBound(const ArticleBuffer& article);

// A buffer of 2 * W bytes from CheckedAlloc and its size in *size; nothing
// (and size 0) when memory ran out.
char16_t* EstimateExportSize(const ArticleBuffer& article, uint32_t* size);

// Writes the export text of the article, zero-terminated, into buffer (size
// bytes). 0 when it was made; 1 when it would not fit below the buffer's
// start plus size rounded down to even, after telling the user
// "(obuf > (start + size))". Nothing is ever written past the buffer.
int ArticleToExportText(const ArticleBuffer& article, char16_t* buffer, uint32_t size);

// The export text as Copy makes it: the buffer from EstimateExportSize filled
// by ArticleToExportText with the Reverse bit inverted for the call when the
// letter base is above 256. The caller frees it with PlatformFree; nothing
// when memory ran out or the text did not fit.
char16_t* MakeExportText(const ArticleBuffer& article);

// --- Plain Unicode text and the clipboard reader --------------------------------------

// Puts the export text on the clipboard as Unicode text (format 13), after the
// clipboard's own Unicode text when appending, with nothing between them. With
// a letter base of 257 or more it goes to PutRichText instead.
void PutPlainText(const char16_t* text, bool append);

// A copy of the clipboard's data in a format (0: Unicode text, format 13) from
// CheckedAlloc, and its length in *length: for Unicode text twice the
// characters before the terminating 0, for other formats the bytes before the
// first 0 byte. No terminator is added; the caller frees it with PlatformFree.
// Nothing (and length 0) when the clipboard cannot be opened or holds no data
// in that format.
uint8_t* ReadClipboard(uint32_t format, size_t* length);

// --- Rich text ------------------------------------------------------------------

// The registered clipboard format of rich text.
constexpr std::u16string_view kRichTextFormatName = u"Rich Text Format";

// The opening of a new document: one font "David" of character set 177, a
// colour table of black, white and red, a right-to-left document of
// right-aligned paragraphs at 10 points, no fallback after Unicode escapes.
constexpr std::string_view kRichTextHeader =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset177\\cpg1255 David;}}"
    "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red255\\green0\\blue0;}"
    "\\rtldoc\\pard\\rtlpar\\qr\\lang1033\\f0\\fs20\\uc0\r\n";
static_assert(kRichTextHeader.size() == 180);

// What stands between an appended article and the document before it: five
// red asterisks, centred, bold, at 36 points, then back to the body's style.
constexpr std::string_view kAppendSeparator = "\\qc\\cf2\\fs72\\b*  *  *  *  *\\b0\\par\\par\\qr\\fs20\\cf0\r\n";
static_assert(kAppendSeparator.size() == 52);

// The end of every document; a 0 byte follows it on the clipboard.
constexpr std::string_view kRichTextClosing = "}\r\n";

// Puts the export text on the clipboard as a rich-text document in the
// registered format, appended to the clipboard's own rich text when
// appending, and beside it, in the same opening of the clipboard, the
// document's plain-text twin as Unicode text (format 13): either both or,
// when a block cannot be had, neither.
void PutRichText(const char16_t* text, bool append);

// The row of asterisks that stands between two articles in the plain-text
// twin, as the append separator shows it in the document.
constexpr std::u16string_view kPlainSeparator = u"*  *  *  *  *";

// The characters, with the terminating 0, of the plain-text twin of a
// document: the export text (textLength characters) for a new document
// (appended false); for a document appended to, the plain text that stood
// beside the old one (old, oldLength characters) less its line breaks at the
// end, a blank line, kPlainSeparator, a blank line and the export text. The
// blank lines are the empty paragraphs the document shows around the row;
// without old plain text the twin starts at the row.
size_t PlainTwinSize(size_t textLength, const char16_t* old, size_t oldLength, bool appended);

// Writes the twin and its 0 into block (PlainTwinSize characters); returns
// its length without the 0.
size_t WritePlainTwin(const char16_t* text, size_t textLength, const char16_t* old, size_t oldLength, bool appended,
                      char16_t* block);

// The rich-text body of an export text. Without output: the body's length in
// bytes, counted by the same walk that writes it. With output (room for that
// length plus 1): writes the body and a 0 byte and returns the body's length.
//   a run of spaces     the spaces; right after a \u escape one more in front,
//                       which ends the escape's number and is not shown
//   { } \               escaped: \{ \} \\ (bare, they would break the document)
//   other of ! to ~     itself; right after a \u escape, with an empty group
//                       "{}" before it, which ends the escape's number and is
//                       what readers that skip a fallback character skip
//   a run of CR and LF  "\par\par" CR LF
//   a presentation form above U+05EA that decomposes
//                       "\u" and the decimal code point of each of its parts
//   anything else       "\u" and its decimal code point
// The body ends with "\par\par" CR LF.
size_t RichTextBody(const char16_t* text, uint8_t* output);

// The bytes of the clipboard block for a document of a body of bodyLength
// bytes, appended to old rich text of oldLength bytes (0: a new document).
size_t RichTextDocumentSize(size_t bodyLength, size_t oldLength);

// Writes the document into block (RichTextDocumentSize bytes): the header, or
// the old rich text less its trailing white space and one closing brace
// followed by the separator; then the body, the closing and a 0 byte. Returns
// the document's length without the 0.
size_t WriteRichTextDocument(const uint8_t* old, size_t oldLength, const uint8_t* body, size_t bodyLength,
                             uint8_t* block);
