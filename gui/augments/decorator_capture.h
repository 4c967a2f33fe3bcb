#pragma once
// The mouse capture of a decorator's drag (a border's resize, a slider, a
// title bar's move): while it lasts every mouse event goes to the decorator's
// OnMouse with the cursor in its client space, and no other node hears the
// mouse. One decorator at a time; it goes with the decorator.

#include "core/types.h"

class CGuiNode;

// FALSE while any mouse capture is active.
BOOL guiCaptureMouseForDecorator(CGuiNode *pgn);
// The decorator holding the capture, or null.
CGuiNode *guiGetDecoratorCaptureNode(void);
