#include "installer/dialogs/installing_page.h"

#include "core/errors/exception.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/time/timer.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/label_control.h"
#include "gui/controls/basic/progress_control.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/virtual_paths.h"
#include "core/files/zip_entry_reader.h"
#include "core/paths/paths.h"
#include "installer/actions/copy_file_action.h"
#include "installer/actions/directory_action.h"
#include "installer/actions/door.h"
#include "installer/actions/installation_data.h"
#include "installer/actions/own_entries.h"
#include "installer/actions/record_file.h"
#include "installer/actions/shortcut_action.h"
#include "installer/actions/shown_paths.h"
#include "installer/actions/unfinished_installs.h"
#include "installer/dialogs/installer_message.h"
#include "installer/installer_instance.h"
#include "installer/run_lock.h"
#include "installer/actions/installing_progress.h"

#include <cmath>
#include <cstring>
#include <string>

using QuorvelEngine::CException;

namespace {
// Check boxes a page shows at most.
constexpr INDEX MAX_PAGE_CHOICES = 10;
constexpr SLONG FAR(SLONG n) { return 300000 - n; }
// Progress shows at most ten times a second, unless the bar moves by a
// hundredth.
constexpr DOUBLE IP_UPDATE_INTERVAL = 0.1;
constexpr FLOAT IP_UPDATE_STEP = 0.01f;

CBaseControl *ControlOf(IGuiObject *pgoi) { return pgoi != nullptr ? guiAsControl(guiGetNode(pgoi)) : nullptr; }

// Whether the log's folder holds anything besides the log: then the folder
// stays, and so does the log that says why.
BOOL FolderHoldsMoreThanLog(const CInstallActionStoreLogFile &ial) {
  InsDoorName dn;
  // A log the door cannot reach is no log of this run's folder: its folder
  // is not taken away either.
  if (insDoorFind(ial.ia_strDstFile, dn) != 0) return TRUE;
  const size_t iSlash = dn.dn_strName.rfind('/');
  const std::string strFolder = iSlash == std::string::npos ? std::string() : dn.dn_strName.substr(0, iSlash);
  const std::string strLog = dn.dn_strName.substr(iSlash == std::string::npos ? 0 : iSlash + 1);
  std::vector<std::string> astrNames;
  if (dn.dn_phf->ListFolder(strFolder, astrNames) != 0) return TRUE;
  for (const std::string &strName : astrNames) {
    // The lock of this run goes with the log.
    if (strName != strLog && strName != INS_DESTINATION_LOCK) return TRUE;
  }
  return FALSE;
}

// The kept changed files, as the user knows them; a long list is cut.
CString KeptFilesText(void) {
  std::vector<CString> astrShown;
  for (const CString &str : insKeptChangedFiles()) astrShown.push_back(filVirtualToNativePath(str));
  return insNamesForPage(astrShown);
}

// What the user is told of a failed action: a payload file that does not
// read back as it was stored means the setup file itself is damaged, which
// only a new download mends.
CString ErrorText(const CException &ex) {
  const auto *pexDamaged = dynamic_cast<const CZipDamagedException *>(&ex);
  if (pexDamaged == nullptr) return insWithNativePaths(ex.GetMessage());
  return strPrintF(strTranslate("ZODUInstaller.DamagedPayload=The setup file is damaged: %1 cannot be read from it. "
                                "Please download the setup again."),
                   pexDamaged->zde_strEntry);
}

// The uninstallation's order: every action last to first, then the
// uninstaller, then the record, and the log last of all. Until the record
// goes, the uninstaller can be run again.
void KeepRecordToTheEnd(CDynamicContainer<CInstallAction> &cia) {
  CDynamicContainer<CInstallAction> ciaLog, ciaRecord, ciaUninstaller, ciaRest;
  for (INDEX i = 0; i < cia.Count(); i++) {
    CInstallAction *pia = cia[i];
    if (dynamic_cast<CInstallActionStoreLogFile *>(pia) != nullptr) {
      ciaLog.Add(pia);
    } else if (dynamic_cast<CInstallActionStoreDatFile *>(pia) != nullptr) {
      ciaRecord.Add(pia);
    } else if (insIsUninstallerCopy(pia)) {
      ciaUninstaller.Add(pia);
    } else {
      ciaRest.Add(pia);
    }
  }
  cia.Clear();
  for (auto *pcia : {&ciaLog, &ciaRecord, &ciaUninstaller, &ciaRest}) {
    for (INDEX i = 0; i < pcia->Count(); i++) cia.Add((*pcia)[i]);
  }
}

// Whether the action, done, leaves a part of the installation for the user:
// a file, an entry, the record. Folders and the log are none on their own.
BOOL PlacesAPart(CInstallAction *pia) {
  return dynamic_cast<CInstallActionCopyFile *>(pia) != nullptr ||
         dynamic_cast<CInstallActionCreateShortcut *>(pia) != nullptr ||
         dynamic_cast<CInstallActionSetRegKey *>(pia) != nullptr ||
         dynamic_cast<CInstallActionStoreDatFile *>(pia) != nullptr;
}

// Retry 0, Ignore 1, Abort 2.
INDEX AskAboutError(const CHAR *strMessage) {
  const CString strText = strPrintF(
      strTranslate("ZODUInstaller.InstallationError=An error occurred while installing:\n%1\nDo you want to retry the "
                   "action, ignore it, or abort the installation?"),
      strMessage);
  return insMessageBox(
      guiGetApplicationTitle(), strText, IDENT::FromText("Icon.Stop"),
      {strTranslate("ZODUInstaller.ButtonRetry=&Retry"), strTranslate("ZODUInstaller.ButtonIgnore=&Ignore"),
       strTranslate("ZODUInstaller.ButtonAbort=&Abort")},
      0, 0);
}
}  // namespace

