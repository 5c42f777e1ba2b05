#pragma once
// What the user does in the main window: commands of the menu and the tool
// buttons, keys, scroll-bar requests and taps; which article is current and
// how Next and Previous step; the Reverse and Bookmark check marks. The
// ones search calls too (GoToArticle, SetCurrentArticle, SyncBookmarkCheck)
// are declared in reader/calls.h.

#include <cstdint>

#include "reader/calls.h"
#include "reader/main_window.h"
#include "resources/ids.h"

// 0 when the command was handled, 1 when it was not.
int HandleCommand(WindowHandle window, uint16_t id);

// 0 for the keys of the reader, 1 for any other.
int HandleKey(WindowHandle window, uint32_t key);

// A vertical scroll request from one of the scroll bars.
void HandleScroll(WindowHandle window, uint16_t request, int16_t position, WindowHandle bar);

// A tap (left button press) at client pixel (x, y).
void HandleTap(WindowHandle window, uint16_t x, uint16_t y);

// Steps delta articles from Lesson, wrapping after 413 to 1 and before 1 to
// 413.
void StepArticle(WindowHandle window, int32_t delta);

// The Reverse check mark and Flags bit 11, set from Flags or toggled.
void SyncReverseCheck(MenuCheckMode mode);
