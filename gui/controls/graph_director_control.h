#pragma once
// Creation of the graph director control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CGraphDirectorControl, or null while there is none.
CGuiNode *guiNewGraphDirectorControl(void);