// clang-format off
MD_DECLARATIONS(Installer) {
  MD_CLASS(CInsDlgInstalling, CInsDlgCommon, 1)
  MD_END_CLASS()
}  // clang-format on

BOOL CInsDlgInstalling::BuildContents(void) {
  if (!CInsDlgCommon::BuildContents()) return FALSE;
  CGuiNode *pgnHost = GetHostNode();
  CGNodeRect rc;
  guiRectFromCodes(rc, Box2l(20, 60, FAR(20), 80));
  ILabelControl *plci = guiCreateLabelControl(pgnHost, rc, IDENT());
  ILabelControl::SetAlignment(plci, 1);
  dlg_plblStatus = ControlOf(plci);
  guiRectFromCodes(rc, Box2l(20, 100, FAR(20), 120));
  dlg_ppcProgress = ControlOf(guiCreateProgressControl(pgnHost, rc, IDENT()));
  dlg_bUninstalling = GetSetting("Uninstalling") == "1";
  return TRUE;
}

void CInsDlgInstalling::SetStatus(const CHAR *strText) {
  guiSetControlCaption(dlg_plblStatus.Get(), strText);
  RequestHostUpdate();
}

BOOL CInsDlgInstalling::ShowProgress(FLOAT fActionLength, FLOAT fFraction) {
  const CInstallationData *pid = GetSettings()->ins_pidData;
  FLOAT fOverall = 0.0f;
  if (pid != nullptr && pid->id_fTotalActionsLength > 0.0f) {
    fOverall = (fFraction * fActionLength + pid->id_fDoneActionsLength) / pid->id_fTotalActionsLength;
  }
  const Time tmNow = timGetCurrentTime();
  const BOOL bRecent = timTimeToSeconds(timSubTime(tmNow, dlg_tmLastProgress)) < IP_UPDATE_INTERVAL;
  if (!bRecent || std::fabs(fOverall - dlg_fLastProgress) >= IP_UPDATE_STEP) {
    dlg_tmLastProgress = tmNow;
    dlg_fLastProgress = fOverall;
    CBaseControl *pbcProgress = dlg_ppcProgress.Get();
    IProgressControl::SetProgress(static_cast<IProgressControl *>(guiGetObjectInterface(pbcProgress)), fOverall);
    DOUBLE dPercent = std::ceil(DOUBLE(fOverall) * 100.0);
    dPercent = dPercent < 0.0 ? 0.0 : dPercent > 100.0 ? 100.0 : dPercent;
    guiSetControlCaption(pbcProgress, strPrintF("%1%%", INDEX(dPercent)));
    RequestHostUpdate();
    // The pump is what lets the user press Cancel while an action works.
    guiProcessMessages();
    guiRunIdle(FALSE);
  }
  return dlg_iResult != IDR_CANCEL;
}

