// The store read once and written once, its lock waited for only so long,
// and its troubles told: reads and writes in batches, another program
// holding the lock, and files that cannot be read, kept aside or written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_store.h"
#include "tests/settings_file_conditions.h"

namespace {

constexpr char16_t kProgramKey[] = u"Software\\Brantholm\\Quenzil";
constexpr char kHead[] = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\n";

std::vector<uint8_t> Number(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

int Renames = 0;

class RegistryBatch : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quenzil-batch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    store = folder + "/Brantholm";
    path = store + "/registry.reg";
    SetRegistryPath(path);
    Renames = 0;
  }
  void TearDown() override {
    while (depth-- > 0) EndRegistryBatch();
    SetRegistryPath("");
    SetRegistryRenameHook(nullptr);
    system_.reset();
    std::filesystem::remove_all(folder);
  }

  void WriteFile(const std::string& text, const std::string& name = "") {
    std::filesystem::create_directories(store);
    std::ofstream(name.empty() ? path : name, std::ios::binary) << text;
  }
  std::string ReadFile(const std::string& name = "") {
    std::ifstream in(name.empty() ? path : name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static bool Set(std::u16string_view name, uint32_t value) {
    RegistryKey k = CreateRegistryKey(kProgramKey);
    const bool set = SetRegistryValue(k, name, kRegistryNumber, Number(value));
    return CloseRegistryKey(k) && set;
  }
  // The number stored, or -1 when the key or the value is missing.
  static int64_t Get(std::u16string_view name) {
    RegistryKey k = OpenRegistryKey(kProgramKey);
    uint32_t type = 0;
    std::vector<uint8_t> data;
    const bool found = QueryRegistryValue(k, name, &type, &data);
    CloseRegistryKey(k);
    if (!found || data.size() != 4) return -1;
    return uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 | uint32_t{data[3]} << 24;
  }
  void Begin(bool quiet = false) {
    BeginRegistryBatch(quiet);
    ++depth;
  }
  bool End() {
    --depth;
    return EndRegistryBatch();
  }
  static std::string Message() {
    const std::u16string m = TakeRegistryMessage();
    return std::string(m.begin(), m.end());  // the tests' texts are ASCII
  }
  // A file system of its own for the store's folder; false (the test
  // skips) where none can be mounted.
  bool MountStore(size_t bytes) {
    system_ = std::make_unique<SmallFileSystem>();
    return system_->Mount(store, bytes);
  }

  std::string folder, store, path;
  int depth = 0;
  std::unique_ptr<SmallFileSystem> system_;
};

TEST_F(RegistryBatch, ReadsComeFromOneReadingAndTheWritesGoInOne) {
  SetRegistryRenameHook([](const std::string&) {
    ++Renames;
    return true;
  });
  WriteFile(std::string(kHead) + "\"Lesson\"=dword:00000005\n");
  Begin();
  EXPECT_EQ(Get(u"Lesson"), 5);
  // Another program saves the file while the batch runs.
  const std::string theirs = std::string(kHead) + "\"Lesson\"=dword:00000006\n\"Theirs\"=dword:00000001\n";
  WriteFile(theirs);
  EXPECT_EQ(Get(u"Lesson"), 5) << "the batch reads the file once";
  EXPECT_EQ(Get(u"Theirs"), -1);
  EXPECT_TRUE(Set(u"Lesson", 7));
  EXPECT_TRUE(Set(u"FontSize", 9));
  EXPECT_EQ(Get(u"Lesson"), 7) << "a batch reads what it wrote";
  Begin();  // a batch inside: part of the outer one
  EXPECT_TRUE(Set(u"BottomSection", 13));
  EXPECT_TRUE(End());
  EXPECT_EQ(ReadFile(), theirs) << "nothing is written before the batch ends";
  EXPECT_EQ(Renames, 0);
  EXPECT_TRUE(End());
  EXPECT_EQ(Renames, 1) << "all the values in one write";
  EXPECT_EQ(Get(u"Lesson"), 7);
  EXPECT_EQ(Get(u"FontSize"), 9);
  EXPECT_EQ(Get(u"BottomSection"), 13);
  EXPECT_EQ(Get(u"Theirs"), 1) << "the other program's value is kept";
  EXPECT_EQ(Message(), "");

  // Stopped before its rename, as by a crash: none of the values.
  const std::string before = ReadFile();
  SetRegistryRenameHook([](const std::string&) { return false; });
  Begin();
  EXPECT_TRUE(Set(u"Lesson", 8));
  EXPECT_TRUE(Set(u"FontSize", 10));
  EXPECT_FALSE(End());
  EXPECT_EQ(ReadFile(), before);

  // Values stored as they are already: no write at all.
  SetRegistryRenameHook([](const std::string&) {
    ++Renames;
    return true;
  });
  Renames = 0;
  Begin();
  EXPECT_TRUE(Set(u"Lesson", 7));
  EXPECT_TRUE(End());
  EXPECT_EQ(Renames, 0);
}

// Another program holds the store's lock for longer than a write waits: the
// write gives up, the file stays as it was, and reading goes on meanwhile. A
// quiet batch (the start's) says nothing; one of the user's settings says
// why they were not saved.
TEST_F(RegistryBatch, AWriteWaitsForAnotherProgramsLockOnlySoLong) {
  const std::string text = std::string(kHead) + "\"Lesson\"=dword:00000005\n";
  WriteFile(text);
  LockHolder holder;
  ASSERT_TRUE(holder.Hold(path + ".lock"));

  for (const bool quiet : {true, false}) {
    SCOPED_TRACE(quiet ? "quiet" : "the user's settings");
    Begin(quiet);
    EXPECT_EQ(Get(u"Lesson"), 5) << "reading does not wait for the lock";
    EXPECT_TRUE(Set(u"Lesson", 9));
    EXPECT_FALSE(End());
    EXPECT_EQ(ReadFile(), text);
    const std::string message = Message();
    if (quiet) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_NE(message.find("Your settings could not be saved (another program kept the settings file locked)"),
                std::string::npos)
          << message;
    }
  }
  holder.Release();
  EXPECT_TRUE(Set(u"Lesson", 9)) << "the lock let go of, the write goes through";
  EXPECT_EQ(Get(u"Lesson"), 9);
}

// An earlier copy kept aside is never written over, however many there are.
TEST_F(RegistryBatch, ACopyKeptAsideIsNeverOverwritten) {
  std::filesystem::create_directories(store);
  for (int n = 1; n <= 1000; ++n) {
    // Built by appending: GCC 12 at -O3 wrongly warns (-Wrestrict) on "-" + std::to_string(n).
    std::string name = path + ".unreadable";
    if (n != 1) name.append("-").append(std::to_string(n));
    WriteFile(std::string("copy ").append(std::to_string(n)), name);
  }
  WriteFile("not a settings file");
  EXPECT_EQ(OpenRegistryKey(kProgramKey), nullptr);
  EXPECT_EQ(ReadFile(path + ".unreadable-1001"), "not a settings file");
  EXPECT_EQ(ReadFile(path + ".unreadable"), "copy 1");
  EXPECT_EQ(ReadFile(path + ".unreadable-999"), "copy 999");
  EXPECT_EQ(ReadFile(path + ".unreadable-1000"), "copy 1000");
  EXPECT_NE(Message().find(path + ".unreadable-1001"), std::string::npos);
}

// What goes wrong is told once, in words that say what became of the file;
// the file is never lost or half written.
TEST_F(RegistryBatch, TroublesAreToldOnceAndTheFileIsKept) {
  const std::string text = std::string(kHead) + "\"Lesson\"=dword:00000005\n";
  enum Setup { kUnreadable, kReadOnlyFile, kNotAFolder, kFullDisk, kReadOnlyFolder, kUnreadableReadOnlyFolder };
  const struct {
    const char* what;
    Setup setup;
    const char* told;  // the start of the message
    bool keptAside;    // the file was moved aside, and the values written anew
  } cases[] = {
      {"a file that is not the format", kUnreadable,
       "The settings file could not be read, so the reader starts with its default settings. The file is kept as "
       "it was, under the name\n",
       true},
      {"a read-only file", kReadOnlyFile,
       "The settings file is read-only, so the reader leaves it as it is and does not save your settings:\n", false},
      {"a file where the folder should be", kNotAFolder, "The settings file could not be read (Not a directory)",
       false},
      {"a full disk", kFullDisk, "Your settings could not be saved (No space left on device)", false},
      {"a read-only folder", kReadOnlyFolder, "Your settings could not be saved (Read-only file system)", false},
      {"a file that is not the format, in a read-only folder", kUnreadableReadOnlyFolder,
       "The settings file could not be read (it could not be moved aside: Read-only file system)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const bool mounted = c.setup == kFullDisk || c.setup == kReadOnlyFolder || c.setup == kUnreadableReadOnlyFolder;
    if (mounted && !MountStore(64 * 1024)) {
      std::printf("skipped \"%s\": %s\n", c.what, system_->why().c_str());
      continue;
    }
    const std::string original = c.setup == kUnreadable || c.setup == kUnreadableReadOnlyFolder
                                     ? std::string("Windows Registry Editor Version 5.00\n\n\"Lesson\"=5\n")
                                     : text;
    std::string file = path;
    if (c.setup == kNotAFolder) {
      std::ofstream(store, std::ios::binary) << original;
      file = store;
    } else {
      WriteFile(original);
    }
    if (c.setup == kReadOnlyFile) std::filesystem::permissions(path, std::filesystem::perms(0444));
    if (c.setup == kFullDisk) system_->Fill();
    if (mounted && c.setup != kFullDisk) {
      ASSERT_TRUE(system_->MakeReadOnly()) << system_->why();
    }

    testing::internal::CaptureStderr();
    // Twice over, as a start and an exit would: read, then write.
    for (int run = 0; run < 2; ++run) {
      Get(u"Lesson");
      Begin();
      Set(u"Lesson", 9);
      Set(u"FontSize", 12);
      End();
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string message = Message();
    EXPECT_EQ(message.substr(0, std::string(c.told).size()), c.told) << message;
    EXPECT_EQ(message.find("\n\n"), std::string::npos) << "one trouble only: " << message;
    EXPECT_EQ(Message(), "") << "told once";
    // On standard error too, once: a run ended by a signal shows no box.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    if (c.keptAside) {
      EXPECT_EQ(ReadFile(path + ".unreadable"), original);
      EXPECT_NE(message.find(path + ".unreadable"), std::string::npos);
      EXPECT_EQ(Get(u"Lesson"), 9);
    } else {
      EXPECT_EQ(ReadFile(file), original) << "the file is as it was";
      EXPECT_NE(message.find(file), std::string::npos) << "the message says which file";
    }
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path())) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
  }
}

