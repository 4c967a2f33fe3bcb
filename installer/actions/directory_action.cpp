#include "installer/actions/directory_action.h"

#include "installer/actions/shown_paths.h"
#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/virtual_paths.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/text/compare.h"
#include "installer/actions/door.h"
#include "installer/actions/install_action.h"
#include "installer/actions/own_entries.h"
#include "os/os_dir.h"
#include "os/os_file.h"

#include <cerrno>
#include <string>

// clang-format off
MD_DECLARATIONS(Installer) {
  MD_CLASS(CInstallActionCreateDirectory, CInstallAction, 1)
    MD_MEMBER(CString, ia_strPath, 1, 0)
    MD_MEMBER(CString, ia_strPathFound, 2, 0)
  MD_END_CLASS()
}  // clang-format on

namespace {
std::string WithoutSlash(const CString &strNative) {
  std::string str = strNative.Text();
  while (str.size() > 1 && str.back() == '/') str.pop_back();
  return str;
}
}  // namespace

CString CInstallActionCreateDirectory::GetDescription(void) { return CString(); }

FLOAT CInstallActionCreateDirectory::GetApproximatedLength(void) { return 0.00001f; }

void CInstallActionCreateDirectory::SetPath(const CHAR *strPath) { ia_strPath = strPath; }

void CInstallActionCreateDirectory::CreatePath(const CHAR *strPath) {
  if (strPath[0] == 0 || filFileExists(strPath)) {
    ia_strPathFound = strPath;
    return;
  }
  const CString strParent = filGetParentDirectory(strPath);
  // The native root always exists; a parent that does not shorten the path
  // would recurse for ever.
  if (strParent != strPath) CreatePath(strParent);
  conLog("Creating directory %1.\n", insQuotedPath(strPath));
  // The parents exist now, so one folder is made here, and the system's
  // reason is at hand when it is refused. The folders above are found on
  // the disk as they are written there.
  const CString strDisk = filGetDiskPath(strPath);
  std::string strNative = WithoutSlash(strDisk.IsEmpty() ? filVirtualToNativePath(strPath) : strDisk);
  // Inside the folders the run changes, beneath the held folder; a folder
  // above the destination that is not there yet is made where it is named.
  InsDoorName dn;
  SLONG slError = 0;
  if (insDoorFind(strPath, dn) == 0) {
    strNative = dn.Shown().Text();
    slError = dn.dn_phf->MakeFolder(dn.dn_strName);
  } else {
    slError = strDisk.IsEmpty() ? ENOENT : osCreateDirectory(strNative.c_str());
  }
  if (slError != 0 && !(slError == EEXIST && filFileExists(strPath))) {
    insThrowFileError("ZODUInstaller.FileErrorCreateFolder=Cannot create the folder", strNative.c_str(), slError);
  }
}

namespace {
// A folder made for the installation outside its folders (a parent of a
// destination that did not exist): it goes when it is empty, and stays,
// with the folders above it, when it now holds something of the user's.
// Only an empty folder can go, so no record can make this remove anything
// else. FALSE when the folder stays.
BOOL RemoveMadeFolder(const CString &strPath) {
  const std::string strNative = WithoutSlash(filVirtualToNativePath(strPath));
  OsFileInfo ofi;
  if (osGetFileInfo(strNative.c_str(), ofi, FALSE) == ENOENT) return TRUE;
  if (ofi.ofi_bSymlink || !ofi.ofi_bDirectory) {
    conLog("Leaving %1: it is no longer the folder the installation made.\n", insQuotedPath(strPath.Text()));
    return FALSE;
  }
  const SLONG slError = osRemoveDirectory(strNative.c_str());
  if (slError == ENOTEMPTY || slError == EEXIST) {
    conLog("Leaving directory %1: it holds what the installation did not put there.\n", insQuotedPath(strPath.Text()));
    return FALSE;
  }
  if (slError != 0) {
    insThrowFileError("ZODUInstaller.FileErrorDeleteFolder=Cannot delete directory", strNative.c_str(), slError);
  }
  conLog("Removed directory %1, which the installation made.\n", insQuotedPath(strPath.Text()));
  return TRUE;
}
}  // namespace

namespace {
// A folder inside the installation, removed beneath the held folder; the
// installation's own folder itself goes by its name in the folder above.
void RemoveFolderInside(const CString &strPath) {
  InsDoorName dn;
  SLONG slError = insDoorFind(strPath, dn);
  if (slError == 0 && dn.dn_strName.empty()) {
    filDeleteDirectory(strPath);
    return;
  }
  if (slError == 0) slError = dn.dn_phf->RemoveFolder(dn.dn_strName);
  if (slError != 0) {
    excThrowF(strTranslate("ZODUFileSystemWin32.CannotDeleteDirectory=Cannot delete directory %1."), strPath);
  }
}
}  // namespace

void CInstallActionCreateDirectory::Do(void) {
  try {
    CreatePath(ia_strPath);
  } catch (...) {
    // A step that failed is not undone later: the folders it made before
    // the one refused go now. They are empty, and only empty ones can go.
    CString strPath = ia_strPath;
    for (INDEX i = 0; i < 100 && !strPath.IsEmpty() && strPath != ia_strPathFound; i++) {
      try {
        // The one refused (or a name too long to look at) is not there.
        if (filFileExists(strPath) && !RemoveMadeFolder(strPath)) break;
      } catch (QuorvelEngine::CException &ex) {
        conError("%1\n", ex.GetMessage());
        break;
      }
      strPath = filGetParentDirectory(strPath);
    }
    throw;
  }
  // Done again after its step failed later on (a retry), it finds the
  // folders it made the first time; they are still the installation's, and
  // go with it.
  if (ia_bMadeInThisRun && ia_strPathFound != ia_strFoundInThisRun &&
      strHasPrefixExact(ia_strPathFound, ia_strFoundInThisRun)) {
    ia_strPathFound = ia_strFoundInThisRun;
  }
  if (ia_strPathFound != ia_strPath) {
    ia_bMadeInThisRun = TRUE;
    ia_strFoundInThisRun = ia_strPathFound;
  }
}

void CInstallActionCreateDirectory::Undo(void) {
  CString strPath = ia_strPath;
  // The folders above it are only ever the ones it was made in.
  if (!strPath.IsEmpty() && strPath != ia_strPathFound) insRequireOwnFolder(strPath);
  for (INDEX i = 0; i < 100 && !strPath.IsEmpty() && strPath != ia_strPathFound; i++) {
    if (!insIsInsideInstallation(strPath)) {
      if (!RemoveMadeFolder(strPath)) return;
    } else {
      // A folder that holds a file the user changed stays with it.
      if (insHoldsKeptChangedFile(strPath)) {
        conLog("Leaving directory %1: it holds a changed file that is kept.\n", insQuotedPath(strPath.Text()));
        return;
      }
      // A killed uninstallation may have removed it already.
      if (!insRepeatingKilledStep() || filFileExists(strPath)) {
        conLog("Removing directory %1.\n", insQuotedPath(strPath.Text()));
        RemoveFolderInside(strPath);
      }
    }
    strPath = filGetParentDirectory(strPath);
  }
}