void CInsDlgInstalling::Run(void) {
  CInstallerInstance *pins = GetSettings();
  SetStatus(strTranslate("ZODUInstaller.Preparing=Preparing for installation..."));
  dlg_iResult = IDR_NONE;
  BlockNext();
  ActivateHost();
  guiRunInvalidatePass();
  guiProcessMessages();
  guiRunIdle(FALSE);

  if (CODEGUARD_FAILS(pins->ins_pidData != nullptr)) {
    dlg_iResult = IDR_ERROR;
    return;
  }
  const BOOL bPretend = pins->GetSetting("PretendMode") == "1";
  // The list names the folder as the files will go there.
  if (!dlg_bUninstalling) pins->BuildActionList();
  // Before anything is read or written there: another run in the folder,
  // of any user, would take this one's files for its own.
  const CString strLockFolder =
      dlg_bUninstalling ? pins->ins_strRecordFolder : pins->GetSetting("DestinationFolder");
  // An earlier record in the folder decides what this installation's
  // uninstallation removes: one someone else could have written is the
  // user's to accept, before anything is changed.
  if (!dlg_bUninstalling && !bPretend && !insMayObeyRecord(strLockFolder + "Installation.dat", FALSE)) {
    dlg_iResult = IDR_ERROR;
    TellOnErrorPage(strTranslate("ZODUInstaller.NothingInstalledTitle=Nothing was installed"),
                    insDeclinedRecordText(strLockFolder + "Installation.dat", FALSE));
    return;
  }
  // An installation keeps its journal in the folder from its first change
  // on: a folder made for the lock is that change.
  dlg_bFolderNoted = FALSE;
  if (!dlg_bUninstalling && !bPretend) dlg_ijJournal.SetPath(strLockFolder + INS_UNFINISHED_RECORD);
  InsNoteMadeFolder fnNoteMadeFolder;
  if (!dlg_bUninstalling) {
    fnNoteMadeFolder = [this](const CHAR *strFolder, const CHAR *strFound) {
      return NoteMadeFolder(strFolder, strFound);
    };
  }
  if (!bPretend && !insTakeDestinationLock(strLockFolder, TRUE, fnNoteMadeFolder)) {
    if (!dlg_bUninstalling && dlg_ijJournal.FailedWith() != 0) TellJournalNotKept();
    dlg_iResult = IDR_ERROR;
    return;
  }
  pins->ins_pidData->id_istStatus = IST_INPROGRESS;
  // A run into this folder that was killed left what it did listed: that
  // goes first, so that none of it is taken for the user's own files.
  dlg_strTakenBack.Clear();
  if (!bPretend) TakeBackUnfinished(strLockFolder);
  dlg_ctFailed = 0;
  dlg_ctPlaced = 0;
  if (!dlg_bUninstalling) {
    insKeptChangedFiles().clear();
    RunInstallation(bPretend);
    // Input that came while the last steps ran, without a pump between
    // them, is this page's: the page that ends the run shows whatever key
    // was pressed as the record was written.
    if (dlg_iResult == IDR_NONE) guiProcessMessages();
    if (dlg_iResult == IDR_NONE) {
      TellTakenBack();
      // Edits of files an earlier installation placed, which this one
      // replaced: the user finds them under their kept names.
      if (!insKeptChangedFiles().empty()) {
        AddToLastPage(strPrintF(strTranslate("ZODUInstaller.KeptEditsOnReinstall=These files changed after the "
                                             "earlier installation wrote them; your versions were kept as: %1."),
                                KeptFilesText()));
      }
      pins->ins_pidData->id_istStatus = IST_INSTALLED;
      if (dlg_ctFailed > 0 && dlg_ctPlaced == 0) {
        ReportIncomplete(strTranslate("ZODUInstaller.NothingInstalledTitle=Nothing was installed"),
                         strTranslate("ZODUInstaller.NothingInstalled=None of the installation's steps could be done; "
                                      "nothing is installed on this computer."));
        UntickNextChoices();
      } else if (dlg_ctFailed > 0) {
        ReportIncomplete(
            strTranslate("ZODUInstaller.IncompleteInstallTitle=The installation is incomplete"),
            strPrintF(strTranslate("ZODUInstaller.IncompleteInstall=%1 of the installation's steps failed and were "
                                   "left out. What is installed may not work."),
                      dlg_ctFailed));
        UntickNextChoices();
      }
      if (dlg_bNextAsFinish) {
        dlg_iResult = IDR_FINISH;
      } else {
        dlg_iResult = IDR_NEXT;
        dlg_strTarget = dlg_strNext;
      }
      return;
    }
  }
  RunUndoPass(bPretend);
  TellTakenBack();
}

