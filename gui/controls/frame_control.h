#pragma once
// Creation of the frame control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CFrameControl, or null while there is none.
CGuiNode *guiNewFrameControl(void);
