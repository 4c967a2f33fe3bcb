#pragma once
// The copy of a program that runs from the temporary folder: while it runs
// it holds a lock on its own file, so that a later start tells a copy in
// use from one a killed run left behind. Calls return the error number
// (errno), 0 on success.

#include "core/types.h"

// Locks the copy just made at the path (open for writing as hCopy), for
// the process about to be started from it: the lock goes with this
// process's descriptor into the started one and stays until both have
// ended. The path must still lead to hCopy's file.
SLONG osLockCopyForStart(SLONG hCopy, const char *strPath);
// In the copy itself: keeps the lock it inherited out of the processes it
// starts, which would otherwise hold it after the copy ended.
void osKeepCopyLockToSelf(void);
// Deletes a copy a run left behind: only a regular file of this user's,
// with no other name and exactly the permission bits given, whose lock
// nobody holds. 0 when deleted, else why not.
SLONG osDeleteLeftoverCopy(const char *strPath, ULONG ulMode);
// Deletes the name only while it still is the running program's own file.
SLONG osDeleteOwnExecutable(const char *strPath);
