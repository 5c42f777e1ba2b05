// The clipboard export on the headless backend: the export text of crafted
// records and its size bound over the whole volume, the Reverse rule of the
// export, Copy and Append as Unicode text and as rich text on the in-memory
// clipboard, the rich-text body character by character, the document with
// its header or separator, and the reader's two commands end to end.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/records.h"
#include "export/export.h"
#include "pane_fixture.h"
#include "platform/clipboard.h"
#include "platform/memory.h"
#include "reader_fixture.h"

namespace {

// A handle the message boxes name as their owner; never a real window.
WindowHandle const kMainWindow = reinterpret_cast<WindowHandle>(uintptr_t{0x1000});

std::u16string Wide(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

std::string Dashes(size_t n) { return std::string(n, '-'); }

// The export text as Copy makes it; empty with a failure noted when there is none.
std::u16string ExportTextOf(const ArticleBuffer& article) {
  char16_t* text = MakeExportText(article);
  if (!text) {
    ADD_FAILURE() << "no export text";
    return {};
  }
  std::u16string s(text);
  PlatformFree(text);
  return s;
}

// The rich-text body of a text, written into a buffer of exactly the bound
// plus one byte (AddressSanitizer catches a write past it).
std::string BodyOf(const std::u16string& text) {
  const size_t bound = RichTextBody(text.c_str(), nullptr);
  std::vector<uint8_t> out(bound + 1, 0xA5);
  const size_t length = RichTextBody(text.c_str(), out.data());
  EXPECT_LE(length + 1, bound + 1);
  EXPECT_EQ(out[length], 0);
  return {reinterpret_cast<const char*>(out.data()), length};
}

uint32_t RichTextFormat() { return RegisterClipboardFormat(kRichTextFormatName); }

std::vector<uint8_t> Utf16Bytes(const std::u16string& text, bool terminated = true) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
  if (terminated) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// What the clipboard holds in a format, when it holds it.
const std::vector<uint8_t>* Held(uint32_t format) {
  const auto& formats = Headless().clipboard.formats;
  const auto found = formats.find(format);
  return found == formats.end() ? nullptr : &found->second;
}

// The Unicode text on the clipboard: its characters before the one
// terminating 0, which must end the data.
std::optional<std::u16string> ClipboardText() {
  const std::vector<uint8_t>* bytes = Held(kClipboardUnicodeText);
  if (!bytes) return std::nullopt;
  EXPECT_EQ(bytes->size() % 2, 0u);
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes->size(); i += 2) text += static_cast<char16_t>((*bytes)[i] | (*bytes)[i + 1] << 8);
  EXPECT_FALSE(text.empty());
  if (text.empty()) return std::nullopt;
  EXPECT_EQ(text.back(), 0);
  text.pop_back();
  EXPECT_EQ(text.find(u'\0'), std::u16string::npos);
  return text;
}

// The rich text on the clipboard, less the 0 byte that must end it.
std::optional<std::string> ClipboardRichText() {
  const std::vector<uint8_t>* bytes = Held(RichTextFormat());
  if (!bytes) return std::nullopt;
  EXPECT_FALSE(bytes->empty());
  if (bytes->empty()) return std::nullopt;
  EXPECT_EQ(bytes->back(), 0);
  std::string text(bytes->begin(), bytes->end() - 1);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  return text;
}

// The document a new rich-text export of an export text makes.
std::string NewDocument(const std::u16string& text) {
  return std::string(kRichTextHeader) + BodyOf(text) + "}\r\n";
}

class Export : public testing::Test {
 protected:
  void SetUp() override {
    ResetHeadless();
    Reader = ReaderState{};
    Reader.MainWindow = kMainWindow;
    BindLetterSettings(&letterBase, &flags);
    blocksBefore = PlatformLiveBlocks();
  }
  void TearDown() override {
    // Every block of the export is released; the clipboard is closed again.
    EXPECT_EQ(PlatformLiveBlocks(), blocksBefore);
    EXPECT_FALSE(Headless().clipboard.open);
    BindLetterSettings(nullptr, nullptr);
    Reader = ReaderState{};
    ResetHeadless();
  }

