// The registry export format: parsing a file's text into sections and
// values, writing it back, and setting a value in it.
//
// A file may hold many keys of other programs, so reading one must cost
// little more than going over its bytes once: every line is checked where it
// lies in the text, with nothing allocated for it, and a section's values
// are read into items only when asked for. Checking and reading go through
// the same functions (ReadLine and what it calls), reading when given an
// item to fill, so that what is checked and what is read cannot differ.
//
// Sections: text helpers; lines; formatting; sections; the format; files cut
// short.
#include "platform/registry_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/registry.h"
#include "platform/utf.h"

// The parts of a section only the format touches.
struct RegistrySectionAccess {
  static RegistrySection Read(std::string path, std::string line, std::shared_ptr<const std::string> source,
                              size_t begin) {
    RegistrySection section;
    section.path = std::move(path);
    section.line = std::move(line);
    section.source_ = std::move(source);
    section.begin_ = begin;
    section.end_ = begin;
    return section;
  }
  static RegistrySection Added(std::string path) {
    RegistrySection section;
    section.path = std::move(path);
    section.items_.emplace();
    section.changed_ = true;
    return section;
  }
  static void SetEnd(RegistrySection* section, size_t end) { section->end_ = end; }
  static bool Broken(const RegistrySection& section) { return section.broken_; }
  static const std::vector<RegistryItem>& Items(const RegistrySection& section);
  static std::vector<RegistryItem>& Change(RegistrySection* section) {
    Items(*section);
    section->changed_ = true;
    return *section->items_;
  }
  // The text of the section's lines as read, while none has changed.
  static std::optional<std::string_view> Unchanged(const RegistrySection& section) {
    if (section.changed_ || !section.source_) return std::nullopt;
    return std::string_view(*section.source_).substr(section.begin_, section.end_ - section.begin_);
  }
};

namespace {

constexpr std::string_view kVersionLine = "Windows Registry Editor Version 5.00";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

// --- Text helpers ----------------------------------------------------------------------

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Whether text begins with prefix, a word of lowercase letters and signs,
// the letters in either case.
bool StartsWithText(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c = prefix[i];
    // Only 'A' to 'Z' and 'a' to 'z' give a lowercase letter with the case bit set.
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(text[i] | 0x20) : text[i]) != c) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Without the blanks around it. (A loop of its own: the library's
// find_first_not_of looks each character up in the set of two.)
std::string_view Trimmed(std::string_view s) {
  size_t first = 0;
  while (first < s.size() && IsBlank(s[first])) ++first;
  size_t last = s.size();
  while (last > first && IsBlank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

// A line without the CR of a CR LF line end.
std::string_view WithoutCr(std::string_view line) {
  return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// Whether a line as read (its CR kept) holds nothing but blanks.
bool BlankLine(std::string_view line) { return Trimmed(WithoutCr(line)).empty(); }

bool HasBlank(std::string_view s) {
  for (char c : s) {
    if (IsBlank(c)) return true;
  }
  return false;
}

bool IsAscii(std::string_view s) {
  unsigned char any = 0;
  for (char c : s) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// The value of each hex digit, -1 for any other character.
constexpr struct HexDigits {
  int8_t value[256];
  constexpr HexDigits() : value() {
    for (int c = 0; c < 256; ++c) {
      value[c] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
                 : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                        : int8_t{-1};
    }
  }
} kHexDigits;

int HexDigit(char c) { return kHexDigits.value[static_cast<unsigned char>(c)]; }

// UTF-16 little-endian bytes as UTF-8; false at an unpaired surrogate.
bool Utf8OfUtf16Le(std::string_view bytes, std::string* out) {
  const size_t units = bytes.size() / 2;
  const auto unit = [&](size_t k) {
    return static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * k]) | static_cast<uint8_t>(bytes[2 * k + 1]) << 8);
  };
  // At most three bytes a unit, one for ASCII.
  size_t most = units;
  for (size_t i = 0; i < units; ++i) most += unit(i) < 0x80 ? size_t{0} : size_t{2};
  const size_t start = out->size();
  out->resize(start + most);
  char* to = out->data() + start;
  std::u16string run;
  std::string runUtf8;
  for (size_t i = 0; i < units;) {
    if (unit(i) < 0x80) {
      *to++ = static_cast<char>(unit(i++));
      continue;
    }
    // Anything else a run at a time (a surrogate pair stays within one).
    run.clear();
    for (; i < units && unit(i) >= 0x80; ++i) run.push_back(unit(i));
    runUtf8.clear();
    if (!Utf8FromUtf16(run.data(), run.size(), &runUtf8)) return false;
    to = std::copy(runUtf8.begin(), runUtf8.end(), to);
  }
  out->resize(static_cast<size_t>(to - out->data()));
  return true;
}

// UTF-8 as UTF-16 little-endian bytes; false when it is not well-formed.
bool Utf16LeOfUtf8(std::string_view text, std::string* out) {
  // At most one unit a byte.
  const size_t most = 2 * text.size();
  const size_t start = out->size();
  out->resize(start + most);
  char* to = out->data() + start;
  std::u16string run;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      *to++ = c;
      *to++ = '\0';
      ++i;
      continue;
    }
    // Anything else a run at a time: a well-formed sequence has no ASCII byte in it.
    size_t end = i;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
    run.clear();
    if (!Utf16FromUtf8(text.substr(i, end - i), &run)) return false;
    for (char16_t u : run) {
      *to++ = static_cast<char>(u & 0xFF);
      *to++ = static_cast<char>(u >> 8);
    }
    i = end;
  }
  out->resize(static_cast<size_t>(to - out->data()));
  return true;
}

