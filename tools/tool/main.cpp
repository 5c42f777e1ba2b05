// quenzil-tool: the reader's command-line companion. It reads the volume
// compiled into it, the same way the reader does. Its verbs are the rows of
// one table, kVerbs: name, arguments, help and the function that runs it;
// the usage text and the dispatch are both made from it, so a verb is added
// in one row. The options that stand in a verb's place (--help, --version)
// are the rows of a second table beside it, kOptions, made into both alike.
//
// Exit status: 0 done, 1 the article cannot be had (grep: nothing found), 2 bad use.
//
// Sections: help texts; helpers; list, unpack, resource and dump; grep;
// options; cat and rtf; render; the verbs; the entry point.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/article.h"
#include "content/letters.h"
#include "content/records.h"
#include "export/export.h"
#include "pane/pane.h"
#include "platform/memory.h"
#include "platform/qt/qt_backend.h"
#include "platform/resources.h"
#include "platform/utf.h"
#include "reader/settings.h"
#include "resources/version.h"
#include "search/matcher.h"

namespace {

// --- Help texts --------------------------------------------------------------------------
// What `quenzil-tool VERB --help` prints; the usage text is made from kVerbs.

constexpr std::string_view kListHelp =
    "usage: quenzil-tool list\nPrints N<TAB>title for every article, 1 to 414, in reading order.\n";

constexpr std::string_view kUnpackHelp =
    "usage: quenzil-tool unpack N\nWrites the unpacked bytes of article N (31767: the index) to standard output.\n";

constexpr std::string_view kResourceHelp =
    "usage: quenzil-tool resource N\nWrites the container of article N (31767: the index) as stored.\n";

constexpr std::string_view kDumpHelp =
    "usage: quenzil-tool dump N\nPrints one line per record: offset, flags and param in hex and the text in\n"
    "reading order (for the index, 31767: offset, id, flags, level and text).\n";

constexpr std::string_view kRenderHelp =
    "usage: quenzil-tool render N -o FILE.png [--width W] [--height H] [--face NAME] [--size S]\n"
    "                           [--base 97|224|1488] [--reverse] [--top T] [--highlight START:END]\n"
    "Lays article N out in one pane of W by H pixels (240 by 320) and writes what the pane\n"
    "draws as a PNG: face NAME (\"David CLM\"), font size S (0: the default; negative: the\n"
    "character height in pixels, positive: the cell height), the letter base (1488), the\n"
    "Reverse setting, top line T (0) and a highlight from byte offset START to END.\n"
    "Needs no display.\n";

constexpr std::string_view kGrepHelp =
    "usage: quenzil-tool grep PATTERN [--stored]\n"
    "Prints every hit of PATTERN in articles 1 to 414, in the order in which the reader's\n"
    "Search Again steps through them from page 1 with the commentary shown: one line\n"
    "each: article, end offset, length in bytes and the matched text in reading order,\n"
    "separated by tabs. PATTERN is text as it is read: Hebrew letters, spaces and the\n"
    "punctuation the volume stores, at most 33 characters. It is searched for reversed\n"
    "with its brackets mirrored, as the volume stores its texts; with --stored, as given.\n"
    "'?' stands for any one character and '*' for the shortest run of characters, but\n"
    "the last character in stored order (the first as read) is always taken plainly,\n"
    "and a pattern whose first character in stored order is '*' finds nothing.\n"
    "Exit status: 0 hits found, 1 none (or an article could not be had), 2 bad use.\n";

constexpr std::string_view kCatHelp =
    "usage: quenzil-tool cat N [--base 97|224|1488] [--reverse]\n"
    "Writes the export text of article N as UTF-8: the Unicode text that Copy puts on the\n"
    "clipboard (with the Unicode base, the text its rich text is made of). One line per\n"
    "record ended by CR LF, one more CR LF after a record flagged blank after, a text\n"
    "record's indent as spaces after its text, a rule as dashes. The letters come out in\n"
    "the letter base (1488). --reverse stands for the reader's Reverse setting; as in the\n"
    "export, it is inverted with the Unicode base, so that by default the stored runs\n"
    "come out reversed, in reading order, and with --reverse in stored order.\n"
    "Exit status: 0 done, 1 the article cannot be had, 2 bad use.\n";

constexpr std::string_view kRtfHelp =
    "usage: quenzil-tool rtf N [--reverse] [--append-to FILE]\n"
    "Writes the rich-text document that Copy puts on the clipboard for article N with the\n"
    "Unicode letter base (1488); with --append-to, the document that Append makes when\n"
    "the clipboard holds FILE as its rich text (up to its first 0 byte; an empty FILE\n"
    "gives a new document). --reverse stands for the reader's Reverse setting. The\n"
    "document's terminating 0 byte is not written.\n"
    "Exit status: 0 done, 1 the article or FILE cannot be had, 2 bad use.\n";

// --- Helpers -----------------------------------------------------------------------------

// The usage text: every verb with its arguments, what N is, then the options.
std::string Usage();

int BadUse(std::string_view message) {
  std::cerr << "quenzil-tool: " << message << '\n';
  return 2;
}

const char* LoadErrorText(int code) {
  switch (code) {
    case kLoadNoResource: return "no such resource";
    case kLoadNoBuffer: return "the resource is empty or no memory";
    case kLoadBadContainer: return "bad container";
    case kLoadNothing: return "nothing to unpack";
    case kLoadBufferError: return "buffer error";
    default: return "no such article";
  }
}

bool Load(int32_t number, ArticleBuffer* article) {
  int error = 0;
  *article = LoadArticle(number, &error);
  if (*article) return true;
  std::cerr << "quenzil-tool: article " << number << " cannot be had: " << LoadErrorText(error) << '\n';
  return false;
}

// A letter-code text in reading order, with the Unicode Hebrew letters.
std::string ReadingOrder(const uint8_t* text, size_t length, bool storedReversed) {
  const auto n = static_cast<int32_t>(length);
  std::unique_ptr<char16_t[]> wide = MapLetters(text, n);
  std::string out;
  if (!wide) return out;
  if (storedReversed) ReverseMirrored(wide.get(), n);
  Utf8FromUtf16(wide.get(), static_cast<size_t>(n), &out);
  return out;
}

// --- List, unpack, resource and dump -----------------------------------------------------

int RunList() {
  int status = 0;
  for (int32_t n = 1; n <= kArticleCount; ++n) {
    ArticleBuffer article;
    TextRecord title;
    if (!Load(n, &article)) {
      status = 1;
      continue;
    }
    std::string line = std::to_string(n) + '\t';
    if (ReadRecord(article.records(), 0, &title)) {
      line += ReadingOrder(article.bytes.get() + title.text, title.textLength, title.flags & kFlagStoredReversed);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return status;
}

int RunUnpack(int32_t number) {
  ArticleBuffer article;
  if (!Load(number, &article)) return 1;
  std::fwrite(article.bytes.get(), 1, article.size, stdout);
  return 0;
}

int RunResource(int32_t number) {
  const ResourceEntry* r =
      number >= 1 ? FindResource(static_cast<uint16_t>(number + kArticleResourceBase), kResourceRcData) : nullptr;
  const uint8_t* bytes = LoadResource(r);
  if (!bytes) {
    std::cerr << "quenzil-tool: article " << number << " cannot be had: no such resource\n";
    return 1;
  }
  std::fwrite(bytes, 1, SizeofResource(r), stdout);
  return 0;
}

// The index is a run of IndexRecords: id (2 bytes, low first), flags,
// level, text; its texts are always stored reversed.
void DumpIndex(const ArticleBuffer& index) {
  const std::span<const uint8_t> bytes = index.records();
  char head[48];
  for (size_t offset = 0; offset + 4 < bytes.size() && bytes[offset + 2] != 0;) {
    const uint8_t* r = bytes.data() + offset;
    const size_t length = strnlen(reinterpret_cast<const char*>(r + 4), bytes.size() - offset - 4);
    std::snprintf(head, sizeof head, "%04zx %04x %02x %02x ", offset, r[0] | r[1] << 8, r[2], r[3]);
    std::string line = head + ReadingOrder(r + 4, length, true) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    offset += length + 5;
  }
}

int RunDump(int32_t number) {
  ArticleBuffer article;
  if (!Load(number, &article)) return 1;
  if (number == kIndexNumber) {
    DumpIndex(article);
    return 0;
  }
  TextRecord record;
  char head[32];
  for (size_t offset = 0; ReadRecord(article.records(), offset, &record); offset = NextRecordOffset(record)) {
    std::snprintf(head, sizeof head, "%04x %02x %02x ", record.offset, record.flags, record.param);
    std::string line =
        head + ReadingOrder(article.bytes.get() + record.text, record.textLength, record.flags & kFlagStoredReversed) +
        '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}

// --- Grep --------------------------------------------------------------------------------

// A pattern in the letter code, in stored order; an error message when it
// holds a character the letter code has no place for.
std::string EncodePattern(std::string_view utf8, bool stored, std::vector<uint8_t>* out) {
  std::u16string chars;
  if (!Utf16FromUtf8(utf8, &chars)) return "the pattern is not valid UTF-8";
  if (!stored) {
    std::reverse(chars.begin(), chars.end());
    for (char16_t& c : chars) c = MirroredBracket(c);
  }
  for (const char16_t c : chars) {
    if (c >= kUnicodeLetterBase && c < kUnicodeLetterBase + kLetterCount) {
      out->push_back(static_cast<uint8_t>(kFirstLetter + (c - kUnicodeLetterBase)));
    } else if (c == u'{') {
      out->push_back(kCurlyEscape);
    } else if ((c >= u' ' && c <= u'`') || c == u'|' || c == u'}') {
      out->push_back(static_cast<uint8_t>(c));
    } else {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
      return std::string("character ") + name + " cannot be searched for: the volume's texts have no such character";
    }
  }
  return {};
}

int RunGrep(int argc, char** argv) {
  const char* pattern = nullptr;
  bool stored = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--stored") {
      stored = true;
    } else if (arg.starts_with("--") || pattern) {
      return BadUse("unknown grep argument '" + std::string(arg) + "'\n" + std::string(kGrepHelp));
    } else {
      pattern = argv[i];
    }
  }
  if (!pattern) return BadUse("grep needs a pattern\n" + std::string(kGrepHelp));
  std::vector<uint8_t> key;
  const std::string error = EncodePattern(pattern, stored, &key);
  if (!error.empty()) return BadUse(error);
  if (key.empty()) return BadUse("the pattern is empty");
  if (key.size() >= kSearchStringSize) {
    return BadUse("the pattern is " + std::to_string(key.size()) + " characters long, at most " +
                  std::to_string(kSearchStringSize - 1));
  }
  std::fill(std::begin(Reader.SearchString), std::end(Reader.SearchString), uint8_t{0});
  std::copy(key.begin(), key.end(), Reader.SearchString);

  bool found = false;
  bool missing = false;
  for (int32_t n = 1; n <= kArticleCount; ++n) {
    ArticleBuffer article;
    if (!Load(n, &article)) {
      missing = true;
      continue;
    }
    HitWalk walk;
    SearchHit hit;
    while (NextHit(article, &walk, &hit)) {
      found = true;
      const uint8_t* first = article.bytes.get() + (hit.end - hit.length + 1);
      std::string line = std::to_string(n) + '\t' + std::to_string(hit.end) + '\t' + std::to_string(hit.length) + '\t' +
                         ReadingOrder(first, hit.length, hit.record.flags & kFlagStoredReversed) + '\n';
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
  }
  return found && !missing ? 0 : 1;
}

// --- Options -----------------------------------------------------------------------------

// The options of render, as given.
struct RenderOptions {
  int32_t number = 0;
  const char* output = nullptr;
  int32_t width = 240;
  int32_t height = 320;
  std::u16string face = u"David CLM";
  int32_t size = 0;
  int32_t base = kUnicodeLetterBase;
  bool reverse = false;
  int32_t top = 0;
  int32_t highlightStart = 0;
  int32_t highlightEnd = 0;
};

bool ParseNumber(std::string_view text, int32_t lowest, int32_t highest, int32_t* value) {
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lowest || v > highest) return false;
  *value = v;
  return true;
}

// Fills options from argv[2..]; an error message, or empty when they are good.
std::string ParseRender(int argc, char** argv, RenderOptions* o) {
  bool haveNumber = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    const std::string_view value = hasValue ? argv[i + 1] : "";
    auto number = [&](int32_t lowest, int32_t highest, int32_t* out) {
      if (!hasValue || !ParseNumber(value, lowest, highest, out)) return false;
      ++i;
      return true;
    };
    if (arg == "-o") {
      if (!hasValue) return "-o needs a file name";
      o->output = argv[++i];
    } else if (arg == "--width") {
      if (!number(1, 8192, &o->width)) return "--width needs a number from 1 to 8192";
    } else if (arg == "--height") {
      if (!number(1, 8192, &o->height)) return "--height needs a number from 1 to 8192";
    } else if (arg == "--size") {
      if (!number(-500, 500, &o->size)) return "--size needs a number from -500 to 500";
    } else if (arg == "--top") {
      if (!number(0, UINT16_MAX, &o->top)) return "--top needs a number from 0 to 65535";
    } else if (arg == "--base") {
      if (!number(0, INT32_MAX, &o->base) ||
          (o->base != kLatinLetterBase && o->base != kCodePageLetterBase && o->base != kUnicodeLetterBase)) {
        return "--base needs 97, 224 or 1488";
      }
    } else if (arg == "--face") {
      if (!hasValue) return "--face needs a name";
      std::u16string face;
      if (!Utf16FromUtf8(value, &face) || face.empty() || face.size() >= kFaceNameLength) {
        return "--face needs a name of 1 to 31 characters";
      }
      o->face = face;
      ++i;
    } else if (arg == "--reverse") {
      o->reverse = true;
    } else if (arg == "--highlight") {
      const size_t colon = value.find(':');
      if (!hasValue || colon == std::string_view::npos ||
          !ParseNumber(value.substr(0, colon), 0, UINT16_MAX, &o->highlightStart) ||
          !ParseNumber(value.substr(colon + 1), 0, UINT16_MAX, &o->highlightEnd)) {
        return "--highlight needs START:END, byte offsets";
      }
      ++i;
    } else if (!haveNumber && ParseNumber(arg, INT32_MIN, INT32_MAX, &o->number)) {
      haveNumber = true;
    } else {
      return "unknown render option '" + std::string(arg) + "'";
    }
  }
  if (!haveNumber) return "render needs an article number";
  if (!o->output) return "render needs -o FILE.png";
  return {};
}

// The options of cat and rtf, as given.
struct ExportOptions {
  int32_t number = 0;
  int32_t base = kUnicodeLetterBase;
  bool reverse = false;
  const char* appendTo = nullptr;
  uint32_t flags = 0;  // the Flags word the conversion reads while the text is made
};

// Fills options from argv[2..] for cat (withBase) or rtf (withAppend); an
// error message, or empty when they are good.
std::string ParseExport(int argc, char** argv, bool withBase, bool withAppend, ExportOptions* o) {
  bool haveNumber = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (withBase && arg == "--base") {
      if (!hasValue || !ParseNumber(argv[i + 1], 0, INT32_MAX, &o->base) ||
          (o->base != kLatinLetterBase && o->base != kCodePageLetterBase && o->base != kUnicodeLetterBase)) {
        return "--base needs 97, 224 or 1488";
      }
      ++i;
    } else if (withAppend && arg == "--append-to") {
      if (!hasValue) return "--append-to needs a file name";
      o->appendTo = argv[++i];
    } else if (arg == "--reverse") {
      o->reverse = true;
    } else if (!haveNumber && ParseNumber(arg, INT32_MIN, INT32_MAX, &o->number)) {
      haveNumber = true;
    } else {
      return "unknown argument '" + std::string(arg) + "'";
    }
  }
  if (!haveNumber) return "an article number is needed";
  return {};
}

// --- Cat and rtf -------------------------------------------------------------------------

// The export text of the article under the options' letter base and Reverse
// setting, made as Copy makes it; nothing after a message when it cannot be had.
std::optional<std::u16string> ExportTextOf(const ArticleBuffer& article, ExportOptions& o) {
  o.flags = o.reverse ? kFlagReverse : 0;
  BindLetterSettings(&o.base, &o.flags);
  char16_t* text = MakeExportText(article);
  if (!text) {
    std::cerr << "quenzil-tool: article " << o.number << ": no export text\n";
    return std::nullopt;
  }
  std::u16string result(text);
  PlatformFree(text);
  return result;
}

int RunCat(int argc, char** argv) {
  ExportOptions o;
  const std::string error = ParseExport(argc, argv, true, false, &o);
  if (!error.empty()) return BadUse(error + "\n" + std::string(kCatHelp));
  ArticleBuffer article;
  if (!Load(o.number, &article)) return 1;
  const std::optional<std::u16string> text = ExportTextOf(article, o);
  if (!text) return 1;
  std::string out;
  Utf8FromUtf16(text->data(), text->size(), &out);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int RunRtf(int argc, char** argv) {
  ExportOptions o;
  const std::string error = ParseExport(argc, argv, false, true, &o);
  if (!error.empty()) return BadUse(error + "\n" + std::string(kRtfHelp));
  ArticleBuffer article;
  if (!Load(o.number, &article)) return 1;
  // The old rich text as the clipboard reader takes it: up to its first 0 byte.
  std::vector<uint8_t> old;
  if (o.appendTo) {
    std::ifstream in(o.appendTo, std::ios::binary);
    if (!in) {
      std::cerr << "quenzil-tool: cannot read " << o.appendTo << '\n';
      return 1;
    }
    old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
      std::cerr << "quenzil-tool: cannot read " << o.appendTo << '\n';
      return 1;
    }
    old.erase(std::find(old.begin(), old.end(), uint8_t{0}), old.end());
  }
  const std::optional<std::u16string> text = ExportTextOf(article, o);
  if (!text) return 1;
  std::vector<uint8_t> body(RichTextBody(text->c_str(), nullptr) + 1);
  const size_t bodyLength = RichTextBody(text->c_str(), body.data());
  std::vector<uint8_t> document(RichTextDocumentSize(bodyLength, old.size()));
  const size_t length = WriteRichTextDocument(old.data(), old.size(), body.data(), bodyLength, document.data());
  std::fwrite(document.data(), 1, length, stdout);
  return 0;
}

// --- Render ------------------------------------------------------------------------------

int RunRender(int argc, char** argv) {
  RenderOptions o;
  const std::string error = ParseRender(argc, argv, &o);
  if (!error.empty()) return BadUse(error + "\n" + std::string(kRenderHelp));
  ArticleBuffer article;
  if (!Load(o.number, &article)) return 1;

  uint32_t flags = o.reverse ? kFlagReverse : 0;
  BindLetterSettings(&o.base, &flags);
  StartQtApplication(&argc, argv, true);
  SurfaceHandle surface = CreateImageSurface(o.width, o.height);
  if (!surface) {
    std::cerr << "quenzil-tool: no memory for a " << o.width << " by " << o.height << " image\n";
    return 1;
  }
  FontSpec fonts{};
  std::copy(o.face.begin(), o.face.end(), fonts.FontName);
  fonts.FontSize = o.size;
  fonts.FontAsciiBase = o.base;
  const Rect rect{0, 0, o.width, o.height};
  TextPane* pane = CreatePane(surface, &rect, fonts, 100);
  int status = pane ? LayOutArticle(pane, &article, true) : kPaneNoMemory;
  if (status == kPaneOk) {
    pane->topLine = static_cast<uint16_t>(o.top);
    pane->highlightStart = static_cast<uint16_t>(o.highlightStart);
    pane->highlightEnd = static_cast<uint16_t>(o.highlightEnd);
    status = DrawPane(pane, true);
  }
  int result = 0;
  if (status != kPaneOk) {
    std::cerr << "quenzil-tool: article " << o.number << " cannot be laid out (status " << status << ")\n";
    result = 1;
  } else if (!SaveSurfacePng(surface, o.output)) {
    std::cerr << "quenzil-tool: cannot write " << o.output << '\n';
    result = 1;
  }
  DestroyPane(pane);
  DestroyImageSurface(surface);
  return result;
}

// --- The verbs ---------------------------------------------------------------------------

// Runs a verb that takes nothing more, or bad use.
template <int (*Run)()>
int WithoutArguments(int argc, char**) {
  if (argc != 2) return BadUse(Usage());
  return Run();
}

// Runs a verb that takes an article number alone, or bad use.
template <int (*Run)(int32_t)>
int WithArticleNumber(int argc, char** argv) {
  if (argc != 3) return BadUse(Usage());
  int32_t number = 0;
  const std::string_view arg = argv[2];
  const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), number);
  if (ec != std::errc() || end != arg.data() + arg.size()) return BadUse("not an article number: " + std::string(arg));
  return Run(number);
}

