#pragma once
// Search: the letter-keyboard dialog that sets the pattern, and the search
// for its next hit across the articles, shown highlighted with the title
// banner of its article.

#include <cstdint>

#include "pane/pane.h"
#include "platform/window.h"

// The search dialog (template 115) over owner, modal.
void SearchDialog(WindowHandle owner, intptr_t startParameter);

// Finds and shows the next hit of the stored pattern: 1 when a hit is shown,
// 0 when the pattern is empty or nothing was found ("Not Found!").
int SearchAgain(WindowHandle owner);

// Where the search of the focused pane's article starts: below the current
// hit, or from the last byte of the top line once the hit was scrolled away.
uint16_t SearchStartOffset();

// Makes the pane of the hit the focused one and brings Lesson and the other
// pane in line; sameArticle: the hit lies in the article the pane shows.
void ShowSearchHit(WindowHandle owner, uint16_t startArticle, bool sameArticle);

// Draws the title and subtitle of the pane's article in a framed box at the
// pane's foot.
void DrawTitleBanner(TextPane* pane);
