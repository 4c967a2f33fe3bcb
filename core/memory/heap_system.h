#pragma once
// The engine heap's blocks taken from the C runtime's allocator instead of our
// own bins, for the sanitizer builds that look for leaks: the leak checker
// sees only blocks the runtime handed out. Chosen at build time with the CMake
// option QUORVEL_SYSTEM_HEAP, which defines the macro of the same name for the
// heap's and the thread caches' sources only: they alone read the constant
// below, and the rest of the program asks heapIsOnSystemAllocator.
//
// A block keeps the heap's layout in front of it, so that the memory manager
// reads it as any other: a zero previous-size word, then a size word marked
// as a separate mapping (HEAP_MAPPED), whose usable size is the request
// rounded up to 16. The size word's handle bit is the memory manager's, as
// always. Every call arrives under the allocation mutex, as the heap's do.

#include "core/memory/heap.h"

#ifdef QUORVEL_SYSTEM_HEAP
constexpr bool HEAP_ON_SYSTEM_ALLOCATOR = true;
#else
constexpr bool HEAP_ON_SYSTEM_ALLOCATOR = false;
#endif

// Whether this build takes the heap's blocks from the C runtime (tests of the
// heap's own bins have nothing to look at then).
bool heapIsOnSystemAllocator(void);

void *heapSystemAlloc(size_t size);
void heapSystemFree(void *pv);
void *heapSystemRealloc(void *pv, size_t size);
size_t heapSystemUsableSize(const void *pv);
bool heapSystemIsBlockStart(const void *pv);
// The live blocks count as mapped chunks; nothing is free or trimmed.
HeapInfo heapSystemInfo(void);
