#pragma once
// Creation of the gradient control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CGradientControl, or null while there is none.
CGuiNode *guiNewGradientControl(void);
