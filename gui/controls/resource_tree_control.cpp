#include "gui/controls/resource_tree_control.h"

// Neutral until the resource tree control exists.
CGuiNode *guiNewResourceTreeControl(void) { return nullptr; }
