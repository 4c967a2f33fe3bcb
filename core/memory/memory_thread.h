#pragma once
// The calling thread's record, for the memory manager's own fast paths; others
// go through memGetThreadRecord.

#include "core/memory/memory.h"

extern constinit thread_local MemThreadRecord mem_trThread;
