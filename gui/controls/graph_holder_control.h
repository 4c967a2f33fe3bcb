#pragma once
// Creation of the graph holder control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CGraphHolderControl, or null while there is none.
CGuiNode *guiNewGraphHolderControl(void);
