#include "core/files/zip_archives.h"

#include "core/errors/exception.h"
#include "core/files/file_listing.h"
#include "core/files/file_mutex.h"
#include "core/files/program_image.h"
#include "core/files/replace_history.h"
#include "core/files/virtual_paths.h"
#include "core/files/zip_directory.h"
#include "core/files/zip_file_source.h"
#include "core/files/zip_name_index.h"
#include "core/files/zip_stream.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/paths/paths.h"
#include "core/text/compare.h"
#include "core/text/search.h"
#include "core/text/wildcard.h"
#include "core/threads/mutex.h"

#include <algorithm>
#include <cstdlib>
#include <new>

using QuorvelEngine::CException;
using QuorvelEngine::CSimpleException;

namespace {

struct ArchiveState {
  // The records in queue order; records live in the engine heap.
  CStaticStackArray<CZipArchive *> as_apza;
  // Records below this index have been opened.
  INDEX as_iNextToOpen = 0;
  // Files and, after mounting, folders of every archive, sorted by name.
  CStaticStackArray<CZipEntry> as_aze;
  // One record per folder that occurs in an entry's path, sorted by name.
  CStaticStackArray<CZipEntry> as_azeFolders;
  // The executable's path as queued, when it was.
  CString as_strExecutable;
  // The entry found last and the hash of its name; -1 after any change of
  // the entry table. Opening an entry asks whether it exists and then opens
  // it: one search serves both.
  INDEX as_iLastFound = -1;
  ULONG as_ulLastHash = 0;
  // The built entry table's names. Unusable while the table is not built.
  CZipNameIndex as_zni;

  ArchiveState(void) {
    as_apza.SetGrowStep(16);
    as_aze.SetGrowStep(16);
    as_azeFolders.SetGrowStep(256);
  }
};

// Built in place and never destroyed: archives still mounted when the
// process ends stay reachable to the end.
ArchiveState &State(void) {
  static ArchiveState &s_as = *new (std::malloc(sizeof(ArchiveState))) ArchiveState;
  return s_as;
}

// Before any change of the entry table.
void ForgetLookups(ArchiveState &as) {
  as.as_iLastFound = -1;
  as.as_zni.Clear();
}

void CutBack(CStaticStackArray<CZipEntry> &aze, INDEX ct) {
  while (aze.Count() > ct) aze.RemoveAt(aze.Count() - 1);
}

// Name ignoring case, then the owner's file name in descending order.
bool EntryLess(const CZipEntry &zeA, const CZipEntry &zeB) {
  const INDEX iName = strCompareNoCase(zeA.ze_strName, zeB.ze_strName);
  if (iName != 0) return iName < 0;
  const CHAR *strOwnerA = zeA.ze_pzaArchive != nullptr ? zeA.ze_pzaArchive->za_strName.Text() : "";
  const CHAR *strOwnerB = zeB.ze_pzaArchive != nullptr ? zeB.ze_pzaArchive->za_strName.Text() : "";
  return strCompareNoCase(strOwnerA, strOwnerB) > 0;
}

void SortEntries(CStaticStackArray<CZipEntry> &aze) {
  if (aze.Count() < 2) return;
  CZipEntry *pze = &aze[0];
  std::sort(pze, pze + aze.Count(), EntryLess);
}

// The binary search shared by the entry and the folder table. Index 0 is
// only ever found by the test in front of the search, as the root record.
INDEX FindIn(const CStaticStackArray<CZipEntry> &aze, const CHAR *strPath) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  const INDEX ct = aze.Count();
  if (ct == 0) return -1;
  if (strIsEmpty(strPath) || strCompareNoCase(strPath, aze[0].ze_strName) == 0) return 0;
  if (ct == 1) return -1;
  INDEX iLow = 0;
  INDEX iHigh = ct;
  while (iLow + 1 < iHigh) {
    const INDEX iMiddle = iLow + (iHigh - iLow) / 2;
    const INDEX iCompare = strCompareNoCase(strPath, aze[iMiddle].ze_strName);
    if (iCompare < 0) {
      iHigh = iMiddle;
    } else if (iCompare > 0) {
      iLow = iMiddle;
    } else {
      return iMiddle;
    }
  }
  return -1;
}

