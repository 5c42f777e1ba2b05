// The registry's store: the export format read and written exactly, values
// the program does not know kept, writes that change only what they write,
// and a store that survives a write cut short.
//
// Sections: helpers and the fixture; reading, writing and keeping; the format;
// files others write meanwhile; files as people and other programs leave them;
// temporary files and the default path; UTF-16 files cut short.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_store.h"

namespace {

constexpr char16_t kProgramKey[] = u"Software\\Brantholm\\Quenzil";

using Bytes = std::vector<uint8_t>;

// --- Helpers and the fixture -------------------------------------------------------------

std::vector<uint8_t> Wide(std::u16string_view s, bool terminated = true) {
  std::vector<uint8_t> bytes;
  for (char16_t c : s) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (terminated) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

std::vector<uint8_t> Number(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

class RegistryStore : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quenzil-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    path = folder + "/Brantholm/registry.reg";
    SetRegistryPath(path);
  }
  void TearDown() override {
    SetRegistryPath("");
    SetRegistryRenameHook(nullptr);
    std::filesystem::remove_all(folder);
  }

  void WriteFile(const std::string& text) {
    std::filesystem::create_directories(folder + "/Brantholm");
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string ReadFile(const std::string& name = "") {
    std::ifstream in(name.empty() ? path : name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  bool Set(std::u16string_view key, std::u16string_view name, uint32_t type, const std::vector<uint8_t>& data) {
    RegistryKey k = CreateRegistryKey(key);
    const bool set = SetRegistryValue(k, name, type, data);
    return CloseRegistryKey(k) && set;
  }
  bool Get(std::u16string_view key, std::u16string_view name, uint32_t* type, std::vector<uint8_t>* data) {
    RegistryKey k = OpenRegistryKey(key);
    const bool found = QueryRegistryValue(k, name, type, data);
    CloseRegistryKey(k);
    return found;
  }

  std::string folder;
  std::string path;
};

// --- Reading, writing and keeping --------------------------------------------------------

TEST_F(RegistryStore, WritesTheExportFormatAndReadsBackEveryTypeExactly) {
  RegistryKey key = CreateRegistryKey(kProgramKey);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(SetRegistryValue(key, u"FontName", kRegistryString, Wide(u"David CLM \"\\\u05D0")));
  EXPECT_TRUE(SetRegistryValue(key, u"Lesson", kRegistryNumber, Number(5)));
  EXPECT_TRUE(SetRegistryValue(key, u"Bookmarks", kRegistryBinary, Bytes{1, 0, 0xAB, 0}));
  EXPECT_TRUE(SetRegistryValue(key, u"Empty", kRegistryBinary, Bytes{}));
  EXPECT_TRUE(SetRegistryValue(key, u"Odd", kRegistryString, Bytes{0x41, 0, 0, 0, 0x42}));  // no text form
  EXPECT_TRUE(CloseRegistryKey(key));
  EXPECT_EQ(ReadFile(),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\n"
            "\"FontName\"=\"David CLM \\\"\\\\\xD7\x90\"\n"
            "\"Lesson\"=dword:00000005\n"
            "\"Bookmarks\"=hex:01,00,ab,00\n"
            "\"Empty\"=hex:\n"
            "\"Odd\"=hex(1):41,00,00,00,42\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "settings are the user's alone";

  const struct {
    const char16_t* name;
    uint32_t type;
    std::vector<uint8_t> data;
  } expected[] = {
      {u"fontname", kRegistryString, Wide(u"David CLM \"\\\u05D0")},  // names compare without case
      {u"Lesson", kRegistryNumber, Number(5)},
      {u"Bookmarks", kRegistryBinary, {1, 0, 0xAB, 0}},
      {u"Empty", kRegistryBinary, {}},
      {u"Odd", kRegistryString, {0x41, 0, 0, 0, 0x42}},
  };
  for (const auto& e : expected) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_TRUE(Get(u"SOFTWARE\\brantholm\\quenzil", e.name, &type, &data)) << "key paths compare without case";
    EXPECT_EQ(type, e.type);
    EXPECT_EQ(data, e.data);
  }
  uint32_t type = 0;
  std::vector<uint8_t> data;
  EXPECT_FALSE(Get(kProgramKey, u"Missing", &type, &data));
}

TEST_F(RegistryStore, KeepsWhatItDoesNotKnowAndChangesOnlyWhatItWrites) {
  const std::string before =
      "Windows Registry Editor Version 5.00\r\n"
      "; kept\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\software\\Brantholm]\r\n"
      "\"MenuBarOnBottom\"=dword:00000001\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\r\n"
      "\"Lesson\" = dword:00000007\r\n"
      "\"Path\"=hex(2):25,00,\\\r\n"
      "  48,00,00,00\r\n"
      "@=\"default\"\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\Other]\r\n"
      "\"X\"=\"y\"\r\n";
  WriteFile(before);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  ASSERT_TRUE(Get(kProgramKey, u"Lesson", &type, &data));
  EXPECT_EQ(data, Number(7));
  ASSERT_TRUE(Get(kProgramKey, u"Path", &type, &data));
  EXPECT_EQ(type, 2u);
  EXPECT_EQ(data, (std::vector<uint8_t>{0x25, 0, 0x48, 0, 0, 0}));

  ASSERT_TRUE(Set(kProgramKey, u"LESSON", kRegistryNumber, Number(9)));
  ASSERT_TRUE(Set(kProgramKey, u"New", kRegistryNumber, Number(1)));
  // Every line as it was read, CR LF and all; the new one ends as they do.
  EXPECT_EQ(ReadFile(),
            "Windows Registry Editor Version 5.00\r\n"
            "; kept\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\software\\Brantholm]\r\n"
            "\"MenuBarOnBottom\"=dword:00000001\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\r\n"
            "\"LESSON\"=dword:00000009\r\n"
            "\"Path\"=hex(2):25,00,\\\r\n"
            "  48,00,00,00\r\n"
            "@=\"default\"\r\n"
            "\"New\"=dword:00000001\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Other]\r\n"
            "\"X\"=\"y\"\r\n");
}

TEST_F(RegistryStore, AValueAddedByHandWhileAKeyIsOpenStays) {
  ASSERT_TRUE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(1)));
  RegistryKey key = CreateRegistryKey(kProgramKey);
  // Meanwhile the user edits the file.
  WriteFile(ReadFile() + "\"ByHand\"=\"kept\"\n");
  ASSERT_TRUE(SetRegistryValue(key, u"Lesson", kRegistryNumber, Number(5)));
  ASSERT_TRUE(CloseRegistryKey(key));
  uint32_t type = 0;
  std::vector<uint8_t> data;
  ASSERT_TRUE(Get(kProgramKey, u"ByHand", &type, &data));
  EXPECT_EQ(data, Wide(u"kept"));
  ASSERT_TRUE(Get(kProgramKey, u"Lesson", &type, &data));
  EXPECT_EQ(data, Number(5));
}

TEST_F(RegistryStore, AWriteCutShortBeforeTheRenameLeavesTheEarlierFile) {
  ASSERT_TRUE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(3)));
  const std::string earlier = ReadFile();
  SetRegistryRenameHook([](const std::string&) { return false; });
  EXPECT_FALSE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(4)));
  EXPECT_EQ(ReadFile(), earlier);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  ASSERT_TRUE(Get(kProgramKey, u"Lesson", &type, &data));
  EXPECT_EQ(data, Number(3));
  // The next write replaces the store whatever the last one left behind.
  SetRegistryRenameHook(nullptr);
  ASSERT_TRUE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(6)));
  ASSERT_TRUE(Get(kProgramKey, u"Lesson", &type, &data));
  EXPECT_EQ(data, Number(6));
}

