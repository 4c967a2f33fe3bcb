#pragma once
// The cursor shown over the engine's windows.

#include "core/ident/ident.h"

// Shows the cursor the mouse controller asks for (the arrow when it asks
// for none).
void guiUpdateCursor(IDENT idCursor);
