#include "gui/controls/graph_director_control.h"

// Neutral until the graph director control exists.
CGuiNode *guiNewGraphDirectorControl(void) { return nullptr; }
