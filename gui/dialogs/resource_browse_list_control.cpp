#include "gui/dialogs/resource_browse_list_control.h"

// Neutral until the resource browse list exists.
CGuiNode *guiNewResourceBrowseListControl(void) { return nullptr; }

// Neutral until the resource browse list exists.
void guiSetupResourceBrowseListControl(IDENT) {}

// Neutral until the resource browser exists.
BOOL guiIsBrowserThumbnailView(CListControl *) { return FALSE; }
