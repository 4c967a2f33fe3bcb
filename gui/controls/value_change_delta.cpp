#include "gui/controls/value_change_delta.h"

// Neutral until the value change control exists.
Vector2l guiGetValueChangeDelta(CGuiNode *) { return {0, 0}; }
