#include "core/handles/handles.h"

#include <cstdint>
#include <new>

#include "core/containers/index_hash_table.h"
#include "core/containers/slot_table.h"
#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/threads/mutex.h"

namespace {
const INDEX _ctPointerBuckets = 5000;
const INDEX _iPointerFirstFactor = 5;  // 25,000 nodes at first
const INDEX _iPointerGrowFactor = 2;   // then 10,000 at a time
const INDEX _ctSlotStep = 340;
const INDEX _ctFreeStep = 256;
const INDEX _ctLogStep = 10000;
const SLONG _slLastReusedGeneration = HDL_GENERATION_RETIRED - 1;

struct HandleSlot {
  SLONG hs_slGeneration;
  void *hs_pvObject;  // null while the slot is free or reserved without an object
};

struct HandleTable {
  CSlotTable<HandleSlot> ht_stSlots;  // retired slots stay off the free list
  CIndexHashTable ht_ihtPointers;     // pointer key -> slot index
  BOOL ht_bInitialised = FALSE;
  BOOL ht_bBusy = FALSE;  // the slot array is growing
  INDEX ht_ctLogThreshold = _ctLogStep;
  CMutex ht_mxTable;
};

// Never destroyed: blocks freed while statics are destroyed still reach it.
HandleTable &GetTable(void) {
  alignas(HandleTable) static unsigned char aubStorage[sizeof(HandleTable)];
  static HandleTable *pht = new (aubStorage) HandleTable();
  return *pht;
}

// The pointer rotated right by 3 bits (heap blocks are aligned, so the low
// bits carry nothing), folded to the 32 bits that the hash nodes keep.
ULONG PointerKey(const void *pv) {
  const uint64_t u = reinterpret_cast<uintptr_t>(pv);
  return ULONG((u >> 3) | (u << 61));
}

ULONG MakeHandle(const HandleTable &ht, SLONG slSlot) {
  return ULONG(slSlot) | (ULONG(ht.ht_stSlots[slSlot].hs_slGeneration) << HDL_INDEX_BITS);
}

// Under the table's mutex.
void InitLocked(HandleTable &ht) {
  if (ht.ht_bInitialised) return;
  ht.ht_ihtPointers.Init(_ctPointerBuckets, _iPointerFirstFactor, _iPointerGrowFactor);
  ht.ht_stSlots.st_aiFreeSlots.SetGrowStep(_ctFreeStep);
  ht.ht_stSlots.st_aSlots.SetGrowStep(_ctSlotStep);
  ht.ht_bInitialised = TRUE;
}

// Under the table's mutex. While the slots grow the heap may free blocks,
// and their releases must not touch the table meanwhile.
SLONG GrabSlotLocked(HandleTable &ht) {
  ht.ht_bBusy = TRUE;
  const SLONG slSlot = ht.ht_stSlots.TakeSlot(HandleSlot{0, nullptr});
  ht.ht_bBusy = FALSE;
  return slSlot;
}

// Under the table's mutex: a free slot, or -1 when every index is spent.
// Sets ctToLog to the slot count to report, or leaves it at 0.
SLONG TakeSlotLocked(HandleTable &ht, INDEX &ctToLog) {
  if (ht.ht_stSlots.Count() == 0) GrabSlotLocked(ht);  // slot 0 stands for the null handle
  if (ht.ht_stSlots.CountFree() > 0) return GrabSlotLocked(ht);
  const INDEX ctBefore = ht.ht_stSlots.Count();
  if (CODEGUARD_FAILS(ctBefore <= HDL_INDEX_MASK)) return -1;
  GrabSlotLocked(ht);
  if (ctBefore > ht.ht_ctLogThreshold) {
    ctToLog = ht.ht_stSlots.Count();
    ht.ht_ctLogThreshold += _ctLogStep;
  }
  return ctBefore;
}

void LogHandleCount(INDEX ctSlots) { conLog("Number of handles used: %1\n", ctSlots); }

SLONG FindSlotLocked(HandleTable &ht, const void *pvObject) {
  return ht.ht_ihtPointers.Find(
      PointerKey(pvObject), [&ht, pvObject](INDEX slSlot) { return ht.ht_stSlots[slSlot].hs_pvObject == pvObject; });
}

// Takes a slot for the object (null: a slot reserved without one) under the
// locker's mutex, and lets the mutex go before logging.
ULONG NewHandle(HandleTable &ht, CMutexLocker &ml, void *pvObject) {
  INDEX ctToLog = 0;
  const SLONG slSlot = TakeSlotLocked(ht, ctToLog);
  ULONG ulHandle = 0;
  if (slSlot >= 0) {
    if (pvObject != nullptr) {
      memSetHandleFlag(pvObject);
      ht.ht_stSlots[slSlot].hs_pvObject = pvObject;
      ht.ht_ihtPointers.Insert(slSlot, PointerKey(pvObject));
    }
    ulHandle = MakeHandle(ht, slSlot);
  }
  ml.Unlock();
  if (ctToLog > 0) LogHandleCount(ctToLog);
  return ulHandle;
}
}  // namespace

