#include "core/memory/memory.h"

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/format/translate.h"
#include "core/log/fatal.h"
#include "core/memory/heap.h"
#include "core/memory/memory_cache.h"
#include "core/memory/memory_tally.h"
#include "core/memory/memory_thread.h"
#include "core/meta/types/data_type.h"
#include "core/objects/object.h"
#include "core/threads/mutex.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

static_assert(MEM_HANDLE_FLAG == HEAP_HANDLE_FLAG);

namespace {

// The tallies change only under the allocation mutex. The blocks that go
// through the thread caches are booked by the caches
// (core/memory/memory_cache.h), whose delta readers add to ms_slAllocated.
struct MemState {
  SQUAD ms_slAllocated;
  SQUAD ms_slExternal;
  SQUAD ms_slExternalSlack;
};
constinit MemState mem_st = {0, 0, 0};

const char *const mem_strNotEnough = "Not enough memory (%1 bytes needed)!";
const char *const mem_strNotEnoughKeyed = "ZODUMemory.NotEnough01=Not enough memory (%1 bytes needed)!";

// Built in place and never destroyed: allocation happens during the
// construction and destruction of global objects.
inline CMutex &AllocationMutex(void) {
  alignas(CMutex) static unsigned char s_aubMutex[sizeof(CMutex)];
  static CMutex *s_pmx = new (s_aubMutex) CMutex;
  return *s_pmx;
}

// Holds the allocation mutex for a scope, or until Release: the out-of-memory
// path lets it go first, since the fatal error takes the console mutex, which
// a printing thread holds while it waits here to allocate.
class CAllocationLock {
public:
  CMutex &al_mx;
  BOOL al_bHeld = TRUE;
  CAllocationLock() : al_mx(AllocationMutex()) { al_mx.Lock(); }
  ~CAllocationLock() { Release(); }
  void Release(void) {
    if (!al_bHeld) return;
    al_bHeld = FALSE;
    al_mx.Unlock();
  }
  CAllocationLock(const CAllocationLock &) = delete;
  CAllocationLock &operator=(const CAllocationLock &) = delete;
};

// Formats the message with the size in place of "%1" into a stack buffer:
// nothing may be allocated while memory is out.
[[noreturn]] void FatalNotEnough(const char *strTemplate, size_t size) {
  char achNumber[24];
  INDEX ctDigits = 0;
  do {
    achNumber[ctDigits++] = char('0' + size % 10);
    size /= 10;
  } while (size != 0);

  char achMessage[256];
  size_t iOut = 0;
  const size_t ctRoom = sizeof(achMessage) - 1;
  for (const char *pch = strTemplate; *pch != 0 && iOut < ctRoom; pch++) {
    if (pch[0] == '%' && pch[1] == '1') {
      while (ctDigits > 0 && iOut < ctRoom) achMessage[iOut++] = achNumber[--ctDigits];
      pch++;
    } else {
      achMessage[iOut++] = *pch;
    }
  }
  achMessage[iOut] = 0;
  conFatalErrorText(achMessage);
}

[[noreturn]] void DefaultOutOfMemory(size_t size) { FatalNotEnough(mem_strNotEnough, size); }

[[noreturn]] void OutOfMemory(size_t size) {
  if (mem_pfOutOfMemory != nullptr) mem_pfOutOfMemory(size);
  FatalNotEnough(mem_strNotEnough, size);
}

inline size_t &Header(void *pvBlock) { return heapChunkHeader(pvBlock); }

// Books an allocation (slSign 1) or a free (slSign -1) of one object
// (bArray FALSE, ctElements 1) or of an array, in the calling thread's cells
// of the type (core/memory/memory_tally.h); untyped charges go to the untyped
// cells, which the "Unknown" type reads once it exists.
[[gnu::always_inline]] inline void Book(CDataType *pdt, SLONG slSign, BOOL bArray, INDEX ctElements, size_t slUsable) {
  const SLONG ctArrays = bArray ? slSign : 0;
  const SLONG slBytes = SLONG(ULONG(slSign) * ULONG(slUsable));
  if (pdt != nullptr) {
    memTallyAdd(pdt->dt_mcMemory, slSign * ctElements, ctArrays, 1, slBytes);
  } else {
    memTallyAddUntyped(slSign * ctElements, ctArrays, 1, slBytes);
  }
}

// The usable size of a block in use, read without the allocation mutex.
inline size_t UsableInUse(const void *pvBlock) { return heapUsableSizeInUse(heapLoadHeader(pvBlock)); }

// Under the allocation mutex, which a failure lets go before it reports.
// The calling thread's cached blocks go back to the heap before it gives up.
void *HeapAllocateLocked(CAllocationLock &al, size_t size) {
  void *pv = heapAlloc(size);
  if (pv == nullptr) {
    memCacheReturnOwnLocked();
    pv = heapAlloc(size);
  }
  if (pv == nullptr) {
    al.Release();
    OutOfMemory(size);
  }
  Header(pv) &= ~MEM_HANDLE_FLAG;
  mem_st.ms_slAllocated += SQUAD(heapUsableSizeInUse(Header(pv)));
  return pv;
}

// Under the allocation mutex, held once by the caller. The block's weak
// handle is released with the mutex let go, since the handle table allocates
// under its own mutex.
void ReleaseHandleUnlocked(CMutex &mx, void *pvBlock) {
  if ((Header(pvBlock) & MEM_HANDLE_FLAG) == 0) return;
  mx.Unlock();
  hdlReleasePointer(pvBlock);
  mx.Lock();
}

// Under the allocation mutex, held once by the caller.
void FreeLocked(CMutex &mx, void *pvBlock) {
  ReleaseHandleUnlocked(mx, pvBlock);
  mem_st.ms_slAllocated -= SQUAD(heapUsableSize(pvBlock));
  heapFree(pvBlock);
}

// The C runtime heap, for threads whose heap switch is on.
void *RuntimeAllocate(size_t size) {
  void *pv = std::malloc(size != 0 ? size : 1);
  if (pv == nullptr) OutOfMemory(size);
  return pv;
}

inline BOOL HeapSwitchOn(void) { return mem_trThread.mtr_bHeapSwitch; }

INDEX CheckedCount(INDEX ctElements) {
  if (CODEGUARD_FAILS(ctElements >= 0)) return 0;
  return ctElements;
}

}  // namespace

