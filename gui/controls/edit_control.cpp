#include "gui/controls/edit_control.h"

// Neutral until the edit control exists.
CGuiNode *guiNewEditControl(void) { return nullptr; }

// Neutral until the edit control exists.
void guiSetupEditControl(IDENT) {}
