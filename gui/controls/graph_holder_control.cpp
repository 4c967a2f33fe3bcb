#include "gui/controls/graph_holder_control.h"

// Neutral until the graph holder control exists.
CGuiNode *guiNewGraphHolderControl(void) { return nullptr; }