  // Copy or Append of an article, as the reader's commands do for a pane.
  void Put(const std::vector<TestRecord>& records, bool append) {
    TextPane pane{};
    // The article is there before the export; a test's allocation budget
    // counts the export's own blocks.
    const int64_t budget = std::exchange(Headless().allocationsLeft, -1);
    pane.article = MakeArticle(records);
    Headless().allocationsLeft = budget;
    ExportArticle(&pane, append);
  }

  static void PresetText(const std::u16string& text) {
    Headless().clipboard.formats[kClipboardUnicodeText] = Utf16Bytes(text);
  }
  static void PresetRichText(std::string_view rtf, bool terminated = true) {
    std::vector<uint8_t> bytes(rtf.begin(), rtf.end());
    if (terminated) bytes.push_back(0);
    Headless().clipboard.formats[RichTextFormat()] = bytes;
  }

  int32_t letterBase = kLatinLetterBase;
  uint32_t flags = kDefaultFlags;
  int64_t blocksBefore = 0;
};

// --- The export text -----------------------------------------------------------------

TEST_F(Export, TextIsOneLinePerRecordWithIndentsRulesAndBlankLines) {
  struct Case {
    const char* what;
    std::vector<TestRecord> records;
    int32_t base;
    bool reverse;
    std::u16string expected;
  };
  const Case cases[] = {
      {"the letters as the Latin letters and the escaped bracket", {{0x11, 0, "abz{~("}}, kLatinLetterBase, false,
       u"abz{{(\r\n"},
      {"base 97 is never reversed", {{0x11, 0, "ab(~"}}, kLatinLetterBase, true, u"ab({\r\n"},
      {"each paragraph flagged blank after is followed by an empty line",
       {{0xB1, 0, "ab"}, {0x91, 0, "c"}, {0x82, 0, "d"}}, kLatinLetterBase, false, u"ab\r\n\r\nc\r\n\r\nd\r\n\r\n"},
      {"not flagged: no empty line", {{0x51, 0, "ab"}, {0x12, 0, "c"}}, kLatinLetterBase, false, u"ab\r\nc\r\n"},
      {"param 5 ends the line with five spaces", {{0x11, 5, "ab"}}, kLatinLetterBase, false, u"ab     \r\n"},
      {"the hanging code adds nothing", {{0x11, 0xC5, "ab"}, {0x11, 0x40, " c"}}, kLatinLetterBase, false,
       u"ab     \r\n c\r\n"},
      {"an empty text keeps its line and its indent", {{0x11, 3, ""}}, kLatinLetterBase, false, u"   \r\n"},
      {"rules of 170, 160 and 0: 20 dashes, 160 dashes and an empty line",
       {{0x07, 170, ""}, {0x47, 160, ""}, {0x27, 0, ""}, {0x11, 0, "a"}}, kLatinLetterBase, false,
       Wide(Dashes(20) + "\r\n" + Dashes(160) + "\r\n\r\na\r\n")},
      {"a rule of 255 flagged blank after, and one with every style bit",
       {{0x87, 255, ""}, {0x1F, 1, ""}}, kLatinLetterBase, false, Wide(Dashes(190) + "\r\n\r\n-\r\n")},
      {"base 224: the code page's positions", {{0x11, 0, "a{~"}}, kCodePageLetterBase, false, u"\u00E0\u00FA{\r\n"},
      {"base 224 under Reverse: reversed, brackets mirrored", {{0x11, 0, "a(b"}}, kCodePageLetterBase, true,
       u"\u00E1)\u00E0\r\n"},
      {"base 1488: reversed when Reverse is off", {{0xB1, 0, "a(b"}}, kUnicodeLetterBase, false,
       u"\u05D1)\u05D0\r\n\r\n"},
      {"base 1488 under Reverse: in stored order", {{0xB1, 0, "a(b"}}, kUnicodeLetterBase, true,
       u"\u05D0(\u05D1\r\n\r\n"},
      {"an article of no records", {}, kUnicodeLetterBase, false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    letterBase = c.base;
    flags = c.reverse ? kDefaultFlags | kFlagReverse : kDefaultFlags;
    const uint32_t before = flags;
    EXPECT_EQ(ExportTextOf(MakeArticle(c.records)), c.expected);
    EXPECT_EQ(flags, before);  // the Reverse bit, and every other, as it was
  }
  EXPECT_TRUE(Headless().messageBoxes.empty());
}

// The layout's walk takes the record after a rule of length code 0 three
// bytes on, whatever the rule's text; the export walks the same records.
TEST_F(Export, TextFollowsTheLayoutsWalkAfterARuleOfLengthZero) {
  // Bytes 07 00 'a' 'b' 00 | 11 00 'c' 00 | 00: the rule at 0 (an empty
  // line); at 3 flags 'b', param 0 and the text 11; at 7 flags 'c' (a text
  // record) with an empty text; the end at 9.
  const ArticleBuffer article = MakeArticle({{0x07, 0, "ab"}, {0x11, 0, "c"}});
  EXPECT_EQ(ExportTextOf(article), u"\r\n\u0011\r\n\r\n");
}

// W over every article of the volume and over crafted records: the text
// always fits, and a buffer too small by a character is refused with the
// message before anything is written past it.
TEST_F(Export, BoundHoldsAndATooSmallBufferIsRefused) {
  auto check = [&](const ArticleBuffer& article, const char* what) {
    SCOPED_TRACE(what);
    const uint32_t bound = ExportTextBound(article);
    for (const int32_t base : {kLatinLetterBase, kUnicodeLetterBase}) {
      letterBase = base;
      std::vector<char16_t> buffer(bound + 8, u'\uA5A5');
      ASSERT_EQ(ArticleToExportText(article, buffer.data(), 2 * bound), 0);
      const size_t length = std::u16string_view(buffer.data()).size();
      ASSERT_LE(length + 1, bound);
      EXPECT_EQ(buffer[bound], u'\uA5A5');
    }
    ASSERT_TRUE(Headless().messageBoxes.empty());
  };
  for (int32_t n = 1; n <= kArticleCount; ++n) {
    const ArticleBuffer article = LoadArticle(n, nullptr);
    ASSERT_TRUE(article);
    check(article, ("article " + std::to_string(n)).c_str());
  }
  const std::string longText(3000, 'a');
  const std::vector<std::pair<const char*, std::vector<TestRecord>>> crafted = {
      {"nothing", {}},
      {"empty texts flagged blank after", std::vector<TestRecord>(200, TestRecord{0x91, 0, ""})},
      {"longest rules flagged blank after", std::vector<TestRecord>(300, TestRecord{0x87, 255, ""})},
      {"widest indents of empty texts", std::vector<TestRecord>(300, TestRecord{0xD1, 0x3F, ""})},
      {"rules of length 0 with texts", std::vector<TestRecord>(100, TestRecord{0x07, 0, "\x87\xff"})},
      {"a long text", {{0x11, 0, longText}, {0x07, 161, ""}}},
  };
  for (const auto& [what, records] : crafted) check(MakeArticle(records), what);

  // Exactly the text and its terminator fit; a byte less (odd sizes round
  // down) or a character less does not, and nothing goes past the size.
  letterBase = kLatinLetterBase;
  const ArticleBuffer article = MakeArticle({{0x91, 2, "abc"}, {0x07, 3, ""}});
  const std::u16string text = u"abc  \r\n\r\n---\r\n";
  ASSERT_EQ(ExportTextOf(article), text);
  const auto exact = static_cast<uint32_t>(2 * (text.size() + 1));
  for (const uint32_t size : {exact, exact + 1, exact - 1, exact - 2, 1u, 0u}) {
    SCOPED_TRACE(size);
    Headless().messageBoxes.clear();
    std::vector<char16_t> buffer(text.size() + 8, u'\uA5A5');
    const int result = ArticleToExportText(article, buffer.data(), size);
    for (size_t i = size / 2; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], u'\uA5A5') << "written at " << i;
    if (size >= exact) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(std::u16string(buffer.data()), text);
      EXPECT_TRUE(Headless().messageBoxes.empty());
    } else {
      EXPECT_EQ(result, 1);
      ASSERT_EQ(Headless().messageBoxes.size(), 1u);
      const RecordedMessageBox& box = Headless().messageBoxes[0];
      EXPECT_EQ(box.text, u"(obuf > (start + size))");
      EXPECT_EQ(box.caption, u"");
      EXPECT_EQ(box.type, kMbOk);
      EXPECT_EQ(box.owner, kMainWindow);
    }
  }
}

