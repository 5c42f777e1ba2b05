#pragma once
// Every id of the program's own resources and commands, each written once:
// the resource tables (resources/ui_resources.cpp) and the code that asks for
// a resource, handles a command or finds a control use these names.
//
// Sections: commands; dialog templates; controls; bitmaps and the icon;
// the menu, the menu bar and the command bar; strings.

#include <cstdint>

// --- Commands ----------------------------------------------------------------------
// What the menu items and the tool buttons send as kNoticeCommand.

constexpr uint16_t kCommandIndexAlias = 107;  // on no menu; acts as kCommandIndex
constexpr uint16_t kCommandNextArticle = 109;
constexpr uint16_t kCommandPreviousArticle = 110;
constexpr uint16_t kCommandSearch = 116;
constexpr uint16_t kCommandSearchAgain = 117;
constexpr uint16_t kCommandIndex = 119;  // "Choose Section"
constexpr uint16_t kCommandReverse = 122;
constexpr uint16_t kCommandBookmark = 123;
constexpr uint16_t kCommandCheckForUpdates = 129;
constexpr uint16_t kCommandAbout = 40004;
constexpr uint16_t kCommandExit = 40005;
constexpr uint16_t kCommandFont = 40006;
constexpr uint16_t kCommandCopy = 40007;
constexpr uint16_t kCommandAppend = 40009;  // "Append to ClipBoard"

// The "&Tamrel" items: an item's id is the commentary's share (BottomSection,
// its digits the fraction: 14 is 1/4, 1 none) plus kCommandShareBase.
constexpr uint16_t kCommandShareBase = 400;
constexpr uint16_t kCommandShareNone = kCommandShareBase + 1;  // the lowest share item
constexpr uint16_t kCommandShareHalf = kCommandShareBase + 12;
constexpr uint16_t kCommandShareThird = kCommandShareBase + 13;
constexpr uint16_t kCommandShareQuarter = kCommandShareBase + 14;
constexpr uint16_t kCommandShareTwoThirds = kCommandShareBase + 23;
constexpr uint16_t kCommandShareThreeQuarters = kCommandShareBase + 34;  // the highest share item

// --- Dialog templates --------------------------------------------------------------

constexpr uint16_t kTemplateAbout = 103;
constexpr uint16_t kTemplateFont = 105;  // "Choose Font"
constexpr uint16_t kTemplateSearch = 115;
constexpr uint16_t kTemplateChooser = 118;  // "Choose Section", drawn by the chooser

// --- Controls of the dialogs ---------------------------------------------------------

constexpr uint16_t kControlUnnamed = 0xFFFF;  // a static control no code asks for
// The font dialog.
constexpr uint16_t kControlFaceList = 1001;
constexpr uint16_t kControlPreview = 1002;       // the 27 letters in the chosen font
constexpr uint16_t kControlLatinBase = 1003;     // in no template: every call on it finds nothing
constexpr uint16_t kControlCodePageBase = 1004;  // the "224" radio button
constexpr uint16_t kControlUnicodeBase = 1005;   // the "5D0" radio button
constexpr uint16_t kControlSizeList = 1006;
// The search dialog.
constexpr uint16_t kControlPattern = 1013;  // the edit holding the search pattern
// The About box.
constexpr uint16_t kControlLink = 1025;  // the maker's page, drawn by the dialog

// --- Bitmaps and the icon ---------------------------------------------------------------

constexpr uint16_t kBitmapAboutLogo = 113;
constexpr uint16_t kBitmapToolButtons = 114;     // six 16 x 16 images of the bar's buttons
constexpr uint16_t kBitmapLetterKeyboard = 119;  // the search dialog's letter keyboard
// The chooser's glyphs beside its lines.
constexpr uint16_t kBitmapGlyphClosed = 201;  // a closed heading
constexpr uint16_t kBitmapGlyphOpen = 202;    // an open heading
constexpr uint16_t kBitmapGlyphEntry = 203;   // an entry

constexpr uint16_t kIconProgram = 101;

// --- The menu, the menu bar and the command bar -------------------------------------------

constexpr uint16_t kMenuMain = 102;  // the "&Go" and "&Tamrel" popups
// The menu bar resource of kMenuMain, and the ids of its two buttons, each
// opening one popup.
constexpr uint16_t kMenuBarMain = 102;
constexpr uint16_t kMenuBarGo = 40001;
constexpr uint16_t kMenuBarTamrel = 40003;
constexpr uint16_t kCommandBarMain = 1;  // the command bar's own id; no resource

// --- Strings ------------------------------------------------------------------------------

constexpr uint16_t kStringGo = 302;      // the caption of kMenuBarGo
constexpr uint16_t kStringTamrel = 304;  // the caption of kMenuBarTamrel
