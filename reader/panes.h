#pragma once
// The two panes of the main window: the page on top and, below a red
// separator on a pale area, its commentary at a chosen share of the height,
// each with a scroll bar at the window's right edge; painting, the scroll
// bars' refresh and tap paging. RepaintPanes, its paint flags and
// LoadCommentary, which search calls too, are in reader/calls.h.

#include <cstdint>

#include "pane/pane.h"
#include "platform/window.h"
#include "reader/calls.h"

// Passed to ArrangePanes instead of a size: lay out for the last client size.
constexpr uint32_t UseLastSize = 0xBAADF00D;

// The colours of the commentary area.
constexpr Colour kCommentaryBackground = 0xFFFFEE;
constexpr Colour kSeparatorColour = 0x0000FF;

// Creates both panes on one surface of the main window, the two scroll bars,
// and loads the current page and its commentary.
void CreatePanes(WindowHandle window);

// Places the panes and scroll bars for a size notice's client size (width in
// the low 16 bits, height in the high), or for the last one with UseLastSize.
void ArrangePanes(WindowHandle window, uint32_t size);

// The commentary's height for the available height, by BottomSection.
int32_t CommentaryHeight(int32_t available);
// Whether the commentary takes a share of the window: both parts of the share above 0.
bool CommentaryShown();

// Draws what flags ask for on surface, or on a paint begun on window.
void PaintPanes(SurfaceHandle surface, WindowHandle window, uint32_t flags);

// The pale area, the red separator and the bottom pane.
void DrawCommentaryArea(SurfaceHandle surface);

// Sets a scroll bar from the focused pane (the top pane when none).
void UpdateScrollBar(WindowHandle bar);
void UpdateScrollBars();

// True when (x, y) lies in the pane or within the gutter beside or above it.
bool HitTestPane(const TextPane* pane, int32_t x, int32_t y);

// A tap on a pane: focuses it and, when tap scrolling is on, pages back or
// forward by the side of the middle the tap fell on. True when it paged.
bool TapScrollPane(WindowHandle window, TextPane* pane, int32_t x, int32_t y, bool redraw);

// A page in units for the Flags page field at fieldShift (keys or taps):
// half the units the pane drew last for the values 2 and 4, else one less.
int32_t PageUnits(const TextPane* pane, uint32_t fieldShift);
