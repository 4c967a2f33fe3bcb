#pragma once
// Creation of the tree grid control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CTreeGridControl, or null while there is none.
CGuiNode *guiNewTreeGridControl(void);
// What the class registers once per control type (preferences, commands,
// colours, info tips).
void guiSetupTreeGridControl(IDENT idControlType);