// The program image's size of the file the last record asked about: the
// records of a chain all ask about the same file, which a walk reads once.
struct ImageSizeSeen {
  CString iss_strName;
  SQUAD iss_slSize = -1;
};

SQUAD ProgramImageSize(ImageSizeSeen &iss, const CString &strName) {
  if (iss.iss_strName.IsEmpty() || iss.iss_strName != strName) {
    iss.iss_slSize = filProgramImageSize(strName);
    iss.iss_strName = strName;
  }
  return iss.iss_slSize;
}

// Opens one record: finds its archive, queues the region in front of it
// and reads the directory.
void OpenArchive(ArchiveState &as, CZipArchive &za, ImageSizeSeen &iss) {
  ForgetLookups(as);
  const INDEX ctBefore = as.as_aze.Count();
  // The chain of archives appended to a program ends at the program's image:
  // an archive that begins where the image ends has nothing in front of it,
  // and the last 128 KB of the image need not be read to learn that.
  if (za.za_slStart > 0 && strCompareNoCase(strGetFileExt(za.za_strName), ".gro") != 0 &&
      ProgramImageSize(iss, za.za_strName) == za.za_slStart) {
    za.za_strName.Clear();
    za.za_slStart = 0;
    za.za_iChain = 0;
    return;
  }
  try {
    za.za_psrc = new CZipFileSource(za.za_strName);
    ZipEndRecord zer;
    if (!zipFindArchive(za, zer)) {
      if (strCompareNoCase(strGetFileExt(za.za_strName), ".gro") == 0) {
        excThrowF("%1: Cannot find 'end of central directory'", za.za_strName);
      }
      // The chain of archives in front of the executable's end ends here.
      za.za_strName.Clear();
      za.Close();
      za.za_slStart = 0;
      za.za_iChain = 0;
      return;
    }
    if (za.za_slStart > 0) {
      za.za_iChain++;
      CZipArchive *pzaBefore = new CZipArchive();
      pzaBefore->za_strName = za.za_strName;
      pzaBefore->za_slStart = za.za_slStart;
      pzaBefore->za_iChain = za.za_iChain;
      as.as_apza.Push(pzaBefore);
    }
    const INDEX ctDirectory = zipReadDirectory(za, zer, as.as_aze);
    conLog("  %1: %2 files\n", za.za_strName, ctDirectory);
  } catch (CException &) {
    CutBack(as.as_aze, ctBefore);
    za.Close();
    throw;
  }
}

// Keeps the first of every run of equal names and puts the root record in
// front; then adds a record for every folder of the entries' paths.
void BuildTables(ArchiveState &as) {
  ForgetLookups(as);
  SortEntries(as.as_aze);
  CStaticStackArray<CZipEntry> azeKept;
  azeKept.SetGrowStep(16);
  azeKept.Reserve(as.as_aze.Count() + 1);
  azeKept.Push() = CZipEntry();
  for (INDEX i = 0; i < as.as_aze.Count(); i++) {
    if (i > 0 && strCompareNoCase(as.as_aze[i].ze_strName, as.as_aze[i - 1].ze_strName) == 0) continue;
    azeKept.Push() = as.as_aze[i];
  }

  CutBack(as.as_azeFolders, 0);
  CString strPreviousFolder;
  for (INDEX i = 1; i < azeKept.Count(); i++) {
    const CZipEntry &ze = azeKept[i];
    const CString strFolder = strGetPath(ze.ze_strName);
    if (i > 1 && strCompareNoCase(strFolder, strPreviousFolder) == 0) continue;
    strPreviousFolder = strFolder;
    for (INDEX iChar = 0; iChar < strFolder.Length(); iChar++) {
      if (strFolder.CharAt(iChar) != '/') continue;
      const CString strPrefix = strLeft(strFolder, iChar + 1);
      if (FindIn(as.as_azeFolders, strPrefix) >= 0) continue;
      CZipEntry &zeFolder = as.as_azeFolders.Push();
      zeFolder = CZipEntry();
      zeFolder.ze_pzaArchive = ze.ze_pzaArchive;
      zeFolder.ze_strName = strPrefix;
    }
  }
  for (INDEX i = 0; i < as.as_azeFolders.Count(); i++) azeKept.Push(as.as_azeFolders[i]);
  SortEntries(azeKept);
  as.as_aze = std::move(azeKept);
  // The root record (index 0) is found by the search's own first test.
  as.as_zni.Build(as.as_aze);
}

}  // namespace

