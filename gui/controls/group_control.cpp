#include "gui/controls/group_control.h"

// Neutral until the group control exists.
CGuiNode *guiNewGroupControl(void) { return nullptr; }
