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
#include "installer/actions/own_entries.h"
#include "installer/actions/linked_names.h"
#include "os/os_file.h"
#include "os/os_process_id.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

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

std::string NativeWithoutSlash(const CHAR *strVirtual) {
  std::string strNative = filVirtualToNativePath(strVirtual).Text();
  while (strNative.size() > 1 && strNative.back() == '/') strNative.pop_back();
  return strNative;
}

// The native path with every symbolic link of its folders resolved; the last
// name stays itself, so that a link placed by an action is judged where it
// lies, not where it points.
std::string ResolvedPath(const CHAR *strVirtual) {
  const std::filesystem::path pth(NativeWithoutSlash(strVirtual));
  std::error_code ec;
  const std::filesystem::path pthFolder = std::filesystem::weakly_canonical(pth.parent_path(), ec);
  if (ec) return std::string();
  return (pthFolder / pth.filename()).lexically_normal().string();
}

// The native path with every symbolic link resolved, the last name too.
std::string CanonicalPath(const CHAR *strVirtual) {
  std::error_code ec;
  std::string str =
      std::filesystem::weakly_canonical(std::filesystem::path(NativeWithoutSlash(strVirtual)), ec).string();
  if (ec) return std::string();
  while (str.size() > 1 && str.back() == '/') str.pop_back();
  return str;
}

// A root is compared in its resolved form, so that the files behind a root
// that is itself a link (a linked destination or desktop) count as inside;
// the root's own entry, judged like any path, is inside as well.
BOOL IsInside(const std::string &strPath, const CString &strRootVirtual) {
  if (strRootVirtual.IsEmpty() || strPath.empty()) return FALSE;
  if (strPath == ResolvedPath(strRootVirtual)) return TRUE;
  std::string strRoot = CanonicalPath(strRootVirtual);
  if (strRoot.empty()) return FALSE;
  if (strPath == strRoot) return TRUE;
  if (strRoot.back() != '/') strRoot += '/';
  return strPath.compare(0, strRoot.size(), strRoot) == 0;
}

BOOL IsUndoable(const CHAR *strPath) {
  const CInstallerInstance *pins = insGetInstance();
  if (pins == nullptr) return FALSE;
  const std::string strResolved = ResolvedPath(strPath);
  const CHAR *const astrRoots[] = {"DestinationFolder", "StartPrograms", "Desktop", "CommonStartPrograms",
                                   "CommonDesktop"};
  for (const CHAR *strRoot : astrRoots) {
    if (IsInside(strResolved, pins->GetSetting(strRoot))) return TRUE;
  }
  return IsInside(strResolved, pins->ins_strRecordFolder) || IsInside(strResolved, insInstallationFolder());
}

CString RefusalText(const CHAR *strPath) {
  return strPrintF("Not undoing %1: it lies outside the installation folder and the shortcut folders.",
                   insQuotedPath(strPath));
}

}  // namespace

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
    default: return errGetSystemErrorText(slError);
  }
}

void insThrowFileError(const CHAR *strMessage, const CHAR *strPath, SLONG slError) {
  throw QuorvelEngine::CFileException(strPrintF(strTranslate("ZODUInstaller.FileErrorText=%1: %2 (error code: %3)"),
                                                strTranslate(strMessage), insSystemErrorWords(slError), slError),
                                      strPath);
}

BOOL insMayUndoPath(const CHAR *strPath) {
  if (IsUndoable(strPath)) return TRUE;
  conError("%1\n", RefusalText(strPath).Text());
  return FALSE;
}

void insRequireUndoPath(const CHAR *strPath) {
  if (!IsUndoable(strPath)) throw CUndoRefusedException(RefusalText(strPath).Text());
}

