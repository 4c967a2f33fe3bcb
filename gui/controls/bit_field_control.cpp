#include "gui/controls/bit_field_control.h"

// Neutral until the bit-field control exists.
CGuiNode *guiNewBitFieldControl(void) { return nullptr; }
