#pragma once
// The editor's resource browser: a list of the entries of one browser
// location, with a tool bar of navigation buttons, a drives drop-down and a
// path bar above it. Rows are rebuilt lazily: every change only asks for a
// refill, which the next size computation or paint does.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_stack_array.h"
#include "core/math/vector.h"
#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"
#include "gui/controls/lists/list_control.h"
#include "gui/core/settings/user_profiles.h"

class CResourceBrowseItem;
class CResourcePath;
class IMenuNode;
class ResourceMask;

class CResourceBrowserControl : public CListControl {
public:
  MD_DECLARE_TYPE()
  BrowserViewStyle rbc_vvsViewStyle = BVS_FILE;
  BOOL rbc_bUpToDate = FALSE;       // the rows match the path and the filters
  BOOL rbc_bFocusRestored = FALSE;  // the focus went to rbc_strFocusPath after the last refill
  CString rbc_strFocusPath;         // row to focus after the next refill
  CString rbc_strListMask = "*";    // handed to the path listing
  CString rbc_strPath;
  CString rbc_strPreviousPath;
  BOOL rbc_bDirectoriesOnly = FALSE;
  BOOL rbc_bFullBrowser = TRUE;  // drives, custom trees and menus
  BOOL rbc_bThumbnails = FALSE;
  CStaticStackArray<CString> rbc_astrExtensionMasks;  // empty: every file
  CString rbc_strCustomExtMask;                       // masks joined by ";"; wins over the extension masks
  CStaticStackArray<CString> rbc_astrResourceTypes;   // class names; "*" accepts all
  BOOL rbc_bPreview = FALSE;
  Vector2l rbc_vDragPress = {0, 0};
  INDEX rbc_iDragItem = -1;  // row under the last left press; -1: no drag can start
  CString rbc_strUserText;   // the owner's; never read here
  ULONG rbc_hPathLabel = 0;  // weak handle of the path bar's label

  CResourceBrowserControl(void);
  ~CResourceBrowserControl(void) override;

  void ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  void BuildStyle(IDENT idControlType) override;
  BOOL OnDeactivate(void) override;
  BOOL OnBeginDataDrag(void) override;
  BOOL OnEndDataDrag(void) override;
  BOOL OnDropData(void) override;

  // Rows and filters.
  void RequestRefill(void);
  void Refill(void);
  // FALSE, changing nothing, for a value that is no style.
  BOOL SetViewStyle(BrowserViewStyle vvs);
  void SetThumbnails(BOOL bThumbnails);
  void SetDirectoriesOnly(BOOL bDirectoriesOnly);
  void SetMultiSelection(BOOL bMultiSelection);
  void SetResourceFilter(const char *strFilter);
  CString GetResourceFilter(void);
  // One entry of a file dialog's filter list: its masks and resource types.
  void SetExtensionMasks(const ResourceMask &rm);
  CString GetPath(void);
  void SetUserText(const char *strText);

  // Rows by path.
  BOOL FocusItemByPath(const char *strPath);
  void GetAllPaths(CStaticStackArray<CString> &astrPaths);
  // The selected rows' paths; the focused row's when none is selected.
  void GetSelectedPaths(CStaticStackArray<CString> &astrPaths);
  BOOL GetSingleSelectedPath(CString &strPath);
  // New CString objects, made by type, that the caller owns.
  void GetSelectedPathPointers(CStaticStackArray<CMetaPointer> &ampPaths);

  BOOL SaveState(CResourceBrowserInstanceData *prbid);
  BOOL LoadState(const CResourceBrowserInstanceData *prbid);

  // The rows, each with its eight cells, appended unselected and unfocused.
  CResourceBrowseItem *AddParentItem(void);
  CResourceBrowseItem *AddDriveItem(const char *strPath);
  CResourceBrowseItem *AddDirectoryItem(const char *strPath);
  CResourceBrowseItem *AddFileItem(const char *strPath);

  // Navigation, history and favourites.
  // Goes to the path, focusing the row of the focus path once it is listed.
  void SetPath(const char *strPath, const char *strFocusPath, BOOL bAddToHistory);
  void SetPath(const char *strPath) { SetPath(strPath, "", TRUE); }
  BOOL OneLevelUp(void);
  BOOL GoToRoot(void);
  BOOL GoToDrives(void);
  BOOL GoToFile(const char *strPath);
  BOOL OpenItemContents(void);
  BOOL LocateFocusedFile(void);
  void AddToHistory(const char *strPath);
  void WalkHistory(INDEX iStep);
  // A clicked entry of the history menu: an index into the filtered history.
  BOOL OnHistoryClicked(INDEX iEntry);
  // A clicked entry of the favourites menu: a location or one of the texts
  // "AddToFavorites" and "RemoveCurrDirFromFavorites".
  BOOL OnFavouriteClicked(const char *strText);
  void AddCurrentToFavorites(void);
  void RemoveCurrentFromFavorites(void);
  SLONG FillHistoryMenu(IMenuNode *pmn);
  SLONG FillFavoritesMenu(IMenuNode *pmn);
  // Opens the menu under the tool-bar button of that identifier.
  BOOL SpawnMenuAtButton(IDENT idMenu, IDENT idButton);
  BOOL SpawnHistoryMenu(void);
  BOOL SpawnFavoritesMenu(void);
  // The drives drop-down follows the path's root.
  void SyncDriveSelection(void);
  void OnDrivesChanged(void);

  // Commands and the context menu.
  BOOL NewDirectory(void);
  BOOL ChangeDirectoryName(void);
  BOOL InsertFiles(void);
  // Into the current custom directory, each pair as its "file|name" path.
  void InsertPathPairs(const CStaticStackArray<CResourcePath> &arp, BOOL bRefill);
  BOOL DeleteSelected(void);
  BOOL Find(void);
  BOOL CopyItemPath(void);
  BOOL LoadResourceForMetaFunction(void);
  BOOL RunSourceControl(const char *strCommand);
  SLONG FillContextMenu(IMenuNode *pmn);
  SLONG FillSourceControlMenu(IMenuNode *pmn);
  BOOL DeleteItems(const CStaticStackArray<CString> &astrPaths);
  BOOL InsertItems(const CStaticStackArray<CString> &astrPaths);
};

// A temporary list of the browser's rows; made by type.
class CItems : public CObject {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CListControlItem> it_clciItems;
};

// The handler that the browser commands register into, made when missing:
// every browser routes it.
void guiSetUpResourceBrowserCommandHandler(void);
// A new browser node, not yet placed nor styled.
CGuiNode *guiNewResourceBrowserControl(void);
// The browser of a list, or null when the list is none.
CResourceBrowserControl *guiAsResourceBrowser(CListControl *plc);
