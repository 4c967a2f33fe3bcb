#include "core/memory/memory_cache.h"

#include "core/memory/heap.h"
#include "core/memory/heap_system.h"
#include "core/memory/heap_unmapped.h"
#include "core/memory/memory.h"
#include "core/threads/mutex.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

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

// A thread's first refill of a class takes one block, each later one twice
// the one before, up to half the class's room. Most classes serve a thread
// only a few blocks: carving half their room at once would write a header
// into, and so bring in, every page of some 32 KB per class that nobody
// uses, while a class in steady use reaches the full refill after a few
// more turns of the mutex.
constexpr INDEX MC_FIRST_REFILL = 1;

static_assert(mcLowerBound(MC_CLASSES - 1) == MEM_CACHE_MAX_CHUNK);
static_assert(mcLowerBound(MC_EXACT_CLASSES + 1) == 1152);
static_assert(mcLowerBound(MC_EXACT_CLASSES + 8) == 2048);

struct McBin {
  void *mb_pvFirst;  // linked through each block's first word
  INDEX mb_ctBlocks;
  INDEX mb_ctNextRefill;  // blocks the next refill takes; 0 before the first
};

// One per thread that allocated. The owner alone changes its bins and
// writes its counters; readers under the allocation mutex only read the
// counters. The links change only under the allocation mutex.
struct MemThreadCache {
  MemThreadCache *tc_ptcNext = nullptr;
  MemThreadCache *tc_ptcPrev = nullptr;
  std::atomic<SQUAD> tc_slAllocated{0};  // usable bytes handed out minus taken back, since the thread began
  std::atomic<size_t> tc_ctHeld{0};      // chunks in the bins
  std::atomic<size_t> tc_slHeld{0};      // their bytes
  McBin tc_amb[MC_CLASSES] = {};
};

// A counter only its owner writes: a plain load and store, which readers on
// other threads still see whole.
template <class Type> inline void OwnerAdd(std::atomic<Type> &a, Type d) {
  a.store(Type(a.load(std::memory_order_relaxed) + d), std::memory_order_relaxed);
}

// Under the allocation mutex.
struct McRegistry {
  MemThreadCache *mr_ptcFirst;
  SQUAD mr_slRetired;  // the deltas of threads that ended
};
constinit McRegistry mc_reg = {nullptr, 0};

enum McState : UBYTE { MCS_NONE, MCS_ACTIVE, MCS_ENDED };
constinit thread_local MemThreadCache *mc_ptcOwn = nullptr;
constinit thread_local McState mc_eState = MCS_NONE;

inline void Push(MemThreadCache *ptc, McBin &mb, void *pv, size_t slChunk) {
  *static_cast<void **>(pv) = mb.mb_pvFirst;
  mb.mb_pvFirst = pv;
  mb.mb_ctBlocks++;
  OwnerAdd(ptc->tc_ctHeld, size_t(1));
  OwnerAdd(ptc->tc_slHeld, slChunk);
}

inline void *Pop(MemThreadCache *ptc, McBin &mb, size_t &slChunk) {
  void *pv = mb.mb_pvFirst;
  mb.mb_pvFirst = *static_cast<void **>(pv);
  mb.mb_ctBlocks--;
  slChunk = heapLoadHeader(pv) & ~HEAP_SIZE_FLAGS;
  OwnerAdd(ptc->tc_ctHeld, size_t(0) - 1);
  OwnerAdd(ptc->tc_slHeld, size_t(0) - slChunk);
  return pv;
}

// Under the allocation mutex: the bin keeps ctKeep blocks, the others go
// back to the heap. Cached blocks have no handle and count as freed already.
void ReturnBlocksLocked(MemThreadCache *ptc, McBin &mb, INDEX ctKeep) {
  while (mb.mb_ctBlocks > ctKeep) {
    size_t slChunk;
    heapFree(Pop(ptc, mb, slChunk));
  }
}

void ReturnAllLocked(MemThreadCache *ptc) {
  for (McBin &mb : ptc->tc_amb) ReturnBlocksLocked(ptc, mb, 0);
}