void insRequireInstallPath(const CHAR *strPath) {
  // What is written here is judged as its undo will be: a file the
  // uninstallation would refuse to touch is never written.
  if (insGetInstance() == nullptr || IsUndoable(strPath)) return;
  throw QuorvelEngine::CFileException(
      strTranslate("ZODUInstaller.ErrorOutsideDestination=The path leads out of the installation folder through a "
                   "link, so nothing is written there."),
      filVirtualToNativePath(strPath));
}

BOOL insIsInsideInstallation(const CHAR *strPath) { return IsUndoable(strPath); }

CString insBackupFileName(const CHAR *strPath) { return CString(strPath) + ".quorvel-backup"; }

CString insPartFileName(const CHAR *strPath) { return strPrintF("%1.quorvel-part-%2", strPath, osGetProcessID()); }

CString insKeepReplacedFile(const CHAR *strPath) {
  const CString strNative = filGetDiskPath(strPath);
  OsFileInfo ofi;
  if (osGetFileInfo(strNative, ofi, FALSE) != 0 || ofi.ofi_bDirectory) return CString();
  const CString strBackup = insBackupFileName(strPath);
  // A link there would be taken for the kept original and put back in its
  // place.
  insRefuseLinkAt(strBackup);
  if (filFileExistsOnDisk(strBackup)) return strBackup;
  const SLONG slError = osRenameNoReplace(strNative, filVirtualToNativePath(strBackup));
  if (slError != 0) {
    insThrowFileError("ZODUInstaller.FileErrorKeepReplaced=Cannot keep the file it replaces", strPath, slError);
  }
  conLog("Keeping %1 as %2.\n", insQuotedPath(strPath), insQuotedPath(strBackup.Text()));
  return strBackup;
}

void insPlaceFile(const CHAR *strTemporary, const CHAR *strDestination) {
  const SLONG slError = osRenameReplace(filVirtualToNativePath(strTemporary), filVirtualToNativePath(strDestination));
  if (slError != 0) {
    insThrowFileError("ZODUInstaller.FileErrorMoveIntoPlace=Cannot move the finished file into place", strDestination,
                      slError);
  }
}

void insRemovePlacedFile(const CHAR *strPath, BOOL bKeptOriginal) {
  if (!bKeptOriginal) {
    filDeleteFile(strPath);
    return;
  }
  const CString strBackup = insBackupFileName(strPath);
  // The backup goes back over the placed file in one step, so the original
  // is never missing.
  if (!filFileExistsOnDisk(strBackup)) {
    filDeleteFile(strPath);
    conError("The kept original %1 is missing; nothing to bring back.\n", insQuotedPath(strBackup.Text()));
    return;
  }
  conLog("Restoring %1 from %2.\n", insQuotedPath(strPath), insQuotedPath(strBackup.Text()));
  const SLONG slError = osRenameReplace(filGetDiskPath(strBackup), filVirtualToNativePath(strPath));
  if (slError != 0) {
    insThrowFileError("ZODUInstaller.FileErrorBringBack=Cannot bring the original back", strPath, slError);
  }
}

BOOL &insRepeatingKilledStep(void) {
  static BOOL b = FALSE;
  return b;
}

BOOL insPlacedFileTakenBack(const CHAR *strPath, BOOL bKeptOriginal) {
  if (!insRepeatingKilledStep() || filFileExistsOnDisk(insBackupFileName(strPath))) return FALSE;
  if (!bKeptOriginal && filFileExistsOnDisk(strPath)) return FALSE;
  conLog("%1 was already taken back.\n", insQuotedPath(strPath));
  return TRUE;
}

CString insChangedFileName(const CHAR *strPath) { return CString(strPath) + ".quorvel-changed"; }

std::vector<CString> &insKeptChangedFiles(void) {
  static std::vector<CString> astr;
  return astr;
}

BOOL insHoldsKeptChangedFile(const CHAR *strFolder) {
  const size_t ctFolder = std::strlen(strFolder);
  for (const CString &str : insKeptChangedFiles()) {
    if (std::strncmp(str.Text(), strFolder, ctFolder) == 0) return TRUE;
  }
  return FALSE;
}
