#pragma once
// What the user does in the main window: commands of the menu and the tool
// buttons, keys, scroll-bar requests and taps; which article is current and
// how Next and Previous step; the Reverse and Bookmark check marks.

#include <cstdint>

#include "reader/main_window.h"
#include "resources/ids.h"

// Passed to GoToArticle instead of a number: reload Lesson into the top pane
// and leave the commentary alone.
constexpr uint32_t KeepArticle = 0xF4FFF500;

// 0 when the command was handled, 1 when it was not.
int HandleCommand(WindowHandle window, uint16_t id);

// 0 for the keys of the reader, 1 for any other.
int HandleKey(WindowHandle window, uint32_t key);

// A vertical scroll request from one of the scroll bars.
void HandleScroll(WindowHandle window, uint16_t request, int16_t position, WindowHandle bar);

// A tap (left button press) at client pixel (x, y).
void HandleTap(WindowHandle window, uint16_t x, uint16_t y);

// Makes n the current article (0: keep the stored one, or 1 when none).
void SetCurrentArticle(uint16_t n);

// Shows article n (or, with KeepArticle, reloads Lesson) and its commentary;
// 0 on success, 1 when the article could not be loaded.
int GoToArticle(WindowHandle window, uint32_t n);

// Steps delta articles from Lesson, wrapping after 413 to 1 and before 1 to
// 413.
void StepArticle(WindowHandle window, int32_t delta);

// The Reverse check mark and Flags bit 11, set from Flags or toggled.
void SyncReverseCheck(MenuCheckMode mode);
// The Bookmark check mark from whether Lesson is bookmarked.
void SyncBookmarkCheck();
