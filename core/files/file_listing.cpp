/*
 * Builds folder listings by merging what is on disk with what the archives hold. The disk part
 * comes first; archive entries are gathered apart, stripped of paths the disk part already has,
 * and then appended. The single-folder listing leaves the matching of archive entries to the
 * table, while the tree listing recurses over the disk and scans the table's sorted entries
 * itself. Without an installed table both end after the disk part.
 */
#include "core/files/file_listing.h"

#include "core/files/archive_table.h"
#include "core/files/file_ops.h"
#include "core/files/virtual_paths.h"
#include "core/paths/paths.h"
#include "os/os_file.h"

#include <set>
#include <string>
#include <utility>

namespace {

// The key under which paths are compared; only A to Z change, other bytes stay as they are.
std::string Folded(const CHAR *str) {
  std::string strFolded(str);
  for (char &ch : strFolded) {
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  }
  return strFolded;
}

// Drops the archive entries that the disk already lists: a dropped entry's
// place is taken by the last entry, which is checked in its turn.
void DropListed(CStaticStackArray<CString> &astrArchive, const CStaticStackArray<CString> &astrListed, INDEX iFrom) {
  std::set<std::string> setListed;
  for (INDEX i = iFrom; i < astrListed.Count(); i++) setListed.insert(Folded(astrListed[i]));
  INDEX i = 0;
  while (i < astrArchive.Count()) {
    // The index stays put after a drop. With a, b, c and a listed, c moves to place 0 and is
    // checked next, so the order of the survivors can change.
    if (setListed.count(Folded(astrArchive[i])) == 0) {
      i++;
      continue;
    }
    const INDEX iLast = astrArchive.Count() - 1;
    // The test avoids moving the last string onto itself.
    if (i != iLast) astrArchive[i] = std::move(astrArchive[iLast]);
    astrArchive.RemoveAt(iLast);
  }
}

void Append(CStaticStackArray<CString> &astrOut, CStaticStackArray<CString> &astrMore) {
  for (INDEX i = 0; i < astrMore.Count(); i++) astrOut.Push() = std::move(astrMore[i]);
}

// The virtual folder whose disk entries are listed, with its final "/".
CString ListedFolder(const CHAR *strFolder) {
  CString strNative = filVirtualToNativePath(strFolder);
  if (!strHasSuffix(strNative, "/")) strNative += "/";
  if (strNative.CharAt(0) == '<') return CString(strFolder);
  return filNativeToVirtualPath(strNative);
}

// The disk part of a listing: entries and module names.
CStaticStackArray<CString> ListDisk(const CHAR *strFolder, const CString &strListed, const CHAR *strPattern) {
  CStaticStackArray<CString> astr = filListDiskDirectory(strListed, strPattern);
  if (strCompareNoCase(strFolder, "Bin/") == 0) {
    CStaticStackArray<CString> astrModules = filListModules(filGetBinarySoftPath());
    Append(astr, astrModules);
  }
  return astr;
}

// Inode numbers are unique only within one device, so both numbers are needed to tell folders
// apart.
struct FolderIdentity {
  UQUAD fi_uqDevice;
  UQUAD fi_uqInode;
  bool operator<(const FolderIdentity &fi) const {
    return fi_uqDevice != fi.fi_uqDevice ? fi_uqDevice < fi.fi_uqDevice : fi_uqInode < fi.fi_uqInode;
  }
};

// Folders on the way down, so that a link back up cannot recurse forever.
void ListDiskTree(const CHAR *strFolder, const CHAR *strPattern, CStaticStackArray<CString> &astrOut,
                  std::set<FolderIdentity> &setVisiting) {
  OsFileInfo ofi;
  if (osGetFileInfo(filGetDiskPath(strFolder), ofi, TRUE) != 0) return;
  const FolderIdentity fi{ofi.ofi_uqDevice, ofi.ofi_uqInode};
  // The insert fails when this folder is already being listed further up, which is how a link
  // cycle ends.
  if (!setVisiting.insert(fi).second) return;
  // Everything is listed here, since a sub-folder must be entered even when its own name does not
  // match; the pattern is applied to the files below.
  const CStaticStackArray<CString> astr = ListDisk(strFolder, ListedFolder(strFolder), "*");
  for (INDEX i = 0; i < astr.Count(); i++) {
    if (strHasSuffix(astr[i], "/")) {
      ListDiskTree(astr[i], strPattern, astrOut, setVisiting);
    } else if (strMatchWildcards(strGetFileNameExt(astr[i]), strPattern)) {
      astrOut.Push() = astr[i];
    }
  }
  // Only the current way down is remembered, so a folder reached by two separate links is listed
  // under both.
  setVisiting.erase(fi);
}

}  // namespace

CStaticStackArray<CString> filFindFiles(const CHAR *strFolder, const CHAR *strPattern) {
  const CString strListed = ListedFolder(strFolder);
  CStaticStackArray<CString> astrResult = ListDisk(strFolder, strListed, strPattern);
  CArchiveTable *pat = filGetArchiveTable();
  if (pat == nullptr) return astrResult;
  CStaticStackArray<CString> astrArchive;
  pat->ListFolders(strListed, strPattern, astrArchive);
  pat->ListFiles(strListed, strPattern, astrArchive);
  DropListed(astrArchive, astrResult, 0);
  Append(astrResult, astrArchive);
  return astrResult;
}

void filListTree(const CHAR *strFolder, const CHAR *strPattern, CStaticStackArray<CString> &astrOut) {
  // Entries the caller already had in the array lie before this index and do not hide archive
  // entries.
  const INDEX iFirst = astrOut.Count();
  std::set<FolderIdentity> setVisiting;
  ListDiskTree(strFolder, strPattern, astrOut, setVisiting);
  CArchiveTable *pat = filGetArchiveTable();
  if (pat == nullptr) return;
  const INDEX iFolder = pat->FindEntry(strFolder);
  if (iFolder < 0) return;
  CStaticStackArray<CString> astrArchive;
  const INDEX ctEntries = pat->GetEntryCount();
  // The entries are sorted, so the folder's contents follow its own entry and the first name
  // without its prefix ends the scan. With "A/" at 4, "A/x" at 5 and "B/" at 6, only 5 is taken.
  for (INDEX i = iFolder + 1; i < ctEntries; i++) {
    const CString strEntry = pat->GetEntryName(i);
    if (!strHasPrefix(strEntry, strFolder)) break;
    if (strMatchWildcards(strEntry, strPattern)) astrArchive.Push() = strEntry;
  }
  DropListed(astrArchive, astrOut, iFirst);
  Append(astrOut, astrArchive);
}
