#pragma once
// Services for nodes: captures, drag and drop, info tips and timers.

class CGuiNode;

// Releases the mouse capture and the keyboard capture that the node holds.
void guiReleaseNodeCaptures(CGuiNode *pgn);
