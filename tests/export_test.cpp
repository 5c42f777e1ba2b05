// The clipboard export on the headless backend: the export text of crafted
// records and its size bound over the whole volume, the Reverse rule of the
// export, Copy and Append as Unicode text and as rich text on the in-memory
// clipboard, the rich-text body character by character, the document with
// its header or separator, what a reader of rich text makes of the document,
// and the reader's two commands end to end. The volume's texts are checked
// against the source text it was packed from.
//
// Sections: references; the export text; Copy and Append as Unicode text;
// rich text; the clipboard reader; the reader's commands.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/records.h"
#include "export/export.h"
#include "pane_fixture.h"
#include "platform/clipboard.h"
#include "platform/memory.h"
#include "platform/utf.h"
#include "reader_fixture.h"

namespace {

// --- References: the volume's source text and a reader of rich text ----------------------

// One record of the volume's source: its flags and param as the kind names
// them, and its text in reading order.
struct SourceRecord {
  uint8_t flags;
  uint8_t param;
  std::u16string text;
};

// The articles of the source text the volume was packed from, by number:
// "article N" lines, then one "kind<TAB>text" line per record. The kinds
// and their flags: a title is large, bold, stored reversed, centred and
// followed by a blank line (0xDC); a subtitle plain and centred (0xD1); a
// paragraph of the page plain and right-aligned (0xB1); a lemma of the
// commentary plain, centred and without the blank line (0x51); its note
// small and right-aligned (0xB2); an aside small, left-aligned and in stored
// order (0x82). "record F P" gives flags and param as numbers.
const std::map<int32_t, std::vector<SourceRecord>>& VolumeSource() {
  static const std::map<int32_t, std::vector<SourceRecord>> articles = [] {
    const std::map<std::string, uint8_t> kinds = {{"title", 0xDC}, {"subtitle", 0xD1}, {"text", 0xB1},
                                                  {"lemma", 0x51}, {"note", 0xB2},     {"aside", 0x82}};
    std::map<int32_t, std::vector<SourceRecord>> read;
    std::ifstream file(QUENZIL_VOLUME_SOURCE_FILE, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << QUENZIL_VOLUME_SOURCE_FILE;
    std::string line;
    int32_t article = 0;
    while (std::getline(file, line)) {
      if (line.empty() || line[0] == '#') continue;
      const size_t tab = line.find('\t');
      std::istringstream words(line.substr(0, tab));
      std::string kind;
      words >> kind;
      if (tab == std::string::npos) {
        if (kind == "article") words >> article;
        if (kind == "index") break;
        continue;
      }
      SourceRecord record{0, 0, {}};
      if (kind == "record") {
        unsigned flags = 0, param = 0;
        words >> std::setbase(0) >> flags >> param;
        record.flags = static_cast<uint8_t>(flags);
        record.param = static_cast<uint8_t>(param);
      } else {
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
        record.flags = kinds.count(kind) ? kinds.at(kind) : 0;
      }
      EXPECT_TRUE(Utf16FromUtf8(line.substr(tab + 1), &record.text)) << line;
      read[article].push_back(std::move(record));
    }
    return read;
  }();
  return articles;
}

// The text reversed, with ( ) [ ] { } each turned into its mirror.
std::u16string ReversedMirrored(std::u16string text) {
  std::reverse(text.begin(), text.end());
  for (char16_t& c : text) {
    const std::u16string_view from = u"()[]{}", to = u")(][}{";
    if (const size_t at = from.find(c); at != from.npos) c = to[at];
  }
  return text;
}

// What Copy makes of a source article with the letter base 1488 or 97 and
// the Reverse setting off. A text is stored in reverse when its flags say
// so; the export reverses every text of the Unicode base again (Reverse is
// inverted for it) and none of base 97, whose letters are the letter code:
// a to z and the left curly bracket. Each record is one line ended by CR
// LF, a text followed by as many spaces as its indent and a rule made of
// dashes; a record flagged blank after gets one more CR LF.
std::u16string ExpectedExportText(const std::vector<SourceRecord>& records, int32_t base) {
  std::u16string out;
  for (const SourceRecord& r : records) {
    if ((r.flags & 0x07) == 0x07) {
      out.append(r.param <= 160 ? r.param : (r.param - 160u) * 2u, u'-');
    } else {
      std::u16string stored = (r.flags & 0x10) ? ReversedMirrored(r.text) : r.text;
      if (base == kUnicodeLetterBase) {
        out += ReversedMirrored(stored);
      } else {
        for (char16_t c : stored) out += c >= 0x5D0 && c <= 0x5EA ? static_cast<char16_t>(u'a' + (c - 0x5D0)) : c;
      }
      out.append(r.param & 0x3F, u' ');
    }
    out += u"\r\n";
    if (r.flags & 0x80) out += u"\r\n";
  }
  return out;
}

// The lines of a text that hold something, without their line breaks.
std::vector<std::u16string> LinesWithText(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == text.npos) end = text.size();
    if (end > start) lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The paragraphs a word processor shows of a rich-text document, read by the
// format's own rules: "{" and "}" open and close a group; a backslash and a
// run of Latin letters, with an optional signed number after them, is a
// control word, ended by one space that belongs to it or by any other
// character, which does not; a backslash and any other character is a
// control symbol (\{ \} \\ stand for those characters); CR and LF are
// ignored. \par ends a paragraph, \uN is the character N (N + 65536 when N is
// below 0) followed by as many fallback characters as \ucN last said (1 by
// default, within the group), which are skipped; a group whose first control
// word is \fonttbl or \colortbl, or that starts with \*, shows nothing; other
// control words show nothing. Text that is not Latin-1 is not expected here.
std::vector<std::u16string> RichTextParagraphs(std::string_view rtf) {
  struct Group {
    int skipAfterEscape = 1;
    bool hidden = false;
  };
  std::vector<Group> groups{Group{}};
  std::vector<std::u16string> paragraphs;
  std::u16string paragraph;
  int toSkip = 0;
  bool groupJustOpened = false;
  auto show = [&](char16_t c) {
    if (toSkip > 0) {
      --toSkip;
    } else if (!groups.back().hidden) {
      paragraph += c;
    }
  };
  size_t i = 0;
  while (i < rtf.size()) {
    const char c = rtf[i];
    const bool opened = groupJustOpened;
    groupJustOpened = false;
    if (c == '{') {
      groups.push_back(groups.back());
      groupJustOpened = true;
      ++i;
    } else if (c == '}') {
      if (groups.size() > 1) groups.pop_back();
      ++i;
    } else if (c == '\r' || c == '\n') {
      ++i;
    } else if (c != '\\') {
      show(static_cast<unsigned char>(c));
      ++i;
    } else if (i + 1 < rtf.size() && !std::isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
      const char symbol = rtf[i + 1];
      i += 2;
      if (symbol == '*' && opened) groups.back().hidden = true;
      if (symbol == '{' || symbol == '}' || symbol == '\\') show(static_cast<char16_t>(symbol));
      if (symbol == '\'') {
        ADD_FAILURE() << "a hexadecimal character: not expected";
        i += 2;
      }
    } else {
      size_t j = i + 1;
      while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
      const std::string word(rtf.substr(i + 1, j - i - 1));
      const size_t numberStart = j;
      if (j < rtf.size() && rtf[j] == '-') ++j;
      while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j]))) ++j;
      const std::string digits(rtf.substr(numberStart, j - numberStart));
      const long number = digits.empty() || digits == "-" ? 0 : std::stol(digits);
      if (j < rtf.size() && rtf[j] == ' ') ++j;  // the delimiting space is part of the word
      i = j;
      if (opened && (word == "fonttbl" || word == "colortbl")) groups.back().hidden = true;
      if (word == "par") {
        if (!groups.back().hidden) {
          paragraphs.push_back(paragraph);
          paragraph.clear();
        }
        toSkip = 0;
      } else if (word == "uc") {
        groups.back().skipAfterEscape = static_cast<int>(number);
      } else if (word == "u") {
        show(static_cast<char16_t>(number < 0 ? number + 65536 : number));
        toSkip = groups.back().skipAfterEscape;
      }
    }
  }
  if (!paragraph.empty()) paragraphs.push_back(paragraph);
  return paragraphs;
}

