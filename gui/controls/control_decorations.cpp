#include "gui/controls/control_decorations.h"

// Neutral until the border decorator exists.
void guiSetControlBorder(CGuiNode *, IDENT, IDENT) {}

// Neutral until the scroll decorator exists.
void guiAddControlScrollBars(CGuiNode *) {}
