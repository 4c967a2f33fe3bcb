#pragma once
// The installation record: every action an installation performed, stored
// as "Installation.dat" so that the uninstaller can undo them, last first;
// and the two actions that write the record and the log.

#include "os/os_held_folder.h"
#include "core/containers/dynamic_container.h"
#include "installer/actions/directory_action.h"

#include <string>

enum InstallationStatus : SLONG {
  IST_NONE = 0,
  IST_INSTALLED = 1,
  IST_UNINSTALLED = 2,
  IST_INPROGRESS = 3,
  IST_ERROR = 4,
};

class CInstallationData : public CObject {
public:
  MD_DECLARE_TYPE()
  FLOAT id_fTotalActionsLength;
  FLOAT id_fDoneActionsLength;
  CDynamicContainer<CInstallAction> id_ciaInstalledActions;  // owned, in the order performed
  CDynamicContainer<CInstallAction> id_ciaPendingActions;    // owned
  InstallationStatus id_istStatus;
  CString id_strLocale;

  CInstallationData(void);
  ~CInstallationData(void) override;
  CInstallationData(const CInstallationData &) = delete;
  CInstallationData &operator=(const CInstallationData &) = delete;

  // The record takes ownership.
  void AddPendingAction(CInstallAction *pia);
};

class CInstallActionStoreDatFile : public CInstallAction {
public:
  MD_DECLARE_TYPE()
  CString ia_strDstFile;
  CInstallActionCreateDirectory ia_iaCreateDir;
  // Not stored: the file holds an earlier installation's record that this
  // action has not replaced yet, so undoing it must leave the file alone.
  BOOL ia_bEarlierRecordInPlace = FALSE;

  CString GetDescription(void) override;
  FLOAT GetApproximatedLength(void) override;
  void Do(void) override;
  void Undo(void) override;
  void SetDstFile(const CHAR *strPath);
};

class CInstallActionStoreLogFile : public CInstallAction {
public:
  MD_DECLARE_TYPE()
  CString ia_strDstFile;
  CInstallActionCreateDirectory ia_iaCreateDir;
  // Not stored: the log went on at the end of a file that was there before
  // (an earlier installation's log), which undoing leaves in place.
  BOOL ia_bEarlierLogInPlace = FALSE;

  CString GetDescription(void) override;
  FLOAT GetApproximatedLength(void) override;
  void Do(void) override;
  void Undo(void) override;
  void SetDstFile(const CHAR *strPath);
};

// A record file larger than this is not one an installation wrote.
constexpr SQUAD INS_MAX_RECORD_SIZE = 64 * 1024 * 1024;

// The journal an installation keeps of what it has done so far while it
// runs, beside where its record goes: a run that was killed leaves it, and
// the next installation into that folder takes back what it lists before it
// starts, so that nothing the killed run placed is taken for the user's.
// Each step appends a few bytes (the action that was done, as a record
// holding only it; the path an action is about to write; an undo), so that
// keeping it costs the same for every file however many came before. It is
// not made durable: it guards against a killed process.
constexpr const CHAR *INS_UNFINISHED_RECORD = "Installation.unfinished.dat";
// The record itself and the log, in the installation's folder.
constexpr const CHAR *INS_RECORD_FILE = "Installation.dat";
constexpr const CHAR *INS_LOG_FILE = "Installation.log";

class CInstallJournal {
public:
  CInstallJournal(void) = default;
  ~CInstallJournal(void);
  CInstallJournal(const CInstallJournal &) = delete;
  CInstallJournal &operator=(const CInstallJournal &) = delete;

