/*
 * Answers questions about paths that may lie on disk, in an archive or in both. For size and time,
 * fil_bPreferZips chooses which source is asked first, and the other is the fallback. Archive
 * lookups pass through FindInArchives, whose -1 also covers the case of no installed table, so the
 * table is used only after a valid index. Folder creation, numbered names, change times and the
 * link check look at the disk alone.
 */
#include "core/files/file_queries.h"

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/files/archive_table.h"
#include "core/files/file_ops.h"
#include "core/files/file_settings.h"
#include "core/files/native_case.h"
#include "core/files/virtual_paths.h"
#include "core/paths/paths.h"
#include "core/text/search.h"
#include "core/time/dates.h"
#include "os/os_file.h"

using QuorvelEngine::CFileException;
using QuorvelEngine::CSimpleException;

namespace {

INDEX FindInArchives(const CHAR *strPath) {
  CArchiveTable *pat = filGetArchiveTable();
  return pat != nullptr ? pat->FindEntry(strPath) : -1;
}

// A missing entry is -1 and not 0, so that an empty file still counts as found and stops the
// fallback.
SQUAD ArchiveSize(const CHAR *strPath) {
  const INDEX iEntry = FindInArchives(strPath);
  return iEntry >= 0 ? SQUAD(filGetArchiveTable()->GetEntrySize(iEntry)) : -1;
}

SQUAD DiskSize(const CHAR *strPath) {
  OsFileInfo ofi;
  if (osGetFileInfo(filGetDiskPath(strPath), ofi, TRUE) != 0 || ofi.ofi_bDirectory) return -1;
  return ofi.ofi_slSize;
}

// On failure tm is untouched, which lets filGetFileTime_t chain the sources.
BOOL ArchiveTime(const CHAR *strPath, Time &tm) {
  const INDEX iEntry = FindInArchives(strPath);
  if (iEntry < 0) return FALSE;
  tm = timDOSDateTimeToDate(filGetArchiveTable()->GetEntryTime(iEntry));
  return TRUE;
}

}  // namespace

ULONG filGetArchiveFileMode(const CHAR *strPath) {
  const INDEX iEntry = FindInArchives(strPath);
  return iEntry >= 0 ? filGetArchiveTable()->GetEntryUnixMode(iEntry) : 0;
}

BOOL filFileExistsInArchive(const CHAR *strPath) { return FindInArchives(strPath) >= 0; }

BOOL filArchiveDirectoryExists(const CHAR *strPath) {
  // Folder entries end in "/", so a path without it could only name a file.
  return strHasSuffix(strPath, "/") && FindInArchives(strPath) >= 0;
}

BOOL filFileExists(const CHAR *strPath) { return filFileExistsOnDisk(strPath) || filFileExistsInArchive(strPath); }

BOOL filDirectoryExists(const CHAR *strPath) { return filNativeDirectoryExists(filVirtualToNativePath(strPath)); }

SQUAD filGetFileSize(const CHAR *strPath) {
  if (fil_bPreferZips) {
    const SQUAD slSize = ArchiveSize(strPath);
    return slSize >= 0 ? slSize : DiskSize(strPath);
  }
  const SQUAD slSize = DiskSize(strPath);
  return slSize >= 0 ? slSize : ArchiveSize(strPath);
}

Time filGetFileTime_t(const CHAR *strPath) {
  Time tm;
  // The || stops at the first source that fills tm, so the second cannot overwrite the preferred
  // time.
  const BOOL bFound = fil_bPreferZips ? (ArchiveTime(strPath, tm) || filGetNativeFileTime(strPath, tm))
                                      : (filGetNativeFileTime(strPath, tm) || ArchiveTime(strPath, tm));
  if (!bFound) throw CFileException("(filGetFileTime_t): Could not open file.", filVirtualToNativePath(strPath));
  return tm;
}

