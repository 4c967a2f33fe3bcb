#include "gui/controls/button_control.h"

// Neutral until the button control exists.
CGuiNode *guiNewButtonControl(void) { return nullptr; }

// Neutral until the button control exists.
void guiSetupButtonControl(IDENT) {}
