#include "export/export.h"

// The export is not built yet: the clipboard is left as it is.
void ExportArticle(TextPane*, bool) {}
