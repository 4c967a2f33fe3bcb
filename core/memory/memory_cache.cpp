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

// Under the allocation mutex.
struct McRegistry {
  MemThreadCache *mr_ptcFirst;
  // Usable bytes of the blocks the heap handed to the caches, less those
  // the caches gave back: they count as allocated, except those a cache
  // holds at the moment.
  SQUAD mr_slTaken;
};
constinit McRegistry mc_reg = {nullptr, 0};

enum McState : UBYTE { MCS_NONE, MCS_ACTIVE, MCS_ENDED };
constinit thread_local McState mc_eState = MCS_NONE;

constexpr size_t mcUsable(size_t slChunk) { return slChunk - HEAP_WORD; }

// Under the allocation mutex: the bin keeps ctKeep blocks, the others go
// back to the heap. Cached blocks have no handle.
void ReturnBlocksLocked(McBin &mb, int iClass, INDEX ctKeep) {
  while (mb.mb_ctBlocks.load(std::memory_order_relaxed) > ctKeep) {
    void *pv = mcPop(mb, iClass);
    mc_reg.mr_slTaken -= SQUAD(mcUsable(heapLoadHeader(pv) & ~HEAP_SIZE_FLAGS));
    heapFree(pv);
  }
}

void ReturnAllLocked(MemThreadCache *ptc) {
  for (int i = 0; i < MC_CLASSES; i++) ReturnBlocksLocked(ptc->tc_amb[i], i, 0);
}

// Gives the thread's blocks back when the thread ends; allocations after
// that (in later destructors) take the locked path.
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

// Under the allocation mutex: what one thread's cache holds, in chunks and
// their bytes.
void HeldLocked(const MemThreadCache *ptc, size_t &ctChunks, size_t &slBytes) {
  for (int i = 0; i < MC_CLASSES; i++) {
    const McBin &mb = ptc->tc_amb[i];
    const size_t ct = size_t(mb.mb_ctBlocks.load(std::memory_order_relaxed));
    ctChunks += ct;
    slBytes += i >= MC_EXACT_CLASSES ? mb.mb_slBytes.load(std::memory_order_relaxed) : ct * mcLowerBound(i);
  }
}

}  // namespace

constinit thread_local MemThreadCache *mc_ptcOwn = nullptr;

// The record comes from the C runtime heap: it must not show in the engine
// heap's statistics, and it outlives nothing it would have to be freed to.
MemThreadCache *memCacheStart(void) {
  if (mc_eState != MCS_NONE) return nullptr;
  void *pv = std::malloc(sizeof(MemThreadCache));
  if (pv == nullptr) return nullptr;  // no cache: everything takes the locked path
  auto *ptc = new (pv) MemThreadCache();
  // Classes below the smallest chunk are never used.
  for (int i = int(HEAP_MIN_CHUNK / HEAP_ALIGNMENT); i < MC_CLASSES; i++) ptc->tc_amb[i].mb_ctCapacity = mcCapacity(i);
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

void memCacheDrainHalf(MemThreadCache *ptc, McBin &mb) {
  const int iClass = int(&mb - ptc->tc_amb);
  CMutex &mx = memGetAllocationMutex();
  mx.Lock();
  ReturnBlocksLocked(mb, iClass, mb.mb_ctCapacity / 2);
  mx.Unlock();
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
  const INDEX ctHalf = mb.mb_ctCapacity / 2;
  const INDEX ctGoal = mb.mb_ctNextRefill != 0 ? mb.mb_ctNextRefill : MC_FIRST_REFILL;
  mb.mb_ctNextRefill = ctGoal < ctHalf / 2 ? 2 * ctGoal : ctHalf;
  INDEX ct = mb.mb_ctBlocks.load(std::memory_order_relaxed);
  if (ct >= ctGoal) return;
  // Most refills find the bins empty and cut their blocks from the top
  // chunk: all of those at once, then the rest one by one.
  void *apvRun[MC_MAX_BLOCKS];
  const size_t ctRun = heapCarveUnmappedRun(slRequest, apvRun, size_t(ctGoal - ct));
  SQUAD slTaken = 0;
  if (ctRun > 0) {
    // A run's chunks are all of the request's size, and so of one class:
    // they are linked in one pass and counted once.
    const size_t slChunk = heapChunkHeader(apvRun[0]) & ~HEAP_SIZE_FLAGS;
    const int iInto = mcFloorClass(slChunk);
    McBin &mbInto = ptc->tc_amb[iInto];
    void *pvFirst = mbInto.mb_pvFirst;
    for (size_t i = 0; i < ctRun; i++) {
      heapChunkHeader(apvRun[i]) &= ~HEAP_HANDLE_FLAG;
      *static_cast<void **>(apvRun[i]) = pvFirst;
      pvFirst = apvRun[i];
    }
    mbInto.mb_pvFirst = pvFirst;
    mcOwnerAdd(mbInto.mb_ctBlocks, INDEX(ctRun));
    if (iInto >= MC_EXACT_CLASSES) mcOwnerAdd(mbInto.mb_slBytes, slChunk * ctRun);
    slTaken += SQUAD(ctRun * mcUsable(slChunk));
  }
  for (ct += INDEX(ctRun); ct < ctGoal; ct++) {
    void *pv = heapAllocUnmapped(slRequest);
    if (pv == nullptr) break;
    size_t &slHeader = heapChunkHeader(pv);
    slHeader &= ~HEAP_HANDLE_FLAG;
    const size_t slChunk = slHeader & ~HEAP_SIZE_FLAGS;
    // A chunk of its own mapping, or one larger than cached: not for the bins.
    if ((slHeader & HEAP_MAPPED) != 0 || slChunk > MEM_CACHE_MAX_CHUNK) {
      heapFree(pv);
      break;
    }
    const int iInto = mcFloorClass(slChunk);
    mcPush(ptc->tc_amb[iInto], iInto, pv, slChunk);
    slTaken += SQUAD(mcUsable(slChunk));
  }
  mc_reg.mr_slTaken += slTaken;
}

void memCacheReturnOwnLocked(void) {
  if (mc_ptcOwn != nullptr) ReturnAllLocked(mc_ptcOwn);
}

SQUAD memCacheAllocatedDelta(void) {
  size_t ctChunks = 0, slBytes = 0;
  memCacheHeld(ctChunks, slBytes);
  return mc_reg.mr_slTaken - SQUAD(slBytes - ctChunks * HEAP_WORD);
}

void memCacheHeld(size_t &ctChunks, size_t &slBytes) {
  ctChunks = 0;
  slBytes = 0;
  for (const MemThreadCache *ptc = mc_reg.mr_ptcFirst; ptc != nullptr; ptc = ptc->tc_ptcNext) {
    HeldLocked(ptc, ctChunks, slBytes);
  }
}
