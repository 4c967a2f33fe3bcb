#include "gui/controls/meta_array_control.h"

// Neutral until the meta array control exists.
CGuiNode *guiNewMetaArrayControl(void) { return nullptr; }
