#pragma once
// The GUI debugger's commands: the active-nodes view, the node spy and the
// command list.

// Register "Command.ShowActiveNodes", "Command.OpenGNodeSpy" and
// "Command.ShowCommandListDlg" (GUI start-up).
void guiRegisterActiveNodesCommand(void);
void guiRegisterGNodeSpyCommand(void);
void guiRegisterCommandListCommand(void);
