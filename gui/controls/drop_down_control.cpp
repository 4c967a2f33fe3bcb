#include "gui/controls/drop_down_control.h"

// Neutral until the drop-down control exists.
CGuiNode *guiNewDropDownControl(void) { return nullptr; }
