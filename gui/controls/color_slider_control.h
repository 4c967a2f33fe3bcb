#pragma once
// Creation of the colour slider control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CColorSliderControl, or null while there is none.
CGuiNode *guiNewColorSliderControl(void);
