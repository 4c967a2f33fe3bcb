#include "gui/controls/graph_control.h"

// Neutral until the graph control exists.
CGuiNode *guiNewGraphControl(void) { return nullptr; }

// Neutral until the graph control exists.
void guiSetupGraphControl(IDENT) {}
