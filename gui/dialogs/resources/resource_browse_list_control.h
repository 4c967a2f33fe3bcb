#pragma once
// Creation of the resource browse list by control type.

#include "core/ident/ident.h"

class CGuiNode;

// A new resource browser (CResourceBrowserControl).
CGuiNode *guiNewResourceBrowseListControl(void);
// What the class registers once per control type (preferences, commands,
// colours, info tips).
void guiSetupResourceBrowseListControl(IDENT idControlType);

class CListControl;

// Whether the list is a resource browser showing thumbnails.
BOOL guiIsBrowserThumbnailView(CListControl *plc);
