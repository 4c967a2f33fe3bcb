#include "installer/actions/own_entries.h"

#include "installer/actions/shown_paths.h"
#include "core/files/file_ops.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/paths/paths.h"
#include "core/text/compare.h"
#include "installer/actions/door.h"
#include "installer/actions/install_action.h"
#include "installer/installer_instance.h"
#include "os/os_file.h"

#include <cerrno>
#include <string>

namespace {
CString Shown(const CHAR *strVirtual) { return filVirtualToNativePath(strVirtual); }

// Where the shortcut folder is not there, nothing lies in it to compare:
// the paths are then one only as written.
BOOL SamePath(const CHAR *strA, const CHAR *strB) {
  InsDoorName dn;
  if (insDoorFind(strA, dn) == ENOENT) return filVirtualToNativePath(strA) == filVirtualToNativePath(strB);
  return insDoorSameName(strA, strB);
}

// The name of the path beneath the folder's held folder, when the path lies
// below the folder with no link and no ".." leading out on the way (the
// folder may be reached through a link, a linked destination): "" when it
// does not lie so.
std::string NameBelow(const CHAR *strPath, const CHAR *strFolder) {
  if (strPath[0] == 0 || strFolder[0] == 0) return std::string();
  InsDoorName dn, dnFolder;
  if (insDoorFind(strFolder, dnFolder) != 0 || insDoorFind(strPath, dn) != 0 ||
      !dn.dn_phf->HoldsSameFolderAs(*dnFolder.dn_phf)) {
    return std::string();
  }
  const std::string strPrefix = dnFolder.dn_strName.empty() ? std::string() : dnFolder.dn_strName + "/";
  if (dn.dn_strName.size() <= strPrefix.size() || dn.dn_strName.compare(0, strPrefix.size(), strPrefix) != 0) {
    return std::string();
  }
  OsFileInfo ofi;
  const SLONG slError = dn.dn_phf->GetInfo(dn.dn_strName, ofi);
  if (slError == ELOOP || slError == EXDEV) return std::string();
  return dn.dn_strName;
}

// Desktops here know shortcuts only as desktop entries: the action writes
// a shell link or an internet shortcut under that name instead.
CString AsWritten(const CString &strLink) {
  const CString strExt = strGetFileExt(strLink);
  if (strExt != ".lnk" && strExt != ".url") return strLink;
  return strLeft(strLink, strLink.Length() - strExt.Length()) + ".desktop";
}

// The ini files' text with its references expanded, the installation's
// folder standing for the destination (an uninstaller's settings hold the
// default destination, not the one the installation went to).
CString ExpandedForInstallation(const CInstallerInstance &ins, const CString &strText) {
  std::string str = strText.Text();
  const std::string strReference = "<DestinationFolder>";
  const std::string strFolder = insInstallationFolder().Text();
  for (size_t i = str.find(strReference); i != std::string::npos; i = str.find(strReference, i + strFolder.size())) {
    str.replace(i, strReference.size(), strFolder);
  }
  return ins.ExpandText(str.c_str());
}
}  // namespace

namespace {
CString &FolderTakenBack(void) {
  static CString str;
  return str;
}
}  // namespace

void insSetFolderTakenBack(const CHAR *strFolder) { FolderTakenBack() = strFolder; }

CString insInstallationFolder(void) {
  if (!FolderTakenBack().IsEmpty()) return FolderTakenBack();
  const CInstallerInstance *pins = insGetInstance();
  if (pins == nullptr) return CString();
  CString str = pins->ins_strRecordFolder.IsEmpty() ? pins->GetSetting("DestinationFolder") : pins->ins_strRecordFolder;
  if (!str.IsEmpty() && !strHasSuffix(str, "/")) str += "/";
  return str;
}

BOOL insLiesUnderWithoutLinks(const CHAR *strPath, const CHAR *strFolder) {
  return !NameBelow(strPath, strFolder).empty();
}

std::vector<CString> &insRefusedEntries(void) {
  static std::vector<CString> astr;
  return astr;
}

