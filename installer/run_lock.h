#pragma once
// One setup or uninstaller of a product at a time: both change the same
// folder, record, shortcuts and registry values, and a second run beside the
// first breaks what either of them leaves.

#include "core/types.h"

// The program's own run takes the lock; a run without this call (a test's)
// does not.
void insUseRunLock(void);
// Takes the product's lock for the rest of the process (it goes with the
// process, however it ends). FALSE when another run of the product holds it;
// that run has been named to the user in a message box then. A lock that
// cannot be made at all is logged and not held against the run; a product
// without a name ("ProductNameShort", else "ProductNameLong") takes none.
BOOL insTakeRunLock(void);
