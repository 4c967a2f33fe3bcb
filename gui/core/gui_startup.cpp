#include "gui/core/gui_startup.h"

#include "platform/window/cursor.h"

// Neutral until GUI start-up exists.
CGuiNode *guiGetRootNode(void) { return nullptr; }

// Neutral until GUI start-up exists.
IMouseController *guiGetMouseController(void) { return nullptr; }

// Neutral until GUI start-up exists.
ICommandController *guiGetCommandController(void) { return nullptr; }

Vector2l guiGetCursorPosition(void) { return wndGetCursorPos(); }