// --- Copy and Append as Unicode text ---------------------------------------------------------

TEST_F(Export, CopyPutsTheTextAloneAndAppendAddsItToTheTextThere) {
  const std::vector<TestRecord> article = {{0xB1, 0, "ab"}, {0x11, 1, "c"}};
  const std::u16string text = u"ab\r\n\r\nc \r\n";

  PresetText(u"old");
  PresetRichText("{\\rtf1 old}");
  Put(article, false);
  EXPECT_EQ(ClipboardText(), text);
  EXPECT_EQ(Headless().clipboard.formats.size(), 1u);  // what was there went
  EXPECT_EQ(Headless().clipboard.owner, nullptr);

  // Append with no Unicode text (rich text only) behaves as Copy.
  Headless().clipboard.formats.clear();
  PresetRichText("{\\rtf1 old}");
  Put(article, true);
  EXPECT_EQ(ClipboardText(), text);
  EXPECT_EQ(Held(RichTextFormat()), nullptr);

  // Appending to T gives T and the text at once, in one text.
  PresetText(u"T\u05D0\r\n");
  Put(article, true);
  EXPECT_EQ(ClipboardText(), u"T\u05D0\r\n" + text);
  Put(article, true);
  EXPECT_EQ(ClipboardText(), u"T\u05D0\r\n" + text + text);

  // Another program's text without its terminator, of an odd length: its
  // whole characters.
  Headless().clipboard.formats[kClipboardUnicodeText] = {'x', 0, 'y', 0, 'z'};
  Put(article, true);
  EXPECT_EQ(ClipboardText(), u"xy" + text);
  EXPECT_TRUE(Headless().messageBoxes.empty());
}

