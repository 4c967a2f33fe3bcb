#pragma once
// The GUI's application state: start-up and shut-down, the root node, the
// three event controllers, the application title and the cursor position.
// GUI thread only.

#include "core/math/vector.h"
#include "core/strings/string.h"

class CGuiNode;
class ICommandController;
class IKeyboardController;
class IMouseController;

// Starts the window layer and the GUI's services, creates the root node and
// the event controllers and registers the application's commands.
void guiStartup(const char *strTitle);
// Terminates the root node and the controllers and stops the GUI's services.
void guiShutdown(void);

// The root node while it exists, else null.
CGuiNode *guiGetRootNode(void);
// The event controllers, or null while they do not exist.
IMouseController *guiGetMouseController(void);
IKeyboardController *guiGetKeyboardController(void);
ICommandController *guiGetCommandController(void);
// "(none)" until start-up stores the title it is given.
CString guiGetApplicationTitle(void);
// The cursor position in screen pixels (root coordinates).
Vector2l guiGetCursorPosition(void);
