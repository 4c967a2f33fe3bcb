#pragma once
// Creation of the group control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CGroupControl, or null while there is none.
CGuiNode *guiNewGroupControl(void);
