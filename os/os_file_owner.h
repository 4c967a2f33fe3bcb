#pragma once
// Who owns a path and who may write it, for folders and files that only
// this user may be trusted to have written (an exchange folder that carries
// commands), and creating a folder with chosen permission bits. Calls that
// can fail return the error number (errno), 0 on success.

#include "core/types.h"

struct OsFileOwnership {
  BOOL ofo_bOwnedByUser = FALSE;  // the process's effective user owns it
  ULONG ofo_ulMode = 0;           // permission bits (07777)
  BOOL ofo_bDirectory = FALSE;
  BOOL ofo_bRegular = FALSE;  // a regular file; a symbolic link is neither
  SQUAD ofo_slSize = 0;
};

// Looks at the path itself, never through a symbolic link.
SLONG osGetFileOwnership(const char *strPath, OsFileOwnership &ofo);
// The bits are further limited by the process's file-creation mask; an
// existing path gives EEXIST.
SLONG osCreateDirectoryWithMode(const char *strPath, ULONG ulMode);
