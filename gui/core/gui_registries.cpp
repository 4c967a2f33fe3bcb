#include "gui/core/gui_registries.h"

// Neutral until the value registry exists.
FLOAT guiGetRegisteredValue(IDENT) { return 0.0f; }

// Neutral until the value registry exists.
void guiSetRegisteredValue(IDENT, FLOAT) {}
