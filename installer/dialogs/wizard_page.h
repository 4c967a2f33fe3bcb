#pragma once
// The wizard's pages: Back, Next and Cancel along the bottom edge, Next
// reading Next, Install, Uninstall or Finish as the settings say; custom
// actions run on Next, and Cancel asks first. The common page adds the
// white header with a title, an explanation and a small logo.

#include "core/handles/typed_handle.h"
#include "installer/dialogs/installer_dialog.h"

class CBaseControl;
class CGuiObject;

class CInsDlgWizard : public CInstallerDialog {
public:
  MD_DECLARE_TYPE()
  CString dlg_strNext;  // empty when Next finishes
  CString dlg_strBack;  // empty: no way back
  BOOL dlg_bNextAsInstall = FALSE;
  BOOL dlg_bNextAsFinish = FALSE;
  BOOL dlg_bNextBlocked = FALSE;  // a derived page holds Next disabled
  Handle<CBaseControl> dlg_pbtnNext;
  Handle<CBaseControl> dlg_pbtnBack;
  Handle<CBaseControl> dlg_pbtnCancel;

  // Asked before Next does anything; FALSE keeps the page (the page says why).
  virtual BOOL CanGoNext(void);
  // Before Back leaves the page.
  virtual BOOL OnGoBack(void);
  // After a cancel was confirmed, before the page ends.
  virtual BOOL OnCancel(void);

  // Captions, enabled states and focus of the three buttons from the fields.
  void UpdateButtons(void);
  void BlockNext(void);
  void UnblockNext(void);
  // The buttons' execute handlers.
  ULONG OnNext(CGuiObject *pgo);
  ULONG OnBack(CGuiObject *pgo);
  ULONG OnCancelPressed(CGuiObject *pgo);

  BOOL BuildContents(void) override;
  // Cancel asks for confirmation unless the page says not to or finishes.
  BOOL OnReject(void) override;
};

class CInsDlgCommon : public CInsDlgWizard {
public:
  MD_DECLARE_TYPE()
  Handle<CBaseControl> dlg_plblTitle;
  Handle<CBaseControl> dlg_plblExplanation;

  BOOL BuildContents(void) override;
};
