#include "installer/run_lock.h"

#include "installer/actions/shown_paths.h"
#include "core/errors/report_file.h"
#include "core/files/file_queries.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/text/compare.h"
#include "gui/core/gui_startup.h"
#include "installer/actions/directory_action.h"
#include "installer/actions/install_action.h"
#include "installer/actions/linked_names.h"
#include "installer/dialogs/installer_message.h"
#include "installer/installer_instance.h"
#include "os/os_environment.h"
#include "os/os_file.h"
#include "os/os_held_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// The product's short name as a file name: letters, digits, "-" and "_"
// stay, anything else becomes "_".
CString LockName(const CString &strProduct) {
  CString str = "quorvel-setup-";
  for (INDEX i = 0; i < strProduct.Length(); i++) {
    const CHAR ch = strProduct.Text()[i];
    const BOOL bPlain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == '-' || ch == '_';
    const CHAR ach[2] = {bPlain ? ch : '_', 0};
    str += ach;
  }
  return str + ".lock";
}
BOOL _bRunLockUsed = FALSE;
// The lock this process holds, once it took it.
CString &HeldLock(void) {
  static CString str;
  return str;
}
}  // namespace

void insUseRunLock(void) { _bRunLockUsed = TRUE; }

BOOL insTakeRunLock(void) {
  CInstallerInstance *pins = insGetInstance();
  if (!_bRunLockUsed || pins == nullptr) return TRUE;
  CString strProduct = pins->GetSetting("ProductNameShort");
  if (strProduct.IsEmpty()) strProduct = pins->GetSetting("ProductNameLong");
  // Without a name there is no telling which runs are of the same product.
  if (strProduct.IsEmpty()) return TRUE;
  // The user's runtime folder, which the system empties at each start; else
  // the folder of the user's logs. Not the temporary folder: the lock file
  // stays, and the temporary folder is what an uninstallation leaves empty.
  const CHAR *strRuntime = osGetEnv("XDG_RUNTIME_DIR");
  CString strFolder = strRuntime != nullptr && strRuntime[0] == '/' ? CString(strRuntime) : dbgGetUserLogFolder();
  if (!strHasSuffix(strFolder, "/")) strFolder += "/";
  filCreateDirectoryPath(filNativeToVirtualPath(strFolder));
  const CString strPath = strFolder + LockName(strProduct);
  if (HeldLock() == strPath) return TRUE;
  // Never closed: the lock lasts as long as this process.
  const SLONG hLock = osFileLockExclusive(strPath);
  if (hLock >= 0) {
    HeldLock() = strPath;
    return TRUE;
  }
  if (hLock != -EWOULDBLOCK) {
    conError("Cannot lock %1: %2\n", insQuotedPath(strPath.Text()), strerror(int(-hLock)));
    return TRUE;
  }
  conError("Another setup or uninstaller of this product holds %1.\n", insQuotedPath(strPath.Text()));
  CString strName = pins->ExpandText(pins->GetSetting("ProductNameLong"));
  if (strName.IsEmpty()) strName = strProduct;
  insMessageBox(guiGetApplicationTitle(),
                strPrintF(strTranslate("ZODUInstaller.AlreadyRunning=Another setup or uninstaller of %1 is running. "
                                       "Please let it finish, then start this one again."),
                          strName),
                IDENT::FromText("Icon.Warning"), {strTranslate("ZODUInstaller.ButtonOk=&Ok")}, 0, 0);
  return FALSE;
}

