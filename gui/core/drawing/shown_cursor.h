#pragma once
// The cursor shown over the engine's windows: what the mouse controller's
// regulators ask for, else what the nodes under the mouse ask for through
// their cursor augments, else the arrow.

#include "core/ident/ident.h"

// Chooses the cursor and shows it.
void guiUpdateCursor(void);
// The cursor the topmost node under the mouse asks for (within its client
// rectangle), or the empty identifier.
IDENT guiGetCursorFromNodes(void);
// Pushes onto the mouse controller's cursor stack and shows the cursor.
void guiPushCursor(IDENT idCursor);
// Pops it; the cursor is chosen again after the current dispatch.
void guiPopCursor(void);
