#pragma once
// Creation of the drop-down control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CDropDownControl, or null while there is none.
CGuiNode *guiNewDropDownControl(void);