BOOL filCreateDirectoryPath(const CHAR *strFolder) {
  if (strIsEmpty(strFolder)) return TRUE;
  const CString strNative = filVirtualToNativePath(strFolder);
  if (strNative.IsEmpty()) {
    // Only "$" alone gets here: there is nothing to create.
    (void)CODEGUARD_FAILS(false);
    return TRUE;
  }
  // This ends the recursion at the nearest ancestor on disk; a plain file of that name counts as
  // existing too.
  if (filFileExistsOnDisk(strFolder)) return TRUE;
  CString strParent;
  const INDEX ctLen = strNative.Length();
  // For "/a/b/" the trimmed path is "/a/b", its last separator is at 2, and the parent becomes
  // "/a/". A path without a final separator gets no parent, so only its last part is created.
  if (strNative.CharAt(ctLen - 1) == FIL_NATIVE_SEPARATOR) {
    const CString strTrimmed = strLeft(strNative, ctLen - 1);
    const INDEX iSeparator = strFindCharReverse(strTrimmed, FIL_NATIVE_SEPARATOR);
    if (iSeparator >= 0) strParent = strLeft(strTrimmed, iSeparator + 1);
  }
  // The result is not needed: if the parent could not be made, creating the folder below it fails
  // and reports that.
  if (!strParent.IsEmpty()) filCreateDirectoryPath(filNativeToVirtualPath(strParent));
  return filCreateNativeDirectory(strNative);
}

// All trailing digits of the base are replaced and their value is ignored: "shot007" with 3 digits
// tries "shot000", then "shot001", and returns the first name not on disk. The file is not
// created, so the name is not reserved.
CString filGetNumberedFileName(const CHAR *strBase, INDEX ctDigits) {
  const CString strFolder = strGetPath(strBase);
  const CString strName = strGetFileName(strBase);
  const CString strExt = strGetFileExt(strBase);
  INDEX ctTrailing = 0;
  const INDEX ctName = strName.Length();
  while (ctTrailing < ctName && strIsDigit(strName.CharAt(ctName - 1 - ctTrailing))) ctTrailing++;
  if (ctTrailing < ctDigits) throw CSimpleException("Inappropriate base file name provided (too few digits).");
  const CString strPrefix = strLeft(strName, ctName - ctTrailing);
  const CString strSpec = strPrintF("0%1", ctDigits);
  for (SLONG i = 0;; i++) {
    const CString strNumber = strPrintF("%1", strFmt(i, strSpec.Text()));
    // With 3 digits, 999 is the last number that fits; 1000 has four characters and throws.
    if (strNumber.Length() > ctDigits) throw CSimpleException("Too many files for the given number of digits.");
    const CString strCandidate = strFolder + strPrefix + strNumber + strExt;
    if (!filFileExistsOnDisk(strCandidate)) return strCandidate;
  }
}

SQUAD filGetDiskChangeTime(const CHAR *strPath) {
  OsFileInfo ofi;
  // FALSE asks about a link itself rather than its target.
  if (osGetFileInfo(filGetDiskPath(strPath), ofi, FALSE) != 0) return -1;
  // The result is in nanoseconds: 1 second and 5 ns give 1000000005.
  return ofi.ofi_slChangedSec * 1000000000 + ofi.ofi_slChangedNsec;
}

// Tells whether the path is, or lies below, the reached file or folder, links included. It
// compares device and inode instead of text, so differently spelled paths to the same folder
// match. The reached path must exist on disk.
BOOL filPathReaches(const CHAR *strPath, const CHAR *strReached) {
  OsFileInfo ofiReached;
  if (osGetFileInfo(filGetDiskPath(strReached), ofiReached, TRUE) != 0) return FALSE;
  // The path as written and as resolved for case: either may be the one
  // that goes through a link.
  for (const CString &strNative : {filVirtualToNativePath(strPath), filGetDiskPath(strPath)}) {
    CString str = strNative;
    while (str.Length() > 0) {
      OsFileInfo ofi;
      // A part that does not exist merely fails here and the climb goes on, so the path may name
      // something not created yet.
      if (osGetFileInfo(str, ofi, TRUE) == 0 && ofi.ofi_uqDevice == ofiReached.ofi_uqDevice &&
          ofi.ofi_uqInode == ofiReached.ofi_uqInode) {
        return TRUE;
      }
      const INDEX iSlash = strFindCharReverse(str.Text(), '/');
      // "/a/b" is tried as "/a/b" and then "/a"; the slash at index 0 ends the climb.
      if (iSlash <= 0) break;
      str = strLeft(str.Text(), iSlash);
    }
  }
  return FALSE;
}
