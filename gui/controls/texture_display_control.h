#pragma once
// Creation of the texture display control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CTextureDisplayControl, or null while there is none.
CGuiNode *guiNewTextureDisplayControl(void);
// What the class registers once per control type (preferences, commands,
// colours, info tips).
void guiSetupTextureDisplayControl(IDENT idControlType);
