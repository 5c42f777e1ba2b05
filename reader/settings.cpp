// The settings store: registry reads with their defaults, the writes, loading
// at start and the one save at the end.
#include "reader/settings.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "bookmarks/bookmarks.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/surface.h"
#include "resources/ids.h"

ReaderState Reader;

void ClearReaderState() { static_cast<ReaderClearedFields&>(Reader) = ReaderClearedFields{}; }

namespace {

// The chooser's glyphs in the order of TreeGlyphs.
constexpr uint16_t kTreeGlyphBitmaps[] = {kBitmapGlyphClosed, kBitmapGlyphOpen, kBitmapGlyphEntry};

// Reads a value of the key: false when the key or the value is missing.
bool QueryValue(std::u16string_view keyPath, std::u16string_view name, uint32_t* type, std::vector<uint8_t>* data) {
  RegistryKey key = OpenRegistryKey(keyPath);
  if (!key) return false;
  const bool found = QueryRegistryValue(key, name, type, data);
  CloseRegistryKey(key);
  return found;
}

bool WriteValue(std::u16string_view name, uint32_t type, const uint8_t* bytes, size_t length) {
  RegistryKey key = CreateRegistryKey(kProgramKey);
  if (!key) return false;
  const bool set = SetRegistryValue(key, name, type, {bytes, length});
  return CloseRegistryKey(key) && set;
}

// A string value's bytes copied into a block twice their size, so that the
// characters always end in a terminator however the value was stored.
char16_t* CopyAsString(const std::vector<uint8_t>& data) {
  auto* text = static_cast<char16_t*>(CheckedAlloc(2 * data.size() + 2));
  if (!text) return nullptr;
  std::memset(text, 0, 2 * data.size() + 2);
  // An empty value has no bytes at all to copy from.
  if (!data.empty()) std::memcpy(text, data.data(), data.size());
  return text;
}

// The main window's placement as read at start.
struct LoadedPlacement {
  bool stored = false;
  WindowPlacement placement{};
} Placement;

// The state words of a stored placement, by ShowWindow's state.
struct PlacementState {
  int32_t state;
  std::u16string_view word;
};
constexpr PlacementState kPlacementStates[] = {
    {kShowNormal, u"normal"},
    {kShowMaximised, u"maximised"},
    {kShowFullScreen, u"fullscreen"},
};

constexpr int64_t kPlacementReach = 1000000;  // pixels from the desktop's origin
constexpr int64_t kPlacementLargest = 32767;  // pixels of width or height

// One field of a stored placement, blanks around it taken off.
std::u16string_view TrimBlanks(std::u16string_view field) {
  while (!field.empty() && (field.front() == u' ' || field.front() == u'\t')) field.remove_prefix(1);
  while (!field.empty() && (field.back() == u' ' || field.back() == u'\t')) field.remove_suffix(1);
  return field;
}

// A decimal number of a field, a minus sign allowed; false for anything else
// or a number beyond reach.
bool ParsePlacementNumber(std::u16string_view field, int64_t* value) {
  const bool negative = !field.empty() && field.front() == u'-';
  if (negative) field.remove_prefix(1);
  if (field.empty() || field.size() > 9) return false;
  int64_t n = 0;
  for (const char16_t c : field) {
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + (c - u'0');
  }
  *value = negative ? -n : n;
  return true;
}

}  // namespace

std::u16string FormatWindowPlacement(const WindowPlacement& placement) {
  std::u16string word = u"normal";
  for (const PlacementState& s : kPlacementStates) {
    if (s.state == placement.state) word = s.word;
  }
  const Rect& r = placement.normal;
  const int64_t numbers[] = {r.left, r.top, int64_t{r.right} - r.left, int64_t{r.bottom} - r.top};
  std::u16string text;
  for (const int64_t n : numbers) {
    const std::string digits = std::to_string(n);
    text.append(digits.begin(), digits.end());
    text += u',';
  }
  text += word;
  return text;
}

bool ParseWindowPlacement(std::u16string_view text, WindowPlacement* placement) {
  std::u16string_view fields[5];
  size_t count = 0;
  while (count < 5) {
    const size_t comma = text.find(u',');
    fields[count++] = TrimBlanks(text.substr(0, comma));
    if (comma == std::u16string_view::npos) {
      text = {};
      break;
    }
    text.remove_prefix(comma + 1);
    if (count == 5) return false;  // a sixth field
  }
  if (count != 5) return false;
  int64_t numbers[4];
  for (size_t i = 0; i < 4; ++i) {
    if (!ParsePlacementNumber(fields[i], &numbers[i])) return false;
  }
  const auto [left, top, width, height] = numbers;
  if (left < -kPlacementReach || left > kPlacementReach || top < -kPlacementReach || top > kPlacementReach) {
    return false;
  }
  if (width < 1 || width > kPlacementLargest || height < 1 || height > kPlacementLargest) return false;
  for (const PlacementState& s : kPlacementStates) {
    if (fields[4] != s.word) continue;
    const auto x = static_cast<int32_t>(left);
    const auto y = static_cast<int32_t>(top);
    placement->normal = {x, y, x + static_cast<int32_t>(width), y + static_cast<int32_t>(height)};
    placement->state = s.state;
    return true;
  }
  return false;
}

