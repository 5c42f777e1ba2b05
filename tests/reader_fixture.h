#pragma once
// A reader started on the headless backend with a registry file of its own,
// and what the tests read back from it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "content/letters.h"
#include "platform/headless/headless.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "reader/commands.h"
#include "reader/main_window.h"
#include "reader/panes.h"
#include "reader/settings.h"
#include "tests/stored_values.h"

class ReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetHeadless();
    char pattern[] = "/tmp/quenzil-reader-XXXXXX";
    directory_ = mkdtemp(pattern);
    SetRegistryPath(directory_ + "/registry.reg");
    Reader = ReaderState{};
  }

  void TearDown() override {
    // A reader left running is shut down so that its panes are released.
    if (window_ && !Reader.SettingsSaved) DestroyWindow(window_);
    if (Reader.TopPane) DestroyPane(Reader.TopPane);
    if (Reader.BottomPane) DestroyPane(Reader.BottomPane);
    Reader = ReaderState{};
    BindLetterSettings(nullptr, nullptr);
    SetRegistryPath("");
    SetRegistryRenameHook(nullptr);
    std::filesystem::remove_all(directory_);
    ResetHeadless();
  }

  // Values stored before the reader starts.
  static void Store(std::u16string_view key, std::u16string_view name, uint32_t type, std::vector<uint8_t> data) {
    RegistryKey k = CreateRegistryKey(key);
    ASSERT_TRUE(SetRegistryValue(k, name, type, data));
    ASSERT_TRUE(CloseRegistryKey(k));
  }
  static void StoreNumber(std::u16string_view name, uint32_t value, std::u16string_view key = kProgramKey) {
    Store(key, name, kRegistryNumber,
          {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
           static_cast<uint8_t>(value >> 24)});
  }
  static std::vector<uint8_t> Wide(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
  }

  // What the per-program key holds now.
  static std::optional<std::vector<uint8_t>> Stored(std::u16string_view name, uint32_t* type = nullptr,
                                                    std::u16string_view key = kProgramKey) {
    return ReadStored(name, type, key);
  }
  static std::optional<uint32_t> StoredNumber(std::u16string_view name) { return ReadStoredNumber(name); }

  std::string RegistryText() const {
    std::ifstream in(directory_ + "/registry.reg", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The program up to its loop, then its loop run dry or to the quit.
  WindowHandle Start() {
    window_ = StartReader(nullptr, kShowNormal);
    return window_;
  }
  void Command(uint16_t id) { SendNotice(window_, kNoticeCommand, id, 0); }
  void Key(uint32_t key) { SendNotice(window_, kNoticeKeyDown, key, 0); }
  void Tap(int32_t x, int32_t y) {
    SendNotice(window_, kNoticeStylusDown, 0,
               static_cast<intptr_t>(static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16));
  }
  // Exit as the user chooses it; the loop then ends with the quit's code.
  int Exit() {
    Command(kCommandExit);
    return RunMessageLoop();
  }

  std::string directory_;
  WindowHandle window_ = nullptr;
};