// Ends the last line: every line of the text then ends in '\n' (a CR before
// it is kept as part of the line).
void EndLastLine(std::string* text) {
  if (!text->empty() && text->back() != '\n') text->push_back('\n');
}

// Buffers the lines of one reading share, so that checking a line allocates
// nothing once they have grown.
struct Scratch {
  std::string joined;     // a value continued over lines, the lines joined
  std::string compact;    // a number or list with blanks inside it, without them
  std::string unescaped;  // a quoted text
  std::u16string wide;
};

// --- Lines ---------------------------------------------------------------------------------

// Reads a quoted text with \\ and \" escapes from the start of s: content
// is what lies between the quotes, escapes and all, and escaped whether
// there are any; on success s is left after the closing quote.
bool ReadQuoted(std::string_view* s, std::string_view* content, bool* escaped) {
  if (s->empty() || s->front() != '"') return false;
  *escaped = false;
  const char* const begin = s->data() + 1;
  const char* const end = s->data() + s->size();
  for (const char* p = begin; p < end; ++p) {
    if (*p == '"') {
      *content = std::string_view(begin, static_cast<size_t>(p - begin));
      s->remove_prefix(static_cast<size_t>(p + 1 - s->data()));
      return true;
    }
    if (*p == '\\') {
      if (++p == end || (*p != '\\' && *p != '"')) return false;
      *escaped = true;
    }
  }
  return false;
}

// What a quoted text read by ReadQuoted stands for.
void Unescape(std::string_view content, bool escaped, std::string* out) {
  if (!escaped) {
    out->assign(content);
    return;
  }
  out->clear();
  for (size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\\') ++i;
    out->push_back(content[i]);
  }
}

bool ReadHexNumber(std::string_view s, uint32_t* value, size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits) return false;
  uint32_t v = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  *value = v;
  return true;
}

// "aa,bb,cc" with blanks and the continuation backslashes already removed;
// the bytes into out when given.
bool ReadHexBytes(std::string_view s, std::vector<uint8_t>* out) {
  if (s.empty()) return true;
  if (out) out->reserve((s.size() + 1) / 3);
  for (size_t i = 0;; i += 3) {
    if (s.size() - i < 2) return false;
    const int high = HexDigit(s[i]);
    const int low = HexDigit(s[i + 1]);
    if (high < 0 || low < 0) return false;
    if (out) out->push_back(static_cast<uint8_t>(high << 4 | low));
    if (i + 2 == s.size()) return true;
    if (s[i + 2] != ',') return false;
  }
}

