#pragma once
// Assistive technology (a screen reader, a braille display, switch access)
// and the parts of windows the program draws itself: the two panes, the
// outline of the chooser, the letter keyboard of the search dialog.
//
// The program describes such a part when the platform asks and tells the
// platform when a part changed; the platform turns that into its toolkit's
// accessibility objects and events. The platform asks only while assistive
// technology listens, and a change told while nothing listens costs one
// test, so no text is built for nobody.
//
// The controls the platform makes itself (buttons, lists, edits, scroll
// bars, the bar and its menus, message boxes) it describes on its own;
// SetAccessibleName gives one a name (and a role) the program chooses.
//
// Sections: parts and what they hold; the program's answers; changes; the
// keyboard's place; names of controls.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface.h"
#include "platform/window.h"

// --- Parts and what they hold --------------------------------------------------------

// The kinds of part.
enum : uint8_t {
  kAccessibleText = 1,  // read-only text, read by characters, words and lines: a pane
  kAccessibleTree = 2,  // items in levels that open and close, some chosen: the outline
  kAccessibleKeys = 3,  // a group of push buttons: the letter keyboard
};

// Bits of AccessiblePart::state and AccessibleItem::state.
enum : uint8_t {
  kAccessibleFocused = 0x01,     // a part: the one the keyboard acts on (the acting pane); an item:
                                 // the one the keyboard cursor is on
  kAccessibleExpandable = 0x02,  // an item that opens and closes (a heading)
  kAccessibleExpanded = 0x04,    // an item that is open
  kAccessibleCurrent = 0x08,     // an item that stands for what is shown now (the current page's entry)
};

// One part of a window's client area.
struct AccessiblePart {
  uint8_t kind = 0;
  uint8_t state = 0;
  std::u16string name;  // what the part is called ("Text", "Commentary")
  Rect rect{};          // where it lies in the window's client area
};

// The text of a kAccessibleText part as a reader reads it: in reading order,
// each paragraph one line ending in '\n'. Ranges are character offsets into
// text, start included and end excluded.
struct AccessibleText {
  std::u16string text;
  int32_t visibleStart = 0;  // the characters the part shows now
  int32_t visibleEnd = 0;
  int32_t selectionStart = 0;  // the highlighted range (a search hit); empty for none
  int32_t selectionEnd = 0;
};

// One item of a kAccessibleTree or kAccessibleKeys part, in the order shown
// (a tree's items are its visible lines, top to bottom).
struct AccessibleItem {
  std::u16string name;
  Rect rect{};        // in the window's client area; empty when scrolled out of view
  int32_t level = 0;  // a tree item's depth, 0 at the top
  uint8_t state = 0;
};

// What assistive technology (or the keyboard) asks the program to do with
// an item, or with a text part's characters.
enum : uint8_t {
  kAccessibleActivate = 1,       // a key: type it; an entry: choose it; a heading: open or close it
  kAccessibleExpand = 2,         // a heading: open it (nothing when open)
  kAccessibleCollapse = 3,       // a heading: close it (nothing when closed)
  kAccessibleFocus = 4,          // put the keyboard cursor on the item
  kAccessibleShowCharacter = 5,  // a text part: bring the character of that offset into view
};

// --- The program's answers ---------------------------------------------------------------

// The program's answers for the parts of one window. Each call gets the
// window and a part index below partCount's answer; the describing calls
// fill what they are given and answer false when they have nothing; act
// answers whether it did something. A call may be left out (nothing).
struct AccessibleSource {
  int32_t (*partCount)(WindowHandle window);
  bool (*describePart)(WindowHandle window, int32_t part, AccessiblePart* out);
  bool (*describeText)(WindowHandle window, int32_t part, AccessibleText* out);
  bool (*describeItems)(WindowHandle window, int32_t part, std::vector<AccessibleItem>* out);
  bool (*act)(WindowHandle window, int32_t part, int32_t index, uint8_t action);
};

// Gives a window the source of its parts (which lives as long as the
// window); nothing takes it away again.
void SetAccessibleSource(WindowHandle window, const AccessibleSource* source);

// Whether assistive technology listens now. The program need not ask before
// telling a change; it may ask before work done only for listeners.
bool AccessibilityActive();

// --- Changes ---------------------------------------------------------------------------------

// What changed in a part.
enum : uint8_t {
  kAccessibleTextChanged = 1,       // new text: another page, letter base or font
  kAccessibleScrolled = 2,          // the visible range or the items' places moved
  kAccessibleSelectionChanged = 3,  // a new highlighted range (a search hit)
  kAccessibleFocusChanged = 4,      // the focused part, or the keyboard cursor (item: the new item, or -1)
  kAccessibleItemsChanged = 5,      // items came or went (a heading opened or closed)
};

// Tells listeners what changed in a part of the window; item for a change
// of one item, else -1. Costs a test while nothing listens.
void NotifyAccessible(WindowHandle window, int32_t part, uint8_t change, int32_t item);

// --- The keyboard's place ------------------------------------------------------------------

// Shows where the keyboard acts in a window the program draws itself, as the
// platform shows a focused control: a focus frame around rect (client
// pixels) drawn over the window, never into its surface; nothing hides it.
// The frame shows only while the window has the keyboard.
void ShowKeyboardFocus(WindowHandle window, const Rect* rect);

// --- Names of controls ------------------------------------------------------------------------

// The roles the program may give a control in place of the platform's own.
enum : uint8_t {
  kAccessibleRoleDefault = 0,  // what the control is (a button, a list, a static)
  kAccessibleRoleLink = 1,     // a link that opens an address
};

// Gives a control (a scroll bar, a dialog's control) the name assistive
// technology reads for it, and a role.
void SetAccessibleName(WindowHandle control, std::u16string_view name, uint8_t role = kAccessibleRoleDefault);

// An edit whose text reads backwards: the search edit shows the pattern in
// stored order, which reads from the right. Assistive technology is given
// the text reversed, so it reads in reading order, with offsets to match.
void SetAccessibleReversed(WindowHandle edit, bool reversed);
