#include "gui/controls/label_control.h"

// Neutral until the label control exists.
CGuiNode *guiNewLabelControl(void) { return nullptr; }
