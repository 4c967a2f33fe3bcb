#pragma once
// The rows of the resource browser: one item per listed entry of the current
// location, plus the ".." row that leads back.

#include "core/objects/ptr.h"
#include "core/strings/string.h"
#include "gui/controls/lists/list_control.h"

class CResource;
class CResourceBrowserControl;

class CResourceBrowseItem : public CListControlItem {
public:
  MD_DECLARE_TYPE()
  CString rbi_strPath;          // browser path as listed (directories keep their "/")
  BOOL rbi_bInArchive = FALSE;  // a disk file served from a mounted group file
  Ptr<CResource> rbi_spResource;

  // The path, and whether it is served from an archive.
  void SetPath(const char *strPath);
  CResourceBrowserControl *GetBrowser(void);

  BOOL HasInfoTip(void) override;
  BOOL CreateInfoTip(void) override;
  // The source file names of the entry's resource; kept as they were when
  // it cannot be had.
  void GetDescription(CString &strFileName, CString &strExtraFiles);
  BOOL Paint(CDrawPort *pdp) override;
  INDEX Compare(CListControlItem *plciOther, INDEX iColumn) override;
};

class CResourceBrowseParentItem : public CResourceBrowseItem {
public:
  MD_DECLARE_TYPE()
  CResourceBrowseParentItem(void) { lci_bHideable = FALSE; }
  INDEX GetViewMode(void) override;
  BOOL Execute(void) override;
  BOOL IsSelectionLocked(void) override { return TRUE; }
};

class CResourceBrowseDriveItem : public CResourceBrowseItem {
public:
  MD_DECLARE_TYPE()
  CResourceBrowseDriveItem(void) { lci_bHideable = FALSE; }
  INDEX GetViewMode(void) override;
  BOOL Execute(void) override;
  BOOL IsSelectionLocked(void) override { return TRUE; }
};

class CResourceBrowseDirectoryItem : public CResourceBrowseItem {
public:
  MD_DECLARE_TYPE()
  CResourceBrowseDirectoryItem(void) { lci_bHideable = FALSE; }
  INDEX GetViewMode(void) override;
  BOOL Execute(void) override;
};

class CResourceBrowseFileItem : public CResourceBrowseItem {
public:
  MD_DECLARE_TYPE()
  INDEX GetViewMode(void) override;
  BOOL Execute(void) override;
};

// Made only by type; an empty row until a caller adds its cells.
class CResourceBrowseTextureItem : public CResourceBrowseItem {
public:
  MD_DECLARE_TYPE()
  INDEX GetViewMode(void) override;
  BOOL Execute(void) override;
};

// The default resource of the file at the path, loaded when it is not in the
// stock, a stand-in (a proxy) replaced by the resource it stands for; throws
// a CException when it cannot be loaded.
Ptr<CResource> guiObtainBrowsedResource(const char *strPath);
