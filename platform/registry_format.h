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
// UTF-8 with LF or CRLF line ends, or UTF-16 little-endian with a
// byte-order mark (the registry editor's own export, CRLF). Each line read
// is written back with the line end it had; a line the document makes (a
// value set, a key added) ends as the file's first line did. Blanks and tabs
// around key and value lines, and lines of nothing but blanks, are allowed
// as a person editing leaves them.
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
  std::string
      text;  // as read (a value continued over lines keeps all of them), without its last LF (a CR before it stays)
};

// A key and the lines after it. A file holds the keys of other programs as
// well, many of them: a section read from a file keeps the text of its lines
// and reads them into items only when they are asked for (RegistryItems), and
// is written back by copying that text while nothing in it has been set.
class RegistrySection {
 public:
  std::string path;  // between the brackets, as read
  std::string line;  // the key's line as read (blanks, and the CR of a CR LF, and all); empty for a key added

 private:
  friend struct RegistrySectionAccess;
  // The document's text (UTF-8, each line ended by one '\n') and where the
  // section's lines lie in it; no text for a key added.
  std::shared_ptr<const std::string> source_;
  size_t begin_ = 0;
  size_t end_ = 0;
  // The lines as items, once read; once changed, the section is written from them.
  mutable std::optional<std::vector<RegistryItem>> items_;
  mutable bool broken_ = false;  // a line does not read (found as the items were read)
  bool changed_ = false;
};

struct RegistryDocument {
  bool utf16 = false;                 // read as UTF-16 with a byte-order mark, and written so
  bool crlf = false;                  // its first line ended in CR LF: the lines it makes end so (UTF-16 always)
  std::vector<std::string> preamble;  // lines after the version line, before the first section (as item text)
  std::vector<RegistrySection> sections;
};

// How much of a text ParseRegistry checks.
enum class RegistryCheck {
  kEveryLine,     // every line is in the format, or the text is not read
  kKeysWhenRead,  // the version line and where the keys are; a key's lines
                  // are checked when its values are read (RegistrySectionReads)
};

// Parses a file's text; nothing when it is not in the format. The values of
// a section are read into items when first asked for. A store shared with
// other programs reads with kKeysWhenRead: the keys it does not read are
// written back as their text was, whatever it holds, and cost no more than
// finding where they are.
std::optional<RegistryDocument> ParseRegistry(std::string_view text, RegistryCheck check = RegistryCheck::kEveryLine);
inline std::optional<RegistryDocument> ParseRegistry(const char* text,
                                                     RegistryCheck check = RegistryCheck::kEveryLine) {
  return ParseRegistry(std::string_view(text), check);
}
// The same, taking the text over rather than copying it (a large file's).
std::optional<RegistryDocument> ParseRegistry(std::string&& text, RegistryCheck check = RegistryCheck::kEveryLine);

// The lines of a section after its key line, read from the text on the first
// call (which is why a document must not be read from two threads at once).
const std::vector<RegistryItem>& RegistryItems(const RegistrySection& section);

// Whether every line of a section is in the format. Only a document parsed
// with kKeysWhenRead may have a section whose lines do not read; its items
// then hold the lines before the first that does not, and it must not be
// changed.
bool RegistrySectionReads(const RegistrySection& section);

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