TEST_F(Export, AClipboardThatWillNotOpenOrNoBlockLeavesNoText) {
  const std::vector<TestRecord> article = {{0x11, 0, "ab"}};
  PresetText(u"old");
  Headless().clipboard.refuseOpen = true;
  Put(article, false);
  Put(article, true);
  EXPECT_EQ(ClipboardText(), u"old");  // untouched, and nothing said
  EXPECT_EQ(Headless().clipboard.opens, 0);
  EXPECT_TRUE(Headless().messageBoxes.empty());

  // The export buffer can be had, the clipboard's block cannot: the
  // clipboard is emptied and left without text.
  Headless().clipboard.refuseOpen = false;
  Headless().allocationsLeft = 1;
  Put(article, false);
  EXPECT_EQ(Headless().clipboard.empties, 1);
  EXPECT_TRUE(Headless().clipboard.formats.empty());
  EXPECT_TRUE(Headless().messageBoxes.empty());
}

// --- Rich text -------------------------------------------------------------------------------

TEST_F(Export, TheUnicodeBaseGoesToRichTextAndPutsNoUnicodeText) {
  letterBase = kUnicodeLetterBase;
  const std::vector<TestRecord> article = {{0xDC, 0, "ba"}, {0xB1, 0, "a b"}};
  // Reverse off: the stored runs reversed, in reading order.
  const std::u16string text = u"\u05D0\u05D1\r\n\r\n\u05D1 \u05D0\r\n\r\n";
  const std::string first = NewDocument(text);
  EXPECT_EQ(first.substr(0, 180), kRichTextHeader);
  EXPECT_EQ(first.substr(180),
            "\\u1488\\u1489\\par\\par\r\n\\u1489  \\u1488\\par\\par\r\n\\par\\par\r\n}\r\n");

  PresetText(u"T");
  Put(article, false);
  EXPECT_EQ(ClipboardRichText(), first);
  EXPECT_EQ(Held(kClipboardUnicodeText), nullptr);
  EXPECT_EQ(Headless().clipboard.formats.size(), 1u);

  // Append with only Unicode text there: a new document, and no Unicode text.
  Headless().clipboard.formats.clear();
  PresetText(u"T");
  Put(article, true);
  EXPECT_EQ(ClipboardRichText(), first);
  EXPECT_EQ(Held(kClipboardUnicodeText), nullptr);

  // Append onto the document there: one document holding both.
  Put(article, true);
  const std::string body = first.substr(180, first.size() - 180 - 3);
  EXPECT_EQ(ClipboardRichText(), first.substr(0, first.size() - 3) + std::string(kAppendSeparator) + body + "}\r\n");
  EXPECT_EQ(flags, kDefaultFlags);
  EXPECT_TRUE(Headless().messageBoxes.empty());
}

