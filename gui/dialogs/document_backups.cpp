#include "gui/dialogs/document_backups.h"

// Neutral until document backups exist: no backup is made.
BOOL guiBackupDocument(const char *, CString &) { return FALSE; }

// Neutral until document backups exist.
BOOL guiWriteAutoRecoveryList(const char *, const char *) { return FALSE; }

// Neutral until document backups exist.
void guiDeleteAutoRecoveryList(void) {}

// Neutral until document backups exist.
void guiRecoverDocuments(BOOL) {}