// One verb: its name, its arguments as the usage text shows them, what
// `--help` after it prints, and what runs it (argv[1] is the verb).
struct Verb {
  std::string_view name;
  std::string_view arguments;
  std::string_view help;
  int (*run)(int argc, char** argv);
};

constexpr Verb kVerbs[] = {
    {"list", "", kListHelp, WithoutArguments<RunList>},
    {"unpack", "N", kUnpackHelp, WithArticleNumber<RunUnpack>},
    {"resource", "N", kResourceHelp, WithArticleNumber<RunResource>},
    {"dump", "N", kDumpHelp, WithArticleNumber<RunDump>},
    {"render", "N -o FILE.png [options]", kRenderHelp, RunRender},
    {"grep", "PATTERN [--stored]", kGrepHelp, RunGrep},
    {"cat", "N [--base B] [--reverse]", kCatHelp, RunCat},
    {"rtf", "N [--reverse] [--append-to FILE]", kRtfHelp, RunRtf},
};

// Both print on standard output; a text that could not be written all is a
// failure (1), not done.
int PrintUsage() { return std::cout << Usage() << std::endl ? 0 : 1; }

int PrintVersion() { return std::cout << "quenzil-tool Version " << kProgramVersion << std::endl ? 0 : 1; }

// An option in a verb's place: its name, another name for it (or none),
// and what runs it. What follows it on the command line is not looked at.
struct Option {
  std::string_view name;
  std::string_view alias;
  int (*run)();
};

