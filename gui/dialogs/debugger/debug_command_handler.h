#pragma once
// The GUI debugger: a switchable set of diagnostic commands. Its handler
// ("CommandHandler.Debug") is reached through a router that is normally
// detached, so the debug commands and their shortcuts do nothing until the
// toggle (Ctrl+Alt+Shift+D, in the super handler) hangs the router under the
// super router, ahead of every sub-router of lower priority. GUI thread only.

#include "core/types.h"

class CCommandHandler;
class CCommandRouter;

// The debug handler and router while the "GuiDebugger" service runs, else
// null.
CCommandHandler *guiGetGuiDebugHandler(void);
CCommandRouter *guiGetGuiDebugRouter(void);
// TRUE while the debug router is attached.
BOOL guiIsGuiDebugActive(void);

// The "GuiDebugger" service.
void guiStartGuiDebugger(void);
void guiStopGuiDebugger(void);

// Command callbacks; each answers TRUE.
ULONG guiToggleGuiDebugRouter(void *pvContext);
ULONG guiAddConsoleSeparator(void *pvContext);
