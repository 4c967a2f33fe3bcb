#pragma once
// Creation of the meta pointer control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CMetaPointerControl, or null while there is none.
CGuiNode *guiNewMetaPointerControl(void);
