#pragma once
// The GUI debugger's command handler ("CommandHandler.Debug").

class CCommandHandler;

// The handler, or null while there is none.
CCommandHandler *guiGetDebugCommandHandler(void);
