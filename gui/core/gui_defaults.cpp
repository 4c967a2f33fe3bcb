#include "gui/core/gui_defaults.h"

// Neutral until the GUI defaults exist.
void guiRegisterGuiDefaults(void) {}
