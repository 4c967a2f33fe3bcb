#include "gui/controls/meta_resource_control.h"

// Neutral until the meta resource control exists.
CGuiNode *guiNewMetaResourceControl(void) { return nullptr; }

// Neutral until the meta resource control exists.
void guiSetupMetaResourceControl(IDENT) {}
