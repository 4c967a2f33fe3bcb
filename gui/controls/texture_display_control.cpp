#include "gui/controls/texture_display_control.h"

// Neutral until the texture display control exists.
CGuiNode *guiNewTextureDisplayControl(void) { return nullptr; }

// Neutral until the texture display control exists.
void guiSetupTextureDisplayControl(IDENT) {}
