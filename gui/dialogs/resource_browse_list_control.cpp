#include "gui/dialogs/resource_browse_list_control.h"

#include "gui/dialogs/resource_browser_control.h"

// Neutral until the resource browse list exists.
CGuiNode *guiNewResourceBrowseListControl(void) { return nullptr; }

// Neutral until the resource browse list exists.
void guiSetupResourceBrowseListControl(IDENT) {}

BOOL guiIsBrowserThumbnailView(CListControl *plc) {
  CResourceBrowserControl *prbc = guiAsResourceBrowser(plc);
  return prbc != nullptr && prbc->rbc_bThumbnails;
}
