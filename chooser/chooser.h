#pragma once
// The section chooser: the "Choose Section" dialog over the outline of the
// volume, the bookmarks chapter in front of the index, which ends with the
// article of the entry tapped.

#include <cstdint>

#include "outline/outline.h"
#include "pane/pane.h"
#include "platform/resources.h"
#include "platform/window.h"

constexpr uint32_t kChooserFullScreenFlags = 30;  // size it, to the full screen, input panel down, no menu bar

// The one chooser that can be open.
struct ChooserState {
  uint16_t result;   // what the dialog returns; the current article at first
  uint16_t current;  // the current article the caller gave
  WindowHandle dialog;
  SurfaceHandle surface;  // the dialog's kept surface, held while it runs
  Rect rectangle;         // the client area less the dialog's own scroll bar
  OutlineView* view;
  const FontSpec* fontSpec;
  // The keyboard cursor: the data offset of the text of the record it stands
  // on (a record's one stop, however many lines it takes), 0 for none.
  uint16_t cursor;
  bool sized;  // the dialog had its first size notice
};

extern ChooserState Chooser;

// Runs the chooser over owner, modal. Returns the article of the entry
// tapped, current when closed with OK, 0 when cancelled.
uint16_t ChooseSection(InstanceHandle instance, WindowHandle owner, uint16_t current, const FontSpec* fonts);

// Makes the outline (the bookmarks chapter and the index) and its view, laid
// out with the path to the current article open.
void BuildChooserOutline();

// Sets the dialog's own scroll bar from the view: 0 to maxTopLine at topLine.
void UpdateChooserScrollBar();

// The shell's full-screen set-up of a dialog, with a done button unless the
// reader runs full screen, where the dialog is then moved to the top edge.
void FullScreenDialog(WindowHandle dialog, uint32_t flags);

// What the keyboard or assistive technology does with an item of the
// outline, counted over the records that show (one item per record, top to
// bottom): kAccessibleActivate (an entry is chosen, a heading opens or
// closes), kAccessibleExpand, kAccessibleCollapse or kAccessibleFocus (the
// keyboard cursor goes there). Whether it did something.
bool ActOnChooserItem(int32_t item, uint8_t action);

// The chooser dialog's notices.
intptr_t ChooserProc(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t lParam);
