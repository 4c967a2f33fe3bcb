#include "gui/dialogs/debug_command_handler.h"

// Neutral until the GUI debugger exists.
CCommandHandler *guiGetDebugCommandHandler(void) { return nullptr; }

// Neutral until the GUI debugger exists.
BOOL guiIsGuiDebugActive(void) { return FALSE; }
