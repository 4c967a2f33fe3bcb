#pragma once
// The wizard page that installs (or, with "Uninstalling" = "1", uninstalls):
// it runs the action list with a status line and a progress bar, offers
// Retry, Ignore and Abort when an action fails, and undoes the finished
// actions, last first, when the installation is abandoned. It never waits
// for a click of its own: input reaches it while actions report progress.

#include "core/time/time.h"
#include "installer/actions/installation_data.h"
#include "installer/dialogs/wizard_page.h"

class CInsDlgInstalling : public CInsDlgCommon {
public:
  MD_DECLARE_TYPE()
  Handle<CBaseControl> dlg_plblStatus;
  Handle<CBaseControl> dlg_ppcProgress;
  Time dlg_tmLastProgress;
  FLOAT dlg_fLastProgress = -1.0f;
  BOOL dlg_bUninstalling = FALSE;
  // Actions of this run that failed and were passed over: errors the user
  // ignored, steps left out for them, undos that failed.
  INDEX dlg_ctFailed = 0;
  // Actions of this run that put a part of the installation in place.
  INDEX dlg_ctPlaced = 0;

  // Once the record is being written the installation is on the computer
  // for good: it is not cancelled any more.
  BOOL dlg_bRecorded = FALSE;

  BOOL BuildContents(void) override;
  void Run(void) override;
  BOOL OnReject(void) override;

  // The running action's fraction on the bar, weighed by its length; pumps
  // the window's messages. FALSE once the installation was cancelled.
  BOOL ShowProgress(FLOAT fActionLength, FLOAT fFraction);

private:
  void SetStatus(const CHAR *strText);
  void RunInstallation(BOOL bPretend);
  void RunUndoPass(BOOL bPretend);
  // What an installation did so far, kept while it runs or is rolled back,
  // so that the next run can take back a killed one.
  CInstallJournal dlg_ijJournal;
  // The lock made the folder and the journal noted it: the folder is this
  // run's, and holds no killed run's journal.
  BOOL dlg_bFolderNoted = FALSE;
  // Opens the journal in the folder the lock made and notes the folder;
  // FALSE, with no journal left, when it cannot be kept.
  BOOL NoteMadeFolder(const CHAR *strFolder, const CHAR *strFound);
  // Says on the failure page that the run could not keep its journal, and
  // so changed nothing.
  void TellJournalNotKept(void);
  // Says how an uninstallation went when it did not remove everything.
  void ReportRemoval(void);
  // Tells on the next page (or, without one, in a message box) and in the
  // log that the run did not do everything.
  void ReportIncomplete(const CHAR *strTitle, const CHAR *strText);
  // Tells on the page shown when the run fails (or, without one, in a
  // message box) and in the log why nothing was done.
  void TellOnErrorPage(const CHAR *strTitle, const CHAR *strText);
  // Clears the ticked check boxes of the next page.
  void UntickNextChoices(void);
  // What taking back an unfinished installation found, told on the page
  // that ends the run (or, without one, in a message box) once.
  CString dlg_strTakenBack;
  void TellTakenBack(void);
  // Adds the text to what the page that ends the run says (or, without one,
  // shows it in a message box), and to the log.
  void AddToLastPage(const CHAR *strText);
  // Takes back the unfinished installations of the product: the one in the
  // folder, and for an installation those the user's list names elsewhere.
  void TakeBackUnfinished(const CHAR *strFolder);
};
