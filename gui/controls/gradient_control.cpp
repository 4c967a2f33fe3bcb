#include "gui/controls/gradient_control.h"

// Neutral until the gradient control exists.
CGuiNode *guiNewGradientControl(void) { return nullptr; }
