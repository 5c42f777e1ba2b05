// The registry export format on its own: setting a value the document holds
// already leaves it and its text alone, and a UTF-16 file cut inside a line
// is known as one, as a UTF-8 file is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_format.h"

namespace {

using Bytes = std::vector<uint8_t>;

// UTF-16 little-endian bytes of a text, with the byte-order mark.
std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// The UTF-8 of a text that is all ASCII.
std::string Ascii(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(static_cast<char>(c));
  return out;
}

Bytes Wide(std::u16string_view s) {
  Bytes bytes;
  for (char16_t c : s) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

const RegistryItem* FindValue(const RegistryDocument& document, std::string_view path, std::string_view name) {
  for (const RegistrySection& section : document.sections) {
    if (!SameRegistryName(section.path, path)) continue;
    for (const RegistryItem& item : RegistryItems(section)) {
      if (item.isValue && SameRegistryName(item.name, name)) return &item;
    }
    return nullptr;
  }
  return nullptr;
}

// Values spelled as a person or another program may leave them: the
// document writes them back as they are while nothing changes them.
constexpr char16_t kStored[] =
    u"Windows Registry Editor Version 5.00\r\n"
    u"\r\n"
    u"[HKEY_CURRENT_USER\\Software\\Other]\r\n"
    u"\"Lesson\"=dword:00000003\r\n"
    u"\r\n"
    u"[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\r\n"
    u"\"Lesson\"=dword:0000000A\r\n"
    u"  \"FontName\" = \"David \\\"CLM\\\"\"  \r\n"
    u"\"Bookmarks\"=hex:01,00,\\\r\n"
    u"  02,00\r\n"
    u"\"Letter\"=hex(1):d0,05,00,00\r\n"
    u"@=\"\u05D0\"\r\n"
    u"\"Path\"=HEX(2):25,00,00,00\r\n";

TEST(RegistryFormatSet, AValueStoredAlreadyLeavesTheDocumentAndItsTextAsTheyWere) {
  const std::string program = "HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil";
  const struct {
    const char* what;
    std::string path;
    std::string name;
    uint32_t type;
    Bytes data;
    bool changes;
  } cases[] = {
      {"a number spelled with capitals", program, "Lesson", kRegistryNumber, {10, 0, 0, 0}, false},
      {"the name in other case", program, "LESSON", kRegistryNumber, {10, 0, 0, 0}, false},
      {"the key in other case",
       "hkey_current_user\\software\\brantholm\\quenzil",
       "Lesson",
       kRegistryNumber,
       {10, 0, 0, 0},
       false},
      {"a text with escapes and blanks around", program, "FontName", kRegistryString, Wide(u"David \"CLM\""), false},
      {"a list over two lines", program, "Bookmarks", kRegistryBinary, {1, 0, 2, 0}, false},
      {"a text written as a list", program, "Letter", kRegistryString, Wide(u"\u05D0"), false},
      {"the default value", program, "@", kRegistryString, Wide(u"\u05D0"), false},
      {"a type in capitals", program, "Path", 2, {0x25, 0, 0, 0}, false},
      {"another number", program, "Lesson", kRegistryNumber, {11, 0, 0, 0}, true},
      {"the same bytes as another type", program, "Lesson", kRegistryBinary, {10, 0, 0, 0}, true},
      {"one byte more", program, "Bookmarks", kRegistryBinary, {1, 0, 2, 0, 0}, true},
      {"a value the key lacks", program, "New", kRegistryNumber, {10, 0, 0, 0}, true},
      {"a key the file lacks", program + "\\Below", "Lesson", kRegistryNumber, {10, 0, 0, 0}, true},
      {"the value of the other key",
       "HKEY_CURRENT_USER\\Software\\Other",
       "Lesson",
       kRegistryNumber,
       {10, 0, 0, 0},
       true},
  };
  for (const bool utf16 : {false, true}) {
    const std::string file = utf16 ? Utf16File(kStored) : [] {
      std::u16string text(kStored);
      std::string utf8;
      for (char16_t c : text) {
        if (c == u'\u05D0') {
          utf8 += "\xD7\x90";
        } else {
          utf8.push_back(static_cast<char>(c));
        }
      }
      return utf8;
    }();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (utf16 ? ", UTF-16" : ", UTF-8"));
      std::optional<RegistryDocument> document = ParseRegistry(file);
      ASSERT_TRUE(document.has_value());
      const std::string before = FormatRegistry(*document);
      const RegistryItem* stored = FindValue(*document, c.path, c.name);
      const std::string line = stored ? stored->text : "";
      EXPECT_EQ(SetRegistryItem(&*document, c.path, c.name, c.type, c.data), c.changes);
      const std::string after = FormatRegistry(*document);
      if (c.changes) {
        EXPECT_NE(after, before);
      } else {
        EXPECT_EQ(after, before) << "not a byte of the text changes";
        ASSERT_NE(FindValue(*document, c.path, c.name), nullptr);
        EXPECT_EQ(FindValue(*document, c.path, c.name)->text, line) << "the line keeps its spelling";
      }
      // Either way the value reads back from the text written.
      std::optional<RegistryDocument> again = ParseRegistry(after);
      ASSERT_TRUE(again.has_value());
      const RegistryItem* read = FindValue(*again, c.path, c.name);
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->type, c.type);
      EXPECT_EQ(read->data, c.data);
    }
  }
}

