#pragma once
// Creation of the script edit control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CScriptEditControl, or null while there is none.
CGuiNode *guiNewScriptEditControl(void);
// What the class registers once per control type (preferences, commands,
// colours, info tips).
void guiSetupScriptEditControl(IDENT idControlType);
