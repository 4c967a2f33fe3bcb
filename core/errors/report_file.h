#pragma once
// Report files beside the executable: its path without the extension of its
// file name, and a suffix.

#include "core/strings/string.h"

// The running executable's full path; empty when it cannot be read.
CString dbgGetExecutablePath(void);

// The path with the extension of its file name (not of a folder) cut off,
// followed by the suffix: "/a.b/Setup.exe" and "_CodeGuard.rpt" give
// "/a.b/Setup_CodeGuard.rpt"; "/a.b/Setup" and ".rpt" give "/a.b/Setup.rpt".
CString dbgMakeReportFileName(const char *strExecutable, const char *strSuffix);
