#pragma once
// The resource file browser: a modal dialog around a resource browser in
// which the user picks files, a resource inside a file, a name to save under
// or a folder.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "core/types.h"
#include "gui/dialogs/common/dialog.h"
#include "gui/core/settings/resource_filter.h"
#include "gui/dialogs/resources/resource_path.h"

class CBaseControl;
class CResourceBrowserControl;

// What the dialog is for; it names the accept button. Any other value
// behaves as FBM_OPEN with an accept button without caption.
enum FileBrowserMode : SLONG {
  FBM_OPEN = 1,         // one existing file
  FBM_OPENMANY = 2,     // several files may be selected
  FBM_SAVE = 3,         // a name that does not exist yet is accepted
  FBM_CONVERT = 4,      // as FBM_OPEN
  FBM_CONVERTMANY = 5,  // as FBM_OPENMANY
  FBM_PICKFOLDER = 6,   // a folder
};

class CFileBrowserDlg : public CDialog {
public:
  MD_DECLARE_TYPE()
  BOOL fbd_bAccepted = FALSE;
  ResourceFilter fbd_afFilters;
  SLONG fbd_iMode = 0;
  BOOL fbd_bSaveMode = FALSE;
  BOOL fbd_bMultiSelect = FALSE;
  CString fbd_strResult;  // typed and accepted; empty when the selection is the result
  IDENT fbd_idBrowser;    // under which the browser's state is kept
  CString fbd_strPath;
  BOOL fbd_bStartAtPath = FALSE;
  BOOL fbd_bFullBrowser = FALSE;
  BOOL fbd_bDirectoriesOnly = FALSE;
  CString fbd_strFolderName;  // picking a folder: the initial path's last name
  CStaticStackArray<CResourcePath> fbd_arpSelection;  // the accepted selection, taken while the browser lives
  CResourceBrowserControl *fbd_prbcBrowser = nullptr;
  CBaseControl *fbd_pbcName = nullptr;
  CBaseControl *fbd_pbcMasks = nullptr;
  CBaseControl *fbd_pbcAccept = nullptr;
  CBaseControl *fbd_pbcCancel = nullptr;

  ~CFileBrowserDlg(void) override;
  BOOL BuildContents(void) override;
  BOOL OnAccept(void) override;
  BOOL OnReject(void) override;

  // TRUE to accept: what the name box holds decides between accepting,
  // filtering the list and going somewhere else.
  BOOL EvaluateName(void);
  void FillMaskDropDown(BOOL bReselect);
  void ApplySelectedFilter(void);
  void ShowSelection(void);
  void StoreBrowserState(void);
  // The accepted result as pairs of file and resource.
  void AppendResults(CStaticStackArray<CResourcePath> &arpResults);

  ULONG OnSelectionOrFocusChanged(CGuiObject *pgo);
  ULONG OnBrowserActivated(CGuiObject *pgo);
  ULONG OnBrowserDeactivated(CGuiObject *pgo);
  ULONG OnResourceFilterSet(CGuiObject *pgo);
  ULONG OnFileExecuted(CGuiObject *pgo);
  ULONG OnMaskChosen(CGuiObject *pgo);
  ULONG OnAcceptButton(CGuiObject *pgo);
  ULONG OnCancelButton(CGuiObject *pgo);
};

// TRUE when the user accepted; the chosen files and resources are then
// appended as pairs. The browser's state is kept under idBrowser from one
// dialog to the next; bStartAtPath opens at the initial path instead.
BOOL guiBrowseForResourceFile(const char *strCaption, IDENT idBrowser, SLONG slMode, const CString &strInitialPath,
                              const ResourceFilter &rfFilters, CStaticStackArray<CResourcePath> &arpResults,
                              BOOL bStartAtPath, BOOL bFullBrowser, BOOL bDirectoriesOnly, FLOAT fWidth,
                              FLOAT fHeight);
