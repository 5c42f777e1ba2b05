#pragma once
// Clipboard export of a pane's article as Unicode text or rich text.

#include "pane/pane.h"

// Copies the pane's article to the clipboard, or appends it to what the
// clipboard holds.
void ExportArticle(TextPane* pane, bool append);
