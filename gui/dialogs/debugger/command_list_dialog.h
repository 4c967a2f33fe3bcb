#pragma once
// The command list: every command and shortcut the GUI knows, as the super
// router reaches them ("Active commands") and handler by handler ("All
// commands"), searchable by part of a command's name or by pressing its
// shortcut. Commands without a shortcut are listed only while the GUI
// debugger is active. One dialog at most is open; GUI thread only.

#include "gui/controls/meta/data_path_root.h"
#include "gui/dialogs/common/dialog.h"
#include "gui/core/input/captures.h"

class CBaseControl;
class CCommandHandler;
class CCommandListDlg;
class CCommandRouter;
class CTreeGridNode;
class ITabControl;

// While the shortcut box is active every key press only searches.
class CCommandListKeyboardCapture : public CKeyboardCapture {
public:
  MD_DECLARE_TYPE()
  CCommandListDlg *clkc_pcmdlOwner = nullptr;

  ~CCommandListKeyboardCapture(void) override;
  void OnKey(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) override;
  // Tells the owner and deletes the capture: whoever released it, nobody
  // holds it afterwards.
  void OnCaptureReleased(void) override;
};

class CCommandListDlg : public CDialog {
public:
  MD_DECLARE_TYPE()
  ITabControl *cmdl_ptcTabs = nullptr;
  CBaseControl *cmdl_pecShortcut = nullptr;
  CBaseControl *cmdl_pecCommand = nullptr;
  CBaseControl *cmdl_ptgActive = nullptr;
  CBaseControl *cmdl_ptgAll = nullptr;
  CBaseControl *cmdl_ptgResults = nullptr;
  CCommandListKeyboardCapture *cmdl_pkcCapture = nullptr;  // while installed; it deletes itself on release
  BOOL cmdl_bIgnoreModifiers = FALSE;
  CDataPathObjectList cmdl_dprOptions;

  CCommandListDlg(void);
  ~CCommandListDlg(void) override;
  BOOL BuildContents(void) override;
  // The host ended: the singleton lets go, so the dialog goes with it.
  BOOL OnTerminate(void) override;

  // The grid of the active tab, or null for any other tab.
  CBaseControl *ActiveGrid(void);
  void SearchByText(const CString &strText);
  void SearchByShortcut(ULONG ulCode);

  ULONG OnCommandTextChanged(CGuiObject *pgo);
  ULONG OnShortcutBoxActivated(CGuiObject *pgo);
  ULONG OnShortcutBoxDeactivated(CGuiObject *pgo);

private:
  void ListRouter(CBaseControl *pbcGrid, CCommandRouter *pcr, const char *strCaption);
  void ListHandler(CBaseControl *pbcGrid, CCommandHandler *pch, const char *strCaption);
  void AddResult(CBaseControl *pbcGrid, CTreeGridNode *ptgn);
};

// The command callback: closes the open dialog, else opens a fresh one and
// runs it modally. Answers TRUE.
ULONG guiToggleCommandListDlg(void *pvContext);
// The open dialog, or null.
CCommandListDlg *guiGetCommandListDlg(void);
