#include "gui/controls/color_spectrum_control.h"

// Neutral until the colour spectrum control exists.
CGuiNode *guiNewColorSpectrumControl(void) { return nullptr; }