// The paragraphs of a document that hold something.
std::vector<std::u16string> ParagraphsWithText(std::string_view rtf) {
  std::vector<std::u16string> paragraphs = RichTextParagraphs(rtf);
  std::erase_if(paragraphs, [](const std::u16string& p) { return p.empty(); });
  return paragraphs;
}

// The opening of a new document and the separator of an appended one, as
// they are written out for the clipboard's rich text.
constexpr std::string_view kHeaderText =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset177\\cpg1255 David;}}"
    "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red255\\green0\\blue0;}"
    "\\rtldoc\\pard\\rtlpar\\qr\\lang1033\\f0\\fs20\\uc0\r\n";
constexpr std::string_view kSeparatorText = "\\qc\\cf2\\fs72\\b*  *  *  *  *\\b0\\par\\par\\qr\\fs20\\cf0\r\n";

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

// The rich-text body of a text, written into a buffer of exactly the
// measured size plus one byte (AddressSanitizer catches a write past it).
// The measure is the length written, neither less nor more.
std::string BodyOf(const std::u16string& text) {
  const size_t measured = RichTextBody(text.c_str(), nullptr);
  std::vector<uint8_t> out(measured + 1, 0xA5);
  const size_t length = RichTextBody(text.c_str(), out.data());
  EXPECT_EQ(length, measured);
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
std::string NewDocument(const std::u16string& text) { return std::string(kRichTextHeader) + BodyOf(text) + "}\r\n"; }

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
  // clang-format off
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
  // clang-format on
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

// With the Unicode base the document goes on the clipboard with its text
// beside it as plain Unicode text, for the programs that paste plain text:
// after Copy the export text itself; after Append the text that stood there,
// a blank line, the row of asterisks, a blank line and the new text, as the
// document shows them. Rich text and plain text are put together or not at
// all.
TEST_F(Export, TheUnicodeBasePutsRichTextWithItsPlainTextBeside) {
  letterBase = kUnicodeLetterBase;
  const std::vector<TestRecord> article = {{0xDC, 0, "ba"}, {0xB1, 0, "a b"}};
  // Reverse off: the stored runs reversed, in reading order.
  const std::u16string text = u"\u05D0\u05D1\r\n\r\n\u05D1 \u05D0\r\n\r\n";
  const std::string first = NewDocument(text);
  EXPECT_EQ(first.substr(0, 180), kRichTextHeader);
  EXPECT_EQ(first.substr(180), "\\u1488\\u1489\\par\\par\r\n\\u1489  \\u1488\\par\\par\r\n\\par\\par\r\n}\r\n");

  PresetText(u"T");
  Put(article, false);
  EXPECT_EQ(ClipboardRichText(), first);
  EXPECT_EQ(ClipboardText(), text);
  EXPECT_EQ(Headless().clipboard.formats.size(), 2u);
  EXPECT_EQ(Headless().clipboard.opens, 1);  // one opening puts both

  // Append with only Unicode text there: a new document, and its text alone.
  Headless().clipboard.formats.clear();
  PresetText(u"T");
  Put(article, true);
  EXPECT_EQ(ClipboardRichText(), first);
  EXPECT_EQ(ClipboardText(), text);

  // Append onto the document there: one document holding both, and one
  // text holding both with the row of asterisks between them.
  Put(article, true);
  const std::string body = first.substr(180, first.size() - 180 - 3);
  EXPECT_EQ(ClipboardRichText(), first.substr(0, first.size() - 3) + std::string(kAppendSeparator) + body + "}\r\n");
  EXPECT_EQ(ClipboardText(),
            u"\u05D0\u05D1\r\n\r\n\u05D1 \u05D0\r\n\r\n*  *  *  *  *\r\n\r\n"
            u"\u05D0\u05D1\r\n\r\n\u05D1 \u05D0\r\n\r\n");
  EXPECT_EQ(flags, kDefaultFlags);
  EXPECT_TRUE(Headless().messageBoxes.empty());
}

// The plain text of an Append onto rich text, by what stood beside the old
// document. The old text's line breaks at its end give way to one blank line
// before the row, as the document's last empty paragraph does.
TEST_F(Export, AppendedPlainTextJoinsTheOldTextAtTheRowOfAsterisks) {
  const std::u16string row = u"*  *  *  *  *\r\n\r\n";
  struct Case {
    const char* what;
    std::optional<std::u16string> old;  // the plain text beside the old document
    std::u16string plain;               // the plain text after the Append
  };
  const Case cases[] = {
      {"a line and its break", u"x\r\n", u"x\r\n\r\n" + row + u"\u05D0\r\n"},
      {"a line and a blank line", u"x\r\n\r\n", u"x\r\n\r\n" + row + u"\u05D0\r\n"},
      {"lone LFs and CRs", u"x\n\r\n\r", u"x\r\n\r\n" + row + u"\u05D0\r\n"},
      {"no break at the end, spaces kept", u"x  ", u"x  \r\n\r\n" + row + u"\u05D0\r\n"},
      {"breaks alone", u"\r\n", row + u"\u05D0\r\n"},
      {"no plain text there", std::nullopt, row + u"\u05D0\r\n"},
  };
  letterBase = kUnicodeLetterBase;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Headless().clipboard.formats.clear();
    PresetRichText("{\\rtf1 old}\r\n");
    if (c.old) PresetText(*c.old);
    Put({{0x11, 0, "a"}}, true);
    EXPECT_EQ(ClipboardText(), c.plain);
    EXPECT_EQ(ClipboardRichText(),
              "{\\rtf1 old" + std::string(kAppendSeparator) + "\\u1488\\par\\par\r\n\\par\\par\r\n}\r\n");
  }
}

