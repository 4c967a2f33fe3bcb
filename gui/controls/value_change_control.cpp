#include "gui/controls/value_change_control.h"

// Neutral until the value-change control exists.
CGuiNode *guiNewValueChangeControl(void) { return nullptr; }
