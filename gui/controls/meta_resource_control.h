#pragma once
// Creation of the meta resource control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CMetaResourceControl, or null while there is none.
CGuiNode *guiNewMetaResourceControl(void);
// What the class registers once per control type (preferences, commands,
// colours, info tips).
void guiSetupMetaResourceControl(IDENT idControlType);