TEST_F(Export, RichTextThatCannotBePutLeavesTheClipboardAsTheFailureFinds) {
  letterBase = kUnicodeLetterBase;
  const std::vector<TestRecord> article = {{0x11, 0, "a"}};
  PresetRichText("{\\rtf1 old}");
  PresetText(u"old");
  Headless().clipboard.refuseOpen = true;
  Put(article, true);
  EXPECT_EQ(ClipboardRichText(), "{\\rtf1 old}");
  EXPECT_EQ(ClipboardText(), u"old");
  EXPECT_TRUE(Headless().messageBoxes.empty());

  // The buffer and the body can be had, the document's block or the plain
  // text's block cannot: emptied, and neither format put.
  Headless().clipboard.refuseOpen = false;
  for (const int64_t blocks : {2, 3}) {
    SCOPED_TRACE(blocks);
    PresetText(u"old");
    Headless().clipboard.empties = 0;
    Headless().allocationsLeft = blocks;
    Put(article, false);
    EXPECT_TRUE(Headless().clipboard.formats.empty());
    EXPECT_EQ(Headless().clipboard.empties, 1);
    EXPECT_TRUE(Headless().messageBoxes.empty());
  }
  // With one more block both are there.
  Headless().allocationsLeft = 4;
  Put(article, false);
  EXPECT_EQ(ClipboardText(), u"\u05D0\r\n");
  EXPECT_TRUE(ClipboardRichText());
}

