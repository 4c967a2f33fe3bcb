#pragma once
// Creation of the swatches control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CSwatchesControl, or null while there is none.
CGuiNode *guiNewSwatchesControl(void);
