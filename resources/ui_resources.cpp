// The reader's menu, menu bar and strings, and the table of the program's own
// resources beside the volume.
#include <array>

#include "platform/resources.h"
#include "platform/window.h"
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

// Dialog 115, "Quenzil": the search pattern's edit above the letter keyboard.
constexpr uint32_t kControl = kStyleChild | kStyleVisible;
constexpr DialogControlResource kSearchControls[] = {
    {0xFFFF, u"STATIC", u"Search", kControl | kStaticCentre | kStaticNoPrefix, 7, 7, 112, 8},
    {1013, u"EDIT", u"", kControl | kStyleBorder | kStyleTabStop | kEditAutoScroll | kEditRight, 7, 21, 112, 43},
    {0xFFFF, u"STATIC", u"#119", kControl | kStaticBitmap, 7, 71, 0, 0},
};

// Dialog 105, "Choose Font": the face list, the letter base's radio
// buttons, the size list and the preview of the letters.
constexpr uint32_t kAutoVerticalScroll = 0x0040;  // an edit of several lines scrolls down with the caret
constexpr DialogControlResource kFontControls[] = {
    {1001, u"LISTBOX", u"", kControl | kListNotify | kListSort | kStyleVerticalScroll | kStyleBorder | kStyleTabStop,
     7, 7, 107, 94},
    {1006, u"LISTBOX", u"", kControl | kListNotify | kStyleVerticalScroll | kStyleBorder | kStyleTabStop, 120, 44, 25,
     56},
    {1002, u"EDIT", u"", kControl | kEditMultiLine | kEditRight | kAutoVerticalScroll | kStyleBorder | kStyleTabStop, 7,
     106, 138, 50},
    {1004, u"BUTTON", u"224", kControl | kButtonAutoRadio, 116, 19, 29, 10},
    {1005, u"BUTTON", u"5D0", kControl | kButtonAutoRadio, 116, 31, 29, 10},
};

// Dialog 103, the About box: name, logo, version, notice and the link.
constexpr DialogControlResource kAboutControls[] = {
    {0xFFFF, u"STATIC", u"Quenzil", kControl | kStaticNoPrefix, 7, 7, 81, 8},
    {0xFFFF, u"STATIC", u"#113", kControl | kStaticBitmap, 88, 7, 0, 0},
    {0xFFFF, u"STATIC", u"Version 1.84a", kControl, 7, 24, 45, 8},
    {0xFFFF, u"STATIC", u"\u00A9 2026 Brantholm", kControl, 7, 41, 80, 8},
    {1025, u"BUTTON", u"https://www.brantholm.example/", kControl | kButtonOwnerDraw | kStyleTabStop, 7, 58, 100, 8},
};

// The dialog templates; 118, "Choose Section", has no controls: the chooser
// draws all of it.
constexpr DialogResource kDialogs[] = {
    {103, u"Quenzil", 130, 85, 0x90C80840, kDialogOkButton, 8, u"System", kAboutControls},
    {105, u"Choose Font", 152, 167, 0x90C80840, kDialogOkButton, 8, u"System", kFontControls},
    {115, u"Quenzil", 126, 131, 0x90C80840, kDialogOkButton, 8, u"System", kSearchControls},
    {118, u"Choose Section", 160, 160, 0x90C80840, kDialogOkButton, 8, u"System", {}},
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