TEST_F(Export, RichTextBodyCharacterByCharacter) {
  const std::string end = "\\par\\par\r\n";
  struct Case {
    const char* what;
    std::u16string text;
    std::string body;  // before the closing paragraph ends
  };
  const Case cases[] = {
      {"two letters, a space, two letters", u"ab cd", "ab cd"},
      {"a run of three spaces stays three", u"a   b", "a   b"},
      {"after an escape a run gets one more space, which ends it", u"\u05D0   \u05D1", "\\u1488    \\u1489"},
      {"after a decomposed form too", u"\uFB2C a", "\\u1513\\u1468\\u1473  a"},
      {"after punctuation, a bracket or a control symbol a space is itself", u"\u05D0: \u05D1. ] \\ x",
       "\\u1488{}: \\u1489{}. ] \\\\ x"},
      {"so it is at the start and after a line break", u"  a\r\n b", "  a" + end + " b"},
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
  // Long runs of the characters that take the most bytes each: BodyOf
  // writes into exactly the measured size plus one byte.
  for (const char16_t* unit :
       {u"{", u"}\\", u"\u05D09", u"\u05D0 ", u"\u05D0  ", u". ", u"\uFB2C", u"\uFFFF", u"\r", u"a\n", u"\u03E7"}) {
    std::u16string text;
    for (int i = 0; i < 500; ++i) text += unit;
    SCOPED_TRACE(static_cast<int>(unit[0]));
    BodyOf(text);
  }
}

// What a word processor shows of the document is the text it was made of,
// character for character: the spaces of each run (none added after
// punctuation, none lost after an escape), a digit or letter after an
// escape, braces and backslashes; one paragraph a line, empty lines apart.
TEST(RichText, ReadsBackAsTheTextItWasMadeOf) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> paragraphs;  // empty: the lines of the text that hold something
  };
  const Case cases[] = {
      {u"ab cd", {}},
      {u"\u05D0 \u05D1", {}},
      {u"\u05D0   \u05D1", {}},
      {u"\u05D0: \u05D1. \u05D2' \u05D3\" [\u05D4] (\u05D5)", {}},
      {u"\u05D0:  \u05D1.   \u05D2", {}},
      {u"a.  b   c", {}},
      {u"\u05D01 \u05D0A\u05D0z\u05D0.", {}},
      {u"{\u05D0} \\ x\\\u05D0", {}},
      {u"\u05D0\t \u05D1\u00E0 \u00E1", {}},
      {u"  lead\r\n\r\n trail  \r\nnext\r\n", {}},
      {u"\uFB2C x\uFB4B:", {u"\u05E9\u05BC\u05C1 x\u05D5\u05B9:"}},
  };
  for (const Case& c : cases) {
    std::string utf8;
    Utf8FromUtf16(c.text.data(), c.text.size(), &utf8);
    SCOPED_TRACE(utf8);
    const std::string document = std::string(kHeaderText) + BodyOf(c.text) + "}\r\n";
    EXPECT_EQ(ParagraphsWithText(document), c.paragraphs.empty() ? LinesWithText(c.text) : c.paragraphs);
  }
}

