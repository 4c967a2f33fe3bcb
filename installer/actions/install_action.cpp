/*
 * Carries the file-replacing half of an install step and its undo, with the error texts both
 * share. A replaced file is first moved to a free backup name by insKeepReplacedFile, then
 * insPlaceFile notes the new file in the step's journal and renames it into place.
 * insRemovePlacedFile reverses this, either renaming the backup over the placed file or deleting
 * the placed file when there is no backup. Disk changes go through names the door resolved, and a
 * failure is thrown as a CFileException by insThrowFileError. Two function-held statics, the
 * repeat flag and the list of kept changed files, carry state between undo steps.
 */
#include "installer/actions/install_action.h"

#include "installer/actions/shown_paths.h"
#include "core/errors/error_codes.h"
#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/paths/paths.h"
#include "core/text/compare.h"
#include "installer/installer_instance.h"
#include "installer/actions/installing_progress.h"
#include "installer/actions/door.h"
#include "installer/actions/own_entries.h"
#include "installer/actions/linked_names.h"
#include "os/os_file.h"
#include "os/os_process_id.h"

#include <cerrno>
#include <cstring>
#include <string>

CInstallAction::CInstallAction(void) : ia_fApproximatedLength(1.0f) {}

CInstallAction::~CInstallAction(void) {}

// clang-format off
MD_DECLARATIONS(Installer) {
  MD_CLASS(CInstallAction, CObject, 1)
    MD_MEMBER(FLOAT, ia_fApproximatedLength, 1, 0)
  MD_END_CLASS()
}  // clang-format on

BOOL CInstallAction::ReportProgress(FLOAT fFraction) {
  return insReportInstallingProgress(ia_fApproximatedLength, fFraction);
}

namespace {

// Inside the installation folder or a shell folder a shortcut may go to,
// as the door reaches it: a root that is itself a link holds what lies
// behind it, and no link or ".." below a root leads anywhere. A root that is
// not there (any more) holds nothing to refuse.
BOOL IsUndoable(const CHAR *strPath) {
  // Without an installer instance every path is refused, so an undo that checks here first changes
  // nothing.
  if (insGetInstance() == nullptr) return FALSE;
  const SLONG slError = insDoorCheckWay(strPath);
  return slError == 0 || slError == ENOENT;
}

CString RefusalText(const CHAR *strPath) {
  return strPrintF("Not undoing %1: it lies outside the installation folder and the shortcut folders.",
                   insQuotedPath(strPath));
}

}  // namespace

// The numbers are not only the system's: ESTALE is also raised by insRemovePlacedFile for a stamp
// that does not match, and EXDEV, ELOOP and EMLINK by the door's own checks. A number without a
// case here falls through to the system's text.
CString insSystemErrorWords(SLONG slError) {
  switch (slError) {
    case ENOSPC: return strTranslate("ZODUInstaller.ErrorDiskFull=There is not enough space on the disk.");
    case EDQUOT: return strTranslate("ZODUInstaller.ErrorQuota=The disk space allowed to this user is used up.");
    case EROFS: return strTranslate("ZODUInstaller.ErrorReadOnly=The folder is read-only.");
    case EACCES:
    case EPERM: return strTranslate("ZODUInstaller.ErrorAccessDenied=Access is denied.");
    case ENOENT: return strTranslate("ZODUInstaller.ErrorNotFound=The file or folder does not exist.");
    case ENAMETOOLONG: return strTranslate("ZODUInstaller.ErrorNameTooLong=The path is too long.");
    case EEXIST: return strTranslate("ZODUInstaller.ErrorInTheWay=A file of that name is in the way.");
    case EFBIG: return strTranslate("ZODUInstaller.ErrorFileTooBig=The file is too large for this disk.");
    case EIO: return strTranslate("ZODUInstaller.ErrorDevice=The disk could not be read or written.");
    case EBUSY:
    case ETXTBSY: return strTranslate("ZODUInstaller.ErrorBusy=The file is in use.");
    case ELOOP: return insLinkedNameWords();
    case EXDEV:
      return strTranslate("ZODUInstaller.ErrorOutsideFolders=The path leads out of the installation folder and the "
                          "shortcut folders, so nothing is changed there.");
    case EMLINK:
      return strTranslate("ZODUInstaller.ErrorHardLink=The file has another name as well (a hard link); the "
                          "installer writes nothing into it.");
    case ESTALE:
      return strTranslate("ZODUInstaller.ErrorNotPlaced=The file is no longer the one the installation placed, so "
                          "it is left as it is.");
    default: return errGetSystemErrorText(slError);
  }
}

// Expects a positive errno, so a caller holding a negative descriptor negates it first. With the
// default texts, ENOSPC while deleting reads "Cannot delete the file: There is not enough space on
// the disk. (error code: 28)" on Linux.
void insThrowFileError(const CHAR *strMessage, const CHAR *strPath, SLONG slError) {
  throw QuorvelEngine::CFileException(strPrintF(strTranslate("ZODUInstaller.FileErrorText=%1: %2 (error code: %3)"),
                                                strTranslate(strMessage), insSystemErrorWords(slError), slError),
                                      strPath);
}