void filQueueArchive(const CHAR *strPath) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  CZipArchive *pza = new CZipArchive();
  pza->za_strName = strPath;
  State().as_apza.Push(pza);
}

void filOpenQueuedArchives(void) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  ArchiveState &as = State();
  CString strErrors;
  ImageSizeSeen iss;
  // Records queued by the walk itself are opened in the same walk.
  for (; as.as_iNextToOpen < as.as_apza.Count(); as.as_iNextToOpen++) {
    try {
      OpenArchive(as, *as.as_apza[as.as_iNextToOpen], iss);
    } catch (CException &ex) {
      strErrors += ex.GetMessage();
      strErrors += "\n";
    }
  }
  if (!strErrors.IsEmpty()) excThrowF("%1", strErrors);
}

INDEX filFindArchiveEntry(const CHAR *strPath) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  ArchiveState &as = State();
  if (strIsEmpty(strPath)) return FindIn(as.as_aze, strPath);
  const ULONG ulHash = zipHashFoldedName(strPath);
  // Names in the table are unique, so the entry of the name is the one the
  // search would find.
  const INDEX iLast = as.as_iLastFound;
  if (iLast > 0 && ulHash == as.as_ulLastHash && iLast < as.as_aze.Count() &&
      strCompareNoCase(strPath, as.as_aze[iLast].ze_strName) == 0) {
    return iLast;
  }
  const INDEX iFound = as.as_zni.IsUsable() ? as.as_zni.Find(as.as_aze, strPath, ulHash) : FindIn(as.as_aze, strPath);
  if (iFound > 0) {
    as.as_iLastFound = iFound;
    as.as_ulLastHash = ulHash;
  }
  return iFound;
}

INDEX filFindArchiveFolder(const CHAR *strPath) { return FindIn(State().as_azeFolders, strPath); }

INDEX filGetArchiveEntryCount(void) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  return State().as_aze.Count();
}

INDEX filGetArchiveFolderCount(void) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  return State().as_azeFolders.Count();
}

CString filGetArchiveEntryName(INDEX iEntry) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  return State().as_aze[iEntry].ze_strName;
}

CString filGetArchiveFolderName(INDEX iFolder) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  return State().as_azeFolders[iFolder].ze_strName;
}

SLONG filGetArchiveEntrySize(INDEX iEntry) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  return SLONG(State().as_aze[iEntry].ze_ulSize);
}

ULONG filGetArchiveEntryTime(INDEX iEntry) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  const CZipEntry &ze = State().as_aze[iEntry];
  return ULONG(ze.ze_uwDate) << 16 | ze.ze_uwTime;
}

ULONG filGetArchiveEntryUnixMode(INDEX iEntry) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  return State().as_aze[iEntry].ze_ulUnixMode;
}

SLONG filGetArchiveStart(SLONG iChain) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  const ArchiveState &as = State();
  for (INDEX i = 0; i < as.as_apza.Count(); i++) {
    if (as.as_apza[i]->za_iChain == iChain) return as.as_apza[i]->za_slStart;
  }
  return -1;
}

SLONG filGetAttachedArchiveOffset(SLONG iChain) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  const ArchiveState &as = State();
  if (as.as_strExecutable.IsEmpty()) return -1;
  for (INDEX i = 0; i < as.as_apza.Count(); i++) {
    const CZipArchive &za = *as.as_apza[i];
    if (za.za_iChain == iChain && strCompareNoCase(za.za_strName, as.as_strExecutable) == 0) return za.za_slStart;
  }
  return -1;
}

