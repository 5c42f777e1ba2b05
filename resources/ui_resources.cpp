// The reader's menu, menu bar and strings, and the table of the program's own
// resources beside the volume.
#include <array>

#include "platform/resources.h"
#include "platform/window.h"
#include "resources/art.h"
#include "resources/ids.h"
#include "resources/version.h"

namespace {

// The text by which a static picture control names its bitmap: "#" and the
// bitmap's id in decimal.
template <uint16_t Id>
struct BitmapName {
  static constexpr size_t kDigits = Id >= 10000 ? 5 : Id >= 1000 ? 4 : Id >= 100 ? 3 : Id >= 10 ? 2 : 1;
  static constexpr std::array<char16_t, kDigits + 1> kChars = [] {
    std::array<char16_t, kDigits + 1> text{u'#'};
    uint16_t rest = Id;
    for (size_t i = kDigits; i >= 1; --i, rest /= 10) text[i] = static_cast<char16_t>(u'0' + rest % 10);
    return text;
  }();
  static constexpr std::u16string_view kText{kChars.data(), kChars.size()};
};

// The About box's version line: "Version " and the program's version.
struct VersionCaption {
  static constexpr std::u16string_view kLead = u"Version ";
  static constexpr std::array<char16_t, kLead.size() + kProgramVersion.size()> kChars = [] {
    std::array<char16_t, kLead.size() + kProgramVersion.size()> text{};
    size_t i = 0;
    for (const char16_t c : kLead) text[i++] = c;
    for (const char c : kProgramVersion) text[i++] = static_cast<char16_t>(static_cast<unsigned char>(c));
    return text;
  }();
  static constexpr std::u16string_view kText{kChars.data(), kChars.size()};
};

// A menu bar resource: the menu's id, the number of buttons, then per button
// its command, the string id of its caption and the popup it opens; every
// value 16 bits, low byte first.
struct MenuBarButtonRow {
  uint16_t command;
  uint16_t caption;
  uint16_t popup;
};
template <size_t N>
constexpr std::array<uint8_t, 4 + 6 * N> MenuBarBytes(uint16_t menuId, const MenuBarButtonRow (&buttons)[N]) {
  std::array<uint8_t, 4 + 6 * N> bytes{};
  size_t at = 0;
  auto word = [&](uint16_t value) {
    bytes[at++] = static_cast<uint8_t>(value & 0xFF);
    bytes[at++] = static_cast<uint8_t>(value >> 8);
  };
  word(menuId);
  word(static_cast<uint16_t>(N));
  for (const MenuBarButtonRow& b : buttons) {
    word(b.command);
    word(b.caption);
    word(b.popup);
  }
  return bytes;
}

// The main menu: the "&Go" popup and the "&Tamrel" popup of commentary shares.
constexpr MenuItemResource kGoItems[] = {
    {kCommandAbout, u"&About"},
    {kCommandCheckForUpdates, u"Check For &Updates"},
    {0, u""},
    {kCommandFont, u"F&ont\tCtrl+F"},
    {kCommandReverse, u"Re&verse"},
    {0, u""},
    {kCommandIndex, u"&Index\tCtrl+D"},
    {kCommandBookmark, u"&Bookmark"},
    {kCommandPreviousArticle, u"&Previous Article"},
    {kCommandNextArticle, u"&Next Article"},
    {0, u""},
    {kCommandSearch, u"&Search\tAlt+F3"},
    {kCommandSearchAgain, u"Search A&gain\tF3"},
    {0, u""},
    {kCommandCopy, u"&Copy\tCtrl+C"},
    {kCommandAppend, u"&Append to ClipBoard\tCtrl+E"},
    {0, u""},
    {kCommandExit, u"E&xit\tCtrl+Q"},
};

// clang-format off
constexpr MenuItemResource kTamrelItems[] = {
    {kCommandShareQuarter, u"1/&4 Screen"},  {kCommandShareThird, u"1/&3 Screen"},
    {kCommandShareHalf, u"1/&2 Screen"},     {kCommandShareTwoThirds, u"2/3 Screen"},
    {kCommandShareThreeQuarters, u"3/4 Screen"}, {kCommandShareNone, u"&None"},
};
// clang-format on

constexpr PopupResource kMainPopups[] = {
    {u"&Go", kGoItems},
    {u"&Tamrel", kTamrelItems},
};

constexpr MenuResource kMenus[] = {
    {kMenuMain, kMainPopups},
};

// The search dialog, "Quenzil": the pattern's edit above the letter keyboard.
constexpr uint32_t kControl = kStyleChild | kStyleVisible;
constexpr DialogControlResource kSearchControls[] = {
    {kControlUnnamed, u"STATIC", u"Search", kControl | kStaticCentre | kStaticNoPrefix, 7, 7, 112, 8},
    {kControlPattern, u"EDIT", u"", kControl | kStyleBorder | kStyleTabStop | kEditAutoScroll | kEditRight, 7, 21, 112,
     43},
    {kControlUnnamed, u"STATIC", BitmapName<kBitmapLetterKeyboard>::kText, kControl | kStaticBitmap, 7, 71, 0, 0},
};

// The font dialog, "Choose Font": the face list, the letter base's radio
// buttons, the size list and the preview of the letters.
constexpr uint32_t kAutoVerticalScroll = 0x0040;  // an edit of several lines scrolls down with the caret
constexpr DialogControlResource kFontControls[] = {
    {kControlFaceList, u"LISTBOX", u"",
     kControl | kListNotify | kListSort | kStyleVerticalScroll | kStyleBorder | kStyleTabStop, 7, 7, 107, 94},
    {kControlSizeList, u"LISTBOX", u"", kControl | kListNotify | kStyleVerticalScroll | kStyleBorder | kStyleTabStop,
     120, 44, 25, 56},
    {kControlPreview, u"EDIT", u"",
     kControl | kEditMultiLine | kEditRight | kAutoVerticalScroll | kStyleBorder | kStyleTabStop, 7, 106, 138, 50},
    {kControlCodePageBase, u"BUTTON", u"224", kControl | kButtonAutoRadio, 116, 19, 29, 10},
    {kControlUnicodeBase, u"BUTTON", u"5D0", kControl | kButtonAutoRadio, 116, 31, 29, 10},
};

// The About box: name, logo, version, notice and the link.
constexpr DialogControlResource kAboutControls[] = {
    {kControlUnnamed, u"STATIC", u"Quenzil", kControl | kStaticNoPrefix, 7, 7, 81, 8},
    {kControlUnnamed, u"STATIC", BitmapName<kBitmapAboutLogo>::kText, kControl | kStaticBitmap, 88, 7, 0, 0},
    {kControlUnnamed, u"STATIC", VersionCaption::kText, kControl, 7, 24, 45, 8},
    {kControlUnnamed, u"STATIC", u"\u00A9 2026 Brantholm", kControl, 7, 41, 80, 8},
    {kControlLink, u"BUTTON", u"https://www.brantholm.example/", kControl | kButtonOwnerDraw | kStyleTabStop, 7, 58,
     100, 8},
};

// The dialog templates; the chooser's, "Choose Section", has no controls:
// the chooser draws all of it.
constexpr DialogResource kDialogs[] = {
    {kTemplateAbout, u"Quenzil", 130, 85, 0x90C80840, kDialogOkButton, 8, u"System", kAboutControls},
    {kTemplateFont, u"Choose Font", 152, 167, 0x90C80840, kDialogOkButton, 8, u"System", kFontControls},
    {kTemplateSearch, u"Quenzil", 126, 131, 0x90C80840, kDialogOkButton, 8, u"System", kSearchControls},
    {kTemplateChooser, u"Choose Section", 160, 160, 0x90C80840, kDialogOkButton, 8, u"System", {}},
};

struct StringResource {
  uint16_t id;
  std::u16string_view text;
};
constexpr StringResource kStrings[] = {
    {kStringGo, u"Go"},
    {kStringTamrel, u"Tamrel"},
};

// The main menu bar: its "Go" button opens popup 0 of the main menu, its
// "Tamrel" button popup 1.
constexpr auto kMainMenuBar = MenuBarBytes(kMenuMain, {
                                                          {kMenuBarGo, kStringGo, 0},
                                                          {kMenuBarTamrel, kStringTamrel, 1},
                                                      });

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
  static const std::array<ResourceEntry, 14> table = {{
      {kResourceBitmap, kBitmapAboutLogo, kAboutLogoBitmapSize, kAboutLogoBitmap},
      {kResourceBitmap, kBitmapToolButtons, kToolbarBitmapSize, kToolbarBitmap},
      {kResourceBitmap, kBitmapLetterKeyboard, kLetterKeyboardBitmapSize, kLetterKeyboardBitmap},
      {kResourceBitmap, kBitmapGlyphClosed, kGlyphClosedBitmapSize, kGlyphClosedBitmap},
      {kResourceBitmap, kBitmapGlyphOpen, kGlyphOpenBitmapSize, kGlyphOpenBitmap},
      {kResourceBitmap, kBitmapGlyphEntry, kGlyphEntryBitmapSize, kGlyphEntryBitmap},
      {kResourceIcon, kIconProgram, kProgramIconSize, kProgramIcon},
      {kResourceRcData, kMenuBarMain, kMainMenuBar.size(), kMainMenuBar.data()},
      {kResourceBitmapTwice, kBitmapAboutLogo, kAboutLogoTwiceBitmapSize, kAboutLogoTwiceBitmap},
      {kResourceBitmapTwice, kBitmapToolButtons, kToolbarTwiceBitmapSize, kToolbarTwiceBitmap},
      {kResourceBitmapTwice, kBitmapLetterKeyboard, kLetterKeyboardTwiceBitmapSize, kLetterKeyboardTwiceBitmap},
      {kResourceBitmapTwice, kBitmapGlyphClosed, kGlyphClosedTwiceBitmapSize, kGlyphClosedTwiceBitmap},
      {kResourceBitmapTwice, kBitmapGlyphOpen, kGlyphOpenTwiceBitmapSize, kGlyphOpenTwiceBitmap},
      {kResourceBitmapTwice, kBitmapGlyphEntry, kGlyphEntryTwiceBitmapSize, kGlyphEntryTwiceBitmap},
  }};
  return table;
}
