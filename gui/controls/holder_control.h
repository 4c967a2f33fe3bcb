#pragma once
// Creation of the holder control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CHolderControl, or null while there is none.
CGuiNode *guiNewHolderControl(void);
