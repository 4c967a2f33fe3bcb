#pragma once
// Names on disk compare ignoring ASCII case, as everywhere in the system:
// a path that does not exist as written is matched component by component
// against the names of each folder, folded to lower case. Each folder's
// folded names are cached and listed again when the folder changes.

#include "core/strings/string.h"

// The native path as it is on disk: the path itself when it exists;
// otherwise every component that is missing in its exact case is replaced by
// its folder's name that equals it ignoring ASCII case (the first in byte
// order when several do). Components that match nothing stay as written, so
// the result also names a file or folder about to be created. A path under
// the forbidden root gives the empty text, which reaches no file.
CString filFindNativePath(const CHAR *strNative);
// The same, and what the search learnt of the path found: 1 when it exists
// as written, 0 when one of its components is missing from its folder (so
// the path does not exist), -1 when that takes another look.
CString filResolveNativePath(const CHAR *strNative, INDEX &iExists);
// Whether the path, found as above, exists (a symbolic link itself counts).
// Every archive entry opened asks this first: a path that a cached folder on
// the way rules out costs one look at that folder and no text built.
BOOL filNativePathExists(const CHAR *strNative);

// Forgets every cached folder.
void filClearNativeCaseCache(void);
