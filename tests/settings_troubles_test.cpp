// The reader tells the user, in a message box, when its settings file could
// not be read or its settings could not be saved: at start for what it
// found as it read the file, at exit for a save that failed; once each, and
// the file is never lost.
#include <memory>

#include "tests/reader_fixture.h"
#include "tests/settings_file_conditions.h"

namespace {

constexpr char kSettings[] =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\n"
    "\"FontName\"=\"David CLM\"\n\"Lesson\"=dword:00000003\n";

class SettingsTroubles : public ReaderTest {
 protected:
  void TearDown() override {
    holder_.Release();
    system_.reset();
    ReaderTest::TearDown();
  }

  std::string ReadText(const std::string& file) const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The message boxes about the settings shown since the last call.
  std::vector<RecordedMessageBox> TakeBoxes() {
    std::vector<RecordedMessageBox> boxes;
    const std::vector<RecordedMessageBox>& all = Headless().messageBoxes;
    for (; seen_ < all.size(); ++seen_) {
      if (all[seen_].caption == u"Settings") boxes.push_back(all[seen_]);
    }
    return boxes;
  }

  std::unique_ptr<SmallFileSystem> system_;
  LockHolder holder_;
  size_t seen_ = 0;
};

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

TEST_F(SettingsTroubles, AreToldInAMessageBoxOnce) {
  enum Setup { kUnreadable, kReadOnlyFile, kNotAFolder, kLocked, kFullDisk, kReadOnlyFolder };
  const struct {
    const char* what;
    Setup setup;
    const char* atStart;  // the start of the box shown over the window at start, or nothing
    const char* atExit;   // the start of the box shown at exit, or nothing
  } cases[] = {
      {"a file that is not the format", kUnreadable, "The settings file could not be read, so the reader starts",
       nullptr},
      {"a read-only file", kReadOnlyFile, "The settings file is read-only, so the reader leaves it as it is", nullptr},
      {"a file where the folder should be", kNotAFolder, "The settings file could not be read (Not a directory)",
       nullptr},
      {"another program holding the lock", kLocked, nullptr,
       "Your settings could not be saved (another program kept the settings file locked)"},
      {"a full disk", kFullDisk, nullptr, "Your settings could not be saved (No space left on device)"},
      {"a read-only folder", kReadOnlyFolder, nullptr, "Your settings could not be saved (Read-only file system)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    seen_ = 0;
    const std::string folder = directory_ + "/Brantholm";
    const std::string path = folder + "/registry.reg";
    SetRegistryPath(path);
    if (c.setup == kFullDisk || c.setup == kReadOnlyFolder) {
      system_ = std::make_unique<SmallFileSystem>();
      if (!system_->Mount(folder, 64 * 1024)) {
        std::printf("skipped \"%s\": %s\n", c.what, system_->why().c_str());
        continue;
      }
    }
    std::filesystem::create_directories(directory_);
    const std::string original = c.setup == kUnreadable ? std::string(kSettings) + "not a value\n" : kSettings;
    std::string file = path;
    if (c.setup == kNotAFolder) {
      file = folder;
    } else {
      std::filesystem::create_directories(folder);
    }
    std::ofstream(file, std::ios::binary) << original;
    if (c.setup == kReadOnlyFile) std::filesystem::permissions(path, std::filesystem::perms(0444));
    if (c.setup == kLocked) {
      ASSERT_TRUE(holder_.Hold(path + ".lock"));
    }
    if (c.setup == kFullDisk) system_->Fill();
    if (c.setup == kReadOnlyFolder) {
      ASSERT_TRUE(system_->MakeReadOnly()) << system_->why();
    }

    ASSERT_NE(Start(), nullptr);
    std::vector<RecordedMessageBox> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), c.atStart ? 1u : 0u);
    if (c.atStart) {
      EXPECT_EQ(Narrow(boxes[0].text).rfind(c.atStart, 0), 0u) << Narrow(boxes[0].text);
      EXPECT_EQ(boxes[0].owner, window_) << "over the window";
      EXPECT_EQ(boxes[0].type, static_cast<uint32_t>(kMbIconExclamation));
    }
    Key(kKeyRight);  // another page: the exit has a value to save
    ASSERT_EQ(Exit(), 0);
    boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), c.atExit ? 1u : 0u) << "each trouble told once";
    if (c.atExit) {
      EXPECT_EQ(Narrow(boxes[0].text).rfind(c.atExit, 0), 0u) << Narrow(boxes[0].text);
      EXPECT_NE(Narrow(boxes[0].text).find(path), std::string::npos) << "it says which file";
    }
    if (c.setup == kUnreadable) {
      EXPECT_EQ(ReadText(path + ".unreadable"), original) << "kept aside byte for byte";
      EXPECT_EQ(StoredNumber(u"Lesson"), 3u) << "the run's values are saved in a new file";
    } else {
      EXPECT_EQ(ReadText(file), original) << "the file is as it was";
    }
  }
}

}  // namespace
