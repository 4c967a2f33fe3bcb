#pragma once
// Creation of the selection drop-down control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CSelectionDropDownControl, or null while there is none.
CGuiNode *guiNewSelectionDropDownControl(void);
