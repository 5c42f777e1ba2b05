#pragma once
// Search: the letter-keyboard dialog that sets the pattern, and the search
// for its next hit across the articles.

#include "platform/window.h"

// The search dialog (template 115) over owner, modal.
void SearchDialog(WindowHandle owner, intptr_t startParameter);

// Finds and shows the next hit of the stored pattern: 1 when a hit is shown,
// 0 when the pattern is empty or nothing was found.
int SearchAgain(WindowHandle owner);
