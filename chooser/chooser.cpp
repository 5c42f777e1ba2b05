#include "chooser/chooser.h"

// The outline and its dialog are not built yet: the chooser closes at once
// as if cancelled, so the reader stays where it is.
uint16_t ChooseSection(InstanceHandle, WindowHandle, uint16_t, const FontSpec*) { return 0; }
