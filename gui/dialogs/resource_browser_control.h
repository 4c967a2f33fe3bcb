#pragma once
// The editor's resource browser: a list of the entries of one browser
// location.

#include "core/strings/string.h"
#include "gui/controls/list_control.h"

class CResourceBrowseItem;

class CResourceBrowserControl : public CListControl {
public:
  MD_DECLARE_TYPE()
  CString rbc_strFocusPath;  // row to focus after the next refill
  CString rbc_strPath;
  CString rbc_strPreviousPath;
  BOOL rbc_bFullBrowser = TRUE;  // drives, custom trees and menus
  BOOL rbc_bThumbnails = FALSE;

  // Goes to the path, focusing the row of the focus path once it is listed.
  void SetPath(const char *strPath, const char *strFocusPath, BOOL bAddToHistory);

  // The rows, each with its eight cells, appended unselected and unfocused.
  CResourceBrowseItem *AddParentItem(void);
  CResourceBrowseItem *AddDriveItem(const char *strPath);
  CResourceBrowseItem *AddDirectoryItem(const char *strPath);
  CResourceBrowseItem *AddFileItem(const char *strPath);
};

// A new browser node, not yet placed nor styled.
CGuiNode *guiNewResourceBrowserControl(void);
// The browser of a list, or null when the list is none.
CResourceBrowserControl *guiAsResourceBrowser(CListControl *plc);
