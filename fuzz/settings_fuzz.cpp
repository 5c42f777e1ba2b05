// Arbitrary settings files: the reader starts from them on the headless
// backend, lays out and draws its page at a size the input gives, pages,
// taps and resizes, then exits. No crash, no undefined behaviour, no leak;
// the file it leaves still parses, and "Flags" and "BottomSection" go back
// exactly as they were read, whatever they were.
//
// Input: a window size (two 16-bit little-endian numbers, each taken modulo
// 512), two bytes of actions (bits below), then any number of values, each:
//   name    one byte, an index into kNames (both keys' values and one the
//           program does not know)
//   type    one byte: 4, 1, 3 or another type, by the table kTypes
//   data    for a number of type 4: a byte choosing one of kEdgeNumbers, or
//           0xFF and four bytes little-endian; for every other type a length
//           byte and that many bytes (fewer at the end of the input)
// The harness writes them as a store in the registry export format, numbers
// as dword:, everything else as hex(type):, and starts the reader on it.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "content/letters.h"
#include "pane/pane.h"
#include "platform/headless/headless.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "reader/commands.h"
#include "reader/main_window.h"
#include "reader/panes.h"
#include "reader/settings.h"
#include "tests/stored_values.h"

namespace {

struct Name {
  bool maker;  // under the maker-wide key
  const char* name;
};

// clang-format off
constexpr Name kNames[] = {
    {false, "FontName"},      {false, "SearchString"},      {false, "FontSize"},
    {false, "FontAsciiBase"}, {false, "LastPosition"},      {false, "Flags"},
    {false, "Lesson"},        {false, "BottomSection"},     {false, "BottomSectionLastPosition"},
    {false, "Bookmarks"},     {false, "Program Path"},      {true, "IgnoreActivate"},
    {true, "FullScreen"},     {true, "AllowSipInHebrewSearch"}, {true, "MenuBarOnBottom"},
    {true, "SurroundingGutter"}, {false, "SomethingElse"},
};
// clang-format on

constexpr uint32_t kTypes[] = {4, 1, 3, 0, 2, 7, 11};

// clang-format off
constexpr uint32_t kEdgeNumbers[] = {
    0,          1,          2,          0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x80000001, 0x7FFFFFFE,
    0xFFFF,     0x10000,    0x10001,    0xFFFF0000, 12,         13,         14,         23,
    34,         10,         9,          19,         91,         0xFFFFFFF4, 0xFFFFFFF6, 413,
    414,        415,        0x5D0,      0xE0,       0x61,       0x800,      0xD1140040, 0xD1140840,
    0x3FFFFFFF, 0x40000000, 0xC0000000, 0xBFFFFFFF, 20,         0xFFFFFFEC, 100,        0xFFFFFF9C,
};
// clang-format on

constexpr char kProgramPath[] = "HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil";
constexpr char kMakerPath[] = "HKEY_CURRENT_USER\\software\\Brantholm";

void Check(bool ok) {
  if (!ok) std::abort();
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Number() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{Byte()} << (8 * i);
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char two[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    if (i) out += ',';
    out += two;
  }
  return out;
}

// The store's text: each value under its key, in the order the input gives.
std::string StoreText(Input* in) {
  std::string program;
  std::string maker;
  while (!in->Empty()) {
    const Name& name = kNames[in->Byte() % std::size(kNames)];
    const uint32_t type = kTypes[in->Byte() % std::size(kTypes)];
    char line[64];
    std::string text = std::string("\"") + name.name + "\"=";
    if (type == 4) {
      const uint8_t choice = in->Byte();
      const uint32_t value = choice < std::size(kEdgeNumbers) ? kEdgeNumbers[choice] : in->Number();
      std::snprintf(line, sizeof line, "dword:%08x", value);
      text += line;
    } else {
      std::vector<uint8_t> bytes(in->Byte());
      for (uint8_t& b : bytes) b = in->Byte();
      text += type == 3 ? "hex:" : "hex(" + std::to_string(type) + "):";
      text += Hex(bytes);
    }
    (name.maker ? maker : program) += text + "\r\n";
  }
  std::string out = "Windows Registry Editor Version 5.00\r\n\r\n";
  if (!maker.empty()) out += std::string("[") + kMakerPath + "]\r\n" + maker + "\r\n";
  out += std::string("[") + kProgramPath + "]\r\n" + program;
  return out;
}

std::string StorePath() {
  static const std::string path = [] {
    const char* shm =
        access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    return std::string(shm) + "/quenzil-settings-fuzz-" + std::to_string(getpid()) + ".reg";
  }();
  return path;
}

void RemoveStore() {
  std::remove(StorePath().c_str());
  // A store that cannot be read is kept aside; these would pile up.
  for (int n = 1; n <= 3; ++n) {
    std::remove((StorePath() + ".unreadable" + (n == 1 ? std::string() : "-" + std::to_string(n))).c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  Input in(data, size);
  const int32_t width = (in.Byte() | in.Byte() << 8) % 512;
  const int32_t height = (in.Byte() | in.Byte() << 8) % 512;
  const uint8_t actions = in.Byte();
  const uint8_t more = in.Byte();
  const std::string text = StoreText(&in);

  RemoveStore();
  { std::ofstream(StorePath(), std::ios::binary) << text; }
  ResetHeadless();
  SetRegistryPath(StorePath());
  Reader = ReaderState{};

  WindowHandle window = StartReader(nullptr, kShowNormal);
  if (window) {
    const int32_t flagsRead = static_cast<int32_t>(Reader.Flags);
    const int32_t sizeRead = Reader.FontSpec.FontSize;
    const int32_t shareRead = Reader.BottomSection;
    HeadlessResize(window, width, height);
    HeadlessPaint(window);
    if (actions & 1) SendNotice(window, kNoticeKeyDown, kKeyPageDown, 0);
    if (actions & 2) SendNotice(window, kNoticeKeyDown, kKeyEnd, 0);
    if (actions & 4) {
      // Taps on both panes, either side of their middles.
      for (const TextPane* pane : {Reader.TopPane, Reader.BottomPane}) {
        if (!pane) continue;
        for (int32_t dy : {1, -1}) {
          const int64_t x = int64_t{pane->x} + pane->width / 2;
          const int64_t y = int64_t{pane->y} + pane->height / 2 + dy;
          const auto at = static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16;
          SendNotice(window, kNoticeStylusDown, 0, static_cast<intptr_t>(at));
        }
      }
    }
    if (actions & 8) SendNotice(window, kNoticeCommand, kCommandNextArticle, 0);
    if (actions & 16) SendNotice(window, kNoticeCommand, kCommandShareThird, 0);
    if (actions & 32) SendNotice(window, kNoticeCommand, kCommandReverse, 0);
    if (actions & 64) SendNotice(window, kNoticeCommand, kCommandSearchAgain, 0);
    if (actions & 128) HeadlessResize(window, height, width);
    HeadlessPaint(window);
    // The subsystems that take the settings further: the export, the
    // chooser, the bookmark question and the font dialog, each answered
    // with OK.
    if (more & 1) SendNotice(window, kNoticeCommand, kCommandCopy, 0);
    if (more & 2) SendNotice(window, kNoticeCommand, kCommandAppend, 0);
    if (more & 4) SendNotice(window, kNoticeCommand, kCommandBookmark, 0);
    Headless().dialogScript = [](WindowHandle dialog) { SendNotice(dialog, kNoticeCommand, kIdOk, 0); };
    if (more & 8) SendNotice(window, kNoticeCommand, kCommandIndex, 0);
    if ((more & 16) && !Reader.SettingsSaved) SendNotice(window, kNoticeCommand, kCommandFont, 0);
    Headless().dialogScript = nullptr;
    if (more & 32) HeadlessPaint(window);
    if (!Reader.SettingsSaved) {
      SendNotice(window, kNoticeCommand, kCommandExit, 0);
      Check(RunMessageLoop() == 0);
      // Reverse, when chosen, went on and off again only if chosen twice.
      const uint32_t reverse = (actions & 32) ? kFlagReverse : 0;
      Check(ReadStoredNumber(u"Flags") == (static_cast<uint32_t>(flagsRead) ^ reverse));
      if (!(actions & 16)) Check(ReadStoredNumber(u"BottomSection") == static_cast<uint32_t>(shareRead));
      if (!(more & 16) && sizeRead != 0) Check(ReadStoredNumber(u"FontSize") == static_cast<uint32_t>(sizeRead));
    }
  }
  if (Reader.TopPane) DestroyPane(Reader.TopPane);
  if (Reader.BottomPane) DestroyPane(Reader.BottomPane);
  Reader = ReaderState{};
  BindLetterSettings(nullptr, nullptr);
  SetRegistryPath("");
  ResetHeadless();
  RemoveStore();
  return 0;
}
