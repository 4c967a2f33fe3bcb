#include "gui/controls/color_control.h"

// Neutral until the colour control exists.
CGuiNode *guiNewColorControl(void) { return nullptr; }
