#pragma once
// The user's own list of the product's installations that have not finished
// yet: "unfinished-<product>.txt" in the user's state folder (beside the
// code-guard reports), keyed by the product's short name. A run names its
// destination there before its journal gets its first line and takes it
// out when the journal goes, so that a journal found in a folder counts as
// this user's killed run only when the list names that folder; and the next
// setup, whatever folder it is given, can find the product's unfinished
// installations there.
//
// The file is text: the line "quorvel-unfinished 1", then one destination
// folder a line (the setup's own form, ending "/"). It is replaced whole
// (temporary file created anew, synced, renamed over it) and read only when
// it is a regular file of this user's.

#include "core/strings/string.h"
#include "core/types.h"

#include <vector>

// Where the list of the current installer's product lies (native).
CString insUnfinishedInstallsPath(void);
// The folders the list names, in the order noted; none when there is no
// list, or one that is not this user's own.
std::vector<CString> insUnfinishedInstalls(void);
BOOL insIsUnfinishedInstall(const CHAR *strFolder);
// Adds or takes out the folder. Failures are logged: without the entry the
// next run leaves a killed run's journal alone and says so.
void insNoteUnfinishedInstall(const CHAR *strFolder);
void insClearUnfinishedInstall(const CHAR *strFolder);

// The same for uninstallations, in a list of their own
// ("unfinished-uninstall-<product>.txt"): the journal of an uninstallation
// counts as this user's only when this list names its folder.
BOOL insIsUnfinishedUninstall(const CHAR *strFolder);
void insNoteUnfinishedUninstall(const CHAR *strFolder);
void insClearUnfinishedUninstall(const CHAR *strFolder);