// Writing what the file already holds (the program's path, at every start)
// leaves the file alone; a value that differs is written.
TEST_F(RegistryStore, WritesOnlyWhenTheFileWouldChange) {
  static int writes = 0;
  writes = 0;
  SetRegistryRenameHook([](const std::string&) {
    ++writes;
    return true;
  });
  ASSERT_TRUE(Set(kProgramKey, u"Program Path", kRegistryString, Wide(u"/usr/bin/quenzil")));
  ASSERT_TRUE(Set(kProgramKey, u"Program Path", kRegistryString, Wide(u"/usr/bin/quenzil")));
  EXPECT_EQ(writes, 1);
  ASSERT_TRUE(Set(kProgramKey, u"Program Path", kRegistryString, Wide(u"/usr/local/bin/quenzil")));
  EXPECT_EQ(writes, 2);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  ASSERT_TRUE(Get(kProgramKey, u"Program Path", &type, &data));
  EXPECT_EQ(data, Wide(u"/usr/local/bin/quenzil"));
}

TEST_F(RegistryStore, AFileThatCannotBeReadIsKeptAsideAndTheRunGoesOn) {
  const std::string broken = "Windows Registry Editor Version 5.00\n\n\"Lesson\"=dword:00000005\n";
  WriteFile(broken);
  EXPECT_EQ(OpenRegistryKey(kProgramKey), nullptr);
  EXPECT_EQ(ReadFile(path + ".unreadable"), broken);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(1)));
  WriteFile("not a registry file");
  ASSERT_TRUE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(2)));
  EXPECT_EQ(ReadFile(path + ".unreadable-2"), "not a registry file") << "an earlier one is not overwritten";
  EXPECT_EQ(ReadFile(path + ".unreadable"), broken);
}

