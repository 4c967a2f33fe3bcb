#include "gui/controls/holder_control.h"

// Neutral until the holder control exists.
CGuiNode *guiNewHolderControl(void) { return nullptr; }