BOOL CInsDlgInstalling::NoteMadeFolder(const CHAR *strFolder, const CHAR *strFound) {
  try {
    dlg_ijJournal.Open();
  } catch (CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
  CInstallActionCreateDirectory iadMade;
  iadMade.SetPath(strFolder);
  iadMade.ia_strPathFound = strFound;
  if (dlg_ijJournal.IsKept()) dlg_ijJournal.NoteDone(&iadMade);
  dlg_bFolderNoted = dlg_ijJournal.IsKept();
  // The folder goes again, and its journal first.
  if (!dlg_bFolderNoted) dlg_ijJournal.Delete();
  return dlg_bFolderNoted;
}

void CInsDlgInstalling::TellJournalNotKept(void) {
  const CString strJournal =
      filVirtualToNativePath(GetSettings()->GetSetting("DestinationFolder") + INS_UNFINISHED_RECORD);
  TellOnErrorPage(strTranslate("ZODUInstaller.NothingInstalledTitle=Nothing was installed"),
                  strPrintF(strTranslate("ZODUInstaller.JournalNotKept=The journal of the installation, %1, cannot be "
                                         "written: %2 Without it, a run stopped midway could not be taken back, so "
                                         "nothing was installed or changed."),
                            strJournal, insSystemErrorWords(dlg_ijJournal.FailedWith())));
}

void CInsDlgInstalling::TakeBackUnfinished(const CHAR *strFolder) {
  // An uninstallation run after a kill that came after the record finds the
  // journal of a finished run: it goes, as the record names everything. A
  // folder this run made holds no killed run's journal, only its own.
  if (!dlg_bFolderNoted) dlg_strTakenBack = insTakeBackUnfinishedInstallation(strFolder);
  if (dlg_bUninstalling) return;
  // A killed run of the product into another folder is the user's to hear
  // about, and nothing of it stays.
  for (const CString &strOther : insUnfinishedInstalls()) {
    if (strOther == strFolder) continue;
    COtherFolderLock ofl;
    if (!ofl.Take(strOther)) continue;
    const CString strText = insTakeBackUnfinishedInstallation(strOther, &ofl);
    if (strText.IsEmpty()) continue;
    dlg_strTakenBack = dlg_strTakenBack.IsEmpty() ? strText : dlg_strTakenBack + "\n\n" + strText;
  }
}

void CInsDlgInstalling::TellTakenBack(void) {
  if (dlg_strTakenBack.IsEmpty()) return;
  const CString strText = dlg_strTakenBack;
  dlg_strTakenBack.Clear();
  AddToLastPage(strText);
}

void CInsDlgInstalling::AddToLastPage(const CHAR *strText) {
  conWarning("%1\n", strText);
  CInstallerInstance *pins = GetSettings();
  const CString strNext = dlg_bNextAsFinish || dlg_iResult == IDR_ERROR ? CString() : dlg_strNext;
  if (strNext.IsEmpty()) {
    insMessageBox(guiGetApplicationTitle(), strText, IDENT::FromText("Icon.Warning"),
                  {strTranslate("ZODUInstaller.ButtonOk=&Ok")}, 0, 0);
    return;
  }
  // Said on the page that ends the run, after what that page says.
  const CString strExplanation = pins->GetSetting(strNext + ".Explanation");
  pins->SetSetting(strNext + ".Explanation",
                   strExplanation.IsEmpty() ? CString(strText) : strExplanation + "\n\n" + strText);
}

BOOL CInsDlgInstalling::OnReject(void) {
  if (dlg_bRecorded) return FALSE;
  return CInsDlgCommon::OnReject();
}

void CInsDlgInstalling::RunInstallation(BOOL bPretend) {
  CInstallationData &id = *GetSettings()->ins_pidData;
  CDynamicContainer<CInstallAction> &ciaPending = id.id_ciaPendingActions;
  CDynamicContainer<CInstallAction> &ciaInstalled = id.id_ciaInstalledActions;
  FLOAT fTotal = 0.0f;
  for (INDEX i = 0; i < ciaPending.Count(); i++) {
    ciaPending[i]->ia_fApproximatedLength = ciaPending[i]->GetApproximatedLength();
    fTotal += ciaPending[i]->ia_fApproximatedLength;
  }
  id.id_fTotalActionsLength = fTotal;
  id.id_fDoneActionsLength = 0.0f;
  // Opened already when the lock made the folder.
  if (!dlg_ijJournal.IsKept()) {
    dlg_ijJournal.SetPath(GetSettings()->GetSetting("DestinationFolder") + INS_UNFINISHED_RECORD);
  }
  // A journal that cannot be kept safely is the user's to decide about
  // before any action runs.
  while (!bPretend) {
    try {
      dlg_ijJournal.Open();
      break;
    } catch (CException &ex) {
      conError("%1\n", ex.GetMessage());
      const INDEX iAnswer = AskAboutError(ex.GetMessage());
      if (iAnswer == 1) break;
      if (iAnswer != 0) {
        dlg_iResult = IDR_ERROR;
        return;
      }
    }
  }
  // Without a journal a kill would leave what the run did for good: nothing
  // is changed then. (A folder that is not there and could not be made
  // holds nothing to change: its steps meet that refusal one by one.)
  if (!bPretend && !dlg_ijJournal.IsKept() && dlg_ijJournal.FailedWith() != 0) {
    TellJournalNotKept();
    dlg_iResult = IDR_ERROR;
    return;
  }
  // A folder a killed run made for its lock, which this run took over, is
  // this run's first step: killed before any other, the next run still
  // takes it back.
  CString strFoundBeforeLock;
  const CString strDestination = GetSettings()->GetSetting("DestinationFolder");
  if (!bPretend && !dlg_bFolderNoted && insFolderMadeForLock(strDestination, strFoundBeforeLock)) {
    CInstallActionCreateDirectory iadMade;
    iadMade.SetPath(strDestination);
    iadMade.ia_strPathFound = strFoundBeforeLock;
    dlg_ijJournal.NoteDone(&iadMade);
  }

  BOOL bUninstallerMissing = FALSE;
  INDEX iNext = 0;
  while (ciaPending.Count() > iNext) {
    CInstallAction *pia = ciaPending[iNext];
    // Shortcuts and registry entries lead into the folder and tell the
    // system the product is there: without an uninstaller nothing would ever
    // take them away again, so they stay pending.
    const BOOL bNeedsUninstaller = dynamic_cast<CInstallActionCreateShortcut *>(pia) != nullptr ||
                                   dynamic_cast<CInstallActionSetRegKey *>(pia) != nullptr;
    if (bUninstallerMissing && bNeedsUninstaller) {
      conError("Leaving out: %1 The uninstaller could not be written.\n", pia->GetDescription());
      dlg_ctFailed++;
      id.id_fDoneActionsLength += pia->ia_fApproximatedLength;
      iNext++;
      continue;
    }
    ciaPending.RemoveAt(iNext);
    ciaInstalled.Add(pia);
    SetStatus(pia->GetDescription());
    if (!bPretend) {
      // From the moment the record is being written the installation is
      // there for good, whatever key comes meanwhile.
      if (dynamic_cast<CInstallActionStoreDatFile *>(pia) != nullptr) dlg_bRecorded = TRUE;
      dlg_ijJournal.NoteNext(pia);
      try {
        pia->Do();
        if (PlacesAPart(pia)) dlg_ctPlaced++;
      } catch (CException &ex) {
        // Messages of the file layer end with a line break, others do not:
        // each stands on a line of its own.
        const CString strText = ErrorText(ex);
        conError(strHasSuffix(strText, "\n") ? "%1" : "%1\n", strText);
        const INDEX iAnswer = AskAboutError(strText);
        if (iAnswer == 0) {
          // Back to the front of the pending list, to run again.
          ciaInstalled.RemoveOrdered(pia);
          ciaPending.Add(pia);
          for (INDEX i = ciaPending.Count() - 1; i > iNext; i--) ciaPending[i] = ciaPending[i - 1];
          ciaPending[iNext] = pia;
          continue;
        }
        if (iAnswer != 1) {
          dlg_ijJournal.NoteDone(pia);
          dlg_iResult = IDR_ERROR;
          return;
        }
        dlg_ctFailed++;
        if (insIsUninstallerCopy(pia)) bUninstallerMissing = TRUE;
      }
      dlg_ijJournal.NoteDone(pia);
    }
    // Cancelled while it ran: the undo pass takes this action back with the
    // others, once; undoing it here as well would undo it twice.
    if (dlg_iResult != IDR_NONE) return;
    id.id_fDoneActionsLength += pia->ia_fApproximatedLength;
  }
  // Finished (some steps perhaps left out): the record or the page says how.
  if (!bPretend) dlg_ijJournal.Delete();
}

void CInsDlgInstalling::RunUndoPass(BOOL bPretend) {
  CInstallationData &id = *GetSettings()->ins_pidData;
  CDynamicContainer<CInstallAction> &ciaInstalled = id.id_ciaInstalledActions;
  CBaseControl *pbcCancel = dlg_pbtnCancel.Get();
  if (pbcCancel != nullptr && guiIsControlEnabled(pbcCancel)) guiDisableControl(pbcCancel);
  // An uninstallation removes what was installed; only an abandoned
  // installation rolls back.
  SetStatus(dlg_bUninstalling ? strTranslate("ZODUInstaller.Removing=Removing the installation...")
                              : strTranslate("ZODUInstaller.RollingBack=Rolling back changes..."));
  // A path the undo would not touch is a part of the installation left in
  // place: the run did not take it back whole.
  BOOL bRefused = FALSE;
  insKeptChangedFiles().clear();
  insRefusedEntries().clear();
  const BOOL bKeepJournal = !dlg_bUninstalling && !bPretend;
  // An uninstallation keeps the record and the uninstaller to the end, and
  // notes each step it took back: killed at any point, the uninstaller run
  // again goes on from there.
  CInstallJournal ijUndone;
  INDEX ctSkipped = -1;
  BOOL bAnyStepDoneBefore = FALSE;
  if (dlg_bUninstalling && !bPretend) {
    KeepRecordToTheEnd(ciaInstalled);
    const CString strJournal = GetSettings()->ins_strRecordFolder + INS_UNINSTALL_JOURNAL;
    ctSkipped = insCountUndoneSteps(strJournal);
    BOOL bAppend = TRUE;
    // The killed run never notes the last step: a count that reaches it is
    // not this record's, and every step is taken, each perhaps done before.
    if (ctSkipped >= ciaInstalled.Count()) {
      conError(
          "The journal of an unfinished uninstallation counts %1 steps taken back, more than the record's %2; "
          "no step is skipped.\n",
          ctSkipped, ciaInstalled.Count());
      ctSkipped = -1;
      bAnyStepDoneBefore = TRUE;
      bAppend = FALSE;
    }
    if (ctSkipped >= 0) conWarning("An uninstallation that did not finish took back %1 steps; going on.\n", ctSkipped);
    // Another's file at the journal's name is neither written nor deleted:
    // this uninstallation keeps none.
    if (ctSkipped != INS_FOREIGN_JOURNAL) ijUndone.SetPath(strJournal, bAppend, FALSE);
    if (ctSkipped < -1) ctSkipped = -1;
    try {
      ijUndone.Open();
    } catch (CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
  }
  while (ciaInstalled.Count() > 0) {
    CInstallAction *pia = ciaInstalled[ciaInstalled.Count() - 1];
    id.id_fDoneActionsLength -= pia->ia_fApproximatedLength;
    // Taken back by the uninstallation that was killed.
    if (ctSkipped > 0) {
      ctSkipped--;
      ciaInstalled.RemoveAt(ciaInstalled.Count() - 1);
      id.id_ciaPendingActions.Add(pia);
      continue;
    }
    // The step it was killed in may be done in part or whole.
    insRepeatingKilledStep() = ctSkipped == 0 || bAnyStepDoneBefore;
    ctSkipped = -1;
    // The record is gone: the journal of the uninstallation goes before the
    // log, which may take the folder.
    if (dlg_bUninstalling && ciaInstalled.Count() == 1) ijUndone.Delete();
    // An uninstallation that left something behind keeps its log, which
    // names what is left and why.
    const auto *pialLog = dynamic_cast<CInstallActionStoreLogFile *>(pia);
    BOOL bKeepLog = FALSE;
    if (dlg_bUninstalling && pialLog != nullptr && !bPretend) {
      const CInstallActionCreateDirectory &iaFolder = pialLog->ia_iaCreateDir;
      const BOOL bMadeFolder = iaFolder.ia_strPathFound != iaFolder.ia_strPath;
      if (dlg_ctFailed == 0 && insKeptChangedFiles().empty() && bMadeFolder && FolderHoldsMoreThanLog(*pialLog)) {
        conError("The folder %1 holds files the installation did not put there; it stays.\n",
                 insQuotedPath(strGetPath(pialLog->ia_strDstFile).Text()));
        dlg_ctFailed++;
      }
      bKeepLog = dlg_ctFailed > 0 || !insKeptChangedFiles().empty();
    }
    // The last action to undo made the folder the journal lies in: the
    // journal goes first, so that the folder can go.
    if (bKeepJournal && ciaInstalled.Count() == 1) dlg_ijJournal.Delete();
    if (bKeepLog) {
      if (dlg_ctFailed > 0) conError("%1 items could not be removed; this log stays.\n", dlg_ctFailed);
      if (!insKeptChangedFiles().empty()) conWarning("Changed files were kept; this log stays.\n");
    } else if (!bPretend) {
      const size_t ctRefused = insRefusedEntries().size();
      try {
        pia->Undo();
        // A name it gave that was left alone: taken back, but not whole.
        if (insRefusedEntries().size() > ctRefused) {
          bRefused = TRUE;
          dlg_ctFailed++;
        }
      } catch (CUndoRefusedException &ex) {
        conError("%1\n", ex.GetMessage());
        bRefused = TRUE;
        dlg_ctFailed++;
      } catch (CException &ex) {
        conError("%1\n", ex.GetMessage());
        dlg_ctFailed++;
      }
    }
    insRepeatingKilledStep() = FALSE;
    ciaInstalled.RemoveAt(ciaInstalled.Count() - 1);
    id.id_ciaPendingActions.Add(pia);
    // A rollback killed halfway goes on in the next run from here.
    if (bKeepJournal && ciaInstalled.Count() > 0) dlg_ijJournal.NoteUndone();
    if (dlg_bUninstalling && !bPretend && ciaInstalled.Count() > 0) ijUndone.NoteUndone();
  }
  if (dlg_bUninstalling && !bPretend) ijUndone.Delete();
  if (bKeepJournal) dlg_ijJournal.Delete();
  if (dlg_iResult == IDR_NONE) {
    // The wizard goes on to its last page either way, which tells the user
    // how it went.
    dlg_iResult = IDR_NEXT;
    id.id_istStatus = bRefused ? IST_ERROR : IST_UNINSTALLED;
    dlg_strTarget = dlg_strNext;
    if (bRefused) conError("The installation was not removed completely.\n");
    if (dlg_bUninstalling) ReportRemoval();
  } else {
    dlg_iResult = IDR_ERROR;
    id.id_istStatus = IST_ERROR;
  }
}

void CInsDlgInstalling::UntickNextChoices(void) {
  // What the next page would open or start may be what was left out: after
  // an incomplete installation the user ticks it again if it is wanted.
  const CString strNext = dlg_bNextAsFinish ? CString() : dlg_strNext;
  if (strNext.IsEmpty()) return;
  CInstallerInstance *pins = GetSettings();
  for (INDEX i = 0; i < MAX_PAGE_CHOICES; i++) {
    const CString strKey = strPrintF("%1.Value%2", strNext, i);
    if (pins->GetSetting(strKey) == "1") pins->SetSetting(strKey, "0");
  }
}

void CInsDlgInstalling::ReportRemoval(void) {
  const CString strFolder = GetSettings()->ins_strRecordFolder;
  const CString strNativeFolder = filVirtualToNativePath(strFolder);
  // Only a log that is there is named.
  const BOOL bLogStays = filFileExistsOnDisk(strFolder + "Installation.log");
  const BOOL bKept = !insKeptChangedFiles().empty();
  if (dlg_ctFailed > 0) {
    CString strText =
        bLogStays ? strPrintF(strTranslate("ZODUInstaller.IncompleteRemoval=%1 items could not be removed. The "
                                           "log in the folder %2 names them."),
                              dlg_ctFailed, strNativeFolder)
                  : strPrintF(strTranslate("ZODUInstaller.IncompleteRemovalNoLog=%1 items could not be removed."),
                              dlg_ctFailed);
    if (!insRefusedEntries().empty()) {
      strText += " ";
      strText += strPrintF(strTranslate("ZODUInstaller.RefusedEntries=The installation record names these, which "
                                        "are not the installation's own, so they were left as they are: %1."),
                           insNamesForPage(insRefusedEntries()));
    }
    if (bKept) {
      strText += " ";
      strText += strPrintF(strTranslate("ZODUInstaller.AlsoKeptChanged=Files changed after the installation were "
                                        "kept: %1."),
                           KeptFilesText());
    }
    ReportIncomplete(strTranslate("ZODUInstaller.IncompleteRemovalTitle=Not everything could be removed"), strText);
  } else if (bKept) {
    ReportIncomplete(strTranslate("ZODUInstaller.KeptChangedTitle=Your changed files were kept"),
                     strPrintF(strTranslate("ZODUInstaller.KeptChanged=These files changed after the installation "
                                            "wrote them, and were kept: %1. The log in the folder %2 names them."),
                               KeptFilesText(), strNativeFolder));
  }
}

void CInsDlgInstalling::TellOnErrorPage(const CHAR *strTitle, const CHAR *strText) {
  conError("%1\n", strText);
  CInstallerInstance *pins = GetSettings();
  CString strError = GetSetting("OnErrorDialog");
  if (strError.IsEmpty()) strError = pins->GetSetting("OnErrorDialog");
  if (strError.IsEmpty() || strError == "None" || strError == dlg_strName) {
    insMessageBox(guiGetApplicationTitle(), strText, IDENT::FromText("Icon.Warning"),
                  {strTranslate("ZODUInstaller.ButtonOk=&Ok")}, 0, 0);
    return;
  }
  pins->SetSetting(strError + ".Title", strTitle);
  pins->SetSetting(strError + ".Explanation", strText);
}

void CInsDlgInstalling::ReportIncomplete(const CHAR *strTitle, const CHAR *strText) {
  conError("%1\n", strText);
  CInstallerInstance *pins = GetSettings();
  const CString strNext = dlg_bNextAsFinish ? CString() : dlg_strNext;
  if (strNext.IsEmpty()) {
    insMessageBox(guiGetApplicationTitle(), strText, IDENT::FromText("Icon.Warning"),
                  {strTranslate("ZODUInstaller.ButtonOk=&Ok")}, 0, 0);
    return;
  }
  // The next page would say all went well: it says what happened instead.
  pins->SetSetting(strNext + ".Title", strTitle);
  pins->SetSetting(strNext + ".Explanation", strText);
}

BOOL insReportInstallingProgress(FLOAT fActionLength, FLOAT fFraction) {
  CInstallerInstance *pins = insGetInstance();
  CInstallerDialog *pdlg = pins != nullptr ? pins->GetDialog() : nullptr;
  if (pdlg == nullptr || !CDataType::IsDerivedFrom(pdlg->mdGetDataType(), mdGetType<CInsDlgInstalling>())) {
    return FALSE;
  }
  return static_cast<CInsDlgInstalling *>(pdlg)->ShowProgress(fActionLength, fFraction);
}