// Gives the thread's blocks back and leaves its delta behind when the thread
// ends; allocations after that (in later destructors) take the locked path.
struct CCacheOwner {
  BOOL co_bArmed = FALSE;
  ~CCacheOwner() {
    MemThreadCache *ptc = mc_ptcOwn;
    mc_ptcOwn = nullptr;
    mc_eState = MCS_ENDED;
    if (ptc == nullptr) return;
    CMutex &mx = memGetAllocationMutex();
    mx.Lock();
    ReturnAllLocked(ptc);
    mc_reg.mr_slRetired += ptc->tc_slAllocated.load(std::memory_order_relaxed);
    if (ptc->tc_ptcPrev != nullptr)
      ptc->tc_ptcPrev->tc_ptcNext = ptc->tc_ptcNext;
    else
      mc_reg.mr_ptcFirst = ptc->tc_ptcNext;
    if (ptc->tc_ptcNext != nullptr) ptc->tc_ptcNext->tc_ptcPrev = ptc->tc_ptcPrev;
    mx.Unlock();
    ptc->~MemThreadCache();
    std::free(ptc);
  }
};

// The record comes from the C runtime heap: it must not show in the engine
// heap's statistics, and it outlives nothing it would have to be freed to.
__attribute__((noinline)) MemThreadCache *StartCache(void) {
  if (mc_eState != MCS_NONE) return nullptr;
  void *pv = std::malloc(sizeof(MemThreadCache));
  if (pv == nullptr) return nullptr;  // no cache: everything takes the locked path
  auto *ptc = new (pv) MemThreadCache();
  static thread_local CCacheOwner s_coOwner;
  s_coOwner.co_bArmed = TRUE;
  CMutex &mx = memGetAllocationMutex();
  mx.Lock();
  ptc->tc_ptcNext = mc_reg.mr_ptcFirst;
  if (mc_reg.mr_ptcFirst != nullptr) mc_reg.mr_ptcFirst->tc_ptcPrev = ptc;
  mc_reg.mr_ptcFirst = ptc;
  mx.Unlock();
  mc_ptcOwn = ptc;
  mc_eState = MCS_ACTIVE;
  return ptc;
}

inline MemThreadCache *OwnCache(void) {
  MemThreadCache *ptc = mc_ptcOwn;
  if (__builtin_expect(ptc != nullptr, 1)) return ptc;
  return StartCache();
}

}  // namespace

void *memCacheAllocate(size_t size) {
  if constexpr (HEAP_ON_SYSTEM_ALLOCATOR) return nullptr;
  if (size > MEM_CACHE_MAX_CHUNK - HEAP_WORD) return nullptr;
  MemThreadCache *ptc = OwnCache();
  if (ptc == nullptr) return nullptr;
  McBin &mb = ptc->tc_amb[mcCeilClass(heapChunkForRequest(size))];
  if (mb.mb_pvFirst == nullptr) return nullptr;
  size_t slChunk;
  void *pv = Pop(ptc, mb, slChunk);
  OwnerAdd(ptc->tc_slAllocated, SQUAD(slChunk - HEAP_WORD));
  return pv;
}

