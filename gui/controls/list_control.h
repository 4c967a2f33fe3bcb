#pragma once
// Creation of the list control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CListControl, or null while there is none.
CGuiNode *guiNewListControl(void);
// What the class registers once per control type (preferences, commands,
// colours, info tips).
void guiSetupListControl(IDENT idControlType);
