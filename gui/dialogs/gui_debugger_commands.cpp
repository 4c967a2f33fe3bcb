#include "gui/dialogs/gui_debugger_commands.h"

// Neutral until the GUI debugger exists.
void guiRegisterActiveNodesCommand(void) {}

// Neutral until the GUI debugger exists.
void guiRegisterGNodeSpyCommand(void) {}
