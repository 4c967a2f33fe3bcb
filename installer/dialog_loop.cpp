// The installer's run: settings, window, pre-actions and the check for
// running applications, then the pages, each chosen by the result of the
// one before.

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/executable_path.h"
#include "core/text/wildcard.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "core/memory/memory.h"
#include "installer/actions/installation_data.h"
#include "installer/actions/record_file.h"
#include "installer/dialogs/installer_message.h"
#include "installer/dialogs/installing_page.h"
#include "installer/installer_instance.h"
#include "installer/run_lock.h"

namespace {
constexpr INDEX MAX_NUMBERED_ACTIONS = 100;

CString NumberedName(const CHAR *strFamily, INDEX i) { return strPrintF(strFamily, strFmt(i, "02")); }

// The user declined the run before it changed anything: its last page only
// says so, and no exit action runs after it.
BOOL _bDeclined = FALSE;
}  // namespace

void CInstallerInstance::Run(void) {
  _bDeclined = FALSE;
  InitializeSettings();
  SetupWindow();
  if (!insTakeRunLock()) {
    Shutdown();
    return;
  }
  for (INDEX i = 0; i < MAX_NUMBERED_ACTIONS; i++) {
    const CString strAction = GetSetting(NumberedName("PreAction%1", i));
    if (strAction.IsEmpty()) break;
    RunAction(strAction, TRUE);
  }
  CreateFirstDialog();
  // Giving up here still takes the window and the GUI down before the
  // modules that they live in are unloaded.
  if (!CheckApplicationsClosed(GetSetting("ApplicationsThatMustBeClosed"))) {
    Shutdown();
    return;
  }

  // Set once an installing page has done its work: what it did stays, and a
  // page cancelled after it is no failure to report.
  BOOL bWorkDone = FALSE;
  for (;;) {
    // The loop's own reference: the page may replace itself while it runs.
    Ptr<CInstallerDialog> pdlg = ins_pdlgDialog;
    if (pdlg == nullptr) break;
    pdlg->Run();
    const INDEX iResult = pdlg->dlg_iResult;
    if (dynamic_cast<CInsDlgInstalling *>(pdlg.Get()) != nullptr && (iResult == IDR_NEXT || iResult == IDR_FINISH)) {
      bWorkDone = TRUE;
    }
    BOOL bGoOn = FALSE;
    switch (InstallerDialogResult(iResult)) {
      case IDR_CANCEL:
        // Escape on the last page closes it: the page says what was done.
        if (bWorkDone) break;
        [[fallthrough]];
      case IDR_ERROR: {
        CString strError = pdlg->GetSetting("OnErrorDialog");
        if (strError.IsEmpty()) strError = GetSetting("OnErrorDialog");
        // The failed page itself is no error page: it would fail again.
        if (!strError.IsEmpty() && strError != "None" && strError != pdlg->dlg_strName) {
          CreateDialog(strError);
          bGoOn = TRUE;
        }
        break;
      }
      case IDR_FINISH:
        if (!_bDeclined) RunExitActions();
        break;
      case IDR_NEXT:
      case IDR_BACK:
        CreateDialog(pdlg->dlg_strTarget);
        bGoOn = TRUE;
        break;
      case IDR_NONE:
        // A page that lost its host (the window closed, "Quit") cannot run
        // again; once the GUI exits nothing can.
        bGoOn = pdlg->GetHostNode() != nullptr;
        break;
    }
    if (!bGoOn || guiIsExitRequested()) break;
  }
  Shutdown();
}

void CInstallerInstance::CreateDialog(const CHAR *strName) {
  if (ins_pdlgDialog != nullptr) {
    ins_pdlgDialog->Close();
    ins_pdlgDialog = nullptr;
  }
  const CString strName2 = strName;
  const CString strClass = GetSetting(strName2 + ".Class");
  CDataType *pdt = mdFindDataTypeByName(strClass);
  if (pdt == nullptr || !CDataType::IsDerivedFrom(pdt, mdGetType<CInstallerDialog>())) {
    conFatalError("%1 is not a class derived from CInstallerDialog (%2)\n", strClass, strName2);
  }
  CInstallerDialog *pdlg = static_cast<CInstallerDialog *>(mdNewObject(CDataTypeRef(pdt)).mp_pvObject);
  if (CODEGUARD_FAILS(pdlg != nullptr)) return;
  ins_pdlgDialog = pdlg;
  pdlg->dlg_pinsInstance = this;
  pdlg->dlg_strName = strName2;
  pdlg->Create();
}

void CInstallerInstance::ShowOnlyTheLastPage(const CHAR *strFirst, const CHAR *strTitle, const CHAR *strText) {
  // The page the mode's way ends on: from the first page along the pages
  // each one leads to, up to the one that finishes.
  CString strPage = strFirst;
  for (INDEX i = 0; i < MAX_NUMBERED_ACTIONS && !strPage.IsEmpty(); i++) {
    if (!GetSetting(strPage + ".NextAsFinish").IsEmpty()) break;
    const CString strNextAsInstall = GetSetting(strPage + ".NextAsInstall");
    strPage = strNextAsInstall.IsEmpty() ? GetSetting(strPage + ".Next") : strNextAsInstall;
  }
  conError("%1\n", strText);
  _bDeclined = TRUE;
  if (strPage.IsEmpty() || GetSetting(strPage + ".NextAsFinish").IsEmpty()) {
    insMessageBox(guiGetApplicationTitle(), strText, IDENT::FromText("Icon.Warning"),
                  {strTranslate("ZODUInstaller.ButtonOk=&Ok")}, 0, 0);
    return;
  }
  SetSetting(strPage + ".Title", strTitle);
  SetSetting(strPage + ".Explanation", strText);
  CreateDialog(strPage);
}

CInstallerDialog *CInstallerInstance::GetDialog(void) { return ins_pdlgDialog; }

void CInstallerInstance::CreateFirstDialog(void) {
  const BOOL bUninstall = strMatchWildcards(filGetExecutablePath(), "*Uninstall.*");
  // An uninstaller undoes what the record of its installation lists; an
  // installer starts a record of its own.
  if (bUninstall) {
    const CString strRecord = GetSetting("SourceFolder") + "Installation.dat";
    // Asked before the record is read: a record someone else wrote would
    // choose the language and the texts of the question itself.
    if (!insMayObeyRecord(strRecord, TRUE)) {
      ShowOnlyTheLastPage(GetSetting("UninstallMode.FirstDialog"),
                          strTranslate("ZODUInstaller.NothingRemovedTitle=Nothing was removed"),
                          insDeclinedRecordText(strRecord, TRUE));
      return;
    }
    LoadInstallationData(strRecord);
  } else {
    if (ins_pidData != nullptr) memDeleteObject(ins_pidData);
    ins_pidData = new (mdGetType<CInstallationData>()) CInstallationData;
  }
  CreateDialog(GetSetting(bUninstall ? "UninstallMode.FirstDialog" : "InstallMode.FirstDialog"));
}

void CInstallerInstance::RunExitActions(void) {
  for (INDEX i = 0; i < MAX_NUMBERED_ACTIONS; i++) RunAction(NumberedName("ExitAction%1", i), FALSE);
}
