#pragma once
// Configuration files: sections named after modules, each holding console
// commands. A section waits until a module of its name has registered (the
// variables and functions it names exist only from then on); a section named
// "Global" runs at the next opportunity.
//
//   [Core]
//   thr_iMaxWorkerThreads = 4;

#include "core/strings/string.h"

// Reads the file, if it exists, and applies what can be applied.
void cfgExecuteConfigFile(const CHAR *strPath);
// Appends the file's sections to the pending list; true when the file held at
// least one section and was read to its end. Errors are logged.
BOOL cfgReadConfigFile(const CHAR *strPath, SLONG slKind);
// Runs every pending section whose module has registered, and the "Global"
// ones; called after each module's registration and after a file is read.
void cfgApplyPendingAssignments(void);
// Sections still waiting for their module.
INDEX cfgGetPendingCount(void);
