#pragma once
// Creation of the meta tree control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CMetaTreeControl, or null while there is none.
CGuiNode *guiNewMetaTreeControl(void);
// What the class registers once per control type (preferences, commands,
// colours, info tips).
void guiSetupMetaTreeControl(IDENT idControlType);
