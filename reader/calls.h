#pragma once
// The reader's calls that the subsystems make: search shows a hit by going
// to its article and repainting the panes. This is the one header of the
// reader, besides the application record (reader/state.h), that a subsystem
// may include; the reader's own headers declare these here too, once.

#include <cstdint>

#include "platform/window.h"

// Passed to GoToArticle instead of a number: reload Lesson into the top pane
// and leave the commentary alone.
constexpr uint32_t KeepArticle = 0xF4FFF500;

// Makes n the current article (0: keep the stored one, or 1 when none).
void SetCurrentArticle(uint16_t n);

// Shows article n (or, with KeepArticle, reloads Lesson) and its commentary;
// 0 on success, 1 when the article could not be loaded.
int GoToArticle(WindowHandle window, uint32_t n);

// The Bookmark check mark from whether Lesson is bookmarked.
void SyncBookmarkCheck();

// Draws on the main window's kept surface (before there is one, on window's),
// whichever window asks, then refreshes both scroll bars. flags: the paint
// flags of reader/panes.h.
void RepaintPanes(WindowHandle window, uint32_t flags);

// Loads the commentary of the current page into the bottom pane.
void LoadCommentary(WindowHandle window);
