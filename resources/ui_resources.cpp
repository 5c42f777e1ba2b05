// The reader's menu, menu bar and strings, and the table of the program's own
// resources beside the volume.
#include <array>

#include "platform/resources.h"
#include "resources/art.h"

namespace {

// Menu 102: the "&Go" popup and the "&Tamrel" popup of commentary shares.
constexpr MenuItemResource kGoItems[] = {
    {40004, u"&About"},
    {129, u"Check For &Updates"},
    {0, u""},
    {40006, u"F&ont\tCtrl+F"},
    {122, u"Re&verse"},
    {0, u""},
    {119, u"&Index\tCtrl+D"},
    {123, u"&Bookmark"},
    {110, u"&Previous Article"},
    {109, u"&Next Article"},
    {0, u""},
    {116, u"&Search\tAlt+F3"},
    {117, u"Search A&gain\tF3"},
    {0, u""},
    {40007, u"&Copy\tCtrl+C"},
    {40009, u"&Append to ClipBoard\tCtrl+E"},
    {0, u""},
    {40005, u"E&xit\tCtrl+Q"},
};

constexpr MenuItemResource kTamrelItems[] = {
    {414, u"1/&4 Screen"}, {413, u"1/&3 Screen"}, {412, u"1/&2 Screen"},
    {423, u"2/3 Screen"},  {434, u"3/4 Screen"},  {401, u"&None"},
};

constexpr PopupResource kMainPopups[] = {
    {u"&Go", kGoItems},
    {u"&Tamrel", kTamrelItems},
};

constexpr MenuResource kMenus[] = {
    {102, kMainPopups},
};

// Dialog 118, "Choose Section": no controls; the chooser draws all of it.
constexpr DialogResource kDialogs[] = {
    {118, u"Choose Section", 160, 160, 0x90C80840, 0x80000000, 8, u"System", {}},
};

struct StringResource {
  uint16_t id;
  std::u16string_view text;
};
constexpr StringResource kStrings[] = {
    {302, u"Go"},
    {304, u"Tamrel"},
};

// Menu bar 102: menu 102, button 40001 captioned by string 302 opening popup
// 0, button 40003 captioned by string 304 opening popup 1.
constexpr uint8_t kMenuBar102[] = {
    102, 0, 2, 0,                //
    0x41, 0x9C, 46, 1, 0, 0,     // 40001, 302, 0
    0x43, 0x9C, 48, 1, 1, 0,     // 40003, 304, 1
};

}  // namespace

const MenuResource* FindMenu(uint16_t id) {
  for (const MenuResource& m : kMenus) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

const DialogResource* FindDialog(uint16_t id) {
  for (const DialogResource& d : kDialogs) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

std::u16string_view LoadString(uint16_t id) {
  for (const StringResource& s : kStrings) {
    if (s.id == id) return s.text;
  }
  return {};
}

std::span<const ResourceEntry> ProgramResources() {
  // Built on first use: the pictures' sizes live in another file.
  static const std::array<ResourceEntry, 8> table = {{
      {kResourceBitmap, 113, kAboutLogoBitmapSize, kAboutLogoBitmap},
      {kResourceBitmap, 114, kToolbarBitmapSize, kToolbarBitmap},
      {kResourceBitmap, 119, kLetterKeyboardBitmapSize, kLetterKeyboardBitmap},
      {kResourceBitmap, 201, kGlyphClosedBitmapSize, kGlyphClosedBitmap},
      {kResourceBitmap, 202, kGlyphOpenBitmapSize, kGlyphOpenBitmap},
      {kResourceBitmap, 203, kGlyphEntryBitmapSize, kGlyphEntryBitmap},
      {kResourceIcon, 101, kProgramIconSize, kProgramIcon},
      {kResourceRcData, 102, sizeof kMenuBar102, kMenuBar102},
  }};
  return table;
}
