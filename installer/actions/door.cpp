#include "installer/actions/door.h"

#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "installer/actions/install_action.h"
#include "installer/actions/own_entries.h"
#include "installer/installer_instance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {
std::string WithoutSlash(const CString &strNative) {
  std::string str = strNative.Text();
  while (str.size() > 1 && str.back() == '/') str.pop_back();
  return str;
}

// The folders held so far, by the native path they were held by.
std::map<std::string, std::unique_ptr<COsHeldFolder>> &HeldFolders(void) {
  static std::map<std::string, std::unique_ptr<COsHeldFolder>> map;
  return map;
}

// The folders the run may change, native: the installation's and the
// shell folders a shortcut may go to.
std::vector<std::string> Roots(void) {
  std::vector<std::string> astr;
  std::vector<CString> astrRoots = {insInstallationFolder()};
  const CInstallerInstance *pins = insGetInstance();
  if (pins != nullptr) {
    astrRoots.push_back(pins->ins_strRecordFolder);
    for (const CHAR *strSetting : {"DestinationFolder", "StartPrograms", "Desktop", "CommonStartPrograms",
                                   "CommonDesktop"}) {
      astrRoots.push_back(pins->GetSetting(strSetting));
    }
  }
  for (const CString &strRoot : astrRoots) {
    if (!strRoot.IsEmpty()) astr.push_back(WithoutSlash(filVirtualToNativePath(strRoot)));
  }
  return astr;
}

// The held folder for the root, held now when it is not yet (or when the
// folder held was removed since): null with the error when it cannot be.
COsHeldFolder *Held(const std::string &strRoot, SLONG &slError) {
  std::unique_ptr<COsHeldFolder> &phf = HeldFolders()[strRoot];
  if (phf != nullptr && phf->IsHeld() && !phf->WasRemoved()) return phf.get();
  if (phf == nullptr) phf = std::make_unique<COsHeldFolder>();
  // The root as it is on disk, its case resolved as every path's is.
  CString strDisk = filGetDiskPath(filNativeToVirtualPath(strRoot.c_str()));
  const std::string strHold = strDisk.IsEmpty() ? strRoot : WithoutSlash(strDisk);
  slError = phf->Hold(strHold.c_str());
  return slError == 0 ? phf.get() : nullptr;
}
}  // namespace

CString InsDoorName::Shown(void) const {
  return dn_phf != nullptr ? CString(dn_phf->PathOf(dn_strName).c_str()) : CString();
}

namespace {
// With pslInfo, what the name found is (0 with pofi filled, or errno),
// looked at once with the search where it can be.
SLONG Find(const CHAR *strVirtual, InsDoorName &dn, BOOL bResolveLeaf, SLONG *pslInfo = nullptr,
           OsFileInfo *pofi = nullptr) {
  dn = InsDoorName();
  const std::string strPath = WithoutSlash(filVirtualToNativePath(strVirtual));
  // The deepest root the path lies in, by its text: the kernel judges the
  // rest of the way.
  std::string strBest;
  for (const std::string &strRoot : Roots()) {
    const std::string strPrefix = strRoot == "/" ? strRoot : strRoot + "/";
    const BOOL bInside = strPath == strRoot || strPath.compare(0, strPrefix.size(), strPrefix) == 0;
    if (bInside && strRoot.size() > strBest.size()) strBest = strRoot;
  }
  if (strBest.empty()) return EXDEV;
  SLONG slError = 0;
  COsHeldFolder *phf = Held(strBest, slError);
  if (phf == nullptr) return slError;
  const size_t iName = strBest == "/" ? 1 : strBest.size() + 1;
  const std::string strName = strPath.size() > iName ? strPath.substr(iName) : std::string();
  slError = phf->FindName(strName, dn.dn_strName, bResolveLeaf, pslInfo, pofi);
  if (slError != 0) return slError;
  dn.dn_phf = phf;
  if (pslInfo != nullptr && *pslInfo < 0) *pslInfo = phf->GetInfo(dn.dn_strName, *pofi);
  return 0;
}

InsDoorName Require(const CHAR *strMessage, const CHAR *strVirtual, BOOL bResolveLeaf) {
  InsDoorName dn;
  const SLONG slError = Find(strVirtual, dn, bResolveLeaf);
  if (slError != 0) insThrowFileError(strMessage, filVirtualToNativePath(strVirtual), slError);
  return dn;
}
}  // namespace

SLONG insDoorFind(const CHAR *strVirtual, InsDoorName &dn) { return Find(strVirtual, dn, TRUE); }

InsDoorName insDoorRequire(const CHAR *strMessage, const CHAR *strVirtual) {
  return Require(strMessage, strVirtual, TRUE);
}

SLONG insDoorFindOwn(const CHAR *strVirtual, InsDoorName &dn) { return Find(strVirtual, dn, FALSE); }

