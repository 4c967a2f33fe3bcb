#include "gui/controls/frame_control.h"

// Neutral until the frame control exists.
CGuiNode *guiNewFrameControl(void) { return nullptr; }
