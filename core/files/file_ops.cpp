/*
 * Resolves virtual paths to their spelling on disk and runs the system calls on the result. An
 * empty resolved path means nothing was found, and it is checked before a separator is added,
 * since that would turn it into the root. Changes turn error codes into exceptions, while queries
 * fold them into their result. Listings and the tree deletion share one sorted snapshot of a
 * folder. Renaming creates missing folders through filCreateDirectoryPath, which comes back to
 * filCreateNativeDirectory here; the error code travels to the message in a thread-local variable.
 */
#include "core/files/file_ops.h"

#include "core/errors/error_codes.h"
#include "core/errors/exception.h"
#include "core/errors/report_file.h"
#include "core/files/file_queries.h"
#include "core/files/native_case.h"
#include "core/files/virtual_paths.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/paths/paths.h"
#include "core/time/dates.h"
#include "os/os_dir.h"
#include "os/os_file.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

// Why the last folder creation of this thread failed.
thread_local SLONG fil_slCreateError = 0;

// "/a/" becomes "/a", but a lone "/" is kept because it is the root itself.
CString WithoutFinalSeparator(const CHAR *strNative) {
  CString str = strNative;
  const INDEX ctLen = str.Length();
  if (ctLen > 1 && str.CharAt(ctLen - 1) == FIL_NATIVE_SEPARATOR) strDeleteTail(str, 1);
  return str;
}

// An empty path becomes "/", so callers that must not reach the root test for emptiness first.
CString WithFinalSeparator(const CHAR *strPath) {
  CString str = strPath;
  const INDEX ctLen = str.Length();
  if (ctLen == 0 || str.CharAt(ctLen - 1) != FIL_NATIVE_SEPARATOR) str += "/";
  return str;
}

struct DiskEntry {
  std::string de_strName;
  BOOL de_bDirectory;
  BOOL de_bSymlink;
};

// The callback for osListDirectory; pvData must point to the vector that ListSorted passes.
void CollectEntry(const OsDirEntry &ode, void *pvData) {
  static_cast<std::vector<DiskEntry> *>(pvData)->push_back(
      DiskEntry{ode.ode_strName, ode.ode_bDirectory, ode.ode_bSymlink});
}

// The folder's entries sorted by name (ASCII case ignored, then exactly), so
// that listings do not depend on the order the disk keeps.
std::vector<DiskEntry> ListSorted(const CHAR *strNativeFolder) {
  std::vector<DiskEntry> ade;
  // An unresolved folder arrives here as an empty path and lists nothing; filDeleteDirectoryTree
  // relies on this.
  if (strNativeFolder[0] == 0) return ade;
  osListDirectory(strNativeFolder, CollectEntry, &ade);
  std::sort(ade.begin(), ade.end(), [](const DiskEntry &deA, const DiskEntry &deB) {
    // "a.txt" and "A.txt" are equal without case, so the exact comparison decides and puts "A.txt"
    // first. Without it their order would be left open.
    const INDEX iOrder = strCompareNoCase(deA.de_strName.c_str(), deB.de_strName.c_str());
    return iOrder != 0 ? iOrder < 0 : deA.de_strName < deB.de_strName;
  });
  return ade;
}

// File times count units of 100 ns: 2 seconds and 500 ns after the start of 1970 add 20000005
// units to the base.
SQUAD FileTimeOf(const OsFileInfo &ofi) {
  constexpr SQUAD FILETIME_UNITS_PER_SECOND = 10000000;
  return timGetFileTimeOf1970() + ofi.ofi_slModifiedSec * FILETIME_UNITS_PER_SECOND + ofi.ofi_slModifiedNsec / 100;
}

}  // namespace

CString filGetDiskPath(const CHAR *strVirtual) { return filFindNativePath(filVirtualToNativePath(strVirtual)); }

CString filGetModuleFileName(void) { return dbgGetExecutablePath(); }

const CHAR *filGetNativeSeparator(void) { return "/"; }

