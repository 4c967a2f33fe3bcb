#pragma once
// Creation of the resource tree control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CResourceTreeControl, or null while there is none.
CGuiNode *guiNewResourceTreeControl(void);
