/*
 * Registers the active-nodes and node-spy commands, each with a shortcut, in the handler
 * guiGetGuiDebugHandler returns. Both functions must run after guiStartGuiDebugger and before the
 * stop, since outside that span the getter answers null.
 */
#include "gui/dialogs/debugger/gui_debugger_commands.h"

#include "gui/core/input/command_handler.h"
#include "gui/dialogs/debugger/active_nodes_dialog.h"
#include "gui/dialogs/debugger/debug_command_handler.h"
#include "gui/dialogs/debugger/node_spy_dialog.h"

void guiRegisterActiveNodesCommand(void) {
  CCommandHandler *pch = guiGetGuiDebugHandler();
  guiRegisterCommand(pch, "Command.ShowActiveNodes", "Show list of active nodes", "", &guiShowActiveNodes, nullptr);
  guiRegisterShortcut(pch, "Command.ShowActiveNodes", "", 0xA0000030, CAE_KEYPRESS, nullptr);
}

void guiRegisterGNodeSpyCommand(void) {
  CCommandHandler *pch = guiGetGuiDebugHandler();
  guiRegisterCommand(pch, "Command.OpenGNodeSpy", "Open gnode spy", "", &guiOpenGNodeSpy, nullptr);
  guiRegisterShortcut(pch, "Command.OpenGNodeSpy", "", 0xA0000031, CAE_KEYPRESS, nullptr);
}
