#include "gui/dialogs/devenv/document_backups.h"

#include "core/errors/exception.h"
#include "core/files/file_listing.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/text/compare.h"
#include "core/text/search.h"
#include "gui/dialogs/common/message_box.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/gui_startup.h"

#include <algorithm>
#include <utility>

namespace {
constexpr INDEX BACKUP_GROW_STEP = 16;
constexpr INDEX BACKUP_DIGITS = 10;

BOOL IsBackupName(const CHAR *strPath) {
  return strHasPrefix(strPath, GUI_BACKUP_PREFIX) && strHasSuffix(strPath, ".bak");
}

// The list is read back from disk, where anything may have written it: only a
// file directly in the backup folder under a backup's name is ever moved back.
BOOL IsListedBackupName(const CString &strPath) {
  if (!IsBackupName(strPath.Text())) return FALSE;
  const CString strName = strMid(strPath.Text(), INDEX(sizeof(GUI_BACKUP_PREFIX) - 1), strPath.Length());
  return strFindChar(strName.Text(), '/') < 0 && strFindChar(strName.Text(), '\\') < 0;
}

// The document line of a list read back from disk names the file that
// recovery deletes and replaces. A save writes a file wherever its dialog
// can browse, inside the root folder or, in the "$" form, anywhere on the
// disk, so either is a document; but only a path of plain names, as a save
// forms it, and never the backup folder or anything in it, in whatever
// letter case or form it is named: that holds the last good copy.
BOOL IsListedDocumentName(const CString &strPath) {
  CString strNames = strPath;
  if (strHasPrefixExact(strNames.Text(), "$/")) strNames = strMid(strNames.Text(), 2, strNames.Length());
  if (strNames.IsEmpty() || strNames.CharAt(0) == '$' || strNames.CharAt(0) == '/') return FALSE;
  if (strFindChar(strNames.Text(), '\\') >= 0) return FALSE;
  INDEX iStart = 0;
  for (INDEX i = 0; i <= strNames.Length(); i++) {
    if (i < strNames.Length() && strNames.CharAt(i) != '/') continue;
    const CString strName = strMid(strNames.Text(), iStart, i - iStart);
    if (strName.IsEmpty() || strName == "." || strName == "..") return FALSE;
    iStart = i + 1;
  }
  const CString strNative = filVirtualToNativePath(strPath.Text());
  const CString strBackupFolder = filVirtualToNativePath(GUI_BACKUP_FOLDER);
  if (strCompareNoCase(strNative.Text(), strBackupFolder.Text()) == 0 ||
      strHasPrefix(strNative.Text(), (strBackupFolder + "/").Text())) {
    return FALSE;
  }
  // Nor by way of a link to the folder or any folder above it, or a file
  // that is a backup under another name: what counts is where it leads.
  if (filPathReaches(strPath.Text(), GUI_BACKUP_FOLDER)) return FALSE;
  CStaticStackArray<CDocumentBackup> adb;
  guiListDocumentBackups(adb);
  for (INDEX i = 0; i < adb.Count(); i++) {
    if (filPathReaches(strPath.Text(), adb[i].db_strBackupFile.Text()) ||
        filPathReaches(strPath.Text(), adb[i].db_strInfoFile.Text())) {
      return FALSE;
    }
  }
  return TRUE;
}

CString WithoutBakSuffix(const CString &strBackup) { return strLeft(strBackup.Text(), strBackup.Length() - 4); }

// The unsigned decimal at the start of the name's last ten characters; 0,
// as for unreadable digits, when ten digits hold more than a ULONG does, so
// that a stray name never wraps around into a number in use.
ULONG NumberOf(const CString &strWithoutSuffix) {
  const CString strDigits = strRight(strWithoutSuffix.Text(), BACKUP_DIGITS);
  UQUAD uqNumber = 0;
  for (INDEX i = 0; i < strDigits.Length(); i++) {
    const CHAR ch = strDigits.CharAt(i);
    if (ch < '0' || ch > '9') break;
    uqNumber = uqNumber * 10u + UQUAD(ch - '0');
  }
  return uqNumber <= UQUAD(UINT32_MAX) ? ULONG(uqNumber) : 0;
}

void DeleteIfPresent(const CString &strPath) {
  if (filFileExists(strPath.Text())) filDeleteFile(strPath.Text());
}

// By number alone, newest first: the highest number first, and unreadable
// numbers last.
void SortByNumber(CStaticStackArray<CDocumentBackup> &adb) {
  for (INDEX i = 0; i < adb.Count(); i++) {
    for (INDEX j = i + 1; j < adb.Count(); j++) {
      if (adb[j].db_ulNumber > adb[i].db_ulNumber) std::swap(adb[i], adb[j]);
    }
  }
  // Once the top number is taken, numbering went on from the bottom (see
  // NextBackupNumber): the numbers run round, and the newest backup is the
  // one below the widest run of free numbers, not the highest.
  if (adb.Count() < 2 || adb[0].db_ulNumber != UINT32_MAX) return;
  INDEX ctNumbered = 0;
  while (ctNumbered < adb.Count() && adb[ctNumbered].db_ulNumber != 0) ctNumbered++;
  // From the top round to the lowest, 0 left out.
  ULONG ulWidest = adb[ctNumbered - 1].db_ulNumber;
  INDEX iNewest = 0;
  for (INDEX i = 0; i + 1 < ctNumbered; i++) {
    const ULONG ulFree = adb[i].db_ulNumber - adb[i + 1].db_ulNumber;
    if (ulFree > ulWidest) {
      ulWidest = ulFree;
      iNewest = i + 1;
    }
  }
  std::rotate(&adb[0], &adb[iNewest], &adb[0] + ctNumbered);
}

// Newest first, so that the oldest backups sit at the end. The folder
// records when each backup was made (the move into it changes the file):
// numbers are only a guess, which a stray name in the folder can mislead,
// so they only order backups made within one tick of the clock.
void SortNewestFirst(CStaticStackArray<CDocumentBackup> &adb) {
  SortByNumber(adb);
  if (adb.Count() < 2) return;
  std::stable_sort(&adb[0], &adb[0] + adb.Count(), [](const CDocumentBackup &dbA, const CDocumentBackup &dbB) {
    return dbA.db_sqMadeNs > dbB.db_sqMadeNs;
  });
}

// Leaves at most max - 1 backups, so that the new one makes max.
void PruneBackups(INDEX ctMax) {
  CStaticStackArray<CDocumentBackup> adb;
  guiListDocumentBackups(adb);
  SortNewestFirst(adb);
  for (INDEX ctRemove = adb.Count() - ctMax + 1; ctRemove > 0 && adb.Count() > 0; ctRemove--) {
    const CDocumentBackup db = adb[adb.Count() - 1];
    adb.RemoveAt(adb.Count() - 1);
    try {
      DeleteIfPresent(db.db_strBackupFile);
      DeleteIfPresent(db.db_strInfoFile);
    } catch (const QuorvelEngine::CException &ex) {
      conError("%1", ex.GetMessage());
      conError("Can't delete old backup file. Make sure the file is not read only. \n");
    }
  }
}

BOOL IsNumberPresent(const CStaticStackArray<CDocumentBackup> &adb, ULONG ulNumber) {
  for (INDEX i = 0; i < adb.Count(); i++) {
    if (adb[i].db_ulNumber == ulNumber) return TRUE;
  }
  return FALSE;
}

// The number after the newest backup's. Past the top it goes on from 1 (0
// is no backup's number), so that no later backup fails on a name in use;
// pruning then takes the numbers as running round.
ULONG NextBackupNumber(void) {
  CStaticStackArray<CDocumentBackup> adb;
  guiListDocumentBackups(adb);
  SortNewestFirst(adb);
  ULONG ulNext = adb.Count() > 0 ? adb[0].db_ulNumber : 0;
  do {
    ulNext = ulNext == UINT32_MAX ? 1 : ulNext + 1;
  } while (IsNumberPresent(adb, ulNext));
  return ulNext;
}
}  // namespace