// The data after '=' of a value, into item when given.
bool ReadData(std::string_view s, RegistryItem* item, Scratch* scratch) {
  if (!s.empty() && s.front() == '"') {
    std::string_view text;
    bool escaped = false;
    if (!ReadQuoted(&s, &text, &escaped) || !s.empty()) return false;
    if (escaped) {
      Unescape(text, true, &scratch->unescaped);
      text = scratch->unescaped;
    }
    const bool ascii = IsAscii(text);
    std::u16string& wide = scratch->wide;
    wide.clear();
    if (!ascii && !Utf16FromUtf8(text, &wide)) return false;
    if (!item) return true;
    item->type = kRegistryString;
    if (ascii) {
      item->data.assign(2 * text.size() + 2, 0);
      for (size_t i = 0; i < text.size(); ++i) item->data[2 * i] = static_cast<uint8_t>(text[i]);
    } else {
      item->data.clear();
      item->data.reserve(2 * wide.size() + 2);
      for (char16_t c : wide) {
        item->data.push_back(static_cast<uint8_t>(c & 0xFF));
        item->data.push_back(static_cast<uint8_t>(c >> 8));
      }
      item->data.insert(item->data.end(), {0, 0});
    }
    return true;
  }
  if (StartsWithText(s, "dword:")) {
    uint32_t v = 0;
    // Always all eight digits: fewer is a number cut off, not a smaller one.
    if (s.size() != 6 + 8 || !ReadHexNumber(s.substr(6), &v, 8)) return false;
    if (item) {
      item->type = kRegistryNumber;
      item->data = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    }
    return true;
  }
  if (StartsWithText(s, "hex:")) {
    if (item) item->type = kRegistryBinary;
    return ReadHexBytes(s.substr(4), item ? &item->data : nullptr);
  }
  if (StartsWithText(s, "hex(")) {
    const size_t close = s.find("):");
    uint32_t type = 0;
    if (close == std::string_view::npos || !ReadHexNumber(s.substr(4, close - 4), &type, 8)) return false;
    if (item) item->type = type;
    return ReadHexBytes(s.substr(close + 2), item ? &item->data : nullptr);
  }
  return false;
}

// A value's lines joined, without the blanks around them: its name, '=',
// its data.
bool ReadValue(std::string_view rest, RegistryItem* item, Scratch* scratch) {
  // A line of nothing but a '\' before a blank one joins into nothing: no
  // name, so no value.
  if (rest.empty()) return false;
  if (rest.front() == '@') {
    if (item) item->name.assign(1, '@');  // not = "@": GCC 12 at -O3 wrongly warns (-Wrestrict) on that
    rest.remove_prefix(1);
  } else {
    std::string_view name;
    bool escaped = false;
    if (!ReadQuoted(&rest, &name, &escaped)) return false;
    if (item) Unescape(name, escaped, &item->name);
  }
  rest = Trimmed(rest);
  if (rest.empty() || rest.front() != '=') return false;
  rest = Trimmed(rest.substr(1));
  if (ReadData(rest, item, scratch)) return true;
  // Spaces matter inside a quoted text; elsewhere they are read past. (Data
  // with a blank in it never reads, so the data is read without its blanks
  // only when it does not read as it is.)
  if ((!rest.empty() && rest.front() == '"') || !HasBlank(rest)) return false;
  std::string& compact = scratch->compact;
  compact.clear();
  for (char c : rest) {
    if (!IsBlank(c)) compact.push_back(c);
  }
  if (item) item->data.clear();
  return ReadData(compact, item, scratch);
}

enum class LineKind { kBlank, kComment, kKey, kValue };

struct Line {
  LineKind kind = LineKind::kBlank;
  std::string_view text;     // as read, without its line end; a value with the lines it continues over
  std::string_view trimmed;  // without the blanks around it (for a continued value, its first line's)
  size_t next = 0;           // where the line after it starts
};

