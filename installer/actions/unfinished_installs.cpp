/*
 * Keeps two per-product text lists in the user's log folder, one of folders whose installation has
 * not finished and one for uninstallations. The public functions pick a list and pass it to Read,
 * Names, Note or Clear, which hold nothing in memory between calls: a change reads the whole list,
 * edits it and has Store replace the file. Trouble with a list goes at most to the console, and an
 * unreadable list counts as empty.
 */
#include "installer/actions/unfinished_installs.h"

#include "installer/actions/shown_paths.h"
#include "core/errors/report_file.h"
#include "core/files/file_queries.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "installer/installer_instance.h"
#include "os/os_file.h"
#include "os/os_file_owner.h"
#include "os/os_process_id.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {
constexpr const CHAR *UI_HEADER = "quorvel-unfinished 1\n";
// A list larger than this was not written by a setup.
constexpr SQUAD UI_MAX_SIZE = 1024 * 1024;

// The product's name as a file name: letters, digits, "-" and "_" stay,
// anything else becomes "_".
CString ProductKey(void) {
  // The short name is preferred, then the long one, then "unnamed", so the key is never empty. "My
  // Game 2!" becomes "My_Game_2_"; the loop works on single bytes, so a character of several bytes
  // gives several underscores.
  const CInstallerInstance *pins = insGetInstance();
  CString strProduct = pins != nullptr ? pins->GetSetting("ProductNameShort") : CString();
  if (strProduct.IsEmpty() && pins != nullptr) strProduct = pins->GetSetting("ProductNameLong");
  if (strProduct.IsEmpty()) strProduct = "unnamed";
  std::string str = strProduct.Text();
  for (char &ch : str) {
    const BOOL bPlain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == '-' || ch == '_';
    if (!bPlain) ch = '_';
  }
  return CString(str.c_str());
}

// The list of uninstallations that have not finished, beside the other.
CString UninstallsPath(void) { return dbgGetUserLogFolder() + "unfinished-uninstall-" + ProductKey() + ".txt"; }

void Store(const CString &strPath, const std::vector<CString> &astrFolders) {
  // An empty list is kept as no file at all, and one that is already absent (ENOENT) is no error.
  if (astrFolders.empty()) {
    const SLONG slError = osDeleteFile(strPath);
    if (slError != 0 && slError != ENOENT) {
      conError("Cannot remove %1: %2\n", insQuotedPath(strPath.Text()), strerror(int(slError)));
    }
    return;
  }
  filCreateDirectoryPath(filNativeToVirtualPath(dbgGetUserLogFolder()));
  std::string str = UI_HEADER;
  for (const CString &strFolder : astrFolders) str += std::string(strFolder.Text()) + "\n";
  // The process id keeps two running setups from sharing a temporary file, as in
  // "unfinished-My_Game.txt.4711.tmp~".
  const CString strTemporary = strPrintF("%1.%2.tmp~", strPath, osGetProcessID());
  // Made anew, never opened through whatever has the name already.
  osDeleteFile(strTemporary);
  const SLONG hFile = osFileCreateExclusive(strTemporary, 0600);
  // From here slError holds the first failure, and each later step runs only while it is 0; the
  // close alone runs whenever the file was opened.
  SLONG slError = hFile < 0 ? -hFile : osFileWriteAt(hFile, str.data(), str.size(), 0);
  // Synced before the rename, so that the list's name does not come to stand for contents that
  // never reached the disk.
  if (slError == 0) slError = osFileSync(hFile);
  if (hFile >= 0) {
    const SLONG slCloseError = osFileClose(hFile);
    if (slError == 0) slError = slCloseError;
  }
  if (slError == 0) slError = osRenameReplace(strTemporary, strPath);
  if (slError != 0) {
    // Deleted only if this call created it. The previous list is still in place, since the rename
    // is the last step.
    if (hFile >= 0) osDeleteFile(strTemporary);
    conError("Cannot keep the list of unfinished installations %1: %2\n", insQuotedPath(strPath.Text()),
             strerror(int(slError)));
  }
}
}  // namespace