void memCacheRefillLocked(size_t size) {
  if constexpr (HEAP_ON_SYSTEM_ALLOCATOR) return;
  if (size > MEM_CACHE_MAX_CHUNK - HEAP_WORD) return;
  MemThreadCache *ptc = mc_ptcOwn;
  if (ptc == nullptr) return;
  const int iClass = mcCeilClass(heapChunkForRequest(size));
  const size_t slRequest = mcLowerBound(iClass) - HEAP_WORD;
  // The blocks come from free memory or a grown heap, never from mappings
  // of their own: the largest class's chunks reach the mapping threshold,
  // and a mapped block would have to be unmapped at once, so that the class
  // would stay empty and every request of its sizes would map and unmap
  // pages under the allocation mutex.
  McBin &mb = ptc->tc_amb[iClass];
  const INDEX ctHalf = mcCapacity(iClass) / 2;
  const INDEX ctGoal = mb.mb_ctNextRefill != 0 ? mb.mb_ctNextRefill : MC_FIRST_REFILL;
  mb.mb_ctNextRefill = ctGoal < ctHalf / 2 ? 2 * ctGoal : ctHalf;
  INDEX ct = mb.mb_ctBlocks;
  if (ct >= ctGoal) return;
  // Most refills find the bins empty and cut their blocks from the top
  // chunk: all of those at once, then the rest one by one.
  void *apvRun[MC_MAX_BLOCKS];
  const size_t ctRun = heapCarveUnmappedRun(slRequest, apvRun, size_t(ctGoal - ct));
  for (size_t i = 0; i < ctRun; i++) {
    // Chunks of the request's size, never of a mapping of their own.
    size_t &slHeader = heapChunkHeader(apvRun[i]);
    slHeader &= ~HEAP_HANDLE_FLAG;
    const size_t slChunk = slHeader & ~HEAP_SIZE_FLAGS;
    Push(ptc, ptc->tc_amb[mcFloorClass(slChunk)], apvRun[i], slChunk);
  }
  for (ct += INDEX(ctRun); ct < ctGoal; ct++) {
    void *pv = heapAllocUnmapped(slRequest);
    if (pv == nullptr) return;
    size_t &slHeader = heapChunkHeader(pv);
    slHeader &= ~HEAP_HANDLE_FLAG;
    const size_t slChunk = slHeader & ~HEAP_SIZE_FLAGS;
    // A chunk of its own mapping, or one larger than cached: not for the bins.
    if ((slHeader & HEAP_MAPPED) != 0 || slChunk > MEM_CACHE_MAX_CHUNK) {
      heapFree(pv);
      return;
    }
    Push(ptc, ptc->tc_amb[mcFloorClass(slChunk)], pv, slChunk);
  }
}

BOOL memCacheFree(void *pvBlock) {
  if constexpr (HEAP_ON_SYSTEM_ALLOCATOR) return FALSE;
  const size_t slHeader = heapLoadHeader(pvBlock);
  const size_t slChunk = slHeader & ~HEAP_SIZE_FLAGS;
  if ((slHeader & (HEAP_MAPPED | HEAP_HANDLE_FLAG)) != 0 || slChunk > MEM_CACHE_MAX_CHUNK) return FALSE;
  MemThreadCache *ptc = OwnCache();
  if (ptc == nullptr) return FALSE;
  const int iClass = mcFloorClass(slChunk);
  McBin &mb = ptc->tc_amb[iClass];
  if (mb.mb_ctBlocks >= mcCapacity(iClass)) {
    CMutex &mx = memGetAllocationMutex();
    mx.Lock();
    ReturnBlocksLocked(ptc, mb, mcCapacity(iClass) / 2);
    mx.Unlock();
  }
  Push(ptc, mb, pvBlock, slChunk);
  OwnerAdd(ptc->tc_slAllocated, -SQUAD(slChunk - HEAP_WORD));
  return TRUE;
}

void memCacheReturnOwnLocked(void) {
  if (mc_ptcOwn != nullptr) ReturnAllLocked(mc_ptcOwn);
}

SQUAD memCacheAllocatedDelta(void) {
  SQUAD sl = mc_reg.mr_slRetired;
  for (const MemThreadCache *ptc = mc_reg.mr_ptcFirst; ptc != nullptr; ptc = ptc->tc_ptcNext) {
    sl += ptc->tc_slAllocated.load(std::memory_order_relaxed);
  }
  return sl;
}

void memCacheHeld(size_t &ctChunks, size_t &slBytes) {
  ctChunks = 0;
  slBytes = 0;
  for (const MemThreadCache *ptc = mc_reg.mr_ptcFirst; ptc != nullptr; ptc = ptc->tc_ptcNext) {
    ctChunks += ptc->tc_ctHeld.load(std::memory_order_relaxed);
    slBytes += ptc->tc_slHeld.load(std::memory_order_relaxed);
  }
}
