#include "gui/augments/dock_target_augment.h"

// Neutral until the dock target augment exists.
INDEX guiGetNodeDockSide(CGuiNode *) { return -1; }