BOOL filCreateNativeDirectory(const CHAR *strNative) {
  const CString strDisk = filFindNativePath(WithoutFinalSeparator(strNative));
  // The code is kept for filRenameFile, which needs the reason after filCreateDirectoryPath has
  // reduced it to a BOOL.
  fil_slCreateError = strDisk.IsEmpty() ? ENOENT : osCreateDirectory(strDisk);
  return fil_slCreateError == 0;
}

BOOL filNativeDirectoryExists(const CHAR *strNative) {
  const CString strDisk = filFindNativePath(WithoutFinalSeparator(strNative));
  OsFileInfo ofi;
  const SLONG slError = osGetFileInfo(strDisk, ofi, TRUE);
  // Whatever the disk has at this path decides: a plain file there answers false without asking
  // the archives.
  if (slError == 0) return ofi.ofi_bDirectory;
  // Only "no such path" errors lead on to the archives; others, such as denied access, answer
  // false.
  if (slError != ENOENT && slError != ENOTDIR) return FALSE;
  // The path goes on with its separator as given, because filArchiveDirectoryExists accepts only
  // paths ending in "/".
  return filArchiveDirectoryExists(filNativeToVirtualPath(strNative));
}

BOOL filFileExistsOnDisk(const CHAR *strPath) {
  if (strHasSuffix(strPath, ".module")) return TRUE;
  // Every open asks, for archive entries too.
  return filNativePathExists(filVirtualToNativePath(strPath));
}

BOOL filIsFileReadOnly(const CHAR *strPath) {
  OsFileInfo ofi;
  return osGetFileInfo(filGetDiskPath(strPath), ofi, TRUE) == 0 && ofi.ofi_bReadOnly;
}

void filDeleteFile(const CHAR *strPath) {
  const CString strNative = filGetDiskPath(strPath);
  const SLONG slError = strNative.IsEmpty() ? ENOENT : osDeleteFile(strNative);
  if (slError == 0) return;
  // When nothing was found on disk there is no resolved spelling to show, so the message falls
  // back to the plain native path.
  excThrowF(strTranslate("ZODUFileSystemWin32.CannotDeleteFile=Cannot delete file %1. %2"),
            strNative.IsEmpty() ? filVirtualToNativePath(strPath) : strNative, errGetSystemErrorText(slError));
}

void filDeleteDirectory(const CHAR *strPath) {
  const CString strNative = filGetDiskPath(strPath);
  if (!strNative.IsEmpty() && osRemoveDirectory(WithoutFinalSeparator(strNative)) == 0) return;
  excThrowF(strTranslate("ZODUFileSystemWin32.CannotDeleteDirectory=Cannot delete directory %1."), strPath);
}

// Works depth first, so that each folder is empty by the time it is removed. A failure throws at
// once, and what was deleted before it stays deleted.
void filDeleteDirectoryTree(const CHAR *strFolder) {
  const CString strNative = WithoutFinalSeparator(filGetDiskPath(strFolder));
  // A link that stands for the folder goes itself; what it leads to stays.
  OsFileInfo ofi;
  if (!strNative.IsEmpty() && osGetFileInfo(strNative, ofi, FALSE) == 0 && ofi.ofi_bSymlink) {
    // The final separator has to go, because with it the system would resolve the link to the
    // folder behind it.
    filDeleteFile(WithoutFinalSeparator(strFolder));
    return;
  }
  // Only the disk: entries of archives and module names are not files here.
  const CString strVirtualFolder = WithFinalSeparator(filNativeToVirtualPath(strNative));
  // The list is a finished copy, so deleting entries does not disturb the loop.
  for (const DiskEntry &de : ListSorted(strNative)) {
    const CString strChild = strVirtualFolder + de.de_strName.c_str();
    // A link to a folder takes the other branch and is deleted like a file; recursing would empty
    // the folder it leads to.
    if (de.de_bDirectory && !de.de_bSymlink) {
      filDeleteDirectoryTree(strChild + "/");
    } else {
      filDeleteFile(strChild);
    }
  }
  filDeleteDirectory(strFolder);
}

