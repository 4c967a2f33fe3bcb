#pragma once
// The find dialog: asks for the two texts of a file search, the mask of the
// file names to look for and a text the files should contain. It only
// collects them; the caller searches.

#include "core/strings/string.h"
#include "gui/dialogs/common/dialog.h"

class CBaseControl;

class CFindDlg : public CDialog {
public:
  MD_DECLARE_TYPE()
  BOOL fd_bAccepted = FALSE;
  CString fd_strFileMask;
  CString fd_strSearchText;
  CBaseControl *fd_pbcFileMask = nullptr;
  CBaseControl *fd_pbcSearchText = nullptr;
  CBaseControl *fd_pbcFind = nullptr;
  CBaseControl *fd_pbcCancel = nullptr;

  ~CFindDlg(void) override;
  BOOL BuildContents(void) override;
  BOOL OnAccept(void) override;
  BOOL OnReject(void) override;

  ULONG OnFind(CGuiObject *pgo);
  ULONG OnCancel(CGuiObject *pgo);
};

// TRUE when the user chose "Find" (or Enter): both texts are then what the
// boxes held, empty ones too. Otherwise FALSE, and both stay as they were.
BOOL guiShowFindDialog(CString &strFileMask, CString &strSearchText);
