#pragma once
// Backups of documents being saved, and the auto-recovery list that names
// them until the save succeeded, so that a crash during a save loses nothing.

#include "core/strings/string.h"
#include "core/types.h"

// TRUE when a backup copy of the document was made; its name goes out.
BOOL guiBackupDocument(const char *strFileName, CString &strBackupName);
// TRUE when the list naming the document and its backup was written.
BOOL guiWriteAutoRecoveryList(const char *strFileName, const char *strBackupName);
// The save went through: the list is no longer needed.
void guiDeleteAutoRecoveryList(void);
// Restores documents from their backups as the auto-recovery list names them.
void guiRecoverDocuments(BOOL bAsk);
