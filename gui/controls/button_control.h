#pragma once
// Creation of the button control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CButtonControl, or null while there is none.
CGuiNode *guiNewButtonControl(void);
// What the class registers once per control type (preferences, commands,
// colours, info tips).
void guiSetupButtonControl(IDENT idControlType);