bool PlacementFitsScreens(const Rect& normal, std::span<const Rect> screens) {
  if (normal.right <= normal.left || normal.bottom <= normal.top) return false;
  return std::any_of(screens.begin(), screens.end(), [&](const Rect& screen) {
    return normal.left >= screen.left && normal.top >= screen.top && normal.right <= screen.right &&
           normal.bottom <= screen.bottom;
  });
}

bool StoredWindowPlacement(WindowPlacement* placement) {
  if (!Placement.stored) return false;
  *placement = Placement.placement;
  return true;
}

void* CheckedAlloc(std::size_t size) {
  if (void* block = PlatformAllocate(size)) return block;
  MessageBox(nullptr, u"There is not enough memory, aborting", u"Error", kMbIconStop);
  SaveSettingsAndQuit();
  return nullptr;
}

int32_t ReadSettingNumber(std::u16string_view keyPath, std::u16string_view name, int32_t defaultValue) {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (!QueryValue(keyPath, name, &type, &data)) return defaultValue;
  if (type == kRegistryNumber) {
    if (data.size() != 4) return defaultValue;
    return static_cast<int32_t>(uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                                uint32_t{data[3]} << 24);
  }
  // Anything else is read as the digits of a wide string: each character
  // counts as its code less '0', with no sign and no check, as stored values
  // have always been read.
  char16_t* text = CopyAsString(data);
  if (!text) return defaultValue;
  uint32_t value = 0;
  for (const char16_t* c = text; *c; ++c) value = value * 10 + (uint32_t{*c} - 48u);
  PlatformFree(text);
  return static_cast<int32_t>(value);
}

char16_t* ReadSettingString(std::u16string_view name) {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (!QueryValue(kProgramKey, name, &type, &data)) return nullptr;
  return CopyAsString(data);
}

uint8_t* ReadSettingBytes(std::u16string_view name, uint32_t* length) {
  *length = 0;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (!QueryValue(kProgramKey, name, &type, &data)) return nullptr;
  auto* bytes = static_cast<uint8_t*>(CheckedAlloc(std::max<size_t>(data.size(), 1)));
  if (!bytes) return nullptr;
  if (!data.empty()) std::memcpy(bytes, data.data(), data.size());
  *length = static_cast<uint32_t>(data.size());
  return bytes;
}

bool WriteSettingNumber(std::u16string_view name, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 24)};
  return WriteValue(name, kRegistryNumber, bytes, 4);
}

bool WriteSettingString(std::u16string_view name, std::u16string_view text) {
  // The terminator is part of a stored string.
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * text.size() + 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  return WriteValue(name, kRegistryString, bytes.data(), bytes.size());
}

bool WriteSettingBytes(std::u16string_view name, const uint8_t* bytes, uint32_t length) {
  return WriteValue(name, kRegistryBinary, bytes, length);
}

void LoadBookmarks() {
  uint32_t length = 0;
  uint8_t* stored = ReadSettingBytes(u"Bookmarks", &length);
  TakeStoredBookmarks(stored, length);
}

