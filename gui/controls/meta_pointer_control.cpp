#include "gui/controls/meta_pointer_control.h"

// Neutral until the meta pointer control exists.
CGuiNode *guiNewMetaPointerControl(void) { return nullptr; }
