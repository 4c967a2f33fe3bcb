#pragma once
// Node locks: a locked node takes neither mouse nor keys.

#include "core/types.h"

class CGuiNode;

// TRUE when the node's locker augment holds a lock or a parent lock; nodes
// without one are not locked.
BOOL guiIsNodeLocked(CGuiNode *pgn);
