#pragma once
// The running executable as the file system names it.

#include "core/strings/string.h"

// The executable's folder and file name as the file system recorded them at
// its set-up, as a virtual path; empty before the set-up.
CString filGetExecutablePath(void);
