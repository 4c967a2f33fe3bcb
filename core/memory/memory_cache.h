#pragma once
// Thread caches of free blocks in front of the engine heap. Each thread keeps
// a few freed blocks of each size class and hands them out again without the
// allocation mutex; it goes to the heap, under the mutex, only to refill an
// empty class or to give back half of a full one. Only blocks of the heap's
// own memory (not mapped), of chunks up to MEM_CACHE_MAX_CHUNK bytes and
// without a weak handle go through a cache; a cached block still looks in use
// to the heap, like a chunk in its fast bins, and its handle flag is clear.
//
// The allocated-bytes tally stays exact without a thread writing anything
// for it when it hands a block out or takes one back: a block counts as
// allocated from the moment the heap hands it to a cache (under the
// allocation mutex) until a cache gives it back, minus the blocks a cache
// holds at the moment. What a thread holds it counts in each class, which
// only it writes; a reader under the allocation mutex adds those counts up
// (memCacheAllocatedDelta, memCacheHeld). A thread that ends gives its blocks
// back to the heap.
//
// Per-type counters are not kept here but in per-thread cells of their own
// (core/memory/memory_tally.h).
//
// The hand-out and take-back paths are in line here, for the memory
// manager's entry points; the rest lives in memory_cache.cpp.

#include "core/memory/heap.h"
#include "core/types.h"

#include <atomic>

// Chunks of this size or smaller are cached (requests up to 4088 bytes).
constexpr size_t MEM_CACHE_MAX_CHUNK = 4096;

// Size classes. Up to 1 KB a class is one chunk size (16-byte steps, class =
// chunk / 16); above it, eight classes share each power of two. A class holds
// the chunks from its lower bound up to the next class's; a request takes
// from the first class whose lower bound is at least its chunk, so every
// block there fits it.
constexpr size_t MC_EXACT_LIMIT = 1024;
constexpr int MC_EXACT_CLASSES = int(MC_EXACT_LIMIT / HEAP_ALIGNMENT);  // up to class 64
constexpr int MC_CLASSES = MC_EXACT_CLASSES + 2 * 8 + 1;                // class 80 is 4096 alone

inline int mcFloorClass(size_t slChunk) {
  if (slChunk <= MC_EXACT_LIMIT) return int(slChunk / HEAP_ALIGNMENT);
  const int iBit = 63 - __builtin_clzll(slChunk);  // 10 to 12
  return MC_EXACT_CLASSES + (iBit - 10) * 8 + int((slChunk - (size_t(1) << iBit)) >> (iBit - 3));
}

constexpr size_t mcLowerBound(int iClass) {
  if (iClass <= MC_EXACT_CLASSES) return size_t(iClass) * HEAP_ALIGNMENT;
  const int iStep = iClass - MC_EXACT_CLASSES;
  const int iBit = 10 + iStep / 8;
  return (size_t(1) << iBit) + size_t(iStep % 8) * (size_t(1) << (iBit - 3));
}

inline int mcCeilClass(size_t slChunk) {
  // A chunk of the exact classes is its class's lower bound.
  if (slChunk <= MC_EXACT_LIMIT) return int(slChunk / HEAP_ALIGNMENT);
  const int iClass = mcFloorClass(slChunk);
  return mcLowerBound(iClass) < slChunk ? iClass + 1 : iClass;
}

// About 64 KB of chunks per class, at least 16 and at most 64 of them:
// enough that a thread alternating frees and allocations of one size seldom
// finds its class empty or full (each time it does, it takes the allocation
// mutex), little enough that a thread holds at most a few megabytes.
constexpr size_t MC_CLASS_BYTES = 65536;
constexpr INDEX MC_MIN_BLOCKS = 16;
constexpr INDEX MC_MAX_BLOCKS = 64;
constexpr INDEX mcCapacity(int iClass) {
  const size_t ct = MC_CLASS_BYTES / mcLowerBound(iClass);
  return ct < size_t(MC_MIN_BLOCKS) ? MC_MIN_BLOCKS : ct > size_t(MC_MAX_BLOCKS) ? MC_MAX_BLOCKS : INDEX(ct);
}

// A counter only its owner writes: a plain load and store, which readers on
// other threads still see whole.
template <class Type> inline void mcOwnerAdd(std::atomic<Type> &a, Type d) {
  a.store(Type(a.load(std::memory_order_relaxed) + d), std::memory_order_relaxed);
}

struct McBin {
  void *mb_pvFirst;                // linked through each block's first word
  std::atomic<INDEX> mb_ctBlocks;  // only the owner writes it
  INDEX mb_ctCapacity;             // mcCapacity of the class, looked up without a division
  INDEX mb_ctNextRefill;           // blocks the next refill takes; 0 before the first
  // The chunks' bytes, for the classes from MC_EXACT_LIMIT on only: a chunk
  // of a class below is the class's lower bound, while the class of
  // MC_EXACT_LIMIT holds chunks up to the next class's. Only the owner
  // writes it.
  std::atomic<size_t> mb_slBytes;
};

