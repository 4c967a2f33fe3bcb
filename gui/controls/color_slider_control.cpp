#include "gui/controls/color_slider_control.h"

// Neutral until the colour slider control exists.
CGuiNode *guiNewColorSliderControl(void) { return nullptr; }
