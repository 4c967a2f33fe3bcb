#pragma once
// Modal runs: while a modal augment is active, deferred destruction waits.

#include "core/types.h"

// How many modal augments are active.
INDEX guiGetModalDepth(void);