  // Where the journal goes (virtual); nothing is written before the first
  // note. bAppend goes on at the end of a journal that is there.
  // An installation's journal is named in the user's list of unfinished
  // installations before its first line (bUnfinishedInstall); an
  // uninstallation's in the list of unfinished uninstallations.
  void SetPath(const CHAR *strPath, BOOL bAppend = FALSE, BOOL bUnfinishedInstall = TRUE);
  // Opens the journal now, when it is not open (a note opens it otherwise).
  // A symbolic link at its name is thrown as a CFileException naming it,
  // and the run then has no journal unless Open is called again; other
  // failures are logged, as when a note meets them (IsKept tells), except
  // a folder not there (nor to be made), which the first note opens it in.
  void Open(void);
  // The action is about to run: the file it writes may leave its part, and
  // a registry value it writes is noted as written ahead of the write.
  void NoteNext(CInstallAction *pia);
  // The action ran (or failed and was passed over): as it is now.
  void NoteDone(CInstallAction *pia);
  // The file the action wrote is about to take its path's name: the file's
  // identity ("device:inode"), the folders made for it and the backup of
  // what had the name (see insNotePlacing).
  void NotePlacing(const std::string &str);
  // The last action noted done, and not undone yet, was undone.
  void NoteUndone(void);
  // The run ended in a known state: the journal goes.
  void Delete(void);
  // Every note so far is in the journal: it was opened, and no write failed.
  BOOL IsKept(void) const { return ij_hFile >= 0 && !ij_bFailed; }
  // What kept it from being written (errno), once it was not kept.
  SLONG FailedWith(void) const { return ij_slError; }

private:
  void Append(const std::string &str);
  // The action whole, under the verb: "doing" ahead of running it, "done"
  // after.
  void NoteAction(const char *strVerb, CInstallAction *pia);
  CString ij_strPath;
  // The journal's folder, held from its first opening on: the journal is
  // opened, written and deleted beneath it.
  COsHeldFolder ij_hfFolder;
  SLONG ij_hFile = -1;
  SQUAD ij_sqSize = 0;
  BOOL ij_bAppend = FALSE;
  BOOL ij_bUnfinishedInstall = TRUE;
  BOOL ij_bFailed = FALSE;
  SLONG ij_slError = 0;
  BOOL ij_bLinkRefused = FALSE;  // a link has its name
  BOOL ij_bNoting = FALSE;       // opened for a note, not ahead of one
};

// The journal an uninstallation keeps beside the record, which now goes
// last: each step it took back is noted, so that the uninstaller run again
// after a kill goes on from the step it was in. It only ever makes an
// uninstallation skip steps, so whatever it holds can make nothing go that
// the record does not name.
constexpr const CHAR *INS_UNINSTALL_JOURNAL = "Installation.uninstalling.dat";
// The steps the journal (virtual path) says were taken back; -1 when there
// is none or it is not one, INS_FOREIGN_JOURNAL when a file has its name
// that is not this user's own journal (another's, one others may write, or
// in a folder the user's list of unfinished uninstallations does not name).
constexpr INDEX INS_FOREIGN_JOURNAL = -2;
INDEX insCountUndoneSteps(const CHAR *strPath);
// Deletes the journal of an uninstallation beside the record in the folder
// (virtual, ending "/"), which counted its steps against a record that is
// about to be replaced; throws when it stays. A file of that name that is
// not this user's journal is left as it is.
void insDropUninstallJournal(const CHAR *strFolder);

// Takes back what the journal in the folder (virtual, ending "/") lists,
// then deletes it; nothing when there is none. Only a journal of this
// user's (one the user's list of unfinished installations names) is taken
// back, and of it only the entries that are the installation's own. Errors
// go to the log; what the user should read about it is returned, "" when
// there was no journal, or only that of a run that had finished (its
// record names everything then, and nothing is taken back). A folder other
// than the run's own is taken back whole, its log too, under its lock
// (pofl, held by the caller): the killed run's lock file goes once its
// journal is known to be this user's, right before the folder may go.
class COtherFolderLock;
CString insTakeBackUnfinishedInstallation(const CHAR *strFolder, COtherFolderLock *pofl = nullptr);
