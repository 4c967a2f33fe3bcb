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

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
// The path on disk (found ignoring case, as every file operation finds
// it), else as written; without a trailing "/" and with "." and ".."
// resolved as written, so that no ".." climbs out of a folder unseen.
fs::path DiskPath(const CHAR *strVirtual) {
  CString strNative = filGetDiskPath(strVirtual);
  if (strNative.IsEmpty()) strNative = filVirtualToNativePath(strVirtual);
  fs::path pth = fs::path(strNative.Text()).lexically_normal();
  if (!pth.has_filename() && pth.has_parent_path() && pth != pth.root_path()) pth = pth.parent_path();
  return pth;
}

CString Shown(const CHAR *strVirtual) { return filVirtualToNativePath(strVirtual); }

// The path with the links of its folders resolved (its own name stays).
fs::path ResolvedFolders(const fs::path &pth) {
  std::error_code ec;
  const fs::path pthFolder = fs::weakly_canonical(pth.parent_path(), ec);
  return ec ? pth : pthFolder / pth.filename();
}

BOOL SamePath(const CHAR *strA, const CHAR *strB) {
  return ResolvedFolders(DiskPath(strA)) == ResolvedFolders(DiskPath(strB));
}

// The path below the folder with no symbolic link between them: the folder
// may be reached through a link (a linked destination), nothing below it.
// Empty when the path does not lie so.
fs::path RelativeWithoutLinks(const CHAR *strPath, const CHAR *strFolder) {
  if (strPath[0] == 0 || strFolder[0] == 0) return fs::path();
  std::error_code ec;
  const fs::path pthRoot = fs::weakly_canonical(DiskPath(strFolder), ec);
  if (ec) return fs::path();
  const fs::path pth = DiskPath(strPath);
  // The deepest folder on the way that is the root, however it is named.
  fs::path pthRelative;
  for (fs::path pthAt = pth;; pthAt = pthAt.parent_path()) {
    if (fs::weakly_canonical(pthAt, ec) == pthRoot && !ec) {
      pthRelative = pth.lexically_relative(pthAt);
      break;
    }
    if (!pthAt.has_relative_path()) return fs::path();
  }
  if (pthRelative.empty() || *pthRelative.begin() == "..") return fs::path();
  // Every folder between the root and the entry's own name is a real one:
  // a link there would lead the undo wherever it points.
  fs::path pthStep = pth;
  for (auto it = pthRelative.begin(); it != pthRelative.end(); ++it) pthStep = pthStep.parent_path();
  for (const fs::path &pthPart : pthRelative.parent_path()) {
    pthStep /= pthPart;
    OsFileInfo ofi;
    if (osGetFileInfo(pthStep.c_str(), ofi, FALSE) != 0) continue;
    if (ofi.ofi_bSymlink || !ofi.ofi_bDirectory) return fs::path();
  }
  return pthRelative;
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
  return !RelativeWithoutLinks(strPath, strFolder).empty();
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
  if (RelativeWithoutLinks(strPath, strFolder).filename() != fs::path(strName)) {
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