TEST_F(Export, RichTextThatCannotBePutLeavesTheClipboardAsTheFailureFinds) {
  letterBase = kUnicodeLetterBase;
  const std::vector<TestRecord> article = {{0x11, 0, "a"}};
  PresetRichText("{\\rtf1 old}");
  Headless().clipboard.refuseOpen = true;
  Put(article, true);
  EXPECT_EQ(ClipboardRichText(), "{\\rtf1 old}");
  EXPECT_TRUE(Headless().messageBoxes.empty());

  // The buffer and the body can be had, the block cannot: emptied, no data.
  Headless().clipboard.refuseOpen = false;
  Headless().allocationsLeft = 2;
  Put(article, false);
  EXPECT_TRUE(Headless().clipboard.formats.empty());
  EXPECT_EQ(Headless().clipboard.empties, 1);
  EXPECT_TRUE(Headless().messageBoxes.empty());
}

TEST_F(Export, RichTextBodyCharacterByCharacter) {
  const std::string end = "\\par\\par\r\n";
  struct Case {
    const char* what;
    std::u16string text;
    std::string body;  // before the closing paragraph ends
  };
  const Case cases[] = {
      {"two letters, a space, two letters", u"ab cd", "ab  cd"},
      {"a run of three spaces gives four", u"a   b", "a    b"},
      {"a line break", u"ab\r\ncd", "ab" + end + "cd"},
      {"CR LF CR LF is one group", u"ab\r\n\r\ncd", "ab" + end + "cd"},
      {"a run of lone CRs and LFs is one group", u"\n\r\r\nab", end + "ab"},
      {"the first Hebrew letter", u"\u05D0", "\\u1488"},
      {"the last Hebrew letter is not looked up", u"\u05EA", "\\u1514"},
      {"a presentation form in three parts", u"\uFB2C", "\\u1513\\u1468\\u1473"},
      {"a presentation form in two parts", u"\uFB4B\uFB30", "\\u1493\\u1465\\u1488\\u1468"},
      {"presentation forms that are not in the table", u"\uFB1D\uFB4C\uFB37", "\\u64285\\u64332\\u64311"},
      {"a tab", u"\t", "\\u9"},
      {"the code page's letters and the last character", u"\u00E0\uFFFF", "\\u224\\u65535"},
      {"printable characters as themselves", u"!\"'().:[]|~", "!\"'().:[]|~"},
      {"braces and backslash escaped", u"{a}\\", "\\{a\\}\\\\"},
      {"a digit after an escape is set off", u"\u05D01\u05D02", "\\u1488{}1\\u1488{}2"},
      {"a letter after an escape is set off", u"\u05D0A\u00E0z", "\\u1488{}A\\u224{}z"},
      {"so are punctuation and backslash", u"\u05D0.\u05D0\\\u05D0\"", "\\u1488{}.\\u1488{}\\\\\\u1488{}\""},
      {"a space or another escape is not", u"\u05D0 x\u05D0\u05D1", "\\u1488  x\\u1488\\u1489"},
      {"nothing", u"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BodyOf(c.text), c.body + end);
  }
  // Long runs of the characters that cost the most against the bound: BodyOf
  // writes into exactly the bound plus one byte.
  for (const char16_t* unit : {u"{", u"}\\", u"\u05D09", u"\u05D0 ", u"\uFB2C", u"\uFFFF", u"\r", u"a\n", u"\u03E7"}) {
    std::u16string text;
    for (int i = 0; i < 500; ++i) text += unit;
    SCOPED_TRACE(static_cast<int>(unit[0]));
    BodyOf(text);
  }
}

// The export text of the volume's Hebrew, through the body: at base 1488 the
// conversion gives { } and \ only from bytes 0x7E, 0x7D and 0x5C (mirrored
// into one another by the reversal), and a volume may hold them; the body
// escapes them.
TEST_F(Export, BracesAndBackslashOfAnArticleAreEscapedInTheDocument) {
  letterBase = kUnicodeLetterBase;
  // Stored: the letter, }, the escaped { and \; reversed with the brackets
  // mirrored: \ } { and the letter.
  Put({{0x11, 0, "a}~\\"}}, false);
  EXPECT_EQ(ClipboardRichText(), std::string(kRichTextHeader) + "\\\\\\}\\{\\u1488\\par\\par\r\n\\par\\par\r\n}\r\n");
}

TEST_F(Export, AppendTakesOffTheOldDocumentsClosingAndWhiteSpace) {
  // The body of ".", a byte that stands for itself at any base.
  const std::string body = ".\\par\\par\r\n\\par\\par\r\n";
  const std::string sep(kAppendSeparator);
  struct Case {
    const char* what;
    std::string old;
    bool terminated;
    std::string document;
  };
  const Case cases[] = {
      {"a document ending } CR LF", "{\\rtf1 old}\r\n", true, "{\\rtf1 old" + sep + body + "}\r\n"},
      {"white space after the brace", "{\\rtf1 old} \t\r\n\n", true, "{\\rtf1 old" + sep + body + "}\r\n"},
      {"one brace only", "{\\rtf1 {old}}", true, "{\\rtf1 {old}" + sep + body + "}\r\n"},
      {"no closing brace", "{\\rtf1 old \r\n", true, "{\\rtf1 old" + sep + body + "}\r\n"},
      {"white space alone", " \r\n", true, sep + body + "}\r\n"},
      {"another program's data without a 0", "{\\rtf1 old}", false, "{\\rtf1 old" + sep + body + "}\r\n"},
      {"a document cut at its first 0 byte", std::string("{\\rtf1 a}\0junk", 14), true,
       "{\\rtf1 a" + sep + body + "}\r\n"},
      {"an empty one starts a new document", "", true, std::string(kRichTextHeader) + body + "}\r\n"},
  };
  letterBase = kUnicodeLetterBase;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Headless().clipboard.formats.clear();
    PresetRichText(c.old, c.terminated);
    Put({{0x11, 0, "."}}, true);
    EXPECT_EQ(ClipboardRichText(), c.document);
  }
  // No rich text there at all: a new document.
  Headless().clipboard.formats.clear();
  Put({{0x11, 0, "."}}, true);
  EXPECT_EQ(ClipboardRichText(), std::string(kRichTextHeader) + body + "}\r\n");
}

