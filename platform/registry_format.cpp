// The registry export format: parsing a file's text into sections and
// values, writing it back, and setting a value in it.
//
// Sections: text helpers; parsing; formatting; files cut short; the format.
#include "platform/registry_format.h"

#include <cstdio>

#include "platform/registry.h"
#include "platform/utf.h"

namespace {

constexpr std::string_view kVersionLine = "Windows Registry Editor Version 5.00";

// --- Text helpers ----------------------------------------------------------------------

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

std::vector<uint8_t> BytesOfUtf16(const std::u16string& s) {
  std::vector<uint8_t> bytes;
  for (char16_t c : s) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

// --- Parsing -------------------------------------------------------------------------

// Reads a quoted text with \\ and \" escapes from the start of s; on success
// s is left after the closing quote.
bool ReadQuoted(std::string_view* s, std::string* out) {
  if (s->empty() || s->front() != '"') return false;
  for (size_t i = 1; i < s->size(); ++i) {
    const char c = (*s)[i];
    if (c == '"') {
      s->remove_prefix(i + 1);
      return true;
    }
    if (c == '\\') {
      if (++i >= s->size() || ((*s)[i] != '\\' && (*s)[i] != '"')) return false;
      out->push_back((*s)[i]);
    } else {
      out->push_back(c);
    }
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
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

// "aa,bb,cc" with spaces and the continuation backslashes already removed.
bool ReadHexBytes(std::string_view s, std::vector<uint8_t>* out) {
  if (s.empty()) return true;
  size_t start = 0;
  for (;;) {
    const size_t comma = s.find(',', start);
    const std::string_view item = s.substr(start, comma == std::string_view::npos ? s.npos : comma - start);
    uint32_t byte = 0;
    if (item.size() != 2 || !ReadHexNumber(item, &byte, 2)) return false;
    out->push_back(static_cast<uint8_t>(byte));
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

// The data after '=' of a value.
bool ReadData(std::string_view s, RegistryItem* item) {
  if (!s.empty() && s.front() == '"') {
    std::string text;
    if (!ReadQuoted(&s, &text) || !s.empty()) return false;
    std::u16string wide;
    if (!Utf16FromUtf8(text, &wide)) return false;
    wide.push_back(0);
    item->type = kRegistryString;
    item->data = BytesOfUtf16(wide);
    return true;
  }
  if (StartsWithText(s, "dword:")) {
    uint32_t v = 0;
    // Always all eight digits: fewer is a number cut off, not a smaller one.
    if (s.size() != 6 + 8 || !ReadHexNumber(s.substr(6), &v, 8)) return false;
    item->type = kRegistryNumber;
    item->data = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
    return true;
  }
  if (StartsWithText(s, "hex:")) {
    item->type = kRegistryBinary;
    return ReadHexBytes(s.substr(4), &item->data);
  }
  if (StartsWithText(s, "hex(")) {
    const size_t close = s.find("):");
    if (close == std::string_view::npos || !ReadHexNumber(s.substr(4, close - 4), &item->type, 8)) return false;
    return ReadHexBytes(s.substr(close + 2), &item->data);
  }
  return false;
}

bool IsBlankOrComment(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == ';';
}

std::string_view Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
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

// --- The format -----------------------------------------------------------------------------

std::optional<RegistryDocument> ParseRegistry(std::string_view text) {
  if (text.substr(0, 2) == "\xFF\xFE") {
    // UTF-16 little-endian: read as its UTF-8.
    if (text.size() % 2 != 0) return std::nullopt;
    std::u16string wide;
    for (size_t i = 2; i < text.size(); i += 2) {
      wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(text[i]) | static_cast<uint8_t>(text[i + 1]) << 8));
    }
    std::string utf8;
    if (!Utf8FromUtf16(wide.data(), wide.size(), &utf8) || utf8.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
    std::optional<RegistryDocument> document = ParseRegistry(utf8);
    if (document) document->utf16 = true;
    return document;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  RegistryDocument document;
  size_t i = 0;
  while (i < lines.size() && Trimmed(lines[i]).empty()) ++i;
  if (i == lines.size()) return document;  // an empty file: no keys yet
  if (Trimmed(lines[i]) != kVersionLine) return std::nullopt;
  for (++i; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string_view trimmed = Trimmed(line);
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      if (trimmed[1] == '-') return std::nullopt;  // a key to delete: not something a store holds
      document.sections.push_back({std::string(trimmed.substr(1, trimmed.size() - 2)), std::string(line), {}});
      continue;
    }
    if (IsBlankOrComment(line)) {
      RegistryItem raw;
      raw.text = line;
      if (document.sections.empty()) {
        document.preamble.emplace_back(line);
      } else {
        document.sections.back().items.push_back(std::move(raw));
      }
      continue;
    }
    if (document.sections.empty()) return std::nullopt;
    // A value, its hex list perhaps continued over lines ending in '\'.
    RegistryItem item;
    item.isValue = true;
    item.text = line;
    std::string joined(trimmed);
    while (!joined.empty() && joined.back() == '\\' && i + 1 < lines.size()) {
      joined.pop_back();
      joined += Trimmed(lines[++i]);
      item.text += '\n';
      item.text += lines[i];
    }
    std::string_view rest = joined;
    // A line of nothing but a '\' before a blank one joins into nothing: no
    // name, so no value.
    if (rest.empty()) return std::nullopt;
    if (rest.front() == '@') {
      item.name.assign(1, '@');  // not = "@": GCC 12 at -O3 wrongly warns (-Wrestrict) on that
      rest.remove_prefix(1);
    } else if (!ReadQuoted(&rest, &item.name)) {
      return std::nullopt;
    }
    rest = Trimmed(rest);
    if (rest.empty() || rest.front() != '=') return std::nullopt;
    rest = Trimmed(rest.substr(1));
    std::string data;
    for (char c : rest) {
      if (c != ' ' && c != '\t') data.push_back(c);
    }
    // Spaces matter inside a quoted text.
    if (!ReadData(!rest.empty() && rest.front() == '"' ? rest : std::string_view(data), &item)) return std::nullopt;
    document.sections.back().items.push_back(std::move(item));
  }
  return document;
}

std::string FormatRegistry(const RegistryDocument& document) {
  std::string out(kVersionLine);
  out += '\n';
  for (const std::string& line : document.preamble) out += line + '\n';
  for (const RegistrySection& section : document.sections) {
    out += section.line.empty() ? '[' + section.path + ']' : section.line;
    out += '\n';
    for (const RegistryItem& item : section.items) out += item.text + '\n';
  }
  if (!document.utf16) return out;
  // As the registry editor writes it: a byte-order mark, UTF-16
  // little-endian, CRLF line ends.
  std::u16string wide;
  std::string crlf;
  for (char c : out) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  if (!Utf16FromUtf8(crlf, &wide)) return out;  // every line came from valid text: not reached
  std::string bytes = "\xFF\xFE";
  for (char16_t c : wide) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

void SetRegistryItem(RegistryDocument* document, std::string_view path, std::string_view name, uint32_t type,
                     const std::vector<uint8_t>& data) {
  RegistrySection* section = nullptr;
  for (RegistrySection& s : document->sections) {
    if (SameText(s.path, path)) {
      section = &s;
      break;
    }
  }
  if (!section) {
    // A new key, after a blank line as the format has them.
    const bool blankBefore = document->sections.empty()
                                 ? !document->preamble.empty() && Trimmed(document->preamble.back()).empty()
                                 : !document->sections.back().items.empty() &&
                                       Trimmed(document->sections.back().items.back().text).empty();
    if (!blankBefore) {
      if (document->sections.empty()) {
        document->preamble.emplace_back();
      } else {
        document->sections.back().items.emplace_back();
      }
    }
    document->sections.push_back({std::string(path), {}, {}});
    section = &document->sections.back();
  }
  RegistryItem item;
  item.isValue = true;
  item.name = name;
  item.type = type;
  item.data = data;
  item.text = ValueText(name, type, data);
  for (RegistryItem& existing : section->items) {
    if (existing.isValue && SameText(existing.name, name)) {
      existing = std::move(item);
      return;
    }
  }
  // After the key's last value, before the blank lines that end it.
  auto at = section->items.end();
  while (at != section->items.begin() && !(at - 1)->isValue) --at;
  if (at == section->items.begin()) {
    while (at != section->items.end() && !at->isValue && !Trimmed(at->text).empty()) ++at;
  }
  section->items.insert(at, std::move(item));
}

// --- Files cut short ----------------------------------------------------------------------

// When the text ends inside a line that the rest of that line could still
// make a value, a key or the version line (no line end after it, and what
// comes before it reads), the length of the part before that line; nothing
// otherwise. A program saving the file in place leaves such a text while it
// writes.
std::optional<size_t> WholePartOfCutFile(std::string_view text) {
  if (text.empty() || text.back() == '\n') return std::nullopt;
  std::string_view body = text;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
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
  if (last.empty() || (last.front() != '"' && last.front() != '@' && last.front() != '[')) return std::nullopt;
  if (!ParseRegistry(text.substr(0, start))) return std::nullopt;
  return start;
}

bool SameRegistryName(std::string_view a, std::string_view b) { return SameText(a, b); }