MemOutOfMemoryCallback mem_pfOutOfMemory = DefaultOutOfMemory;

CMutex &memGetAllocationMutex(void) { return AllocationMutex(); }

// ---- allocation

namespace {

// The locked path of an allocation that the thread's cache could not serve;
// it also refills the cache's class of that size.
__attribute__((noinline)) void *HeapAllocateMissed(size_t size) {
  CAllocationLock al;
  void *pv = HeapAllocateLocked(al, size);
  memCacheRefillLocked(size);
  return pv;
}

// The calling thread's cache first; on a miss the locked path.
[[gnu::always_inline]] inline void *HeapAllocate(size_t size) {
  if (void *pv = memCacheAllocate(size)) return pv;
  return HeapAllocateMissed(size);
}

}  // namespace

void *memHeapAllocate(size_t size) { return HeapAllocate(size); }

void *memAllocateRaw(size_t size) { return HeapAllocate(size); }

namespace {

[[gnu::always_inline]] inline void *AllocateTyped(size_t size, CDataType *pdt) {
  void *pv = HeapAllocate(size);
  Book(pdt, 1, FALSE, 1, UsableInUse(pv));
  return pv;
}

}  // namespace

void *memAllocateTyped(size_t size, CDataType *pdt) { return AllocateTyped(size, pdt); }

void *memAllocateArrayTyped(size_t size, INDEX ctElements, CDataType *pdt) {
  ctElements = CheckedCount(ctElements);
  void *pv = memHeapAllocate(size);
  Book(pdt, 1, TRUE, ctElements, UsableInUse(pv));
  return pv;
}

void *memAllocate(size_t size, CDataType *pdt) {
  if (HeapSwitchOn()) return RuntimeAllocate(size);
  return AllocateTyped(size, pdt);
}

void *memAllocateArray(size_t size, INDEX ctElements, CDataType *pdt) {
  if (HeapSwitchOn()) return RuntimeAllocate(size);
  if (size > SIZE_MAX - MEM_ARRAY_HEADER) OutOfMemory(size);
  ctElements = CheckedCount(ctElements);
  UBYTE *pubBlock = static_cast<UBYTE *>(memAllocateArrayTyped(size + MEM_ARRAY_HEADER, ctElements, pdt));
  UBYTE *pubElements = pubBlock + MEM_ARRAY_HEADER;
  memArrayWord(pubElements) = MEM_ARRAY_FLAG | ULONG(ctElements);
  return pubElements;
}

