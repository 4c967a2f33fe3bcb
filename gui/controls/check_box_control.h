#pragma once
// Creation of the check box control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CCheckBoxControl, or null while there is none.
CGuiNode *guiNewCheckBoxControl(void);
// What the class registers once per control type (preferences, commands,
// colours, info tips).
void guiSetupCheckBoxControl(IDENT idControlType);