namespace {

// The entries below the folder's own entry that the test keeps; the test
// sees the part of the name behind the folder.
template <class Keep> CStaticStackArray<CString> ListBelow(const CHAR *strFolder, Keep bKeep) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  CStaticStackArray<CString> astr;
  const CStaticStackArray<CZipEntry> &aze = State().as_aze;
  const INDEX iFolder = filFindArchiveEntry(strFolder);
  if (iFolder < 0) return astr;
  const INDEX ctFolder = strLen(strFolder);
  for (INDEX i = iFolder + 1; i < aze.Count() && strHasPrefix(aze[i].ze_strName, strFolder); i++) {
    if (bKeep(aze[i].ze_strName, aze[i].ze_strName.Text() + ctFolder)) astr.Push() = aze[i].ze_strName;
  }
  return astr;
}

}  // namespace

CStaticStackArray<CString> filListArchiveFiles(const CHAR *strFolder, const CHAR *strPattern) {
  return ListBelow(strFolder, [&](const CString &, const CHAR *strRest) {
    return strFindChar(strRest, '/') < 0 && strMatchWildcards(strRest, strPattern);
  });
}

CStaticStackArray<CString> filListArchiveFolders(const CHAR *strFolder, const CHAR *strPattern) {
  return ListBelow(strFolder, [&](const CString &strName, const CHAR *strRest) {
    const INDEX iSlash = strFindChar(strRest, '/');
    return iSlash >= 0 && strRest[iSlash + 1] == 0 && strMatchWildcards(strName, strPattern);
  });
}

void filUnmountArchives(void) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  ArchiveState &as = State();
  ForgetLookups(as);
  CutBack(as.as_aze, 0);
  CutBack(as.as_azeFolders, 0);
  as.as_aze.Clear();
  as.as_azeFolders.Clear();
  for (INDEX i = 0; i < as.as_apza.Count(); i++) delete as.as_apza[i];
  as.as_apza.Clear();
  as.as_iNextToOpen = 0;
  as.as_strExecutable.Clear();
}

CZipEntry filOpenArchiveEntry(const CHAR *strPath) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  const INDEX iEntry = filFindArchiveEntry(strPath);
  CStaticStackArray<CZipEntry> &aze = State().as_aze;
  // The root and folder records name no data.
  if (iEntry < 0 || aze[iEntry].ze_pzaArchive == nullptr || strHasSuffix(aze[iEntry].ze_strName, "/")) {
    excThrowF("File not found: %1", strPath);
  }
  zipReadLocalHeader(aze[iEntry]);
  return aze[iEntry];
}

void filMountArchivesFor(const CHAR *strExecutable, BOOL bAttachedZip, BOOL bGroupFiles) {
  conLog(strTranslate("ZODUStream.LoadingGroupFiles=Loading group files...\n"));
  if (bAttachedZip) {
    const CString strPath = filNativeToVirtualPath(strExecutable);
    {
      CMutexLocker ml(&filGetMutex(), TRUE);
      State().as_strExecutable = strPath;
    }
    filQueueArchive(strPath);
  }
  if (bGroupFiles) {
    const CStaticStackArray<CString> astrFiles = filFindFiles("", "*.gro");
    for (INDEX i = 0; i < astrFiles.Count(); i++) {
      if (strHasSuffix(astrFiles[i], ".gro")) filQueueArchive(astrFiles[i]);
    }
  }
  try {
    filOpenQueuedArchives();
  } catch (CException &ex) {
    conError(strTranslate("ZODUStream.GroupFileError=There were group file errors:\n%1"), ex.GetMessage());
  }
  {
    CMutexLocker ml(&filGetMutex(), TRUE);
    ArchiveState &as = State();
    if (as.as_aze.Count() > 0) BuildTables(as);
  }
  zipInstallArchiveTable();
  filLoadReplaceHistory();
}