TEST(RichTextDocument, FitsItsBlockToTheByte) {
  // The header, the separator, the closing and the 0 byte take what the block
  // allows, with two bytes to spare.
  const std::string body = "ab\\par\\par\r\n";
  const auto* b = reinterpret_cast<const uint8_t*>(body.data());
  for (const std::string& old : {std::string(), std::string("{x}"), std::string("{x")}) {
    SCOPED_TRACE(old);
    const size_t size = RichTextDocumentSize(body.size(), old.size());
    std::vector<uint8_t> block(size);
    const size_t length =
        WriteRichTextDocument(reinterpret_cast<const uint8_t*>(old.data()), old.size(), b, body.size(), block.data());
    EXPECT_EQ(block[length], 0);
    EXPECT_EQ(size - (length + 1), old.empty() || old.back() != '}' ? 2u : 3u);
  }
}

// --- The clipboard reader ----------------------------------------------------------------

TEST_F(Export, ReadClipboardCopiesTheTextBeforeItsTerminator) {
  Headless().clipboard.formats[kClipboardUnicodeText] = {'a', 0, 0, 5, 0, 0, 'b', 0};
  Headless().clipboard.formats[0xC123] = {'r', 't', 0, 'f'};
  Headless().clipboard.formats[0xC124] = {'r', 't', 'f'};
  struct Case {
    uint32_t format;
    std::optional<std::vector<uint8_t>> copy;
  };
  const Case cases[] = {
      {0, std::vector<uint8_t>{'a', 0, 0, 5}},  // Unicode text: whole characters up to the 0 character
      {kClipboardUnicodeText, std::vector<uint8_t>{'a', 0, 0, 5}},
      {0xC123, std::vector<uint8_t>{'r', 't'}},  // other formats: up to the first 0 byte
      {0xC124, std::vector<uint8_t>{'r', 't', 'f'}},
      {0xC125, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    size_t length = 99;
    uint8_t* copy = ReadClipboard(c.format, &length);
    ASSERT_EQ(copy != nullptr, c.copy.has_value());
    if (copy) {
      EXPECT_EQ(std::vector<uint8_t>(copy, copy + length), *c.copy);
    } else {
      EXPECT_EQ(length, 0u);
    }
    PlatformFree(copy);
    EXPECT_FALSE(Headless().clipboard.open);
  }
  Headless().clipboard.refuseOpen = true;
  size_t length = 99;
  EXPECT_EQ(ReadClipboard(0, &length), nullptr);
  EXPECT_EQ(length, 0u);
}

// --- The reader's commands ------------------------------------------------------------------

class ExportCommands : public ReaderTest {};

TEST_F(ExportCommands, CopyAndAppendTakeTheFocusedPanesArticle) {
  StoreNumber(u"Lesson", 5);
  ASSERT_NE(Start(), nullptr);
  const uint32_t flags = Reader.Flags;
  auto textOf = [](int32_t n) { return ExportTextOf(LoadArticle(n, nullptr)); };

  Command(kCommandCopy);  // no pane focused: the page
  const std::string page = NewDocument(textOf(5));
  EXPECT_EQ(ClipboardRichText(), page);
  EXPECT_EQ(Held(kClipboardUnicodeText), nullptr);

  Reader.FocusedPane = Reader.BottomPane;
  Command(kCommandAppend);
  const std::string commentary = NewDocument(textOf(6));
  EXPECT_EQ(ClipboardRichText(), page.substr(0, page.size() - 3) + std::string(kAppendSeparator) +
                                     commentary.substr(180));
  EXPECT_EQ(Reader.Flags, flags);
  EXPECT_TRUE(Headless().messageBoxes.empty());
  EXPECT_FALSE(Headless().clipboard.open);

  // The Hebrew of a page in reading order: its title record reads as the
  // first line of the text.
  const ArticleBuffer five = LoadArticle(5, nullptr);
  TextRecord title;
  ASSERT_TRUE(ReadRecord(five.records(), 0, &title));
  std::u16string reading;
  for (uint16_t i = title.textLength; i > 0; --i) {
    reading += DisplayCharacter(five.bytes[title.text + i - 1u], kUnicodeLetterBase);
  }
  EXPECT_EQ(textOf(5).substr(0, reading.size() + 2), reading + u"\r\n");

  // With the letter base 97 the same commands put Unicode text.
  Reader.FontSpec.FontAsciiBase = kLatinLetterBase;
  Headless().clipboard.formats.clear();
  Command(kCommandCopy);
  EXPECT_EQ(ClipboardText(), textOf(6));
  EXPECT_EQ(Held(RichTextFormat()), nullptr);
}

TEST_F(ExportCommands, NoMemoryForTheTextStopsWithTheMessageAndLeavesTheClipboard) {
  ASSERT_NE(Start(), nullptr);
  Headless().clipboard.formats[kClipboardUnicodeText] = Utf16Bytes(u"old");
  Headless().allocationsLeft = 0;
  Command(kCommandCopy);
  ASSERT_FALSE(Headless().messageBoxes.empty());
  EXPECT_EQ(Headless().messageBoxes.back().text, u"There is not enough memory, aborting");
  EXPECT_EQ(Headless().clipboard.opens, 0);
  EXPECT_EQ(Headless().clipboard.formats[kClipboardUnicodeText], Utf16Bytes(u"old"));
  EXPECT_EQ(Headless().quitRequests, 1);
}

}  // namespace
