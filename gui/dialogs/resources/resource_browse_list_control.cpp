/*
 * Forwards creation and set-up to the resource browser, and tells whether a given list is a
 * resource browser that currently shows thumbnails.
 */
#include "gui/dialogs/resources/resource_browse_list_control.h"

#include "gui/dialogs/resources/resource_browser_control.h"

CGuiNode *guiNewResourceBrowseListControl(void) { return guiNewResourceBrowserControl(); }

void guiSetupResourceBrowseListControl(IDENT) { guiSetUpResourceBrowserCommandHandler(); }

BOOL guiIsBrowserThumbnailView(CListControl *plc) {
  CResourceBrowserControl *prbc = guiAsResourceBrowser(plc);
  return prbc != nullptr && prbc->rbc_bThumbnails;
}