// A program saving the file in place leaves it cut inside a line for a
// moment; in UTF-16 the cut may also fall inside a character. Such a file is
// known as cut, and the part before the cut line is read, as in UTF-8.
TEST(RegistryFormatCut, AUtf16FileCutInsideALineIsKnownAsCutAsAUtf8OneIs) {
  const std::u16string head =
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\r\n"
      u"\"Other\"=\"kept\"\r\n";
  const struct {
    const char* what;
    std::u16string whole;    // the lines before the cut line
    std::u16string cutLine;  // what there is of the cut line (with the lines it continues)
  } cases[] = {
      {"a number", head, u"\"FontAsciiBase\"=dword:000005"},
      {"a text", head, u"\"FontName\"=\"Dav"},
      {"a name", head, u"\"FontAsc"},
      {"a list of bytes over lines", head, u"\"Bookmarks\"=hex:01,00,\\\r\n  02,"},
      {"a key", head + u"\r\n", u"[HKEY_CURRENT_USER\\Softw"},
      {"a value without its line end", head, u"\"FontAsciiBase\"=dword:00000005"},
      {"the version line", u"", u"Windows Registry Ed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t utf8Whole = Ascii(c.whole).size();
    EXPECT_EQ(WholePartOfCutFile(Ascii(c.whole + c.cutLine)), utf8Whole) << "UTF-8";
    const size_t utf16Whole = c.whole.empty() ? 0 : Utf16File(c.whole).size();
    const std::string utf16 = Utf16File(c.whole + c.cutLine);
    EXPECT_EQ(WholePartOfCutFile(utf16), utf16Whole) << "UTF-16, cut between characters";
    EXPECT_EQ(WholePartOfCutFile(utf16 + "0"), utf16Whole) << "UTF-16, cut inside the next character";
    if (utf16Whole > 0) {
      std::optional<RegistryDocument> part = ParseRegistry(utf16.substr(0, utf16Whole));
      ASSERT_TRUE(part.has_value());
      EXPECT_TRUE(part->utf16);
      ASSERT_NE(FindValue(*part, "HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil", "Other"), nullptr);
    }
  }
  const size_t headBytes = Utf16File(head).size();
  // Inside a character: the first unit of a pair, one byte of a unit, half a line end.
  EXPECT_EQ(WholePartOfCutFile(Utf16File(head + u"\"FontName\"=\"\xD83D")), headBytes);
  EXPECT_EQ(WholePartOfCutFile(Utf16File(head + u"\"FontName\"=\"\xD83D\xDCD6\"").substr(0, headBytes + 27)),
            headBytes);
  EXPECT_EQ(WholePartOfCutFile(Utf16File(head + u"\"Lesson\"=dword:00000005\r\n").substr(0, headBytes + 49)),
            headBytes);
  EXPECT_EQ(WholePartOfCutFile(Utf16File(head) + "\""), headBytes) << "the first byte of a line";

  // Not cut: a whole file, a last line that could never read, a part before
  // the cut that does not read.
  const struct {
    const char* what;
    std::u16string text;
  } whole[] = {
      {"a whole file", head},
      {"loose text", head + u"loose te"},
      {"a value before any key", u"Windows Registry Editor Version 5.00\r\n\"a\"=\"b\"\r\n\"c\"=dwo"},
  };
  for (const auto& c : whole) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WholePartOfCutFile(Ascii(c.text)), std::nullopt) << "UTF-8";
    EXPECT_EQ(WholePartOfCutFile(Utf16File(c.text)), std::nullopt) << "UTF-16";
  }
}

}  // namespace
