#pragma once
// Creation of the graph invoker control by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new CGraphInvokerControl, or null while there is none.
CGuiNode *guiNewGraphInvokerControl(void);
