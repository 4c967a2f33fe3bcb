#include "gui/controls/list_control.h"

// Neutral until the list control exists.
CGuiNode *guiNewListControl(void) { return nullptr; }

// Neutral until the list control exists.
void guiSetupListControl(IDENT) {}
