#include "gui/controls/graph_invoker_control.h"

// Neutral until the graph invoker control exists.
CGuiNode *guiNewGraphInvokerControl(void) { return nullptr; }
