#pragma once
// Creation of the bit-field control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CBitFieldControl, or null while there is none.
CGuiNode *guiNewBitFieldControl(void);
