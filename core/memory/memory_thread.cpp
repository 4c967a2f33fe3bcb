/*
 * Keeps one zero-initialised memory record per thread.
 */
#include "core/memory/memory_thread.h"

constinit thread_local MemThreadRecord mem_trThread = {0, 0};

MemThreadRecord &memGetThreadRecord(void) { return mem_trThread; }

// The pointer dies with the calling thread.
BOOL *memGetThreadHeapSwitch(void) { return &mem_trThread.mtr_bHeapSwitch; }