namespace {
// Everyone may read it, to test the lock; only its maker may change it.
constexpr ULONG DESTINATION_LOCK_MODE = 0644;

struct DestinationLock {
  CString dl_strFolder;     // virtual, as given
  CString dl_strNative;     // the lock file's native path
  BOOL dl_bMadeFolder = FALSE;  // the lock made its folder
  CString dl_strFoundFrom;      // the folder it found on the way then
  SLONG dl_hFile = -1;
  // The folder, held while the lock is: the lock file is made, locked and
  // deleted beneath it.
  std::shared_ptr<COsHeldFolder> dl_phfFolder;
  BOOL dl_bFileDeleted = FALSE;  // its name is gone, the lock still held
};
DestinationLock &HeldDestinationLock(void) {
  static DestinationLock dl;
  return dl;
}

void ReleaseAtExit(void) { insReleaseDestinationLock(); }

void TellUser(const CString &strText) {
  conError("%1\n", strText);
  insMessageBox(guiGetApplicationTitle(), strText, IDENT::FromText("Icon.Warning"),
                {strTranslate("ZODUInstaller.ButtonOk=&Ok")}, 0, 0);
}
}  // namespace

BOOL insTakeDestinationLock(const CHAR *strFolder, BOOL bTell, const InsNoteMadeFolder &fnNoteMadeFolder) {
  DestinationLock &dl = HeldDestinationLock();
  CString strFolderSlash = strFolder;
  if (!strFolderSlash.IsEmpty() && !strHasSuffix(strFolderSlash, "/")) strFolderSlash += "/";
  // A run again in the same process after the locked folder went (as a
  // benchmark or a test does) works in a folder made anew: the lock of the
  // folder that is gone guards nothing.
  if (dl.dl_hFile >= 0 && dl.dl_phfFolder->WasRemoved()) {
    insReleaseDestinationLock();
  }
  if (dl.dl_hFile >= 0) return TRUE;
  if (strFolderSlash.IsEmpty()) return TRUE;
  CInstallActionCreateDirectory iad;
  iad.SetPath(strFolderSlash);
  try {
    iad.Do();
  } catch (QuorvelEngine::CException &ex) {
    conError("Not locking the folder: %1\n", ex.GetMessage());
    return TRUE;
  }
  // The folder made for the lock is the run's first change: noted before
  // the lock file appears in it, or a kill in between leaves the folder
  // that no journal names.
  if (iad.ia_strPathFound != iad.ia_strPath && fnNoteMadeFolder &&
      !fnNoteMadeFolder(strFolderSlash, iad.ia_strPathFound)) {
    try {
      iad.Undo();
    } catch (QuorvelEngine::CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
    return FALSE;
  }
  const CString strNative = filVirtualToNativePath(strFolderSlash + INS_DESTINATION_LOCK);
  auto phfFolder = std::make_shared<COsHeldFolder>();
  const SLONG slHeld = phfFolder->Hold(filVirtualToNativePath(strFolderSlash));
  const SLONG hLock = slHeld != 0 ? -slHeld : phfFolder->LockFile(INS_DESTINATION_LOCK, DESTINATION_LOCK_MODE);
  if (hLock < 0 && !bTell) {
    conError("Cannot lock the folder through %1: %2\n", insQuotedPath(strNative.Text()), insSystemErrorWords(-hLock));
    return FALSE;
  }
  if (hLock == -EWOULDBLOCK) {
    TellUser(strPrintF(strTranslate("ZODUInstaller.FolderInUse=Another setup or uninstaller is working in the "
                                    "folder %1. Please let it finish, then start this one again."),
                       filVirtualToNativePath(strFolderSlash)));
    return FALSE;
  }
  if (hLock == -ELOOP) {
    TellUser(strPrintF("%1 (%2)", insLinkedNameWords(), strNative));
    return FALSE;
  }
  // Unlocked, another run of any user could work in the folder beside this
  // one: whatever keeps the lock from being taken ends the run.
  if (hLock < 0) {
    const BOOL bNotAFile = hLock == -EISDIR || hLock == -EINVAL;
    const CString strWhy =
        bNotAFile ? CString(strTranslate("ZODUInstaller.LockNotAFile=Something that is not a file has its name."))
                  : insSystemErrorWords(-hLock);
    TellUser(strPrintF(strTranslate("ZODUInstaller.CannotLockFolder=The folder %1 cannot be locked against other "
                                    "setups through %2: %3 Nothing was changed."),
                       filVirtualToNativePath(strFolderSlash), strNative, strWhy));
    return FALSE;
  }
  dl.dl_hFile = hLock;
  dl.dl_phfFolder = phfFolder;
  dl.dl_strFolder = strFolderSlash;
  dl.dl_strNative = strNative;
  dl.dl_bMadeFolder = iad.ia_strPathFound != iad.ia_strPath;
  dl.dl_strFoundFrom = iad.ia_strPathFound;
  static BOOL _bAtExit = FALSE;
  if (!_bAtExit) {
    _bAtExit = TRUE;
    std::atexit(&ReleaseAtExit);
  }
  return TRUE;
}

void insDeleteDestinationLockFile(void) {
  DestinationLock &dl = HeldDestinationLock();
  if (dl.dl_hFile < 0 || dl.dl_bFileDeleted) return;
  dl.dl_phfFolder->DeleteLocked(dl.dl_hFile, INS_DESTINATION_LOCK);
  dl.dl_bFileDeleted = TRUE;
}

void insReleaseDestinationLock(void) {
  DestinationLock &dl = HeldDestinationLock();
  if (dl.dl_hFile < 0) return;
  insDeleteDestinationLockFile();
  osFileClose(dl.dl_hFile);
  dl = DestinationLock();
}

BOOL insFolderMadeForLock(const CHAR *strFolder, CString &strFound) {
  const DestinationLock &dl = HeldDestinationLock();
  if (dl.dl_hFile < 0 || !dl.dl_bMadeFolder) return FALSE;
  CString strSlash = strFolder;
  if (!strHasSuffix(strSlash, "/")) strSlash += "/";
  if (strSlash != dl.dl_strFolder) return FALSE;
  strFound = dl.dl_strFoundFrom;
  return TRUE;
}

void insAdoptMadeFolder(const CHAR *strFolder, const CHAR *strFound) {
  DestinationLock &dl = HeldDestinationLock();
  CString strSlash = strFolder;
  if (!strHasSuffix(strSlash, "/")) strSlash += "/";
  if (dl.dl_hFile < 0 || dl.dl_bMadeFolder || strSlash != dl.dl_strFolder) return;
  dl.dl_bMadeFolder = TRUE;
  dl.dl_strFoundFrom = strFound;
}

COtherFolderLock::~COtherFolderLock(void) {
  if (ofl_hFile < 0) return;
  if (ofl_bMayDelete) DeleteLockFile();
  osFileClose(ofl_hFile);
}

BOOL COtherFolderLock::Take(const CHAR *strFolder) {
  CString strFolderNative = filVirtualToNativePath(strFolder);
  if (!strHasSuffix(strFolderNative, "/")) strFolderNative += "/";
  ofl_strNative = strFolderNative + INS_DESTINATION_LOCK;
  // No folder, nothing in it to change; none is made for the lock.
  auto phfFolder = std::make_shared<COsHeldFolder>();
  if (phfFolder->Hold(strFolderNative) != 0) return TRUE;
  OsFileInfo ofi;
  const BOOL bWasThere = phfFolder->GetInfo(INS_DESTINATION_LOCK, ofi) == 0;
  const SLONG hLock = phfFolder->LockFile(INS_DESTINATION_LOCK, DESTINATION_LOCK_MODE);
  if (hLock < 0) {
    conError("Leaving the unfinished installation in %1 alone: its lock %2 cannot be taken (%3).\n",
             insQuotedPath(strFolder), insQuotedPath(ofl_strNative.Text()),
             hLock == -EWOULDBLOCK ? CString("another run holds it") : insSystemErrorWords(-hLock));
    return FALSE;
  }
  ofl_hFile = hLock;
  ofl_phfFolder = phfFolder;
  // Made here, it is this run's to delete; one found there only once the
  // journal beside it proves a killed run of this user's left it.
  ofl_bMayDelete = !bWasThere;
  return TRUE;
}

void COtherFolderLock::DeleteLockFile(void) {
  if (ofl_hFile < 0 || ofl_bDeleted) return;
  ofl_phfFolder->DeleteLocked(ofl_hFile, INS_DESTINATION_LOCK);
  ofl_bDeleted = TRUE;
}
