#include "gui/controls/meta_tree_control.h"

// Neutral until the meta tree control exists.
CGuiNode *guiNewMetaTreeControl(void) { return nullptr; }

// Neutral until the meta tree control exists.
void guiSetupMetaTreeControl(IDENT) {}