TEST_F(RegistryStore, RefusesWhatItCannotKeep) {
  RegistryKey reading = nullptr;
  EXPECT_EQ(OpenRegistryKey(kProgramKey), nullptr) << "no store yet";
  ASSERT_TRUE(Set(u"Software\\Brantholm\\Quenzil\\Below", u"X", kRegistryNumber, Number(1)));
  reading = OpenRegistryKey(u"Software\\Brantholm");
  ASSERT_NE(reading, nullptr) << "a key exists while keys below it do";
  EXPECT_FALSE(SetRegistryValue(reading, u"X", kRegistryNumber, Number(1))) << "opened for reading";
  EXPECT_TRUE(CloseRegistryKey(reading));
  RegistryKey key = CreateRegistryKey(kProgramKey);
  EXPECT_FALSE(SetRegistryValue(key, u"X", 2, Bytes{0, 0}));
  EXPECT_FALSE(SetRegistryValue(key, u"X", kRegistryNumber, Bytes{1, 2, 3}));
  EXPECT_FALSE(SetRegistryValue(key, u"Two\nLines", kRegistryNumber, Number(1)));
  EXPECT_FALSE(SetRegistryValue(key, std::u16string(1, u'\xD800'), kRegistryNumber, Number(1)));
  EXPECT_TRUE(CloseRegistryKey(key));
}

// --- The format --------------------------------------------------------------------------

TEST(RegistryFormat, ParsesWhatTheFormatAllowsAndNothingElse) {
  const struct {
    const char* text;
    bool parses;
  } cases[] = {
      {"", true},
      {"\n\n", true},
      {"\xEF\xBB\xBFWindows Registry Editor Version 5.00\n", true},
      {"Windows Registry Editor Version 5.00\n[K]\n\"a\"=\"b\"\n; c\n", true},
      {"Windows Registry Editor Version 5.00\n[K]\n\"a\"=hex:\n\"b\"=hex(b):00\n", true},
      {"REGEDIT4\n[K]\n", false},
      {"Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n", false},  // a value before any key
      {"Windows Registry Editor Version 5.00\n[-K]\n", false},
      {"Windows Registry Editor Version 5.00\n[K]\n\"a\"=-\n", false},
      {"Windows Registry Editor Version 5.00\n[K]\n\"a\"=\"b\n", false},
      {"Windows Registry Editor Version 5.00\n[K]\n\"a\"=\"b\\x\"\n", false},
      {"Windows Registry Editor Version 5.00\n[K]\n\"a\"=dword:123456789\n", false},
      {"Windows Registry Editor Version 5.00\n[K]\n\"a\"=dword:000005\n", false},  // a number always has eight digits
      {"Windows Registry Editor Version 5.00\n[K]\n\"a\"=dword:5\n", false},
      {"Windows Registry Editor Version 5.00\n[K]\n\"a\"=dword:00000005", true},  // no line end after a whole value
      {"Windows Registry Editor Version 5.00\n[K]\n\"a\"=hex:1,02\n", false},
      {"Windows Registry Editor Version 5.00\n[K]\n\"a\"=hex:0g\n", false},
      {"Windows Registry Editor Version 5.00\n[K]\n\"a\"\"b\"\n", false},
      {"Windows Registry Editor Version 5.00\n[K]\n\"a\"=\"\xFF\"\n", false},
      {"Windows Registry Editor Version 5.00\n[K]\nloose text\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseRegistry(c.text).has_value(), c.parses) << c.text;
  }
}

// A value line continued with '\' joins the next line onto it; a continuation
// that joins into nothing at all is no value, and the file that holds it is
// kept aside like any other the store cannot read.
TEST_F(RegistryStore, AContinuationThatJoinsIntoNothingIsNoValue) {
  const std::string head =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\n";
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"a lone backslash, then a blank line", "\\\n\n"},
      {"a lone backslash, then a line of spaces", "\\\n   \n"},
      {"a lone backslash, then a blank line, with CR LF", "\\\r\n\r\n"},
      {"two lone backslashes, then a blank line", "\\\n\\\n\n"},
      {"a lone backslash, then a blank last line", "\\\n"},
      {"a lone backslash at the very end", "\\"},
      {"a lone backslash after a value", "\"Lesson\"=dword:00000005\n\\\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ParseRegistry(head + c.body).has_value());
    WriteFile(head + c.body);
    uint32_t type = 0;
    std::vector<uint8_t> data;
    EXPECT_EQ(OpenRegistryKey(kProgramKey), nullptr);
    EXPECT_FALSE(Get(kProgramKey, u"Lesson", &type, &data));
    EXPECT_EQ(ReadFile(path + ".unreadable"), head + c.body);
    std::filesystem::remove(path + ".unreadable");
  }
  // A list continued over lines still reads as one value.
  WriteFile(head + "\"Bookmarks\"=hex:05,00,\\\n  07,00,\\\n  00,00\n");
  uint32_t type = 0;
  std::vector<uint8_t> data;
  ASSERT_TRUE(Get(kProgramKey, u"Bookmarks", &type, &data));
  EXPECT_EQ(type, 3u);
  EXPECT_EQ(data, (Bytes{5, 0, 7, 0, 0, 0}));
}

