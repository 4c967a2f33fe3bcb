#include "gui/controls/control_border.h"

// Neutral until the border decorator exists.
void guiSetControlBorder(CGuiNode *, IDENT, IDENT) {}
