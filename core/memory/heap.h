#pragma once
// The engine heap: a binned allocator with boundary-tag chunk headers, fast
// bins and separate mappings for large blocks, fed by our own sbrk/mmap over
// the OS layer's virtual memory (core/memory/heap_core.h). It has no lock:
// every call arrives under the memory manager's allocation mutex.
//
// Layout on this 64-bit build: a chunk starts with the previous chunk's size
// (valid only while that chunk is free) and its own size word, both size_t.
// Blocks handed out start after the size word and are 16-byte aligned. A
// chunk is at least 32 bytes; a request of n bytes takes a chunk of n + 8
// rounded up to 16 (at least 32). A chunk in use lends its last 8 bytes from
// the next chunk's previous-size word, so its usable size is its size - 8; a
// mapped chunk has no next chunk and its usable size is its size - 16. A
// mapped chunk's size counts from its header to the end of its mapping; its
// previous-size word holds the gap between the mapping's start and the chunk.

#include "core/types.h"

#include <atomic>

// Bits of the chunk size word: the size is a multiple of 16 and bits 0 to 2
// are flags.
constexpr size_t HEAP_PREV_INUSE = 0x1;   // the previous chunk is in use
constexpr size_t HEAP_MAPPED = 0x2;       // the chunk is a separate mapping
constexpr size_t HEAP_HANDLE_FLAG = 0x4;  // the memory manager's; the heap only keeps it
constexpr size_t HEAP_SIZE_FLAGS = 0x7;

constexpr size_t HEAP_WORD = sizeof(size_t);
constexpr size_t HEAP_ALIGNMENT = 16;
constexpr size_t HEAP_MIN_CHUNK = 32;
// Freed mappings are kept for the next request of the same size, up to this
// many bytes in all: an array that doubles, one built and dropped frame
// after frame, or a whole file read into memory again and again asks for
// the same sizes, and each fresh mapping costs a system call and a fault,
// with the kernel clearing the page, on every page it touches. A mapping
// larger than all the room goes back at once.
constexpr size_t HEAP_KEPT_BYTES = size_t(64) << 20;  // 64 MB
// Requests of this size or more fail at once.
constexpr size_t HEAP_LARGEST_REQUEST = size_t(0) - 2 * HEAP_MIN_CHUNK;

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

// A block of at least size bytes, or null.
void *heapAlloc(size_t size);
// Null is ignored.
void heapFree(void *pv);
// A null block allocates; on failure null, and the old block stays valid.
void *heapRealloc(void *pv, size_t size);
// Bytes the caller may use: size - 16 for a mapped chunk, size - 8 for a
// chunk in use, 0 for a free chunk or null.
size_t heapUsableSize(const void *pv);
HeapInfo heapInfo(void);
// True when pv is a block the heap handed out and has not taken back; a
// pointer into the middle of a block, or into memory of someone else, is
// not. Chunks in the fast bins still count as in use.
bool heapIsBlockStart(const void *pv);

// The chunk size word in front of a block; bit 2 belongs to the memory manager.
inline size_t &heapChunkHeader(void *pv) { return static_cast<size_t *>(pv)[-1]; }

// The chunk a request of slRequest bytes takes: request + 8 rounded up to 16,
// at least the minimal chunk.
inline size_t heapChunkForRequest(size_t slRequest) {
  const size_t sl = (slRequest + HEAP_WORD + HEAP_ALIGNMENT - 1) & ~(HEAP_ALIGNMENT - 1);
  return sl < HEAP_MIN_CHUNK ? HEAP_MIN_CHUNK : sl;
}

// The size word of a block in use, read without the allocation mutex: the
// heap rewrites bit 0 of it under the mutex when the chunk in front changes,
// and does so with an atomic store, so this read never tears.
inline size_t heapLoadHeader(const void *pv) {
  return std::atomic_ref<size_t>(heapChunkHeader(const_cast<void *>(pv))).load(std::memory_order_relaxed);
}

// The usable size of a block in use, from its size word alone.
inline size_t heapUsableSizeInUse(size_t slHeader) {
  const size_t slSize = slHeader & ~HEAP_SIZE_FLAGS;
  return (slHeader & HEAP_MAPPED) ? slSize - 2 * HEAP_WORD : slSize - HEAP_WORD;
}