void guiListDocumentBackups(CStaticStackArray<CDocumentBackup> &adb) {
  adb.Clear();
  adb.SetGrowStep(BACKUP_GROW_STEP);
  const CStaticStackArray<CString> astrEntries = filFindFiles(GUI_BACKUP_FOLDER, "*");
  for (INDEX i = 0; i < astrEntries.Count(); i++) {
    const CString &strEntry = astrEntries[i];
    if (!IsBackupName(strEntry.Text())) continue;
    const CString strStem = WithoutBakSuffix(strEntry);
    CDocumentBackup &db = adb.Push();
    db.db_ulNumber = NumberOf(strStem);
    db.db_sqMadeNs = filGetDiskChangeTime(strEntry.Text());
    db.db_strBackupFile = strEntry;
    db.db_strInfoFile = strStem + ".nfo";
  }
}

BOOL guiMoveToBackup(const char *strDocument, const char *strBackup) {
  if (!filFileExistsOnDisk(strDocument)) {
    conWarning("Can't create backup file because file %1 not exists. \n", strDocument);
    return FALSE;
  }
  if (filIsFileReadOnly(strDocument)) {
    conError("Can't create backup file because file %1 is read-only.\n", strDocument);
    return FALSE;
  }
  try {
    filRenameFile(strDocument, strBackup);
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1", ex.GetMessage());
    conWarning("Backup file is not created. \n");
    return FALSE;
  }
  return TRUE;
}