// --- Files others write meanwhile --------------------------------------------------------

// A file that ends inside a line is one another program is still writing
// (or stopped writing halfway): it is not read as whole, and a write does
// not replace it with a file that lacks what that program wrote.
TEST_F(RegistryStore, AFileCutInsideALineIsNeitherTakenAsWholeNorReplaced) {
  const std::string head =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\n"
      "\"Other\"=\"kept\"\n";
  const struct {
    const char* what;
    std::string text;
    bool otherReads;  // the whole lines before the cut are still read
  } cases[] = {
      {"a number", head + "\"FontAsciiBase\"=dword:000005", true},
      {"a number, CR LF",
       "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\r\n"
       "\"Other\"=\"kept\"\r\n\"FontAsciiBase\"=dword:0000",
       true},
      {"a text", head + "\"FontName\"=\"Dav", true},
      {"a name", head + "\"FontAsc", true},
      {"a list of bytes", head + "\"Bookmarks\"=hex:01,0", true},
      {"a list of bytes over lines", head + "\"Bookmarks\"=hex:01,00,\\\n  02,", true},
      {"a key", head + "\n[HKEY_CURRENT_USER\\Softw", true},
      {"a value of another program's key", head + "\n[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=\"som", true},
      {"the version line", "Windows Registry Ed", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.text);
    uint32_t type = 0;
    std::vector<uint8_t> data;
    RegistryKey key = OpenRegistryKey(kProgramKey);
    EXPECT_FALSE(QueryRegistryValue(key, u"FontAsciiBase", &type, &data));
    EXPECT_FALSE(QueryRegistryValue(key, u"Bookmarks", &type, &data));
    EXPECT_EQ(QueryRegistryValue(key, u"Other", &type, &data), c.otherReads);
    CloseRegistryKey(key);
    EXPECT_FALSE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(9))) << "reported as not stored";
    EXPECT_EQ(ReadFile(), c.text) << "left for the program writing it";
    EXPECT_FALSE(std::filesystem::exists(path + ".unreadable"));
  }
}

// Another program saves the file in place (empties it, then writes it) while
// the reader writes its values: the reader waits for the whole file and keeps
// that program's keys.
TEST_F(RegistryStore, AFileSavedInPlaceMeanwhileKeepsTheOtherProgramsKeys) {
  const std::string whole =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\n"
      "\"FontAsciiBase\"=dword:00000005\n\"Other\"=\"kept\"\n";
  // The other program empties the file at once or after a while, and then
  // writes it whole; while it is empty it is no file without values.
  const struct {
    const char* what;
    size_t cutAt;
    int emptyAfter;  // milliseconds
    int emptyFor;
  } cases[] = {
      {"inside the number", whole.find("000005") + 3, 100, 0},
      {"inside the last text", whole.size() - 4, 100, 0},
      {"inside the key", whole.find("Brantholm"), 100, 0},
      {"and then empty for a while", whole.find("000005") + 3, 100, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(whole.substr(0, c.cutAt));
    std::thread other([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.emptyAfter));
      std::ofstream out(path, std::ios::binary | std::ios::trunc);  // emptied and written again, in place
      std::this_thread::sleep_for(std::chrono::milliseconds(c.emptyFor));
      out << whole;
    });
    EXPECT_TRUE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(9)));
    other.join();
    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_TRUE(Get(kProgramKey, u"FontAsciiBase", &type, &data));
    EXPECT_EQ(data, Number(5));
    EXPECT_TRUE(Get(kProgramKey, u"Other", &type, &data));
    ASSERT_TRUE(Get(kProgramKey, u"Lesson", &type, &data));
    EXPECT_EQ(data, Number(9));
  }
}

