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

// Where the code guard's reports go: a folder ending "/", or empty (the
// default) for beside the executable. Set once at start, before any other
// thread runs.
void dbgSetReportFolder(const CString &strFolder);
CString dbgGetReportFolder(void);
// The user's folder for this system's logs and reports: "quorvel/" in the
// user's state folder ($XDG_STATE_HOME, else ~/.local/state), ending "/".
CString dbgGetUserLogFolder(void);
