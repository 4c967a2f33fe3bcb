#pragma once
// Creation of the graph control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CGraphControl, or null while there is none.
CGuiNode *guiNewGraphControl(void);
// What the class registers once per control type (preferences, commands,
// colours, info tips).
void guiSetupGraphControl(IDENT idControlType);