// The file changes after the store read it and before its new file is put in
// place: the write starts again from the changed file.
TEST_F(RegistryStore, AChangeMadeWhileTheNewFileIsWrittenIsKept) {
  ASSERT_TRUE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(1)));
  static std::string* file = nullptr;
  file = &path;
  SetRegistryRenameHook([](const std::string&) {
    static bool once = false;
    if (!once) {
      once = true;
      std::ifstream in(*file, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      in.close();
      std::ofstream(*file, std::ios::binary) << text.str() << "\"ByHand\"=\"kept\"\n";
    }
    return true;
  });
  ASSERT_TRUE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(2)));
  uint32_t type = 0;
  std::vector<uint8_t> data;
  EXPECT_TRUE(Get(kProgramKey, u"ByHand", &type, &data));
  ASSERT_TRUE(Get(kProgramKey, u"Lesson", &type, &data));
  EXPECT_EQ(data, Number(2));
}

// --- Files as people and other programs leave them ---------------------------------------

// The blanks a person leaves when editing the file by hand are read past,
// and the lines are written back as they were.
TEST_F(RegistryStore, AFileEditedByHandWithBlanksIsReadAndKept) {
  const std::string key = "[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]";
  const std::string other = "[HKEY_CURRENT_USER\\Software\\Other]";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a space after the key's bracket",
       "Windows Registry Editor Version 5.00\n\n" + key + " \n\"Lesson\"=dword:00000005\n"},
      {"blanks before the key", "Windows Registry Editor Version 5.00\n\n \t" + key + "\n\"Lesson\"=dword:00000005\n"},
      {"a tab before the value", "Windows Registry Editor Version 5.00\n\n" + key + "\n\t\"Lesson\"=dword:00000005\n"},
      {"blanks around the value",
       "Windows Registry Editor Version 5.00\n\n" + key + "\n  \"Lesson\" = dword:00000005 \t\n"},
      {"a default value after blanks",
       "Windows Registry Editor Version 5.00\n\n" + key + "\n  @=\"x\"\n\"Lesson\"=dword:00000005\n"},
      {"a line of blanks", "Windows Registry Editor Version 5.00\n  \n" + key + "\n \t \n\"Lesson\"=dword:00000005\n"},
      {"a blank after the version line",
       "Windows Registry Editor Version 5.00 \n\n" + key + "\n\"Lesson\"=dword:00000005\n"},
      {"CR LF and blanks",
       "Windows Registry Editor Version 5.00\r\n\r\n " + key + " \r\n \"Lesson\"=dword:00000005 \r\n"},
      {"a list continued after blanks",
       "Windows Registry Editor Version 5.00\n\n" + key + "\n \"B\"=hex:01,\\ \n   02\n\"Lesson\"=dword:00000005\n"},
      {"another key with blanks", "Windows Registry Editor Version 5.00\n\n " + other + "\t\n  \"X\" = \"y z\"  \n\n" +
                                      key + "\n\"Lesson\"=dword:00000005\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.text);
    uint32_t type = 0;
    std::vector<uint8_t> data;
    EXPECT_TRUE(Get(kProgramKey, u"Lesson", &type, &data));
    EXPECT_EQ(data, Number(5));
    EXPECT_TRUE(Set(kProgramKey, u"New", kRegistryNumber, Number(1)));
    std::string expected = c.text;
    // The version line is written in its one form; every other line as
    // read, and the new one ends as the file's first line does.
    if (expected.find("5.00 ") != std::string::npos) expected.erase(expected.find("5.00 ") + 4, 1);
    const bool crlf = c.text.find("\r\n") != std::string::npos;
    EXPECT_EQ(ReadFile(), expected + (crlf ? "\"New\"=dword:00000001\r\n" : "\"New\"=dword:00000001\n"));
    EXPECT_FALSE(std::filesystem::exists(path + ".unreadable"));
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".unreadable");
  }
  uint32_t type = 0;
  std::vector<uint8_t> data;
  WriteFile("Windows Registry Editor Version 5.00\n\n " + other + "\t\n  \"X\" = \"y z\"  \n");
  ASSERT_TRUE(Get(u"Software\\Other", u"X", &type, &data));
  EXPECT_EQ(data, Wide(u"y z")) << "blanks inside quotes are the text's own";
}