void SaveBookmarks() {
  const std::vector<uint8_t> bytes = StoredBookmarks();
  WriteSettingBytes(u"Bookmarks", bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void LoadSettings() {
  const std::u16string path = ProgramPath();
  if (!path.empty()) WriteSettingString(u"Program Path", path.substr(0, 260));

  if (char16_t* name = ReadSettingString(u"FontName")) {
    std::u16string_view face(name);
    face = face.substr(0, kFaceNameLength - 1);
    std::copy(face.begin(), face.end(), Reader.FontSpec.FontName);
    Reader.FontSpec.FontName[face.size()] = 0;
    PlatformFree(name);
  }

  uint32_t length = 0;
  if (uint8_t* pattern = ReadSettingBytes(u"SearchString", &length)) {
    uint32_t n = 0;
    while (n < length && n < kSearchStringSize - 1 && pattern[n] != 0) {
      Reader.SearchString[n] = pattern[n];
      ++n;
    }
    Reader.SearchString[n] = 0;
    PlatformFree(pattern);
  }

  Reader.FontSpec.FontSize = ReadSettingNumber(kProgramKey, u"FontSize", 0);
  Reader.FontSpec.FontAsciiBase = ReadSettingNumber(kProgramKey, u"FontAsciiBase", 0x5D0);
  Reader.LastPosition = static_cast<uint16_t>(ReadSettingNumber(kProgramKey, u"LastPosition", 0));
  Reader.Flags = static_cast<uint32_t>(ReadSettingNumber(kProgramKey, u"Flags", static_cast<int32_t>(kDefaultFlags)));
  Reader.Lesson = static_cast<uint16_t>(ReadSettingNumber(kProgramKey, u"Lesson", 0));

  // Once memory has run out on the way, the shut-down has released what it
  // holds already: what is loaded after that would never be released.
  if (!Reader.SettingsSaved) {
    for (size_t i = 0; i < std::size(kTreeGlyphBitmaps); ++i) Reader.TreeGlyphs[i] = LoadBitmap(kTreeGlyphBitmaps[i]);
  }

  Reader.BottomSection = ReadSettingNumber(kProgramKey, u"BottomSection", kDefaultBottomSection);
  Reader.BottomSectionLastPosition =
      static_cast<uint16_t>(ReadSettingNumber(kProgramKey, u"BottomSectionLastPosition", 0));

  // The window's place, a value of our own: read before the window is made,
  // so that the first layout has the width the saved top lines were taken at.
  Placement = LoadedPlacement{};
  if (char16_t* text = ReadSettingString(kPlacementValue)) {
    Placement.stored = ParseWindowPlacement(text, &Placement.placement);
    PlatformFree(text);
  }

  Reader.BookmarkList = nullptr;
  if (!Reader.SettingsSaved) LoadBookmarks();

  // Only a load that ran to its end may be written back. When memory ran out
  // on the way, the shut-down has started already and the stored values
  // stay as they are.
  Reader.SettingsLoaded = !Reader.SettingsSaved;
}

void SaveSettingsAndQuit() {
  if (Reader.SettingsSaved) return;
  Reader.SettingsSaved = true;
  const bool write = Reader.SettingsLoaded;
  // The values are stored together at the end, in one write: the settings
  // file holds either all of them or, when the program is stopped meanwhile
  // or the write fails, none.
  BeginRegistryBatch();

  for (BitmapHandle& glyph : Reader.TreeGlyphs) {
    if (glyph) DeleteBitmap(glyph);
    glyph = nullptr;
  }
  if (write && Reader.SearchString[0] != 0) {
    const auto* pattern = Reader.SearchString;
    WriteSettingBytes(u"SearchString", pattern,
                      static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(pattern)) + 1));
  }
  if (write && Reader.FontSpec.FontName[0] != 0) WriteSettingString(u"FontName", Reader.FontSpec.FontName);
  if (write && Reader.FontSpec.FontSize != 0) WriteSettingNumber(u"FontSize", Reader.FontSpec.FontSize);
  if (write && Reader.FontSpec.FontAsciiBase != 0) WriteSettingNumber(u"FontAsciiBase", Reader.FontSpec.FontAsciiBase);
  if (write && Reader.TopPane) WriteSettingNumber(u"LastPosition", Reader.TopPane->topLine);
  if (write) WriteSettingNumber(u"Flags", static_cast<int32_t>(Reader.Flags));
  if (write && Reader.Lesson != 0) WriteSettingNumber(u"Lesson", Reader.Lesson);
  if (Reader.TopPane) {
    DestroyPane(Reader.TopPane);
    Reader.TopPane = nullptr;
  }
  if (write) WriteSettingNumber(u"BottomSection", Reader.BottomSection);
  if (Reader.BottomPane) {
    if (write) WriteSettingNumber(u"BottomSectionLastPosition", Reader.BottomPane->topLine);
    DestroyPane(Reader.BottomPane);
    Reader.BottomPane = nullptr;
  }
  if (Reader.FocusedPane) Reader.FocusedPane = nullptr;
  WindowPlacement placement{};
  if (write && GetWindowPlacement(Reader.MainWindow, &placement)) {
    WriteSettingString(kPlacementValue, FormatWindowPlacement(placement));
  }
  if (write) SaveBookmarks();
  FreeBookmarks();
  EndRegistryBatch();
  TellSettingsTroubles(nullptr);
  PostQuit(0);
}

void TellSettingsTroubles(WindowHandle owner) {
  const std::u16string message = TakeRegistryMessage();
  if (!message.empty()) MessageBox(owner, message, u"Settings", kMbIconExclamation);
}
