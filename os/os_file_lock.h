#pragma once
// The lock step shared by the two ways a lock file is opened (by path, and
// beneath a held folder).

#include "core/types.h"

// Takes the exclusive lock on a file just opened for it: 0, or the negated
// error number with the descriptor closed (EISDIR or EINVAL when it is no
// regular file, EWOULDBLOCK when another holds the lock).
SLONG osLockOpenedFile(SLONG hFile);