void hdlInitHandleTable(void) {
  HandleTable &ht = GetTable();
  CMutexLocker ml(&ht.ht_mxTable, TRUE);
  InitLocked(ht);
}

ULONG hdlPointerToHandle(void *pvObject) {
  if (pvObject == nullptr) return 0;
  HandleTable &ht = GetTable();
  CMutexLocker ml(&ht.ht_mxTable, TRUE);
  InitLocked(ht);
  const SLONG slFound = FindSlotLocked(ht, pvObject);
  if (slFound >= 0) return MakeHandle(ht, slFound);
  // The handle flag lives in the heap's header word in front of the block:
  // for anything else that word belongs to a neighbour.
  if (!memIsHeapBlock(pvObject)) {
    ml.Unlock();
    (void)CODEGUARD_FAILS(false);
    return 0;
  }
  return NewHandle(ht, ml, pvObject);
}

void *hdlHandleToPointer(ULONG ulHandle) {
  if (ulHandle == 0) return nullptr;
  HandleTable &ht = GetTable();
  const INDEX iSlot = INDEX(ulHandle & HDL_INDEX_MASK);
  const SLONG slGeneration = SLONG(ulHandle >> HDL_INDEX_BITS);
  CMutexLocker ml(&ht.ht_mxTable, TRUE);
  if (iSlot >= ht.ht_stSlots.Count()) return nullptr;
  const HandleSlot &hs = ht.ht_stSlots[iSlot];
  if (hs.hs_slGeneration != slGeneration) return nullptr;
  return hs.hs_pvObject;
}

void hdlReleasePointer(void *pvObject) {
  if (pvObject == nullptr) return;
  HandleTable &ht = GetTable();
  CMutexLocker ml(&ht.ht_mxTable, TRUE);
  if (!ht.ht_bInitialised || ht.ht_bBusy) return;
  const SLONG slSlot = FindSlotLocked(ht, pvObject);
  if (slSlot < 0) return;
  ht.ht_ihtPointers.Remove(slSlot, PointerKey(pvObject));
  HandleSlot &hs = ht.ht_stSlots[slSlot];
  hs.hs_pvObject = nullptr;
  if (hs.hs_slGeneration < _slLastReusedGeneration) {
    hs.hs_slGeneration++;
    ht.ht_stSlots.FreeSlot(slSlot);
  } else {
    hs.hs_slGeneration = HDL_GENERATION_RETIRED;
  }
}

ULONG hdlAllocateHandle(void) {
  HandleTable &ht = GetTable();
  CMutexLocker ml(&ht.ht_mxTable, TRUE);
  InitLocked(ht);
  return NewHandle(ht, ml, nullptr);
}

void hdlDumpHandleCount(void) {
  HandleTable &ht = GetTable();
  INDEX ctSlots;
  {
    CMutexLocker ml(&ht.ht_mxTable, TRUE);
    ctSlots = ht.ht_stSlots.Count();
  }
  LogHandleCount(ctSlots);
}

ULONG hdlHashHandle(ULONG ulHandle) {
  const ULONG ulIndex = ulHandle & HDL_INDEX_MASK;
  const ULONG ulGeneration = ulHandle >> HDL_INDEX_BITS;
  return ((ulIndex * 33u) ^ (ulGeneration * 107u)) * 137u;
}
