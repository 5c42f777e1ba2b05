#pragma once
// The font dialog, the About box and the update check.

#include <cstdint>
#include <string>
#include <string_view>

#include "pane/pane.h"
#include "platform/window.h"

// The font dialog (kTemplateFont) over owner, editing fonts in place: 1 after
// OK, 2 after Cancel. A letter base of 0 becomes 1488 at its opening.
intptr_t FontDialog(WindowHandle owner, FontSpec* fonts);

// Sets the preview to the 27 letters of the base, the last letter first, so
// that read from the right it is the alphabet.
void ShowPreviewLetters(WindowHandle dialog, int32_t base);

// Reads the face and size chosen in the font dialog into its preview font.
// Mode 1: apply them (and the checked letter base) to the FontSpec instead;
// mode 2: a Hebrew face just chosen checks the Unicode base.
void ReadFontChoice(WindowHandle dialog, int mode);

// The About box (kTemplateAbout) over owner.
void AboutBox(WindowHandle owner, intptr_t startParameter);

// Opens the update request for this program and version in the browser.
// When the shell cannot open it, a message box over owner says so and gives
// the address.
void CheckForUpdates(WindowHandle owner);

// The address of the update request: the update site, the product id
// encoded and the version.
std::u16string UpdateAddress();

// A value for a query of an address: a space as "+", digits, Latin letters,
// full stop and slash as they are, and any other character as "%" and its
// code in upper-case hexadecimal, two digits at least.
std::u16string EncodeQueryValue(std::u16string_view value);

// Asks the shell to open an address, showing no errors of its own; false
// when nothing would open it.
bool OpenAddress(WindowHandle owner, std::u16string_view address);
