#include "gui/core/node_services.h"

// Neutral until node captures exist: no node holds one.
void guiReleaseNodeCaptures(CGuiNode *) {}
