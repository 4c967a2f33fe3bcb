#pragma once
// Whether a virtual path names a symbolic link on disk, looked at without
// following it: walks over folders use it to stay out of link loops.

#include "core/types.h"

// A final "/" does not matter; FALSE for paths not on disk.
BOOL filIsSymbolicLink(const CHAR *strPath);
