#include "gui/augments/node_preview.h"

// Neutral until the border decorator exists.
void guiGivePreviewBorder(CGuiNode *, IDENT, IDENT) {}

// Neutral until the border decorator exists.
void guiTakePreviewBorder(CGuiNode *, IDENT) {}
