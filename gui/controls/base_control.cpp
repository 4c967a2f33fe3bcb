#include "gui/controls/base_control.h"

// Neutral until the control base exists: no control is bound to anything.
void CBaseControl::ClearDataPath(void) {}
