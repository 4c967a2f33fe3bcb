#include "gui/augments/locker_augment.h"

// Neutral until the locker augment exists.
BOOL guiIsNodeLocked(CGuiNode *) { return FALSE; }
