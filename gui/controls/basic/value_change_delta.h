#pragma once
// How far a value-change strip has been dragged since its last report.

#include "core/math/vector.h"

class CGuiNode;

// The drag delta (dx, dy) in pixels of a value-change control; (0, 0) for
// anything else.
Vector2l guiGetValueChangeDelta(CGuiNode *pgnValueChange);
