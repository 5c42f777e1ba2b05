#pragma once
// The registry export format, as the store's file holds it:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Brantholm\Quenzil]
//   "FontName"="David CLM"
//   "Lesson"=dword:00000005
//   "Bookmarks"=hex:01,00,02,00
//
// UTF-8, LF or CRLF line ends; or UTF-16 little-endian with a byte-order
// mark (the registry editor's own export), which is written back the same
// way with CRLF line ends. Blanks and tabs around key and value lines, and
// lines of nothing but blanks, are allowed as a person editing leaves them.
// Strings (type 1) are written as "text" with \ and " escaped when they are
// well-formed and end in one zero character; any other value is written as
// hex(type): bytes, so that every type is kept exactly. Lines and sections
// the program does not touch are written back as they were read. Key paths
// and value names compare without regard to case. A number (dword:) has all
// eight of its digits.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line of a section, or one value with the lines it was read from.
struct RegistryItem {
  bool isValue = false;
  std::string name;  // the value's name, unescaped; "@" is the default value
  uint32_t type = 0;
  std::vector<uint8_t> data;
  std::string text;  // as read (a value continued over lines keeps all of them), without the last line end
};

// A key and the lines after it. A file holds the keys of other programs as
// well, many of them: a section read from a file keeps the text of its lines
// and reads them into items only when they are asked for (RegistryItems), and
// is written back by copying that text while nothing in it has been set.
class RegistrySection {
 public:
  std::string path;  // between the brackets, as read
  std::string line;  // the key's line as read (blanks and all); empty for a key added

 private:
  friend struct RegistrySectionAccess;
  // The document's text (UTF-8, each line ended by one '\n') and where the
  // section's lines lie in it; no text for a key added.
  std::shared_ptr<const std::string> source_;
  size_t begin_ = 0;
  size_t end_ = 0;
  // The lines as items, once read; once changed, the section is written from them.
  mutable std::optional<std::vector<RegistryItem>> items_;
  bool changed_ = false;
};

struct RegistryDocument {
  bool utf16 = false;                 // read as UTF-16 with a byte-order mark, and written so
  std::vector<std::string> preamble;  // lines after the version line, before the first section
  std::vector<RegistrySection> sections;
};

// Parses a file's text; nothing when it is not in the format. Every line is
// checked; the values of a section are read into items when first asked for.
std::optional<RegistryDocument> ParseRegistry(std::string_view text);

// The lines of a section after its key line, read from the text on the first
// call (which is why a document must not be read from two threads at once).
const std::vector<RegistryItem>& RegistryItems(const RegistrySection& section);

// The lines of a section to change: the section is then written from them.
std::vector<RegistryItem>& ChangeRegistryItems(RegistrySection* section);

// The text of a document: the version line, then everything as read, values
// set since written anew.
std::string FormatRegistry(const RegistryDocument& document);

// Sets a value in a document, adding the section and the value when they
// are missing; whether the document changed. A value already stored with
// that type and those bytes (whatever the spelling of its line or the case
// of its name) is left as it is, and so is the text the document writes.
bool SetRegistryItem(RegistryDocument* document, std::string_view path, std::string_view name, uint32_t type,
                     const std::vector<uint8_t>& data);

// When the text ends inside a line that the rest of that line could still
// make a value, a key or the version line (no line end after it, and what
// comes before it reads), the length of the part before that line; nothing
// otherwise. A program saving the file in place leaves such a text while it
// writes. A UTF-16 text is cut inside a line also when it ends inside a
// character (an odd length, or the first half of a surrogate pair); the
// length is in bytes of the text given.
std::optional<size_t> WholePartOfCutFile(std::string_view text);

// Whether two key paths or value names are the same, case aside.
bool SameRegistryName(std::string_view a, std::string_view b);
