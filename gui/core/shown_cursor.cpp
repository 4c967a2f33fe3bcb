#include "gui/core/shown_cursor.h"

// Neutral until the cursor augment exists.
void guiUpdateCursor(IDENT) {}
