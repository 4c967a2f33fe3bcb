#pragma once
// The GUI's application state: its root node, its event controllers and the
// cursor position.

#include "core/math/vector.h"

class CGuiNode;
class ICommandController;
class IMouseController;

// The root node while it exists, else null.
CGuiNode *guiGetRootNode(void);
// The mouse controller, or null.
IMouseController *guiGetMouseController(void);
// The command controller, or null.
ICommandController *guiGetCommandController(void);
// The cursor position in screen pixels (root coordinates).
Vector2l guiGetCursorPosition(void);
