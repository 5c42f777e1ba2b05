#include "dialogs/dialogs.h"

// The dialogs are not built yet: the font dialog changes nothing, and the
// About box and the update check open nothing.
intptr_t FontDialog(WindowHandle, FontSpec*) { return 0; }

void AboutBox(WindowHandle, intptr_t) {}

void CheckForUpdates(WindowHandle) {}