void *memAllocateUntracked(size_t size) {
  if (HeapSwitchOn()) return RuntimeAllocate(size);
  return memHeapAllocate(size);
}

void *memReallocateRaw(void *pvBlock, size_t sizeNew) {
  if (pvBlock == nullptr) return memHeapAllocate(sizeNew);
  CAllocationLock al;
  const size_t slOld = heapUsableSize(pvBlock);
  // Same size: the block stays, and so does its weak handle.
  if (sizeNew == slOld) return pvBlock;
  ReleaseHandleUnlocked(al.al_mx, pvBlock);
  mem_st.ms_slAllocated -= SQUAD(slOld);
  void *pvNew = heapRealloc(pvBlock, sizeNew);
  if (pvNew == nullptr) {
    al.Release();
    FatalNotEnough(strTranslate(mem_strNotEnoughKeyed), sizeNew);
  }
  Header(pvNew) &= ~MEM_HANDLE_FLAG;
  mem_st.ms_slAllocated += SQUAD(heapUsableSize(pvNew));
  return pvNew;
}

// ---- freeing

// A block without a weak handle goes into the calling thread's cache; the
// others, and those too large for it, take the locked path.
void memFreeRaw(void *pvBlock) {
  if (pvBlock == nullptr) return;
  if (memCacheFree(pvBlock, heapLoadHeader(pvBlock))) return;
  CAllocationLock al;
  FreeLocked(al.al_mx, pvBlock);
}

namespace {

// memFreeRaw for a block whose size word the caller read already.
[[gnu::always_inline]] inline void FreeWithHeader(void *pvBlock, size_t slHeader) {
  if (memCacheFree(pvBlock, slHeader)) return;
  CAllocationLock al;
  FreeLocked(al.al_mx, pvBlock);
}

}  // namespace

void memFreeTyped(void *pvBlock, CDataType *pdt) {
  if (pvBlock == nullptr) return;
  const size_t slHeader = heapLoadHeader(pvBlock);
  Book(pdt, -1, FALSE, 1, heapUsableSizeInUse(slHeader));
  FreeWithHeader(pvBlock, slHeader);
}

void memFreeArrayTyped(void *pvBlock, CDataType *pdt, INDEX ctElements) {
  if (pvBlock == nullptr) return;
  ctElements = CheckedCount(ctElements);
  const size_t slHeader = heapLoadHeader(pvBlock);
  Book(pdt, -1, TRUE, ctElements, heapUsableSizeInUse(slHeader));
  FreeWithHeader(pvBlock, slHeader);
}

void memFree(void *pvBlock) {
  if (pvBlock == nullptr) return;
  if (HeapSwitchOn()) {
    std::free(pvBlock);
    return;
  }
  memFreeRaw(pvBlock);
}

void memFreeArray(void *pvElements) {
  if (pvElements == nullptr) return;
  if (HeapSwitchOn()) {
    std::free(pvElements);
    return;
  }
  // Given the address after a count word, or the caller's count or a plain
  // block, whose word in front has bit 31 clear.
  UBYTE *pubBlock = static_cast<UBYTE *>(pvElements);
  if (memArrayWord(pubBlock) & MEM_ARRAY_FLAG) pubBlock -= MEM_ARRAY_HEADER;
  memFreeRaw(pubBlock);
}

void memAccountFree(void *pvObject, CDataType *pdt) {
  if (pvObject == nullptr || HeapSwitchOn()) return;
  Book(pdt, -1, FALSE, 1, UsableInUse(pvObject));
}

void memAccountFreeArray(void *pvElements, CDataType *pdt) {
  if (pvElements == nullptr || HeapSwitchOn()) return;
  // Given the elements: the word in front is the count word, or the caller's
  // own count with the count word one header further back.
  UBYTE *pubAfterCount = static_cast<UBYTE *>(pvElements);
  if ((memArrayWord(pubAfterCount) & MEM_ARRAY_FLAG) == 0) pubAfterCount -= MEM_ARRAY_HEADER;
  const INDEX ctElements = INDEX(memArrayWord(pubAfterCount) & MEM_ARRAY_COUNT_MASK);
  void *pvBlock = pubAfterCount - MEM_ARRAY_HEADER;
  Book(pdt, -1, TRUE, ctElements, UsableInUse(pvBlock));
}