BOOL insMayUndoPath(const CHAR *strPath) {
  if (IsUndoable(strPath)) return TRUE;
  // The text goes in as an argument, so that a percent sign in the path is not read as a
  // placeholder.
  conError("%1\n", RefusalText(strPath).Text());
  return FALSE;
}

void insRequireUndoPath(const CHAR *strPath) {
  if (!IsUndoable(strPath)) throw CUndoRefusedException(RefusalText(strPath).Text());
}

BOOL insIsInsideInstallation(const CHAR *strPath) { return IsUndoable(strPath); }

CString insBackupFileName(const CHAR *strPath) { return CString(strPath) + INS_BACKUP_SUFFIX; }

// For "Bin/a.dll" in process 412 this gives "Bin/a.dll.quorvel-part-412".
CString insPartFileName(const CHAR *strPath) { return strPrintF("%1.quorvel-part-%2", strPath, osGetProcessID()); }

CString insFreePartFileName(const CHAR *strPath) {
  // The suffix must stay the one insPartFileName builds, so that the first name tried is that very
  // name; if it is taken, "-2" follows, as in "Bin/a.dll.quorvel-part-412-2".
  return insDoorFreeDerivedName(strPath, strPrintF(".quorvel-part-%1", osGetProcessID()));
}

CString insKeepReplacedFile(const CHAR *strPath) {
  const InsDoorName dn =
      insDoorRequire("ZODUInstaller.FileErrorKeepReplaced=Cannot keep the file it replaces", strPath);
  OsFileInfo ofi;
  // A folder is not moved away and also gives "". It still has the name afterwards, so the rename
  // in insPlaceFile, which replaces nothing, fails instead of taking its place.
  if (dn.dn_phf->GetInfo(dn.dn_strName, ofi) != 0 || ofi.ofi_bDirectory) return CString();
  // A link at the backup's name is refused for the user to see, as at the
  // installer's other names.
  InsDoorName dnFirst;
  if (insDoorFind(insBackupFileName(strPath), dnFirst) == 0 && dnFirst.dn_phf->GetInfo(dnFirst.dn_strName, ofi) == 0 &&
      ofi.ofi_bSymlink) {
    insThrowFileError("ZODUInstaller.FileErrorOwnFile=Refusing the installer's own file", dnFirst.Shown(), ELOOP);
  }
  // A name of the backup kind that is there already is the user's (or an
  // earlier installation's, which its record names): the next free one is
  // taken instead.
  const CString strBackup = insDoorFreeDerivedName(strPath, INS_BACKUP_SUFFIX);
  // An empty name means that none of the names tried was free. EEXIST makes the user read that a
  // file is in the way.
  if (strBackup.IsEmpty()) {
    insThrowFileError("ZODUInstaller.FileErrorKeepReplaced=Cannot keep the file it replaces", dn.Shown(), EEXIST);
  }
  const InsDoorName dnBackup =
      insDoorRequire("ZODUInstaller.FileErrorKeepReplaced=Cannot keep the file it replaces", strBackup);
  // FALSE keeps the rename from replacing a file that took the backup name after the search found
  // it free.
  const SLONG slError = dn.dn_phf->Rename(dn.dn_strName, dnBackup.dn_strName, FALSE);
  if (slError != 0) {
    insThrowFileError("ZODUInstaller.FileErrorKeepReplaced=Cannot keep the file it replaces", dn.Shown(), slError);
  }
  conLog("Keeping %1 as %2.\n", insQuotedPath(strPath), insQuotedPath(strBackup.Text()));
  return strBackup;
}

// Call it after insKeepReplacedFile, with the name that returned. Both names are used beneath the
// destination's held folder, so the temporary file must lie in the same one, as a part name made
// from the destination does.
void insPlaceFile(const CHAR *strTemporary, const CHAR *strDestination, const CHAR *strBackup,
                  const CInstallActionCreateDirectory &iadMade) {
  const InsDoorName dnTemporary =
      insDoorRequire("ZODUInstaller.FileErrorMoveIntoPlace=Cannot move the finished file into place", strTemporary);
  const InsDoorName dn =
      insDoorRequire("ZODUInstaller.FileErrorMoveIntoPlace=Cannot move the finished file into place", strDestination);
  OsFileInfo ofi;
  const SLONG slInfo = dnTemporary.dn_phf->GetInfo(dnTemporary.dn_strName, ofi);
  if (slInfo != 0) {
    insThrowFileError("ZODUInstaller.FileErrorMoveIntoPlace=Cannot move the finished file into place", dn.Shown(),
                      slInfo);
  }
  // Must come before the rename: a run killed between the two leaves a note that matches nothing
  // at the destination, while the other order could leave a placed file that no note identifies.
  insNotePlacing(ofi, strBackup, iadMade);
  // What had the name was kept first: a name taken since is someone else's.
  const SLONG slError = dn.dn_phf->Rename(dnTemporary.dn_strName, dn.dn_strName, FALSE);
  if (slError != 0) {
    insThrowFileError("ZODUInstaller.FileErrorMoveIntoPlace=Cannot move the finished file into place", dn.Shown(),
                      slError);
  }
}

