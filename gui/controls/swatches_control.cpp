#include "gui/controls/swatches_control.h"

// Neutral until the swatches control exists.
CGuiNode *guiNewSwatchesControl(void) { return nullptr; }
