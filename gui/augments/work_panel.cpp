#include "gui/augments/work_panel.h"

// Neutral until the work panel exists.
CGuiNode *guiGetMainWorkPanel(void) { return nullptr; }
