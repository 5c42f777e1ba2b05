#pragma once
// The section chooser: the "Choose Section" dialog over the index of
// sections, with the bookmarks chapter in front.

#include <cstdint>

#include "pane/pane.h"
#include "platform/resources.h"
#include "platform/window.h"

// Runs the chooser over owner, modal. Returns the article of the entry
// tapped, current when closed with OK, 0 when cancelled.
uint16_t ChooseSection(InstanceHandle instance, WindowHandle owner, uint16_t current, const FontSpec* fonts);