CString insNamesForPage(const std::vector<CString> &astrNames) {
  constexpr size_t MAX_NAMED = 5;
  CString strList;
  for (size_t i = 0; i < astrNames.size() && i < MAX_NAMED; i++) {
    if (i > 0) strList += ", ";
    strList += astrNames[i];
  }
  if (astrNames.size() > MAX_NAMED) strList += ", ...";
  return strList;
}

void insRefuseEntry(const CHAR *strEntry, const CHAR *strWhy) {
  const CString strText = strPrintF("Leaving %1 as it is: %2", insQuotedPath(strEntry), strWhy);
  insRefusedEntries().push_back(strEntry);
  throw CUndoRefusedException(strText.Text());
}

void insRequireOwnFile(const CHAR *strPath, SQUAD sqPlacedSize, SQUAD sqPlacedTime) {
  const CString strFolder = insInstallationFolder();
  if (!insLiesUnderWithoutLinks(strPath, strFolder)) {
    insRefuseEntry(Shown(strPath),
                   strPrintF("it is not a file inside the installation folder %1.", insQuotedPath(Shown(strFolder))));
  }
  if (sqPlacedSize < 0 || sqPlacedTime < 0) {
    insRefuseEntry(Shown(strPath), "nothing recorded tells that the installation placed this file.");
  }
}

void insRequireOwnFixedFile(const CHAR *strPath, const CHAR *strName) {
  const CString strFolder = insInstallationFolder();
  const std::string strBelow = NameBelow(strPath, strFolder);
  const size_t iSlash = strBelow.rfind('/');
  if (strBelow.empty() || strBelow.substr(iSlash == std::string::npos ? 0 : iSlash + 1) != strName) {
    insRefuseEntry(Shown(strPath), strPrintF("it is not the installation's %1.", strName));
  }
}

void insRequireOwnFolder(const CHAR *strPath) {
  if (!insIsInsideInstallation(strPath)) {
    insRefuseEntry(Shown(strPath), "the folder is outside the installation folder and the shortcut folders.");
  }
}

void insRequireDeclaredShortcut(const CHAR *strLinkFile) {
  const CInstallerInstance *pins = insGetInstance();
  for (INDEX i = 0; pins != nullptr && i < 100; i++) {
    const CString strDeclared = pins->GetSetting(strPrintF("Shortcut%1.LinkFile", strFmt(i, "02")));
    if (strDeclared.IsEmpty()) continue;
    const CString strLink = ExpandedForInstallation(*pins, strDeclared);
    if (SamePath(strLinkFile, strLink) || SamePath(strLinkFile, AsWritten(strLink))) return;
  }
  insRefuseEntry(Shown(strLinkFile), "the setup's ini files declare no shortcut there.");
}

void insRequireDeclaredRegistryValue(const CHAR *strKey) {
  const CInstallerInstance *pins = insGetInstance();
  for (INDEX i = 0; pins != nullptr && i < 100; i++) {
    const CString strDeclared = pins->GetSetting(strPrintF("RegKey%1.Name", strFmt(i, "02")));
    if (!strDeclared.IsEmpty() && strCompareNoCase(ExpandedForInstallation(*pins, strDeclared), strKey) == 0) return;
  }
  insRefuseEntry(strKey, "the setup's ini files declare no such registry value.");
}

CString insOwnBackupOf(const CHAR *strPath, const CHAR *strRecordedBackup) {
  if (strRecordedBackup[0] == 0) return CString();
  if (insIsDerivedName(strRecordedBackup, strPath, INS_BACKUP_SUFFIX)) return strRecordedBackup;
  // Noted, not refused: the file itself is still taken back; what the entry
  // names could be any file of the user's.
  conError("Leaving %1 as it is: it is not where the installation keeps the original of %2.\n",
           insQuotedPath(Shown(strRecordedBackup).Text()), insQuotedPath(Shown(strPath).Text()));
  insRefusedEntries().push_back(Shown(strRecordedBackup));
  return CString();
}
