#include "core/memory/memory.h"

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/format/translate.h"
#include "core/log/fatal.h"
#include "core/memory/heap.h"
#include "core/memory/memory_thread.h"
#include "core/meta/types/data_type.h"
#include "core/objects/object.h"
#include "core/threads/mutex.h"

#include <cstdint>
#include <cstdlib>
#include <new>

static_assert(MEM_HANDLE_FLAG == HEAP_HANDLE_FLAG);

namespace {

// Everything below changes only under the allocation mutex.
struct MemState {
  SQUAD ms_slAllocated;
  SQUAD ms_slExternal;
  SQUAD ms_slExternalSlack;
  CDataTypeMemory ms_mcPending;   // untyped charges until the "Unknown" type exists
  CDataType *ms_pdtUnknown;
};
constinit MemState mem_st = {0, 0, 0, {}, nullptr};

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

[[noreturn]] void DefaultOutOfMemory(size_t size) {
  FatalNotEnough(mem_strNotEnough, size);
}

[[noreturn]] void OutOfMemory(size_t size) {
  if (mem_pfOutOfMemory != nullptr) mem_pfOutOfMemory(size);
  FatalNotEnough(mem_strNotEnough, size);
}

inline size_t &Header(void *pvBlock) {
  return heapChunkHeader(pvBlock);
}

// The counters that a charge against the type goes to. Untyped charges go to
// the "Unknown" type once it exists, after the pending ones are moved there.
CDataTypeMemory &Counters(CDataType *pdt) {
  if (pdt != nullptr) return pdt->dt_mcMemory;
  if (mem_st.ms_pdtUnknown == nullptr) return mem_st.ms_mcPending;
  CDataTypeMemory &mcUnknown = mem_st.ms_pdtUnknown->dt_mcMemory;
  CDataTypeMemory &mcPending = mem_st.ms_mcPending;
  mcUnknown.dtm_ctLive += mcPending.dtm_ctLive;
  mcUnknown.dtm_ctArrays += mcPending.dtm_ctArrays;
  mcUnknown.dtm_ctChanges += mcPending.dtm_ctChanges;
  mcUnknown.dtm_slBytes += mcPending.dtm_slBytes;
  mcPending = CDataTypeMemory();
  return mcUnknown;
}

// Books an allocation (slSign 1) or a free (slSign -1) of one object
// (bArray FALSE, ctElements 1) or of an array. The counters wrap like the
// 32-bit words they are.
void Book(CDataType *pdt, SLONG slSign, BOOL bArray, INDEX ctElements, size_t slUsable) {
  CDataTypeMemory &mc = Counters(pdt);
  mc.dtm_ctLive += slSign * ctElements;
  if (bArray) mc.dtm_ctArrays += slSign;
  mc.dtm_ctChanges += 1;
  mc.dtm_slBytes += slSign * SLONG(ULONG(slUsable));
}

// Under the allocation mutex, which a failure lets go before it reports.
void *HeapAllocateLocked(CAllocationLock &al, size_t size) {
  void *pv = heapAlloc(size);
  if (pv == nullptr) {
    al.Release();
    OutOfMemory(size);
  }
  Header(pv) &= ~MEM_HANDLE_FLAG;
  mem_st.ms_slAllocated += SQUAD(heapUsableSize(pv));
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

inline BOOL HeapSwitchOn(void) {
  return mem_trThread.mtr_bHeapSwitch;
}

INDEX CheckedCount(INDEX ctElements) {
  if (CODEGUARD_FAILS(ctElements >= 0)) return 0;
  return ctElements;
}

}  // namespace

MemOutOfMemoryCallback mem_pfOutOfMemory = DefaultOutOfMemory;

CMutex &memGetAllocationMutex(void) {
  return AllocationMutex();
}

// ---- allocation

void *memHeapAllocate(size_t size) {
  CAllocationLock al;
  return HeapAllocateLocked(al, size);
}

void *memAllocateRaw(size_t size) {
  return memHeapAllocate(size);
}

void *memAllocateTyped(size_t size, CDataType *pdt) {
  CAllocationLock al;
  void *pv = HeapAllocateLocked(al, size);
  Book(pdt, 1, FALSE, 1, heapUsableSize(pv));
  return pv;
}

void *memAllocateArrayTyped(size_t size, INDEX ctElements, CDataType *pdt) {
  ctElements = CheckedCount(ctElements);
  CAllocationLock al;
  void *pv = HeapAllocateLocked(al, size);
  Book(pdt, 1, TRUE, ctElements, heapUsableSize(pv));
  return pv;
}

void *memAllocate(size_t size, CDataType *pdt) {
  if (HeapSwitchOn()) return RuntimeAllocate(size);
  return memAllocateTyped(size, pdt);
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

void memFreeRaw(void *pvBlock) {
  if (pvBlock == nullptr) return;
  CAllocationLock al;
  FreeLocked(al.al_mx, pvBlock);
}

void memFreeTyped(void *pvBlock, CDataType *pdt) {
  if (pvBlock == nullptr) return;
  CAllocationLock al;
  Book(pdt, -1, FALSE, 1, heapUsableSize(pvBlock));
  FreeLocked(al.al_mx, pvBlock);
}

void memFreeArrayTyped(void *pvBlock, CDataType *pdt, INDEX ctElements) {
  if (pvBlock == nullptr) return;
  ctElements = CheckedCount(ctElements);
  CAllocationLock al;
  Book(pdt, -1, TRUE, ctElements, heapUsableSize(pvBlock));
  FreeLocked(al.al_mx, pvBlock);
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
  CAllocationLock al;
  Book(pdt, -1, FALSE, 1, heapUsableSize(pvObject));
}

void memAccountFreeArray(void *pvElements, CDataType *pdt) {
  if (pvElements == nullptr || HeapSwitchOn()) return;
  // Given the elements: the word in front is the count word, or the caller's
  // own count with the count word one header further back.
  UBYTE *pubAfterCount = static_cast<UBYTE *>(pvElements);
  if ((memArrayWord(pubAfterCount) & MEM_ARRAY_FLAG) == 0) pubAfterCount -= MEM_ARRAY_HEADER;
  const INDEX ctElements = INDEX(memArrayWord(pubAfterCount) & MEM_ARRAY_COUNT_MASK);
  void *pvBlock = pubAfterCount - MEM_ARRAY_HEADER;
  CAllocationLock al;
  Book(pdt, -1, TRUE, ctElements, heapUsableSize(pvBlock));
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

MemStatistics memGetStatistics(void) {
  CAllocationLock al;
  const HeapInfo hi = heapInfo();
  MemStatistics ms;
  ms.ms_slSbrkBytes = hi.hi_slSbrkBytes;
  ms.ms_ctFreeChunks = hi.hi_ctFreeChunks;
  ms.ms_ctFastChunks = hi.hi_ctFastChunks;
  ms.ms_ctMapped = hi.hi_ctMapped;
  ms.ms_slMappedBytes = hi.hi_slMappedBytes;
  ms.ms_slMaxTotal = hi.hi_slMaxTotal;
  ms.ms_slFastBytes = hi.hi_slFastBytes;
  ms.ms_slUsedBytes = hi.hi_slUsedBytes;
  ms.ms_slFreeBytes = hi.hi_slFreeBytes;
  ms.ms_slTopBytes = hi.hi_slTopBytes;
  ms.ms_slAllocated = mem_st.ms_slAllocated;
  ms.ms_slExternal = mem_st.ms_slExternal;
  return ms;
}

MemTallies memGetTallies(void) {
  CAllocationLock al;
  return MemTallies{mem_st.ms_slAllocated, mem_st.ms_slExternal, mem_st.ms_slExternalSlack};
}

CDataTypeMemory memGetPendingUntyped(void) {
  CAllocationLock al;
  return mem_st.ms_mcPending;
}

void memSetUnknownType(CDataType *pdt) {
  CAllocationLock al;
  mem_st.ms_pdtUnknown = pdt;
}

size_t memGetUsableSize(const void *pvBlock) {
  if (pvBlock == nullptr) return 0;
  CAllocationLock al;
  return heapUsableSize(pvBlock);
}

// The heap rewrites header words of neighbouring chunks under the allocation
// mutex; the handle flag shares those words, so it changes only under it too.
BOOL memHasHandleFlag(const void *pvBlock) {
  if (pvBlock == nullptr) return FALSE;
  CAllocationLock al;
  return (Header(const_cast<void *>(pvBlock)) & MEM_HANDLE_FLAG) ? TRUE : FALSE;
}

void memMoveUntypedCharges(CDataType *pdt, SLONG ctLive, SLONG slBytes) {
  if (CODEGUARD_FAILS(pdt != nullptr)) return;
  CAllocationLock al;
  CDataTypeMemory &mcFrom = Counters(nullptr);
  mcFrom.dtm_ctLive -= ctLive;
  mcFrom.dtm_slBytes -= slBytes;
  pdt->dt_mcMemory.dtm_ctLive += ctLive;
  pdt->dt_mcMemory.dtm_slBytes += slBytes;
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

BOOL memCheckMemory(void) {
  return TRUE;
}