void filRenameFile(const CHAR *strSource, const CHAR *strDestination) {
  const CString strNativeSource = filGetDiskPath(strSource);
  // The folders are created only when the destination does not exist yet.
  if (!filFileExistsOnDisk(strDestination) && !filCreateDirectoryPath(strGetPath(strDestination))) {
    excThrowF(strTranslate("ZODUFileSystemWin32.CannotCreateDir=Cannot create directory path %1. %2"),
              filVirtualToNativePath(strDestination), errGetSystemErrorText(fil_slCreateError));
  }
  // Resolved only after the folders have been created, so that the lookup can find them.
  const CString strNativeDestination = filGetDiskPath(strDestination);
  const SLONG slError = strNativeSource.IsEmpty() || strNativeDestination.IsEmpty()
                            ? ENOENT
                            : osRenameNoReplace(strNativeSource, strNativeDestination);
  if (slError == 0) return;
  excThrowF(strTranslate("ZODUFileSystemWin32.CannotRenameFile=Cannot rename file %1 to %2. %3"),
            filVirtualToNativePath(strSource), filVirtualToNativePath(strDestination), errGetSystemErrorText(slError));
}

BOOL filGetNativeFileTime(const CHAR *strPath, Time &tmFile) {
  OsFileInfo ofi;
  // Folders count as not found, and tmFile is then left unchanged.
  if (osGetFileInfo(filGetDiskPath(strPath), ofi, TRUE) != 0 || ofi.ofi_bDirectory) return FALSE;
  tmFile = timFileTimeToDate(FileTimeOf(ofi));
  return TRUE;
}

SQUAD filGetDiskFreeSpace(const CHAR *strPath) {
  CString strExisting = strPath;
  // Climbs to the nearest existing parent; the limit of 100 steps ends the loop even if the parent
  // stops changing.
  for (INDEX i = 0; i < 100 && !filFileExists(strExisting); i++) {
    strExisting = filGetParentDirectory(strExisting);
  }
  if (strExisting == "$/") return 0;
  const SQUAD slFree = osGetFreeSpace(filGetDiskPath(strExisting));
  // A negative result is a negated error code: -2 is logged as error 2 and the caller gets 0.
  if (slFree >= 0) return slFree;
  conTrace("filGetDiskFreeSpace (%1): %2\n", strPath, errGetSystemErrorText(SLONG(-slFree)));
  return 0;
}

CStaticStackArray<CString> filGetDriveRoots(void) {
  CStaticStackArray<CString> astrRoots;
  astrRoots.Push() = "$/";
  return astrRoots;
}

CStaticStackArray<CString> filListDiskDirectory(const CHAR *strFolder, const CHAR *strPattern) {
  CStaticStackArray<CString> astrEntries;
  const CString strDisk = filGetDiskPath(strFolder);
  // Tested before the separator is added; otherwise a folder that was not found would list the
  // root.
  if (strDisk.IsEmpty()) return astrEntries;
  const CString strNative = WithFinalSeparator(strDisk);
  const CString strVirtualFolder = filNativeToVirtualPath(strNative);
  for (const DiskEntry &de : ListSorted(strNative)) {
    CString strEntry = strVirtualFolder + de.de_strName.c_str();
    if (de.de_bDirectory) strEntry += "/";
    // The "/" of a folder is part of the matched text, so "*.txt" does not match a folder named
    // "x.txt".
    if (strMatchWildcards(strEntry, strPattern)) astrEntries.Push() = strEntry;
  }
  return astrEntries;
}

CStaticStackArray<CString> filListModules(const CHAR *strFolder) {
  CStaticStackArray<CString> astrModules;
  const CString strDisk = filGetDiskPath(strFolder);
  if (strDisk.IsEmpty()) return astrModules;
  const CString strNative = WithFinalSeparator(strDisk);
  for (const DiskEntry &de : ListSorted(strNative)) {
    // A library named "Foo" plus the extension is listed as "Bin/Foo.module", whichever folder it
    // was found in.
    if (de.de_bDirectory || !strHasSuffix(de.de_strName.c_str(), FIL_MODULE_LIBRARY_EXT)) continue;
    CString strName = de.de_strName.c_str();
    strRemoveSuffix(strName, FIL_MODULE_LIBRARY_EXT);
    astrModules.Push() = strConcat("Bin/", strName) + ".module";
  }
  return astrModules;
}