CString insUnfinishedInstallsPath(void) { return dbgGetUserLogFolder() + "unfinished-" + ProductKey() + ".txt"; }

namespace {
std::vector<CString> Read(const CString &strPath) {
  std::vector<CString> astr;
  OsFileOwnership ofo;
  if (osGetFileOwnership(strPath, ofo) != 0) return astr;
  // Checked before the file is opened and before its size is used for an allocation. A list of
  // exactly 1048576 bytes is still read.
  if (!ofo.ofo_bRegular || !ofo.ofo_bOwnedByUser || ofo.ofo_slSize > UI_MAX_SIZE) {
    conError("%1 is not a list this user's setup wrote; it is not read.\n", insQuotedPath(strPath.Text()));
    return astr;
  }
  const SLONG hFile = osFileOpen(strPath, OFM_READ);
  if (hFile < 0) return astr;
  std::string str(size_t(ofo.ofo_slSize), '\0');
  const SQUAD sqRead = osFileReadAt(hFile, str.data(), str.size(), 0);
  osFileClose(hFile);
  // rfind with position 0 tests only the start of the text, so this asks whether the file begins
  // with the header.
  if (sqRead < 0 || str.rfind(UI_HEADER, 0) != 0) return astr;
  // A read may return less than the size asked for; the unread zero bytes are cut off.
  str.resize(size_t(sqRead));
  // The header ends with its own line break, so the first folder starts right behind it, at offset
  // 21. After it, "/a\n\n/b" yields just "/a": the empty line is skipped and "/b" has no end.
  for (size_t i = std::strlen(UI_HEADER); i < str.size();) {
    const size_t iEnd = str.find('\n', i);
    // A line without its end was never written whole.
    if (iEnd == std::string::npos) break;
    if (iEnd > i) astr.push_back(CString(str.substr(i, iEnd - i).c_str()));
    i = iEnd + 1;
  }
  return astr;
}

BOOL Names(const CString &strList, const CHAR *strFolder) {
  const std::vector<CString> astr = Read(strList);
  // Folders are compared as they were given; no path is normalised here, so callers must use the
  // same spelling when noting, asking and clearing.
  return std::find(astr.begin(), astr.end(), CString(strFolder)) != astr.end();
}

void Note(const CString &strList, const CHAR *strFolder) {
  // A name with a line break would read back as two.
  if (std::strchr(strFolder, '\n') != nullptr) return;
  std::vector<CString> astr = Read(strList);
  // A folder already listed is not added twice, and the file is not rewritten.
  if (std::find(astr.begin(), astr.end(), CString(strFolder)) != astr.end()) return;
  astr.push_back(strFolder);
  Store(strList, astr);
}

void Clear(const CString &strList, const CHAR *strFolder) {
  std::vector<CString> astr = Read(strList);
  const auto it = std::find(astr.begin(), astr.end(), CString(strFolder));
  if (it == astr.end()) return;
  // Erasing the last folder leaves the vector empty, which makes Store delete the file.
  astr.erase(it);
  Store(strList, astr);
}
}  // namespace

std::vector<CString> insUnfinishedInstalls(void) { return Read(insUnfinishedInstallsPath()); }
BOOL insIsUnfinishedInstall(const CHAR *strFolder) { return Names(insUnfinishedInstallsPath(), strFolder); }
void insNoteUnfinishedInstall(const CHAR *strFolder) { Note(insUnfinishedInstallsPath(), strFolder); }
void insClearUnfinishedInstall(const CHAR *strFolder) { Clear(insUnfinishedInstallsPath(), strFolder); }

BOOL insIsUnfinishedUninstall(const CHAR *strFolder) { return Names(UninstallsPath(), strFolder); }
void insNoteUnfinishedUninstall(const CHAR *strFolder) { Note(UninstallsPath(), strFolder); }
void insClearUnfinishedUninstall(const CHAR *strFolder) { Clear(UninstallsPath(), strFolder); }
