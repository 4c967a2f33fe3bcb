#pragma once
// The decorators a control makes for itself: the border decorator that
// buttons change with their state and progress bars carry, and the scroll
// bars of holders.

#include "core/ident/ident.h"

class CGuiNode;

// Puts the border on the control's border decorator of that identifier,
// making the decorator (not resizable) when the control has none.
void guiSetControlBorder(CGuiNode *pgnControl, IDENT idBorder, IDENT idDecorator);
// Gives the control a scroll decorator with both scroll bars and no
// identifier.
void guiAddControlScrollBars(CGuiNode *pgnControl);
