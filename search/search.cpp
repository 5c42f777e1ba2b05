#include "search/search.h"

// The matcher and the dialog are not built yet: no pattern is taken and
// nothing is found.
void SearchDialog(WindowHandle, intptr_t) {}

int SearchAgain(WindowHandle) { return 0; }