// One per thread that allocated. The owner alone changes its bins; readers
// under the allocation mutex only read their counts. The links change only
// under the allocation mutex.
struct MemThreadCache {
  MemThreadCache *tc_ptcNext = nullptr;
  MemThreadCache *tc_ptcPrev = nullptr;
  McBin tc_amb[MC_CLASSES] = {};
};

extern constinit thread_local MemThreadCache *mc_ptcOwn;

// The calling thread's cache made on its first allocation; null when it has
// none (it ended, or the C runtime heap had no room).
MemThreadCache *memCacheStart(void);
// A full class gives half of its blocks back, under the allocation mutex.
void memCacheDrainHalf(MemThreadCache *ptc, McBin &mb);

inline void mcPush(McBin &mb, int iClass, void *pv, size_t slChunk) {
  *static_cast<void **>(pv) = mb.mb_pvFirst;
  mb.mb_pvFirst = pv;
  mcOwnerAdd(mb.mb_ctBlocks, INDEX(1));
  if (iClass >= MC_EXACT_CLASSES) mcOwnerAdd(mb.mb_slBytes, slChunk);
}

inline void *mcPop(McBin &mb, int iClass) {
  void *pv = mb.mb_pvFirst;
  mb.mb_pvFirst = *static_cast<void **>(pv);
  mcOwnerAdd(mb.mb_ctBlocks, INDEX(-1));
  if (iClass >= MC_EXACT_CLASSES) mcOwnerAdd(mb.mb_slBytes, size_t(0) - (heapLoadHeader(pv) & ~HEAP_SIZE_FLAGS));
  return pv;
}

// A cached block of at least size bytes, its handle flag clear; null when the
// calling thread's cache has none (the caller then takes the locked path).
// On a build whose heap is the C runtime's no class is ever filled.
inline void *memCacheAllocate(size_t size) {
  MemThreadCache *ptc = mc_ptcOwn;
  if (__builtin_expect(ptc == nullptr, 0)) {
    ptc = memCacheStart();
    if (ptc == nullptr) return nullptr;
  }
  if (size > MEM_CACHE_MAX_CHUNK - HEAP_WORD) return nullptr;
  const int iClass = mcCeilClass(heapChunkForRequest(size));
  McBin &mb = ptc->tc_amb[iClass];
  if (mb.mb_pvFirst == nullptr) return nullptr;
  return mcPop(mb, iClass);
}

// Takes a block that the caller is done with into the calling thread's cache
// (its size word is given); FALSE (nothing done) for a block that has to go
// the locked way: too large, mapped, or with a weak handle. Takes the
// allocation mutex itself when the class is full. Not to be called with the
// allocation mutex held.
inline BOOL memCacheFree(void *pvBlock, size_t slHeader) {
  const size_t slChunk = slHeader & ~HEAP_SIZE_FLAGS;
  if ((slHeader & (HEAP_MAPPED | HEAP_HANDLE_FLAG)) != 0 || slChunk > MEM_CACHE_MAX_CHUNK) return FALSE;
  MemThreadCache *ptc = mc_ptcOwn;
  if (__builtin_expect(ptc == nullptr, 0)) {
    ptc = memCacheStart();
    if (ptc == nullptr) return FALSE;
  }
  const int iClass = mcFloorClass(slChunk);
  McBin &mb = ptc->tc_amb[iClass];
  if (__builtin_expect(mb.mb_ctBlocks.load(std::memory_order_relaxed) >= mb.mb_ctCapacity, 0)) {
    memCacheDrainHalf(ptc, mb);
  }
  mcPush(mb, iClass, pvBlock, slChunk);
  return TRUE;
}

// Under the allocation mutex, after the locked path served a request of size
// bytes: fills the calling thread's class of that size with a few blocks from
// the heap, so that the next requests of that size find one. Stops quietly
// when the heap has no more.
void memCacheRefillLocked(size_t size);
// Under the allocation mutex: gives every block of the calling thread's cache
// back to the heap (before the heap is declared out of memory).
void memCacheReturnOwnLocked(void);

// Under the allocation mutex: what the thread caches add to the usable bytes
// booked on the locked path, those of threads that ended included: the
// blocks they took from the heap, less those they gave back and those they
// hold.
SQUAD memCacheAllocatedDelta(void);
// Under the allocation mutex: the chunks all thread caches hold, and their
// bytes.
void memCacheHeld(size_t &ctChunks, size_t &slBytes);
