#pragma once
// Backups of documents being saved, and the auto-recovery list that names
// them until the save succeeded, so that a crash during a save loses nothing.
// Paths are virtual paths relative to the root folder.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"
#include "core/types.h"

#define GUI_BACKUP_FOLDER "Temp/Backup"
#define GUI_BACKUP_PREFIX "Temp/Backup/DocumentBackup_"
#define GUI_AUTO_RECOVERY_LIST "Temp/AutoRecovery.txt"

// One backup present in the backup folder.
struct CDocumentBackup {
  ULONG db_ulNumber = 0;  // 0 when the name's digits cannot be read
  SQUAD db_sqMadeNs = -1;  // when the document became the backup (-1: not on disk)
  CString db_strBackupFile;
  CString db_strInfoFile;
};

// Every backup in the backup folder (disk and archives), in listing order.
void guiListDocumentBackups(CStaticStackArray<CDocumentBackup> &adb);
// Moves the document to the backup path; FALSE (logged) when it is not on
// disk, is read-only or cannot be moved.
BOOL guiMoveToBackup(const char *strDocument, const char *strBackup);

// Moves the document into a new numbered backup, keeping at most the
// preferred number of backups; the backup's path goes out. TRUE once the
// document was moved, also when its info file could not be written.
BOOL guiBackupDocument(const char *strFileName, CString &strBackupName);
// TRUE when the list naming the backup and its document was written.
BOOL guiWriteAutoRecoveryList(const char *strBackupName, const char *strFileName);
// The save went through: the list is no longer needed.
void guiDeleteAutoRecoveryList(void);
// Puts the backup that the auto-recovery list names back over its document,
// asking the user first when told to. TRUE when recovered or declined.
BOOL guiRecoverDocuments(BOOL bAsk);
// Puts the backup that a save just made back over its document (a broken
// file on disk replaced); FALSE (logged) when it cannot.
BOOL guiPutBackupBack(const char *strBackupName, const char *strFileName);
