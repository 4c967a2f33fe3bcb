#pragma once
// Install actions: each performs one step of an installation (copy a file,
// create a folder, a shortcut or a registry value, store the record or the
// log) and can take it back. The installing page runs them in order and
// undoes the finished ones, last first, when the installation is abandoned;
// an uninstallation undoes the actions an installation recorded.

#include "core/errors/exception.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/strings/string.h"
#include "os/os_held_folder.h"

#include <vector>

class CInstallActionCreateDirectory;

class CInstallAction : public CObject {
public:
  MD_DECLARE_TYPE()
  FLOAT ia_fApproximatedLength;  // share of the whole run, set before it

  CInstallAction(void);
  ~CInstallAction(void) override;

  virtual CString GetDescription(void) = 0;
  virtual FLOAT GetApproximatedLength(void) = 0;
  // Failures are thrown (CSimpleException, CFileException).
  virtual void Do(void) = 0;
  virtual void Undo(void) = 0;

  // Moves the installing page's progress bar to this action's fraction and
  // lets the window handle its messages. FALSE when the installation was
  // cancelled or no installing page runs: the action then stops.
  BOOL ReportProgress(FLOAT fFraction);
};

// Whether an undo may touch the path: only files inside the installation
// folder or one of the shell folders a shortcut may go to, with no link or
// ".." below the folder leading out (a root that is itself a link holds what
// lies behind it), so that an edited record cannot delete anything else.
// Logs an error line naming a refused path.
BOOL insMayUndoPath(const CHAR *strPath);

// An undo that would reach outside the installation: the path is left as it
// is, and the run that met it has not taken the installation back whole.
class CUndoRefusedException : public QuorvelEngine::CSimpleException {
public:
  using CSimpleException::CSimpleException;
};
// Throws CUndoRefusedException naming the path unless an undo may touch it.
void insRequireUndoPath(const CHAR *strPath);

// insMayUndoPath without the error line.
BOOL insIsInsideInstallation(const CHAR *strPath);

// The first name under which a file that an action replaces is kept until
// the action is undone; when that name is taken, the next free one of the
// same kind (see insDoorFreeDerivedName).
constexpr const CHAR *INS_BACKUP_SUFFIX = ".quorvel-backup";
CString insBackupFileName(const CHAR *strPath);
// The name a file grows under until it is whole: beside the file, and this
// process's own, so that no other run can write into it or take it away.
CString insPartFileName(const CHAR *strPath);
// The first of this process's part names for the file that nothing has on
// disk ("" when none is free).
CString insFreePartFileName(const CHAR *strPath);
// Moves the file at the path away before it is replaced: to the first free
// backup name, which it returns ("" when there is nothing to keep).
CString insKeepReplacedFile(const CHAR *strPath);
// The cause of a system error in words a user understands: ours for the
// common ones (a full disk, a read-only folder, ...), else the system's.
CString insSystemErrorWords(SLONG slError);
// A failed system call on the path as a CFileException: the message (a
// "Key=Default text" that goes through the translation tables), the cause in
// words and the error number.
[[noreturn]] void insThrowFileError(const CHAR *strMessage, const CHAR *strPath, SLONG slError);
// Gives a finished temporary file the destination's name, which the file it
// replaces no longer has (insKeepReplacedFile, which kept it as strBackup,
// "" when none). The journal of the step notes first what takes the name,
// and the folders the step made for it (iadMade).
void insPlaceFile(const CHAR *strTemporary, const CHAR *strDestination, const CHAR *strBackup,
                  const CInstallActionCreateDirectory &iadMade);
// Notes in the journal of the running step, when it keeps one, the identity
// of the file about to take the step's name, the backup of what had it and
// the folders made for it: a run killed right after the rename is taken back
// by that identity.
void insNotePlacing(const OsFileInfo &ofi, const CHAR *strBackup, const CInstallActionCreateDirectory &iadMade);
// Undo of a placed file: moves the original back over it from the backup
// (one of the file's own backup names, see insOwnBackupOf), or deletes it
// when there is none; only while the file is still the one stamped, when a
// stamp is given.
void insRemovePlacedFile(const CHAR *strPath, const CHAR *strBackup, const OsFileStamp *pofs);

// Set while an uninstallation repeats the step a killed one was in: that
// step may have been done whole or in part already.
BOOL &insRepeatingKilledStep(void);
// While a killed step is repeated: whether its placed file was already
// taken back (deleted, or its original already put back over it), so that
// nothing is left to do for it and the file now there is the user's.
BOOL insPlacedFileTakenBack(const CHAR *strPath, const CHAR *strBackup);

// Files the user changed after the installation wrote them are the user's
// work: an undo keeps them (beside the original they replaced, when there
// was one, under this name) instead of deleting them.
constexpr const CHAR *INS_CHANGED_SUFFIX = ".quorvel-changed";
CString insChangedFileName(const CHAR *strPath);
// The files kept so far by the undo pass running now, where they are now;
// the pass clears the list when it starts.
std::vector<CString> &insKeptChangedFiles(void);
// Whether a kept changed file lies in the folder (virtual, ending "/").
BOOL insHoldsKeptChangedFile(const CHAR *strFolder);