void memDeleteObject(CObject *pobj) {
  if (pobj == nullptr) return;
  memAccountFree(pobj, pobj->mdGetDataType());
  delete pobj;
}

// ---- bookkeeping

void memAdjustTally(SQUAD slSize, SQUAD slGranularity) {
  if (slSize == 0) return;
  if (CODEGUARD_FAILS(slGranularity > 0 && (slGranularity & (slGranularity - 1)) == 0)) return;
  const UQUAD ulMagnitude = slSize < 0 ? UQUAD(0) - UQUAD(slSize) : UQUAD(slSize);
  const UQUAD ulMask = UQUAD(slGranularity) - 1;
  const UQUAD ulRounded = (ulMagnitude + ulMask) & ~ulMask;
  const SQUAD slSign = slSize < 0 ? -1 : 1;
  CAllocationLock al;
  mem_st.ms_slExternal += slSign * SQUAD(ulRounded);
  mem_st.ms_slExternalSlack += slSign * SQUAD(ulRounded - ulMagnitude);
}

// The chunks that the thread caches hold are in use to the heap, as its fast
// bins' are; they count as fast-bin chunks and free bytes, as those do.
MemStatistics memGetStatistics(void) {
  CAllocationLock al;
  const HeapInfo hi = heapInfo();
  size_t ctCached, slCached;
  memCacheHeld(ctCached, slCached);
  MemStatistics ms;
  ms.ms_slSbrkBytes = hi.hi_slSbrkBytes;
  ms.ms_ctFreeChunks = hi.hi_ctFreeChunks;
  ms.ms_ctFastChunks = hi.hi_ctFastChunks + ctCached;
  ms.ms_ctMapped = hi.hi_ctMapped;
  ms.ms_slMappedBytes = hi.hi_slMappedBytes;
  ms.ms_slMaxTotal = hi.hi_slMaxTotal;
  ms.ms_slFastBytes = hi.hi_slFastBytes + slCached;
  ms.ms_slUsedBytes = hi.hi_slUsedBytes - slCached;
  ms.ms_slFreeBytes = hi.hi_slFreeBytes + slCached;
  ms.ms_slTopBytes = hi.hi_slTopBytes;
  ms.ms_slAllocated = mem_st.ms_slAllocated + memCacheAllocatedDelta();
  ms.ms_slExternal = mem_st.ms_slExternal;
  return ms;
}

MemTallies memGetTallies(void) {
  CAllocationLock al;
  return MemTallies{mem_st.ms_slAllocated + memCacheAllocatedDelta(), mem_st.ms_slExternal, mem_st.ms_slExternalSlack};
}

CDataTypeMemory memGetPendingUntyped(void) { return memTallyPending(); }

void memSetUnknownType(CDataType *pdt) { memTallySetUnknown(pdt != nullptr ? &pdt->dt_mcMemory : nullptr); }

// The heap rewrites header words of neighbouring chunks under the allocation
// mutex; the handle flag shares those words, so it changes only under it too.
BOOL memHasHandleFlag(const void *pvBlock) {
  if (pvBlock == nullptr) return FALSE;
  CAllocationLock al;
  return (Header(const_cast<void *>(pvBlock)) & MEM_HANDLE_FLAG) ? TRUE : FALSE;
}

CDataTypeMemory memReadCounters(const CDataTypeMemory &mc) { return mc; }

void memMoveUntypedCharges(CDataType *pdt, SLONG ctLive, SLONG slBytes) {
  if (CODEGUARD_FAILS(pdt != nullptr)) return;
  memTallyMoveUntyped(pdt->dt_mcMemory, ctLive, slBytes);
}

BOOL memIsHeapBlock(const void *pvBlock) {
  if (pvBlock == nullptr) return FALSE;
  CAllocationLock al;
  return heapIsBlockStart(pvBlock) ? TRUE : FALSE;
}

void memSetHandleFlag(void *pvBlock) {
  if (pvBlock == nullptr) return;
  CAllocationLock al;
  Header(pvBlock) |= MEM_HANDLE_FLAG;
}

void memClearHandleFlag(void *pvBlock) {
  if (pvBlock == nullptr) return;
  CAllocationLock al;
  Header(pvBlock) &= ~MEM_HANDLE_FLAG;
}

BOOL memCheckMemory(void) { return TRUE; }
