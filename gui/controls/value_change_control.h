#pragma once
// Creation of the value-change control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CValueChangeControl, or null while there is none.
CGuiNode *guiNewValueChangeControl(void);
