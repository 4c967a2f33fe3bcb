#pragma once
// Creation of the label control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CLabelControl, or null while there is none.
CGuiNode *guiNewLabelControl(void);
