#include "gui/controls/script_edit_control.h"

// Neutral until the script edit control exists.
CGuiNode *guiNewScriptEditControl(void) { return nullptr; }

// Neutral until the script edit control exists.
void guiSetupScriptEditControl(IDENT) {}
