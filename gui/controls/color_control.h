#pragma once
// Creation of the colour control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CColorControl, or null while there is none.
CGuiNode *guiNewColorControl(void);