// Every article of the volume: its export text is the source text it was
// packed from, laid out as Copy lays it out; its rich-text body is as
// long as measured; and the document on the clipboard reads back as
// that text, paragraph by paragraph.
TEST_F(Export, EveryArticleReadsBackFromItsRichTextAsItsSourceText) {
  letterBase = kUnicodeLetterBase;
  const auto& source = VolumeSource();
  ASSERT_EQ(source.size(), size_t{kArticleCount});
  for (int32_t n = 1; n <= kArticleCount; ++n) {
    SCOPED_TRACE("article " + std::to_string(n));
    ASSERT_EQ(source.count(n), 1u);
    const std::u16string expected = ExpectedExportText(source.at(n), kUnicodeLetterBase);
    TextPane pane{};
    pane.article = LoadArticle(n, nullptr);
    ASSERT_TRUE(pane.article);
    const std::u16string text = ExportTextOf(pane.article);
    EXPECT_EQ(text, expected);
    BodyOf(text);  // written into exactly its measured size and one byte
    ExportArticle(&pane, false);
    const std::optional<std::string> document = ClipboardRichText();
    ASSERT_TRUE(document);
    EXPECT_EQ(ParagraphsWithText(*document), LinesWithText(expected));
    EXPECT_EQ(ClipboardText(), expected);
  }
  EXPECT_TRUE(Headless().messageBoxes.empty());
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
  // What the page and its commentary say, from the source they were packed from.
  const std::vector<std::u16string> page = LinesWithText(ExpectedExportText(VolumeSource().at(5), kUnicodeLetterBase));
  const std::vector<std::u16string> commentary =
      LinesWithText(ExpectedExportText(VolumeSource().at(6), kUnicodeLetterBase));
  ASSERT_FALSE(page.empty());
  ASSERT_FALSE(commentary.empty());

  Command(kCommandCopy);  // no pane focused: the page
  const std::optional<std::string> first = ClipboardRichText();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->starts_with(kHeaderText));
  EXPECT_TRUE(first->ends_with("}\r\n"));
  EXPECT_EQ(ParagraphsWithText(*first), page);
  const std::u16string pageText = ExpectedExportText(VolumeSource().at(5), kUnicodeLetterBase);
  EXPECT_EQ(ClipboardText(), pageText);

  // Append the commentary: the page's document without its closing, the
  // row of asterisks, the commentary and a new closing.
  Reader.FocusedPane = Reader.BottomPane;
  Command(kCommandAppend);
  const std::optional<std::string> both = ClipboardRichText();
  ASSERT_TRUE(both);
  const std::string kept = first->substr(0, first->size() - 3) + std::string(kSeparatorText);
  EXPECT_EQ(both->substr(0, kept.size()), kept);
  EXPECT_TRUE(both->ends_with("}\r\n"));
  std::vector<std::u16string> expected = page;
  expected.push_back(u"*  *  *  *  *");
  expected.insert(expected.end(), commentary.begin(), commentary.end());
  EXPECT_EQ(ParagraphsWithText(*both), expected);
  // The plain text beside it: the page's text, a blank line, the row, a
  // blank line and the commentary's text (the page ends with a line break).
  std::u16string plain = pageText;
  while (plain.ends_with(u"\r\n")) plain.resize(plain.size() - 2);
  plain += u"\r\n\r\n*  *  *  *  *\r\n\r\n" + ExpectedExportText(VolumeSource().at(6), kUnicodeLetterBase);
  EXPECT_EQ(ClipboardText(), plain);
  EXPECT_EQ(Reader.Flags, flags);
  EXPECT_TRUE(Headless().messageBoxes.empty());
  EXPECT_FALSE(Headless().clipboard.open);

  // With the letter base 97 the same commands put Unicode text: the letter
  // code as stored, one line per record.
  Reader.FontSpec.FontAsciiBase = kLatinLetterBase;
  Headless().clipboard.formats.clear();
  Command(kCommandCopy);
  EXPECT_EQ(ClipboardText(), ExpectedExportText(VolumeSource().at(6), kLatinLetterBase));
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
