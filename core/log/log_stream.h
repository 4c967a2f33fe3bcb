#pragma once
// Where log files are opened: the one place that turns a log's path into an
// open file, so that the file system can take it over.

#include "core/strings/string.h"

#include <cstdio>

// Creates the folders of the path and opens the file with the C runtime's
// mode text; null when it cannot be opened, with the error number in
// slError. A log is never written through a symbolic link at its name
// (ELOOP). The path is virtual (a native absolute path is also accepted).
FILE *conOpenLogStream(const CString &strPath, const char *strMode, SLONG &slError);
