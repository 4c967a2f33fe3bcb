#include "gui/augments/modal_augment.h"

// Neutral until the modal augment exists.
INDEX guiGetModalDepth(void) { return 0; }
