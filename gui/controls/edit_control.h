#pragma once
// Creation of the edit control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CEditControl, or null while there is none.
CGuiNode *guiNewEditControl(void);
// What the class registers once per control type (preferences, commands,
// colours, info tips).
void guiSetupEditControl(IDENT idControlType);
