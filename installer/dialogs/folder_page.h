#pragma once
// The folder page: the destination folder in an edit box with a Browse
// button, the space the installation requires and the space free on the
// folder's disk (red and bold when too little). The global setting
// DestinationFolder always holds the folder shown. Next is refused for a
// folder that is not a full path, too little space, or a forbidden file
// that marks an installation this package must not touch.

#include "core/handles/typed_handle.h"
#include "installer/dialogs/wizard_page.h"

class CBaseControl;

// The longest folder text the page adopts, in bytes.
constexpr INDEX INS_MAX_FOLDER_TEXT = 4096;

class CInsDlgFolder : public CInsDlgCommon {
public:
  MD_DECLARE_TYPE()
  Handle<CBaseControl> dlg_plblLabel1;
  Handle<CBaseControl> dlg_plblLabel2;
  Handle<CBaseControl> dlg_pbtnBrowse;
  Handle<CBaseControl> dlg_plblFolder;  // hidden; mirrors the folder natively
  Handle<CBaseControl> dlg_pebFolder;
  Handle<CBaseControl> dlg_plblSpaceRequired;
  Handle<CBaseControl> dlg_plblSpaceAvailable;
  SQUAD dlg_sqSpaceRequired = 0;
  CString dlg_strFolder;  // virtual, always ending "/"

  BOOL BuildContents(void) override;
  BOOL CanGoNext(void) override;
  BOOL OnGoBack(void) override;
  // Enter in the folder box is Next, as on the focused Next button.
  BOOL OnAccept(void) override;
  ULONG OnBrowse(CGuiObject *pgo);

  void SetFolder(const CHAR *strVirtual);
  // Takes the edit box's text as the folder; FALSE (the folder stays) for a
  // text that is empty, not a full path or too long.
  BOOL AdoptTypedFolder(void);
  SQUAD GetFreeSpace(void) const;
};

// The bytes that a RequiredSpace setting names: a number with "MB" or "kB"
// (any case), or a plain number of bytes.
SQUAD insParseRequiredSpace(const CHAR *strSetting);