BOOL guiBackupDocument(const char *strFileName, CString &strBackupName) {
  if (!filFileExistsOnDisk(strFileName)) return FALSE;
  PruneBackups(guiGetMaxBackupFiles());

  const ULONG ulNumber = NextBackupNumber();
  const CString strStem = strPrintF(GUI_BACKUP_PREFIX "%1", strFmt(ulNumber, "010"));
  strBackupName = strStem + ".bak";
  const CString strInfo = strStem + ".nfo";
  if (!guiMoveToBackup(strFileName, strBackupName.Text())) return FALSE;

  // The document is in the backup now: without its info the backup still
  // protects the save, so the save must go on under the recovery list.
  try {
    CStream strm;
    strm.Open(strInfo.Text(), "w");
    strm.PutString(strFileName);
    strm.Close();
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1", ex.GetMessage());
    conWarning("Backup info file is not properly created. \n");
  }
  return TRUE;
}

BOOL guiWriteAutoRecoveryList(const char *strBackupName, const char *strFileName) {
  try {
    CStream strm;
    strm.Open(GUI_AUTO_RECOVERY_LIST, "w");
    strm.PutString(strBackupName);
    strm.PutString(strFileName);
    strm.Close();
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
    conError("Can't create auto recovery file!");
    return FALSE;
  }
  return TRUE;
}

void guiDeleteAutoRecoveryList(void) {
  try {
    filDeleteFile(GUI_AUTO_RECOVERY_LIST);
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
    const CString strText = strPrintF(
        "Can't delete auto recovery file %1.\n If this file exists it is recommended to delete it!",
        GUI_AUTO_RECOVERY_LIST);
    guiMessageBoxF("", strText.Text(), MBF_OK | MBF_WARNING_IMG, MBF_OK);
  }
}

BOOL guiRecoverDocuments(BOOL bAsk) {
  CString strBackup, strDocument;
  try {
    CStream strm;
    strm.Open(GUI_AUTO_RECOVERY_LIST, "r");
    strBackup = strm.ReadLine();
    strDocument = strm.ReadLine();
    if (!IsListedBackupName(strBackup)) {
      throw QuorvelEngine::CSimpleException(strPrintF("'%1' is not a document backup.", strBackup).Text());
    }
    if (!IsListedDocumentName(strDocument)) {
      throw QuorvelEngine::CSimpleException(strPrintF("'%1' is not a document a save could list.", strDocument).Text());
    }
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
    conError(
        "Some file was not successfully saved last time. Cannot recover automatically because some information is "
        "missing in auto recovery file!\n");
    return FALSE;
  }

  if (bAsk) {
    const CString strTitle = guiGetApplicationTitle() + ": Auto recovery";
    const CString strText = "File " + strDocument +
                            " was not successfully saved last time.\n Do you want to recover that file with last "
                            "known good version?";
    if (guiMessageBoxF(strTitle.Text(), strText.Text(), MBF_YESNO | MBF_QUESTION_IMG, MBF_YES) != MBF_YES) {
      return TRUE;
    }
  }

  if (!filFileExistsOnDisk(strBackup.Text())) {
    conError("Auto recovery of %1 is not possible because backup file %2 is missing.", strDocument, strBackup);
    return FALSE;
  }
  try {
    DeleteIfPresent(strDocument);
    filRenameFile(strBackup.Text(), strDocument.Text());
  } catch (const QuorvelEngine::CException &ex) {
    conError("Auto recovery of %1 failed because:\n  %2", strDocument, ex.GetMessage());
    return FALSE;
  }
  return TRUE;
}

BOOL guiPutBackupBack(const char *strBackupName, const char *strFileName) {
  try {
    if (filFileExistsOnDisk(strFileName)) filDeleteFile(strFileName);
    filRenameFile(strBackupName, strFileName);
  } catch (const QuorvelEngine::CException &ex) {
    conError("Auto recovery of %1 failed because:\n  %2", strFileName, ex.GetMessage());
    return FALSE;
  }
  return TRUE;
}
