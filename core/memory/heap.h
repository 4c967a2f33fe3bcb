#pragma once
// The engine heap: a binned allocator with boundary-tag chunk headers, fast
// bins and separate mappings for large blocks, fed by our own sbrk/mmap over
// the OS layer's virtual memory. It has no lock: every call arrives under the
// memory manager's allocation mutex.

#include "core/types.h"

// Heap statistics, in the order the memory manager reports them.
struct HeapInfo {
  size_t hi_slSbrkBytes;    // bytes obtained by growing the heap
  size_t hi_ctFreeChunks;   // free chunks in the normal bins (top counted as one)
  size_t hi_ctFastChunks;   // chunks in the fast bins
  size_t hi_ctMapped;       // separately mapped chunks
  size_t hi_slMappedBytes;  // bytes in mapped chunks
  size_t hi_slMaxTotal;     // highest total of sbrk and mapped bytes
  size_t hi_slFastBytes;    // bytes in fast-bin chunks
  size_t hi_slUsedBytes;    // bytes in use (sbrk bytes minus free bytes)
  size_t hi_slFreeBytes;    // free bytes (normal bins, fast bins and top)
  size_t hi_slTopBytes;     // size of the top chunk
};

void *heapAlloc(size_t size);
void heapFree(void *pv);
void *heapRealloc(void *pv, size_t size);
size_t heapUsableSize(const void *pv);
HeapInfo heapInfo(void);

// The chunk size word in front of a block; bit 2 belongs to the memory manager.
size_t &heapChunkHeader(void *pv);