constexpr Option kOptions[] = {
    {"--help", "-h", PrintUsage},
    {"--version", "", PrintVersion},
};

// The usage text's lines are at most this wide; a verb that would go past it
// starts the next line.
constexpr size_t kUsageWidth = 100;

std::string Usage() {
  constexpr std::string_view kLead = "usage: quenzil-tool ";
  std::string text(kLead);
  size_t lineStart = 0;
  for (const Verb& verb : kVerbs) {
    std::string form(verb.name);
    if (!verb.arguments.empty()) form += ' ' + std::string(verb.arguments);
    if (&verb == kVerbs) {
      text += form;
    } else if (text.size() - lineStart + 3 + form.size() > kUsageWidth) {
      text += '\n';
      lineStart = text.size();
      text += std::string(kLead.size(), ' ') + "| " + form;
    } else {
      text += " | " + form;
    }
  }
  text += "\n       (N: 1 to 414, or 31767 for the index; each command takes --help)";
  text += "\n       quenzil-tool ";
  for (const Option& option : kOptions) {
    if (&option != kOptions) text += " | ";
    text += option.name;
    if (!option.alias.empty()) text += " | " + std::string(option.alias);
  }
  text += "   (this text, or the version)";
  return text;
}

}  // namespace

// --- The entry point ---------------------------------------------------------------------

int main(int argc, char** argv) {
  // The companion always shows the Unicode letters in stored order.
  const int32_t letterBase = kUnicodeLetterBase;
  uint32_t flags = 0;
  BindLetterSettings(&letterBase, &flags);

  if (argc < 2) return BadUse(Usage());
  const std::string_view name = argv[1];
  for (const Option& option : kOptions) {
    if (option.name == name || (!option.alias.empty() && option.alias == name)) return option.run();
  }
  for (const Verb& verb : kVerbs) {
    if (verb.name != name) continue;
    if (argc == 3 && std::string_view(argv[2]) == "--help") {
      std::cout << verb.help;
      return 0;
    }
    return verb.run(argc, argv);
  }
  return BadUse("unknown command '" + std::string(name) + "'; " + Usage());
}
