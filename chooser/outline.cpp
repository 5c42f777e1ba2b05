// The outline engine; written in full by its own commit.
#include "chooser/outline.h"