// Where the line at `at` of a text whose every line ends in '\n' lies, and
// its kind as its first and last characters show it.
void SeeLine(std::string_view text, size_t at, Line* line) {
  const char* const base = text.data();
  const char* const begin = base + at;
  const auto* end = static_cast<const char*>(std::memchr(begin, '\n', text.size() - at));
  if (!end) end = base + text.size();  // not reached: every line ends
  // The line as read keeps a CR before its LF, so that it is written back as
  // it was; what it says is without that CR.
  const char* content = end;
  if (content > begin && content[-1] == '\r') --content;
  const char* first = begin;
  while (first < content && IsBlank(*first)) ++first;
  const char* last = content;
  while (last > first && IsBlank(last[-1])) --last;
  line->text = std::string_view(begin, static_cast<size_t>(end - begin));
  line->trimmed = std::string_view(first, static_cast<size_t>(last - first));
  line->next = static_cast<size_t>(end - base) + 1;
  if (first == last) {
    line->kind = LineKind::kBlank;
  } else if (*first == ';') {
    line->kind = LineKind::kComment;
  } else if (*first == '[' && last[-1] == ']' && last - first >= 2) {
    line->kind = LineKind::kKey;
  } else {
    line->kind = LineKind::kValue;
  }
}

// The start of the first key line at or after `from` (a line start) of a
// text whose every line ends in '\n', or the text's size: a '[' with only
// blanks before it on its line, the line seen as a key.
size_t NextKeyLine(std::string_view text, size_t from) {
  const char* const base = text.data();
  const size_t size = text.size();
  Line line;
  while (from < size) {
    const auto* bracket = static_cast<const char*>(std::memchr(base + from, '[', size - from));
    if (!bracket) return size;
    const size_t at = static_cast<size_t>(bracket - base);
    const auto* before = static_cast<const char*>(memrchr(base + from, '\n', at - from));
    const size_t start = before ? static_cast<size_t>(before - base) + 1 : from;
    bool blanks = true;
    for (const char* c = base + start; c < bracket && blanks; ++c) blanks = IsBlank(*c);
    if (blanks) {
      SeeLine(text, start, &line);
      if (line.kind == LineKind::kKey) return start;
    }
    // On from the line after the one the '[' is in.
    const auto* end = static_cast<const char*>(std::memchr(bracket, '\n', size - at));
    from = end ? static_cast<size_t>(end - base) + 1 : size;
  }
  return size;
}

// Reads the line at `at` of a text whose every line ends in '\n': false when
// it is not in the format. A value is read into item when given.
bool ReadLine(std::string_view text, size_t at, Line* line, RegistryItem* item, Scratch* scratch) {
  const char* const base = text.data();
  SeeLine(text, at, line);
  // A key to delete: not something a store holds.
  if (line->kind == LineKind::kKey) return line->trimmed[1] != '-';
  if (line->kind != LineKind::kValue) {
    if (item) {
      item->isValue = false;
      item->text = line->text;
    }
    return true;
  }
  // A value, its hex list perhaps continued over lines ending in '\'.
  std::string_view joined = line->trimmed;
  if (joined.back() == '\\' && line->next < text.size()) {
    std::string& lines = scratch->joined;
    lines.assign(joined);
    while (!lines.empty() && lines.back() == '\\' && line->next < text.size()) {
      lines.pop_back();
      const char* const from = base + line->next;
      const auto* to = static_cast<const char*>(std::memchr(from, '\n', text.size() - line->next));
      if (!to) to = base + text.size();
      const char* content = to;
      if (content > from && content[-1] == '\r') --content;
      lines += Trimmed(std::string_view(from, static_cast<size_t>(content - from)));
      line->next = static_cast<size_t>(to - base) + 1;
    }
    joined = lines;
    line->text = text.substr(at, line->next - 1 - at);
  }
  if (item) {
    item->isValue = true;
    item->text = line->text;
  }
  return ReadValue(joined, item, scratch);
}

// --- Formatting -------------------------------------------------------------------------

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string HexList(const std::vector<uint8_t>& data) {
  std::string out;
  char byte[4];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : ",%02x", data[i]);
    out += byte;
  }
  return out;
}

// A string value as text when that gives back exactly its bytes: whole
// characters, one zero at the end and none before it, nothing else that
// the text form cannot carry.
bool StringAsText(const std::vector<uint8_t>& data, std::string* text) {
  if (data.size() < 2 || data.size() % 2 != 0) return false;
  std::u16string wide;
  for (size_t i = 0; i + 1 < data.size(); i += 2) wide.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  if (wide.back() != 0) return false;
  wide.pop_back();
  for (char16_t c : wide) {
    if (c == 0 || c == u'\n' || c == u'\r') return false;
  }
  return Utf8FromUtf16(wide.data(), wide.size(), text);
}

