#include "gui/controls/quaternion_control.h"

// Neutral until the quaternion control exists.
CGuiNode *guiNewQuaternionControl(void) { return nullptr; }