// The registry editor's own export is UTF-16 little-endian with a byte-order
// mark and CR LF line ends: it is read, and written back in that form.
TEST_F(RegistryStore, AFileInUtf16IsReadAndWrittenBackInUtf16) {
  const auto utf16 = [](std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
  };
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\r\n"
      u"\"FontName\"=\"\u05D3\u05D5\u05D3 CLM\"\r\n"
      u"\"Lesson\"=dword:00000005\r\n";
  WriteFile(utf16(text));
  uint32_t type = 0;
  std::vector<uint8_t> data;
  ASSERT_TRUE(Get(kProgramKey, u"FontName", &type, &data));
  EXPECT_EQ(data, Wide(u"\u05D3\u05D5\u05D3 CLM"));
  ASSERT_TRUE(Get(kProgramKey, u"Lesson", &type, &data));
  EXPECT_EQ(data, Number(5));
  ASSERT_TRUE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(6)));
  EXPECT_EQ(ReadFile(), utf16(u"Windows Registry Editor Version 5.00\r\n\r\n"
                              u"[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\r\n"
                              u"\"FontName\"=\"\u05D3\u05D5\u05D3 CLM\"\r\n"
                              u"\"Lesson\"=dword:00000006\r\n"));
  // Odd bytes or an unpaired surrogate are not text.
  EXPECT_FALSE(ParseRegistry(utf16(text) + "x").has_value());
  EXPECT_FALSE(ParseRegistry(utf16(text + u"; \xD800\r\n")).has_value());
}

// A settings file that is a link (into a folder of dotfiles, say) stays a
// link and its target is written; a file keeps its permissions.
TEST_F(RegistryStore, ALinkedFileIsWrittenThroughTheLinkAndKeepsItsMode) {
  const std::string text =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\n"
      "\"Lesson\"=dword:00000005\n";
  const std::string written =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\n"
      "\"Lesson\"=dword:00000009\n";
  const struct {
    const char* what;
    std::string link;  // what the store's path links to; empty for a plain file
    std::filesystem::perms mode;
  } cases[] = {
      {"a plain file, readable by others", "", std::filesystem::perms(0644)},
      {"a plain file, for its group", "", std::filesystem::perms(0660)},
      {"an absolute link", folder + "/dotfiles/registry.reg", std::filesystem::perms(0600)},
      {"a relative link", "../dotfiles/registry.reg", std::filesystem::perms(0640)},
      {"a link to a link", folder + "/dotfiles/second-link", std::filesystem::perms(0644)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder + "/dotfiles");
    std::filesystem::remove(path);
    std::filesystem::create_directories(folder + "/dotfiles");
    std::filesystem::create_directories(folder + "/Brantholm");
    const std::string target = c.link.empty() ? path : folder + "/dotfiles/registry.reg";
    std::ofstream(target, std::ios::binary) << text;
    std::filesystem::permissions(target, c.mode);
    if (!c.link.empty()) {
      std::filesystem::create_symlink("registry.reg", folder + "/dotfiles/second-link");
      std::filesystem::create_symlink(c.link, path);
    }
    EXPECT_TRUE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(9)));
    EXPECT_FALSE(RegistryWriteRefused());
    EXPECT_EQ(std::filesystem::is_symlink(path), !c.link.empty()) << "the link stays a link";
    EXPECT_EQ(ReadFile(target), written);
    EXPECT_EQ(std::filesystem::status(target).permissions(), c.mode);
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/dotfiles")) {
      EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << "no temporary file left";
    }
  }
}

