#include "gui/augments/hover_augment.h"

// Neutral until hover tracking exists.
CGuiNode *guiGetHoveredNode(void) { return nullptr; }

// Neutral until hover tracking exists.
void guiToggleHoveredNodePreview(void) {}

// Neutral until hover tracking exists.
CGuiNode *guiUpdateHover(void) { return nullptr; }
