#pragma once
// Creation of the meta array control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CMetaArrayControl, or null while there is none.
CGuiNode *guiNewMetaArrayControl(void);