std::string ValueText(std::string_view name, uint32_t type, const std::vector<uint8_t>& data) {
  std::string out = name == "@" ? std::string("@") : Quoted(name);
  out += '=';
  std::string text;
  char head[24];
  if (type == kRegistryString && StringAsText(data, &text)) {
    out += Quoted(text);
  } else if (type == kRegistryNumber && data.size() == 4) {
    std::snprintf(head, sizeof head, "dword:%08x",
                  static_cast<unsigned>(uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                                        uint32_t{data[3]} << 24));
    out += head;
  } else if (type == kRegistryBinary) {
    out += "hex:" + HexList(data);
  } else {
    std::snprintf(head, sizeof head, "hex(%x):", static_cast<unsigned>(type));
    out += head + HexList(data);
  }
  return out;
}

}  // namespace

// --- Sections ---------------------------------------------------------------------------------

const std::vector<RegistryItem>& RegistrySectionAccess::Items(const RegistrySection& section) {
  if (section.items_) return *section.items_;
  section.items_.emplace();
  if (!section.source_) return *section.items_;
  // Lines checked when the document was read read the same now.
  const std::string_view text = std::string_view(*section.source_).substr(0, section.end_);
  Scratch scratch;
  Line line;
  for (size_t at = section.begin_; at < text.size(); at = line.next) {
    RegistryItem item;
    if (!ReadLine(text, at, &line, &item, &scratch)) {
      // Only a document read without checking every line has such a line.
      section.broken_ = true;
      break;
    }
    section.items_->push_back(std::move(item));
  }
  return *section.items_;
}

const std::vector<RegistryItem>& RegistryItems(const RegistrySection& section) {
  return RegistrySectionAccess::Items(section);
}

bool RegistrySectionReads(const RegistrySection& section) {
  RegistrySectionAccess::Items(section);
  return !RegistrySectionAccess::Broken(section);
}

std::vector<RegistryItem>& ChangeRegistryItems(RegistrySection* section) {
  return RegistrySectionAccess::Change(section);
}

// --- The format -----------------------------------------------------------------------------

std::optional<RegistryDocument> ParseRegistry(std::string_view text, RegistryCheck check) {
  return ParseRegistry(std::string(text), check);
}

std::optional<RegistryDocument> ParseRegistry(std::string&& text, RegistryCheck check) {
  RegistryDocument document;
  std::string lines;
  if (std::string_view(text).substr(0, 2) == kUtf16Mark) {
    // UTF-16 little-endian: read as its UTF-8.
    if (text.size() % 2 != 0) return std::nullopt;
    if (!Utf8OfUtf16Le(std::string_view(text).substr(2), &lines) || lines.substr(0, 3) == kUtf8Mark) {
      return std::nullopt;
    }
    document.utf16 = true;
    document.crlf = true;
  } else {
    if (std::string_view(text).substr(0, 3) == kUtf8Mark) text.erase(0, 3);
    // The text itself: a large file is not copied.
    lines = std::move(text);
    const size_t firstEnd = lines.find('\n');
    document.crlf = firstEnd != std::string::npos && firstEnd > 0 && lines[firstEnd - 1] == '\r';
  }
  EndLastLine(&lines);
  const auto source = std::make_shared<const std::string>(std::move(lines));
  const std::string_view all = *source;

  size_t at = 0;
  for (;; at = all.find('\n', at) + 1) {
    if (at == all.size()) return document;  // an empty file: no keys yet
    const std::string_view first = Trimmed(WithoutCr(all.substr(at, all.find('\n', at) - at)));
    if (first.empty()) continue;
    if (first != kVersionLine) return std::nullopt;
    at = all.find('\n', at) + 1;
    break;
  }
  Scratch scratch;
  Line line;
  for (; at < all.size(); at = line.next) {
    if (check == RegistryCheck::kEveryLine) {
      if (!ReadLine(all, at, &line, nullptr, &scratch)) return std::nullopt;
    } else {
      // Only where the keys are: a line of a value continued over lines
      // never looks like one. Past the first key, the lines in between are
      // not looked at.
      if (!document.sections.empty()) at = NextKeyLine(all, at);
      if (at == all.size()) break;
      SeeLine(all, at, &line);
    }
    switch (line.kind) {
      case LineKind::kKey:
        if (!document.sections.empty()) RegistrySectionAccess::SetEnd(&document.sections.back(), at);
        document.sections.push_back(RegistrySectionAccess::Read(
            std::string(line.trimmed.substr(1, line.trimmed.size() - 2)), std::string(line.text), source, line.next));
        break;
      case LineKind::kBlank:
      case LineKind::kComment:
        if (document.sections.empty()) document.preamble.emplace_back(line.text);
        break;
      case LineKind::kValue:
        if (document.sections.empty()) return std::nullopt;
        break;
    }
  }
  if (!document.sections.empty()) RegistrySectionAccess::SetEnd(&document.sections.back(), all.size());
  return document;
}

