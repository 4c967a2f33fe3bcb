#pragma once
// The engine heap's own sbrk and mmap, over the OS layer's virtual memory.
//
// The break lives in a list of regions, newest first: address space reserved
// in whole regions, committed in whole pages up to a committed top, handed
// out up to an allocated top. Growing past a region's reservation reserves
// the range right after it when that is free (the heap stays contiguous),
// otherwise the first free range far enough above it. Shrinking releases
// whole regions and decommits whole pages.

#include <cstddef>
#include <cstdint>

// What heapMoreCore and heapMapPages return on failure: the address -1.
inline void *heapCoreFailure(void) { return reinterpret_cast<void *>(~uintptr_t(0)); }

// Moves the break by slSize bytes (negative shrinks). Growing returns the
// start of the new memory, shrinking the new break, 0 the current break;
// heapCoreFailure() on failure.
void *heapMoreCore(ptrdiff_t slSize);

// True when the slSize bytes from pv lie in memory that the break handed out.
bool heapCoreContains(const void *pv, size_t slSize);

// A separate read-write mapping of slSize bytes (a multiple of the page
// size) at the highest free addresses; heapCoreFailure() on failure.
void *heapMapPages(size_t slSize);
// Releases a whole mapping from heapMapPages: 0 on success, -1 on failure.
// Unlike the system call it stands for, it needs the mapping's size.
int heapUnmapPages(void *pv, size_t slSize);
