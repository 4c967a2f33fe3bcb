#pragma once
// Creation of the quaternion control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CQuaternionControl, or null while there is none.
CGuiNode *guiNewQuaternionControl(void);