InsDoorName insDoorRequireOwn(const CHAR *strMessage, const CHAR *strVirtual) {
  return Require(strMessage, strVirtual, FALSE);
}

InsDoorName insDoorRequireInfo(const CHAR *strMessage, const CHAR *strVirtual, OsFileInfo &ofi, SLONG &slInfo) {
  InsDoorName dn;
  const SLONG slError = Find(strVirtual, dn, TRUE, &slInfo, &ofi);
  if (slError != 0) insThrowFileError(strMessage, filVirtualToNativePath(strVirtual), slError);
  return dn;
}

BOOL insDoorReaches(const CHAR *strVirtual) {
  InsDoorName dn;
  return insDoorFind(strVirtual, dn) == 0;
}

SLONG insDoorCheckWay(const CHAR *strVirtual) {
  InsDoorName dn;
  // The way is the folders above the name: what case its last part has on
  // disk changes nothing of it.
  OsFileInfo ofi;
  SLONG slInfo = 0;
  const SLONG slError = Find(strVirtual, dn, FALSE, &slInfo, &ofi);
  if (slError != 0 || dn.dn_strName.empty()) return slError;
  return slInfo == ELOOP || slInfo == EXDEV ? slInfo : 0;
}

void insDoorRequireWay(const CHAR *strVirtual) {
  if (insGetInstance() == nullptr) return;
  const SLONG slError = insDoorCheckWay(strVirtual);
  if (slError == 0 || slError == ENOENT) return;
  throw QuorvelEngine::CFileException(
      strTranslate("ZODUInstaller.ErrorOutsideDestination=The path leads out of the installation folder through a "
                   "link, so nothing is written there."),
      filVirtualToNativePath(strVirtual));
}

void insDoorRefuseLinkAt(const CHAR *strVirtual) {
  InsDoorName dn;
  OsFileInfo ofi;
  if (insDoorFind(strVirtual, dn) != 0) return;
  const SLONG slError = dn.dn_phf->GetInfo(dn.dn_strName, ofi);
  if (slError == ELOOP || (slError == 0 && ofi.ofi_bSymlink)) {
    insThrowFileError("ZODUInstaller.FileErrorOwnFile=Refusing the installer's own file", dn.Shown(), ELOOP);
  }
}

BOOL insDoorSameName(const CHAR *strA, const CHAR *strB) {
  InsDoorName dnA, dnB;
  return insDoorFind(strA, dnA) == 0 && insDoorFind(strB, dnB) == 0 && dnA.dn_strName == dnB.dn_strName &&
         dnA.dn_phf->HoldsSameFolderAs(*dnB.dn_phf);
}

void insDoorCloseAll(void) { HeldFolders().clear(); }

SLONG insDoorOpenInPlace(const CHAR *strVirtual, BOOL bReplace, ULONG ulMode, SQUAD *pslSize) {
  InsDoorName dn;
  const SLONG slError = insDoorFind(strVirtual, dn);
  if (slError != 0) return -slError;
  return dn.dn_phf->OpenInPlace(dn.dn_strName, bReplace, ulMode, pslSize);
}

SLONG insDoorDeleteOwnFile(const CHAR *strVirtual) {
  InsDoorName dn;
  const SLONG slError = insDoorFind(strVirtual, dn);
  if (slError != 0) return slError;
  return dn.dn_phf->DeleteFile(dn.dn_strName, nullptr);
}

CString insDoorFreeDerivedName(const CHAR *strVirtual, const CHAR *strSuffix) {
  for (INDEX i = 1; i <= 1000; i++) {
    const CString strDerived =
        i == 1 ? CString(strVirtual) + strSuffix : strPrintF("%1%2-%3", strVirtual, strSuffix, i);
    InsDoorName dn;
    OsFileInfo ofi;
    SLONG slInfo = 0;
    const SLONG slError = Find(strDerived, dn, FALSE, &slInfo, &ofi);
    // A folder not made yet holds nothing of that name either.
    if (slError == ENOENT || (slError == 0 && slInfo == ENOENT)) return strDerived;
    if (slError != 0) return CString();
  }
  return CString();
}

BOOL insIsDerivedName(const CHAR *strDerived, const CHAR *strVirtual, const CHAR *strSuffix) {
  const CString strFirst = CString(strVirtual) + strSuffix;
  if (std::strcmp(strDerived, strFirst.Text()) == 0) return TRUE;
  const size_t ctFirst = strFirst.Length();
  if (std::strncmp(strDerived, strFirst.Text(), ctFirst) != 0 || strDerived[ctFirst] != '-') return FALSE;
  const CHAR *strNumber = strDerived + ctFirst + 1;
  if (strNumber[0] < '2' || strNumber[0] > '9') return FALSE;
  for (const CHAR *pch = strNumber; *pch != 0; pch++) {
    if (*pch < '0' || *pch > '9') return FALSE;
  }
  return std::strlen(strNumber) <= 4;
}
