#include "gui/controls/tree_grid_control.h"

// Neutral until the tree grid control exists.
CGuiNode *guiNewTreeGridControl(void) { return nullptr; }

// Neutral until the tree grid control exists.
void guiSetupTreeGridControl(IDENT) {}
