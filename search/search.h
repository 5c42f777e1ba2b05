#pragma once
// Search: the letter-keyboard dialog that sets the pattern, and the search
// for its next hit across the articles, shown highlighted with the title
// banner of its article.

#include <cstdint>

#include "pane/pane.h"
#include "platform/window.h"

// The search dialog (kTemplateSearch) over owner, modal: the pattern is typed
// on its letter keyboard (or the keyboard) and searched for at OK.
void SearchDialog(WindowHandle owner, intptr_t startParameter);

// A tap on the search dialog at client pixels (x, y): 0 when it hit a key of
// the letter keyboard, which is then typed; 1 when it did not.
int KeyboardTap(WindowHandle dialog, int32_t x, int32_t y);

// Types the letter of keyboard position 1 to 27 (0: the space) into the
// dialog's edit, leaving the caret before it, so that the edit fills from
// right to left and its text is in stored order.
void TypeKey(WindowHandle dialog, int32_t position);

// Stores a zero-terminated text of display characters as the search pattern
// in letter code, each run of spaces as one space.
void StorePattern(const char16_t* text);

// Finds and shows the next hit of the stored pattern: 1 when a hit is shown,
// 0 when the pattern is empty or nothing was found ("Not Found!").
int SearchAgain(WindowHandle owner);

// Where the search of the focused pane's article starts: just below the
// current hit (at the next record when the hit begins at its record's first
// text byte), or from the last byte of the top line once the hit was
// scrolled away.
uint16_t SearchStartOffset();

// Makes the pane of the hit the focused one and brings Lesson and the other
// pane in line; sameArticle: the hit lies in the article the pane shows.
void ShowSearchHit(WindowHandle owner, uint16_t startArticle, bool sameArticle);

// Draws the title and subtitle of the pane's article in a framed box at the
// pane's foot.
void DrawTitleBanner(TextPane* pane);
