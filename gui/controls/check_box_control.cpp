#include "gui/controls/check_box_control.h"

// Neutral until the check box control exists.
CGuiNode *guiNewCheckBoxControl(void) { return nullptr; }

// Neutral until the check box control exists.
void guiSetupCheckBoxControl(IDENT) {}