// The stamp and folder checks come before anything is changed, so a refusal leaves both the file
// and its backup where they are. A null stamp skips the identity check.
void insRemovePlacedFile(const CHAR *strPath, const CHAR *strBackup, const OsFileStamp *pofs) {
  const InsDoorName dn = insDoorRequire("ZODUInstaller.FileErrorDeleteFile=Cannot delete the file", strPath);
  OsFileInfo ofi;
  const SLONG slInfo = dn.dn_phf->GetInfo(dn.dn_strName, ofi);
  // A placed file that is missing passes this check, so that its original can still be brought
  // back.
  if (slInfo == 0 && pofs != nullptr && (ofi.ofi_bSymlink || !osStampMatches(*pofs, ofi))) {
    insThrowFileError("ZODUInstaller.FileErrorDeleteFile=Cannot delete the file", dn.Shown(), ESTALE);
  }
  if (slInfo == 0 && ofi.ofi_bDirectory) {
    insThrowFileError("ZODUInstaller.FileErrorDeleteFile=Cannot delete the file", dn.Shown(), EISDIR);
  }
  InsDoorName dnBackup;
  OsFileInfo ofiBackup;
  const BOOL bBackup = strBackup[0] != 0 && insDoorFind(strBackup, dnBackup) == 0 &&
                       dnBackup.dn_phf->GetInfo(dnBackup.dn_strName, ofiBackup) == 0;
  if (!bBackup) {
    if (strBackup[0] != 0) {
      conError("The kept original %1 is missing; nothing to bring back.\n", insQuotedPath(strBackup));
    }
    // A failed look at the file stands in for the deletion's result, and ENOENT from either counts
    // as success, since the file is already gone.
    const SLONG slError = slInfo == 0 ? dn.dn_phf->DeleteFile(dn.dn_strName, pofs) : slInfo;
    if (slError != 0 && slError != ENOENT) {
      insThrowFileError("ZODUInstaller.FileErrorDeleteFile=Cannot delete the file", dn.Shown(), slError);
    }
    return;
  }
  conLog("Restoring %1 from %2.\n", insQuotedPath(strPath), insQuotedPath(strBackup));
  // The backup goes back over the placed file in one step, so the original
  // is never missing.
  const SLONG slError = dn.dn_phf->Rename(dnBackup.dn_strName, dn.dn_strName, TRUE);
  if (slError != 0) {
    insThrowFileError("ZODUInstaller.FileErrorBringBack=Cannot bring the original back", dn.Shown(), slError);
  }
}

// Returned by reference so that callers set it through the call. It starts FALSE and holds for the
// whole process until it is cleared.
BOOL &insRepeatingKilledStep(void) {
  static BOOL b = FALSE;
  return b;
}

// The backup tells how far the killed step came. If one was recorded and is gone, the rename back
// has happened and the file at the path is the original; insRemovePlacedFile, given no stamp,
// would delete it as a file without a backup. With no backup recorded, the placed file's own
// absence is the sign.
BOOL insPlacedFileTakenBack(const CHAR *strPath, const CHAR *strBackup) {
  if (!insRepeatingKilledStep()) return FALSE;
  InsDoorName dn;
  OsFileInfo ofi;
  if (strBackup[0] != 0 && insDoorFind(strBackup, dn) == 0 && dn.dn_phf->GetInfo(dn.dn_strName, ofi) == 0) {
    return FALSE;
  }
  if (strBackup[0] == 0 && insDoorFind(strPath, dn) == 0 && dn.dn_phf->GetInfo(dn.dn_strName, ofi) == 0) {
    return FALSE;
  }
  conLog("%1 was already taken back.\n", insQuotedPath(strPath));
  return TRUE;
}

CString insChangedFileName(const CHAR *strPath) { return CString(strPath) + INS_CHANGED_SUFFIX; }

std::vector<CString> &insKeptChangedFiles(void) {
  static std::vector<CString> astr;
  return astr;
}

// A plain, case-sensitive prefix comparison, which is why the folder must end in "/": "Data/"
// matches "Data/Mods/x" but not "Database/x", which "Data" would match. An empty folder matches as
// soon as the list holds one file.
BOOL insHoldsKeptChangedFile(const CHAR *strFolder) {
  const size_t ctFolder = std::strlen(strFolder);
  for (const CString &str : insKeptChangedFiles()) {
    if (std::strncmp(str.Text(), strFolder, ctFolder) == 0) return TRUE;
  }
  return FALSE;
}