std::string FormatRegistry(const RegistryDocument& document) {
  // The lines the document makes end as the file's did; the lines read
  // keep their own CR.
  const std::string_view cr = document.crlf ? "\r" : "";
  size_t size = kVersionLine.size() + 2;
  for (const std::string& line : document.preamble) size += line.size() + 1;
  for (const RegistrySection& section : document.sections) {
    size += section.line.size() + section.path.size() + 4;
    if (const std::optional<std::string_view> body = RegistrySectionAccess::Unchanged(section)) {
      size += body->size();
    } else {
      for (const RegistryItem& item : RegistryItems(section)) size += item.text.size() + 1;
    }
  }
  std::string out;
  out.reserve(size);
  out += kVersionLine;
  out += cr;
  out += '\n';
  for (const std::string& line : document.preamble) {
    out += line;
    out += '\n';
  }
  for (const RegistrySection& section : document.sections) {
    if (section.line.empty()) {
      out += '[';
      out += section.path;
      out += ']';
      out += cr;
    } else {
      out += section.line;
    }
    out += '\n';
    if (const std::optional<std::string_view> body = RegistrySectionAccess::Unchanged(section)) {
      out += *body;  // every line of it ends in '\n'
    } else {
      for (const RegistryItem& item : RegistryItems(section)) {
        out += item.text;
        out += '\n';
      }
    }
  }
  if (!document.utf16) return out;
  // As the registry editor writes it: a byte-order mark, UTF-16
  // little-endian (its lines end in CR LF as they were read, or were set).
  std::string bytes(kUtf16Mark);
  if (!Utf16LeOfUtf8(out, &bytes)) return out;  // a name set that is not UTF-8
  return bytes;
}

bool SetRegistryItem(RegistryDocument* document, std::string_view path, std::string_view name, uint32_t type,
                     const std::vector<uint8_t>& data) {
  RegistrySection* section = nullptr;
  for (RegistrySection& s : document->sections) {
    if (SameText(s.path, path)) {
      section = &s;
      break;
    }
  }
  if (section) {
    const std::vector<RegistryItem>& items = RegistryItems(*section);
    for (size_t i = 0; i < items.size(); ++i) {
      if (!items[i].isValue || !SameText(items[i].name, name)) continue;
      if (items[i].type == type && items[i].data == data) return false;  // stored so already
      RegistryItem& existing = ChangeRegistryItems(section)[i];
      existing.name = name;
      existing.type = type;
      existing.data = data;
      existing.text = ValueText(name, type, data);
      if (document->crlf) existing.text.push_back('\r');
      return true;
    }
  } else {
    // A new key, after a blank line as the format has them.
    const bool blankBefore = document->sections.empty()
                                 ? !document->preamble.empty() && BlankLine(document->preamble.back())
                                 : !RegistryItems(document->sections.back()).empty() &&
                                       BlankLine(RegistryItems(document->sections.back()).back().text);
    if (!blankBefore) {
      // Built by appending: GCC 12 at -O3 wrongly warns (-Wrestrict) on a
      // string assigned from a choice of two literals.
      std::string blank;
      if (document->crlf) blank.push_back('\r');
      if (document->sections.empty()) {
        document->preamble.push_back(std::move(blank));
      } else {
        ChangeRegistryItems(&document->sections.back()).emplace_back().text = std::move(blank);
      }
    }
    document->sections.push_back(RegistrySectionAccess::Added(std::string(path)));
    section = &document->sections.back();
  }
  RegistryItem item;
  item.isValue = true;
  item.name = name;
  item.type = type;
  item.data = data;
  item.text = ValueText(name, type, data);
  if (document->crlf) item.text.push_back('\r');
  std::vector<RegistryItem>& items = ChangeRegistryItems(section);
  // After the key's last value, before the blank lines that end it.
  auto at = items.end();
  while (at != items.begin() && !(at - 1)->isValue) --at;
  if (at == items.begin()) {
    while (at != items.end() && !at->isValue && !BlankLine(at->text)) ++at;
  }
  items.insert(at, std::move(item));
  return true;
}

