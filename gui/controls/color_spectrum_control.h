#pragma once
// Creation of the colour spectrum control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CColorSpectrumControl, or null while there is none.
CGuiNode *guiNewColorSpectrumControl(void);
