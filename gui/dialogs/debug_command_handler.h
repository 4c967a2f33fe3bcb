#pragma once
// The GUI debugger's command handler ("CommandHandler.Debug").

#include "core/types.h"

class CCommandHandler;

// The handler, or null while there is none.
CCommandHandler *guiGetDebugCommandHandler(void);
// TRUE while the GUI debug command router is active.
BOOL guiIsGuiDebugActive(void);