// --- Files cut short ----------------------------------------------------------------------

namespace {

// Where the line a UTF-8 text is cut inside starts (with the lines before it
// that it continues), when that line could still become a value, a key or
// the version line; nothing otherwise. charCut: the text's last character
// is cut in two (a UTF-16 text), so the text has not ended with its last
// line end, and a line of nothing but blanks so far may still become
// anything.
std::optional<size_t> CutLineStart(std::string_view text, bool charCut) {
  if (!charCut && (text.empty() || text.back() == '\n')) return std::nullopt;
  std::string_view body = text;
  if (body.substr(0, 3) == kUtf8Mark) body.remove_prefix(3);
  if (body.find('\n') == std::string_view::npos) {
    // Only the start of the version line.
    if (body.size() < kVersionLine.size() && kVersionLine.substr(0, body.size()) == body) return 0;
    return std::nullopt;
  }
  // The last line, with the lines before it that it continues.
  size_t start = text.rfind('\n') + 1;
  while (start >= 2) {
    const size_t end = start - 1;  // the line end of the line before
    const size_t lineEnd = text.rfind('\n', end - 1);
    const size_t from = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
    std::string_view previous = text.substr(from, end - from);
    if (!previous.empty() && previous.back() == '\r') previous.remove_suffix(1);
    previous = Trimmed(previous);
    if (from == 0 || previous.empty() || previous.back() != '\\') break;
    start = from;
  }
  const std::string_view last = Trimmed(text.substr(start));
  if (last.empty() ? !charCut : last.front() != '"' && last.front() != '@' && last.front() != '[') {
    return std::nullopt;
  }
  return start;
}

// How many UTF-16 units the UTF-8 text is.
size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) != 0x80) ++units;
    if ((b & 0xF8) == 0xF0) ++units;  // a surrogate pair
  }
  return units;
}

}  // namespace

std::optional<size_t> WholePartOfCutFile(std::string_view text) {
  if (text.substr(0, 2) != kUtf16Mark) {
    const std::optional<size_t> start = CutLineStart(text, false);
    if (!start || !ParseRegistry(text.substr(0, *start))) return std::nullopt;
    return start;
  }
  // UTF-16: the whole characters read as UTF-8, then the length of the whole
  // part counted back in bytes.
  size_t whole = text.size() - text.size() % 2;
  bool charCut = whole != text.size();
  if (whole >= 4) {
    const auto lastUnit =
        static_cast<char16_t>(static_cast<uint8_t>(text[whole - 2]) | static_cast<uint8_t>(text[whole - 1]) << 8);
    if (lastUnit >= 0xD800 && lastUnit < 0xDC00) {
      whole -= 2;  // the first half of a pair
      charCut = true;
    }
  }
  std::string utf8;
  if (!Utf8OfUtf16Le(text.substr(2, whole - 2), &utf8)) return std::nullopt;
  const std::optional<size_t> start = CutLineStart(utf8, charCut);
  if (!start) return std::nullopt;
  if (*start == 0) return 0;
  const size_t bytes = kUtf16Mark.size() + 2 * Utf16Length(std::string_view(utf8).substr(0, *start));
  if (!ParseRegistry(text.substr(0, bytes))) return std::nullopt;
  return bytes;
}

bool SameRegistryName(std::string_view a, std::string_view b) { return SameText(a, b); }
