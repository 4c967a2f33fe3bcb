#pragma once
// The border decorator a control keeps for itself (buttons change its border
// with their state; progress bars get a fixed one).

#include "core/ident/ident.h"

class CGuiNode;

// Puts the border on the control's border decorator of that identifier,
// making the decorator (not resizable) when the control has none.
void guiSetControlBorder(CGuiNode *pgnControl, IDENT idBorder, IDENT idDecorator);
