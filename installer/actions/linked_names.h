#pragma once
// The installer's own file names in a destination (its journal, record, log,
// lock, part and backup files, the uninstaller) are never written through a
// symbolic link: a link found at one is refused, naming it, and what it leads
// to stays as it is.

#include "core/strings/string.h"

// What the user is told of a link at such a name.
CString insLinkedNameWords(void);
