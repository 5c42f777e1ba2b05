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

// Paint flags of PaintPanes and RepaintPanes.
enum : uint32_t {
  kPaintTopPane = 0x1,
  kPaintCommentary = 0x2,  // background, separator and the bottom pane
  kPaintClearTop = 0x100,  // clear the top pane's background first
};

// The sets of paint flags the reader paints with. The bits above the three
// flags ask for nothing more; the sets keep them as they have always been.
enum : uint32_t {
  // Both panes, the top pane's background cleared first: a page shown anew,
  // Reverse toggled, the window's own paint, a search hit brought to the top.
  kPaintEverything = 0x1FF,
  // Both panes, the top pane cleared first, after the commentary's share changed.
  kPaintAfterShare = 0x3FF,
  // Both panes drawn over what they show, uncleared: a search hit highlighted.
  kPaintHighlight = 0xFF,
  // The top pane, cleared first: it scrolled.
  kPaintTopScrolled = kPaintClearTop | kPaintTopPane,
  // The commentary area (the clear flag is the top pane's): it scrolled.
  kPaintBottomScrolled = kPaintClearTop | kPaintCommentary,
};

// Draws on the main window's kept surface (before there is one, on window's),
// whichever window asks, then refreshes both scroll bars.
void RepaintPanes(WindowHandle window, uint32_t flags);

// Loads the commentary of the current page into the bottom pane.
void LoadCommentary(WindowHandle window);
