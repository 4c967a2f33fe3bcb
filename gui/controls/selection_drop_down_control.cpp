#include "gui/controls/selection_drop_down_control.h"

// Neutral until the selection drop-down control exists.
CGuiNode *guiNewSelectionDropDownControl(void) { return nullptr; }