// A settings file this user may not open (another user's, mode 0600): it is
// neither taken as empty and written over, nor read; the user is told once.
// Run as another user (nobody) in a child process; that needs root.
TEST_F(RegistryBatch, AFileThisUserMayNotOpenIsLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
  const std::string text = std::string(kHead) + "\"Lesson\"=dword:00000005\n";
  WriteFile(text);
  std::filesystem::permissions(path, std::filesystem::perms(0600));
  std::filesystem::permissions(folder, std::filesystem::perms(0755));
  std::filesystem::permissions(store, std::filesystem::perms(0777));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Nothing of GoogleTest here: the answer is the exit code.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    if (Get(u"Lesson") != -1) _exit(11);
    BeginRegistryBatch();
    Set(u"Lesson", 9);
    if (EndRegistryBatch()) _exit(12);
    const std::string message = Message();
    if (message.rfind("The settings file could not be read (Permission denied)", 0) != 0) _exit(13);
    if (Message() != "") _exit(14);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other user; 11: read; 12: written; 13: not told; 14: told twice";
  EXPECT_EQ(ReadFile(), text);
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));
}

// Another program's keys are its own: whatever their lines hold, and however
// they end, they are written back byte for byte, and they neither stop the
// reader from reading its keys nor make the file one to keep aside. A key
// of the reader's own that does not read makes the file unreadable, as
// always.
TEST_F(RegistryBatch, AnotherProgramsKeysAreWrittenBackByteForByte) {
  const std::string own = "[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\n\"Lesson\"=dword:00000005\n";
  const std::string version = "Windows Registry Editor Version 5.00\n\n";
  const struct {
    const char* what;
    std::string text;
    bool read;  // the reader's key is read and written; else the file is kept aside
  } cases[] = {
      {"a value cut short in another key",
       version + "[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=dword:5\n\"B\"=hex:0\n\n" + own, true},
      {"a line that is no value, and a key to delete",
       version + "[-HKEY_CURRENT_USER\\Software\\Gone]\n\n[HKEY_CURRENT_USER\\Software\\Other]\nnot a value\n\n" + own,
       true},
      {"lines of another key ending in CR LF, and a CR of its own",
       version + "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"A\"=\"x\"\r\n\"B\"=\"y\"\r\r\n\r\n" + own, true},
      {"bytes that are not UTF-8 in another key",
       version + "[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=\"\xff\xfe\"\n\n" + own, true},
      {"a file in CR LF with another key's value broken",
       "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"A\"=dword:5\r\n\r\n"
       "[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\r\n\"Lesson\"=dword:00000005\r\n",
       true},
      {"a value of the reader's own key that does not read",
       version + "[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=\"x\"\n\n" + own + "\"FontSize\"=dword:5\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    WriteFile(c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Get(u"Lesson"), c.read ? 5 : -1);
    EXPECT_TRUE(Set(u"Lesson", 9));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Get(u"Lesson"), 9);
    if (c.read) {
      // The one line changed; every other byte as it was.
      std::string expected = c.text;
      expected.replace(expected.find("dword:00000005"), 14, "dword:00000009");
      EXPECT_EQ(ReadFile(), expected);
      EXPECT_FALSE(std::filesystem::exists(path + ".unreadable"));
      EXPECT_EQ(Message(), "");
    } else {
      EXPECT_EQ(ReadFile(path + ".unreadable"), c.text);
      EXPECT_NE(Message().find(path + ".unreadable"), std::string::npos);
    }
  }

  // The reader's key broken by another program while a batch runs: seen as
  // the batch writes, and the file kept aside whole.
  TearDown();
  SetUp();
  WriteFile(version + own);
  Begin();
  EXPECT_TRUE(Set(u"Lesson", 9));
  const std::string broken = version + own + "\"FontSize\"=dword:5\n\"After\"=dword:00000001\n";
  WriteFile(broken);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(End());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadFile(path + ".unreadable"), broken);
  EXPECT_EQ(Get(u"Lesson"), 9);
}

}  // namespace
