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
#include "os/os_file.h"

#include <cerrno>
#include <set>
#include <string>
#include <vector>

// clang-format off
MD_DECLARATIONS(Installer) {
  MD_CLASS(CInstallActionCreateDirectory, CInstallAction, 1)
    MD_MEMBER(CString, ia_strPath, 1, 0)
    MD_MEMBER(CString, ia_strPathFound, 2, 0)
    MD_MEMBER(CString, ia_strMadeFolders, 3, 0)
  MD_END_CLASS()
}  // clang-format on

namespace {
std::string WithoutSlash(const CString &strNative) {
  std::string str = strNative.Text();
  while (str.size() > 1 && str.back() == '/') str.pop_back();
  return str;
}

// The identities of the folders this process made, as stamps note them.
std::set<std::string> &MadeByThisProcess(void) {
  static std::set<std::string> set;
  return set;
}

std::string StampOf(const OsFileInfo &ofi) {
  return std::to_string(ofi.ofi_uqDevice) + ":" + std::to_string(ofi.ofi_uqInode);
}

std::vector<std::string> StampsIn(const CString &strStamps) {
  std::vector<std::string> astr;
  const std::string str = strStamps.Text();
  for (size_t i = 0; i < str.size();) {
    size_t iEnd = str.find(' ', i);
    if (iEnd == std::string::npos) iEnd = str.size();
    if (iEnd > i) astr.push_back(str.substr(i, iEnd - i));
    i = iEnd + 1;
  }
  return astr;
}

BOOL HasStamp(const CString &strStamps, const std::string &strStamp) {
  return (std::string(" ") + strStamps.Text() + " ").find(" " + strStamp + " ") != std::string::npos;
}

// Where a folder of a path is changed: beneath the held folder it lies in;
// the installation's folder itself, and a folder above it, in the folder
// above it, held for the one change.
struct FolderReach {
  COsHeldFolder fr_hfAbove;
  COsHeldFolder *fr_phf = nullptr;
  std::string fr_strName;
};

SLONG Reach(const CHAR *strPath, FolderReach &fr) {
  InsDoorName dn;
  const SLONG slError = insDoorFind(strPath, dn);
  if (slError == 0 && !dn.dn_strName.empty()) {
    fr.fr_phf = dn.dn_phf;
    fr.fr_strName = dn.dn_strName;
    return 0;
  }
  if (slError != 0 && slError != ENOENT && slError != EXDEV) return slError;
  const CString strDisk = filGetDiskPath(strPath);
  const std::string strNative = WithoutSlash(strDisk.IsEmpty() ? filVirtualToNativePath(strPath) : strDisk);
  const size_t iSlash = strNative.rfind('/');
  if (iSlash == std::string::npos || iSlash + 1 >= strNative.size()) return EINVAL;
  const SLONG slHeld = fr.fr_hfAbove.Hold(iSlash == 0 ? "/" : strNative.substr(0, iSlash).c_str());
  if (slHeld != 0) return slHeld;
  fr.fr_phf = &fr.fr_hfAbove;
  fr.fr_strName = strNative.substr(iSlash + 1);
  return 0;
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
  // reason is at hand when it is refused.
  FolderReach fr;
  SLONG slError = Reach(strPath, fr);
  const std::string strShown =
      fr.fr_phf != nullptr ? fr.fr_phf->PathOf(fr.fr_strName) : WithoutSlash(filVirtualToNativePath(strPath));
  if (slError == 0) slError = fr.fr_phf->MakeFolder(fr.fr_strName);
  if (slError == 0) {
    // What was made is known by its identity, which no later folder of the
    // same name shares.
    OsFileInfo ofi;
    if (fr.fr_phf->GetInfo(fr.fr_strName, ofi) == 0) {
      MadeByThisProcess().insert(StampOf(ofi));
      AddStamp(StampOf(ofi).c_str());
    }
  }
  if (slError != 0 && !(slError == EEXIST && filFileExists(strPath))) {
    insThrowFileError("ZODUInstaller.FileErrorCreateFolder=Cannot create the folder", strShown.c_str(), slError);
  }
}

void CInstallActionCreateDirectory::AddStamp(const CHAR *strStamp) {
  if (HasStamp(ia_strMadeFolders, strStamp)) return;
  if (!ia_strMadeFolders.IsEmpty()) ia_strMadeFolders += " ";
  ia_strMadeFolders += strStamp;
}

void CInstallActionCreateDirectory::AddStamps(const CString &strStamps) {
  for (const std::string &strStamp : StampsIn(strStamps)) AddStamp(strStamp.c_str());
}

void insAdoptMadeFolders(const CString &strStamps) {
  for (const std::string &strStamp : StampsIn(strStamps)) MadeByThisProcess().insert(strStamp);
}

void CInstallActionCreateDirectory::StampMadeFolders(void) {
  CString strPath = ia_strPath;
  for (INDEX i = 0; i < 100 && !strPath.IsEmpty() && strPath != ia_strPathFound; i++) {
    FolderReach fr;
    OsFileInfo ofi;
    if (Reach(strPath, fr) == 0 && fr.fr_phf->GetInfo(fr.fr_strName, ofi) == 0 && ofi.ofi_bDirectory &&
        !ofi.ofi_bSymlink && MadeByThisProcess().count(StampOf(ofi)) != 0) {
      AddStamp(StampOf(ofi).c_str());
    }
    strPath = filGetParentDirectory(strPath);
  }
}

// Removes the folder when it is one the installation made and it is empty.
// A folder inside the installation that is not empty is an error; anything
// else that stays is left as it is. FALSE when the folder stays.
BOOL CInstallActionCreateDirectory::RemoveMadeFolder(const CString &strPath, BOOL bInside) {
  FolderReach fr;
  SLONG slError = Reach(strPath, fr);
  OsFileInfo ofi;
  if (slError == 0) slError = fr.fr_phf->GetInfo(fr.fr_strName, ofi);
  if (slError == ENOENT) return TRUE;
  if (slError != 0) {
    insThrowFileError("ZODUInstaller.FileErrorDeleteFolder=Cannot delete directory",
                      filVirtualToNativePath(strPath), slError);
  }
  if (ofi.ofi_bSymlink || !ofi.ofi_bDirectory) {
    conLog("Leaving %1: it is no longer the folder the installation made.\n", insQuotedPath(strPath.Text()));
    return FALSE;
  }
  // Only what the installation made goes: a folder that was there before is
  // the user's, even when empty.
  const std::string strStamp = StampOf(ofi);
  if (!HasStamp(ia_strMadeFolders, strStamp) && MadeByThisProcess().count(strStamp) == 0) {
    conLog("Leaving directory %1: the installation did not make it.\n", insQuotedPath(strPath.Text()));
    return FALSE;
  }
  slError = fr.fr_phf->RemoveFolder(fr.fr_strName);
  if ((slError == ENOTEMPTY || slError == EEXIST) && !bInside) {
    conLog("Leaving directory %1: it holds what the installation did not put there.\n", insQuotedPath(strPath.Text()));
    return FALSE;
  }
  if ((slError == ENOTEMPTY || slError == EEXIST) && bInside) {
    excThrowF(strTranslate("ZODUFileSystemWin32.CannotDeleteDirectory=Cannot delete directory %1."), strPath);
  }
  if (slError != 0 && slError != ENOENT) {
    insThrowFileError("ZODUInstaller.FileErrorDeleteFolder=Cannot delete directory",
                      fr.fr_phf->PathOf(fr.fr_strName).c_str(), slError);
  }
  // Its number goes back to the system, which may give it to a folder of
  // the user's next.
  if (slError == 0) MadeByThisProcess().erase(strStamp);
  if (!bInside) conLog("Removed directory %1, which the installation made.\n", insQuotedPath(strPath.Text()));
  return TRUE;
}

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
        if (filFileExists(strPath) && !RemoveMadeFolder(strPath, FALSE)) break;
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
  StampMadeFolders();
}

void CInstallActionCreateDirectory::Undo(void) {
  CString strPath = ia_strPath;
  // The folders above it are only ever the ones it was made in.
  if (!strPath.IsEmpty() && strPath != ia_strPathFound) insRequireOwnFolder(strPath);
  for (INDEX i = 0; i < 100 && !strPath.IsEmpty() && strPath != ia_strPathFound; i++) {
    if (!insIsInsideInstallation(strPath)) {
      if (!RemoveMadeFolder(strPath, FALSE)) return;
    } else {
      // A folder that holds a file the user changed stays with it.
      if (insHoldsKeptChangedFile(strPath)) {
        conLog("Leaving directory %1: it holds a changed file that is kept.\n", insQuotedPath(strPath.Text()));
        return;
      }
      // A killed uninstallation may have removed it already.
      if (!insRepeatingKilledStep() || filFileExists(strPath)) {
        conLog("Removing directory %1.\n", insQuotedPath(strPath.Text()));
        if (!RemoveMadeFolder(strPath, TRUE)) return;
      }
    }
    strPath = filGetParentDirectory(strPath);
  }
}