// A settings file without write permission is the user's wish that it not be
// saved: it is left as it is, and the caller learns why the values were not
// stored.
TEST_F(RegistryStore, AReadOnlyFileIsNotWritten) {
  const std::string text =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\n"
      "\"Lesson\"=dword:00000005\n";
  const struct {
    const char* what;
    bool link;
    std::filesystem::perms mode;
  } cases[] = {
      {"read-only for its owner", false, std::filesystem::perms(0400)},
      {"read-only for all", false, std::filesystem::perms(0444)},
      {"no permission at all", false, std::filesystem::perms(0)},
      {"the target of a link, read-only", true, std::filesystem::perms(0444)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path);
    std::filesystem::create_directories(folder + "/Brantholm");
    const std::string target = c.link ? folder + "/target.reg" : path;
    std::filesystem::remove(target);
    std::ofstream(target, std::ios::binary) << text;
    if (c.link) std::filesystem::create_symlink(target, path);
    std::filesystem::permissions(target, c.mode);
    EXPECT_TRUE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(5))) << "nothing to write: nothing refused";
    EXPECT_FALSE(RegistryWriteRefused());
    EXPECT_FALSE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(9)));
    EXPECT_TRUE(RegistryWriteRefused());
    EXPECT_EQ(ReadFile(target), text);
    EXPECT_EQ(std::filesystem::status(target).permissions(), c.mode);
    EXPECT_EQ(std::filesystem::is_symlink(path), c.link);
    // Made writable again, it is written, and the refusal is over.
    std::filesystem::permissions(target, std::filesystem::perms(0600));
    EXPECT_TRUE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(9)));
    EXPECT_FALSE(RegistryWriteRefused());
    std::filesystem::remove(target);
  }
}

// --- Temporary files and the default path ------------------------------------------------

// A run stopped between writing its temporary file and renaming it leaves
// that file; the next run removes those whose process is gone, and nothing
// else.
TEST_F(RegistryStore, TemporaryFilesOfEndedRunsAreRemovedAtStart) {
  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {"registry.reg.tmp-" + std::to_string(ended), true},
      {"registry.reg.tmp-" + std::to_string(getppid()), false},  // its process still runs
      {"registry.reg.tmp-x" + std::to_string(ended), false},
      {"registry.reg.tmp-", false},
      {"other.reg.tmp-" + std::to_string(ended), false},
      {"registry.reg.unreadable", false},
  };
  std::filesystem::create_directories(folder + "/Brantholm");
  for (const auto& c : cases) std::ofstream(folder + "/Brantholm/" + c.name) << "left";
  EXPECT_EQ(OpenRegistryKey(kProgramKey), nullptr);
  for (const auto& c : cases) {
    EXPECT_EQ(std::filesystem::exists(folder + "/Brantholm/" + c.name), !c.removed) << c.name;
  }
}

TEST(RegistryFormat, DefaultPathFollowsXdgConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string keep = saved ? saved : "";
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_CONFIG_HOME", "/somewhere", 1);
  EXPECT_EQ(DefaultRegistryPath(), "/somewhere/Brantholm/registry.reg");
  setenv("XDG_CONFIG_HOME", "", 1);
  setenv("HOME", "/home/reader", 1);
  EXPECT_EQ(DefaultRegistryPath(), "/home/reader/.config/Brantholm/registry.reg");
  setenv("HOME", home.c_str(), 1);
  if (saved) {
    setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

// --- UTF-16 files cut short --------------------------------------------------------------

// A UTF-16 file another program is saving in place may end inside a line,
// or inside a character: it is not kept aside as unreadable, nor replaced.
TEST_F(RegistryStore, AUtf16FileCutInsideALineIsNeitherKeptAsideNorReplaced) {
  std::string head = "\xFF\xFE";
  for (char c : std::string("Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\r\n\"Other\"=\"kept\"\r\n"
                            "\"FontAsciiBase\"=dword:0000")) {
    head.push_back(c);
    head.push_back('\0');
  }
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"between characters", head},
      {"inside a character", head + "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.text);
    uint32_t type = 0;
    std::vector<uint8_t> data;
    EXPECT_TRUE(Get(kProgramKey, u"Other", &type, &data)) << "the lines before the cut are read";
    EXPECT_FALSE(Get(kProgramKey, u"FontAsciiBase", &type, &data));
    EXPECT_FALSE(Set(kProgramKey, u"Lesson", kRegistryNumber, Number(9))) << "reported as not stored";
    EXPECT_EQ(ReadFile(), c.text) << "left for the program writing it";
    EXPECT_FALSE(std::filesystem::exists(path + ".unreadable"));
  }
}

}  // namespace
