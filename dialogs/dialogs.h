#pragma once
// The font dialog, the About box and the update check.

#include <cstdint>

#include "pane/pane.h"
#include "platform/window.h"

// The font dialog (template 105) over owner, starting from and writing to
// fonts: 1 when fonts was changed, else 0.
intptr_t FontDialog(WindowHandle owner, FontSpec* fonts);

// The About box (template 103) over owner.
void AboutBox(WindowHandle owner, intptr_t startParameter);

// Opens the update request for this program and version in the browser.
void CheckForUpdates(WindowHandle owner);
