#pragma once
// The main window's panes for assistive technology: two text parts, the
// page ("Text") and its commentary ("Commentary"), with their text read in
// reading order, the part the keyboard acts on, and the changes told as they
// happen; and the focus frame that shows the acting pane once the keyboard
// has moved it.

#include <cstdint>

#include "platform/accessible.h"
#include "platform/window.h"

// The parts of the main window, always both.
enum : int32_t {
  kPartText = 0,        // the top pane: the page
  kPartCommentary = 1,  // the bottom pane: the commentary; empty while its share is none
  kPanePartCount = 2,
};

// The source of the main window's parts.
extern const AccessibleSource kPanesAccessibleSource;

// Gives the main window its parts and takes the panes as they are now as
// what listeners know; the focus frame is not shown until the keyboard
// moves the acting pane. Called once the panes exist.
void StartPanesAccessible(WindowHandle window);

// Tells listeners what changed in the panes since the last call (another
// article, letter base or font; another view; another highlight; another
// acting pane) and keeps the focus frame on the acting pane. Called after
// everything that may change them: painting and the window's input.
void TellPaneChanges();

// The main window is going: nothing more is told.
void EndPanesAccessible();

// The keyboard moved the acting pane: from now on the focus frame shows it.
void NoteKeyboardMovedPane();

// Where a part lies in the main window's client area; empty for the
// commentary while it is not shown, or for a pane that does not exist.
Rect PanePartRect(int32_t part);
