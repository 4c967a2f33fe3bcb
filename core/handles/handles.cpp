#include "core/handles/handles.h"

#include <atomic>
#include <cstdint>
#include <new>

#include "core/containers/index_hash_table.h"
#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/threads/mutex.h"

namespace {
const INDEX _ctPointerBuckets = 5000;
const INDEX _iPointerFirstFactor = 5;  // 25,000 nodes at first
const INDEX _iPointerGrowFactor = 2;   // then 10,000 at a time
const INDEX _iChunkBits = 12;          // 4,096 slots a chunk
const INDEX _ctChunkSlots = INDEX(1) << _iChunkBits;
const INDEX _ctChunks = (HDL_INDEX_MASK >> _iChunkBits) + 1;
const INDEX _ctFreeStep = 256;
const INDEX _ctLogStep = 10000;
const SLONG _slLastReusedGeneration = HDL_GENERATION_RETIRED - 1;

// A slot is read without the mutex: a handle's look-up reads the generation,
// the object, and the generation again. A release gives the slot its next
// generation before the slot takes another object, so an object read between
// two equal generations is the one the handle names.
struct HandleSlot {
  std::atomic<SLONG> hs_slGeneration{0};
  std::atomic<void *> hs_pvObject{nullptr};  // null while the slot is free or reserved without an object
};

// The slots lie in chunks that never move and are never freed, and a slot is
// counted only once it is set up, so that look-ups need no lock while other
// threads add slots. The chunks and the count lie outside the table and are
// set up before anything runs, so that a look-up does not reach the table or
// pass the guard of its first use. Retired slots stay off the free list.
std::atomic<HandleSlot *> _apChunks[_ctChunks] = {};
std::atomic<INDEX> _ctSlots{0};

struct HandleTable {
  CStaticStackArray<INDEX> ht_aiFreeSlots;  // reused last in, first out
  CIndexHashTable ht_ihtPointers;           // pointer key -> slot index
  BOOL ht_bInitialised = FALSE;
  BOOL ht_bBusy = FALSE;  // a chunk of slots is being made
  INDEX ht_ctLogThreshold = _ctLogStep;
  CMutex ht_mxTable;
};

// Never destroyed: blocks freed while statics are destroyed still reach it.
HandleTable &GetTable(void) {
  alignas(HandleTable) static unsigned char aubStorage[sizeof(HandleTable)];
  static HandleTable *pht = new (aubStorage) HandleTable();
  return *pht;
}

// Only for a slot below the published count (or under the mutex).
HandleSlot &SlotAt(INDEX iSlot) {
  return _apChunks[iSlot >> _iChunkBits].load(std::memory_order_acquire)[iSlot & (_ctChunkSlots - 1)];
}
HandleSlot &SlotAt(const HandleTable &, INDEX iSlot) { return SlotAt(iSlot); }

// The pointer rotated right by 3 bits (heap blocks are aligned, so the low
// bits carry nothing), folded to the 32 bits that the hash nodes keep.
ULONG PointerKey(const void *pv) {
  const uint64_t u = reinterpret_cast<uintptr_t>(pv);
  return ULONG((u >> 3) | (u << 61));
}

ULONG MakeHandle(const HandleTable &ht, SLONG slSlot) {
  return ULONG(slSlot) | (ULONG(SlotAt(ht, slSlot).hs_slGeneration.load(std::memory_order_relaxed)) << HDL_INDEX_BITS);
}

// Under the table's mutex.
void InitLocked(HandleTable &ht) {
  if (ht.ht_bInitialised) return;
  ht.ht_ihtPointers.Init(_ctPointerBuckets, _iPointerFirstFactor, _iPointerGrowFactor);
  ht.ht_aiFreeSlots.SetGrowStep(_ctFreeStep);
  ht.ht_bInitialised = TRUE;
}

// Under the table's mutex: a new slot at the end, its chunk made first when
// it starts one. While the heap gives the chunk it may free blocks, and their
// releases must not touch the table meanwhile.
SLONG AppendSlotLocked(HandleTable &ht) {
  const INDEX iSlot = _ctSlots.load(std::memory_order_relaxed);
  std::atomic<HandleSlot *> &aChunk = _apChunks[iSlot >> _iChunkBits];
  if (aChunk.load(std::memory_order_relaxed) == nullptr) {
    ht.ht_bBusy = TRUE;
    void *pv = memAllocateArray(sizeof(HandleSlot) * size_t(_ctChunkSlots), _ctChunkSlots, nullptr);
    ht.ht_bBusy = FALSE;
    aChunk.store(new (pv) HandleSlot[_ctChunkSlots], std::memory_order_release);
  }
  // Counted last: a look-up that sees the count sees the slot set up.
  _ctSlots.store(iSlot + 1, std::memory_order_release);
  return iSlot;
}

// Under the table's mutex: the last released slot, else a new one.
SLONG GrabSlotLocked(HandleTable &ht) {
  const INDEX ctFree = ht.ht_aiFreeSlots.Count();
  if (ctFree == 0) return AppendSlotLocked(ht);
  const INDEX iSlot = ht.ht_aiFreeSlots[ctFree - 1];
  ht.ht_aiFreeSlots.RemoveAt(ctFree - 1);
  return iSlot;
}

// Under the table's mutex: a free slot, or -1 when every index is spent.
// Sets ctToLog to the slot count to report, or leaves it at 0.
SLONG TakeSlotLocked(HandleTable &ht, INDEX &ctToLog) {
  if (_ctSlots.load(std::memory_order_relaxed) == 0) AppendSlotLocked(ht);  // slot 0 stands for the null handle
  if (ht.ht_aiFreeSlots.Count() > 0) return GrabSlotLocked(ht);
  const INDEX ctBefore = _ctSlots.load(std::memory_order_relaxed);
  if (CODEGUARD_FAILS(ctBefore <= HDL_INDEX_MASK)) return -1;
  AppendSlotLocked(ht);
  if (ctBefore > ht.ht_ctLogThreshold) {
    ctToLog = ctBefore + 1;
    ht.ht_ctLogThreshold += _ctLogStep;
  }
  return ctBefore;
}

void LogHandleCount(INDEX ctSlots) { conLog("Number of handles used: %1\n", ctSlots); }

SLONG FindSlotLocked(HandleTable &ht, const void *pvObject) {
  return ht.ht_ihtPointers.Find(PointerKey(pvObject), [&ht, pvObject](INDEX slSlot) {
    return SlotAt(ht, slSlot).hs_pvObject.load(std::memory_order_relaxed) == pvObject;
  });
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
      SlotAt(ht, slSlot).hs_pvObject.store(pvObject, std::memory_order_release);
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
  const INDEX iSlot = INDEX(ulHandle & HDL_INDEX_MASK);
  const SLONG slGeneration = SLONG(ulHandle >> HDL_INDEX_BITS);
  if (iSlot >= _ctSlots.load(std::memory_order_acquire)) return nullptr;
  const HandleSlot &hs = SlotAt(iSlot);
  if (hs.hs_slGeneration.load(std::memory_order_acquire) != slGeneration) return nullptr;
  void *pvObject = hs.hs_pvObject.load(std::memory_order_acquire);
  // The slot released and given to another object meanwhile has moved on
  // to a later generation before it took that object.
  if (hs.hs_slGeneration.load(std::memory_order_acquire) != slGeneration) return nullptr;
  return pvObject;
}

void hdlReleasePointer(void *pvObject) {
  if (pvObject == nullptr) return;
  HandleTable &ht = GetTable();
  CMutexLocker ml(&ht.ht_mxTable, TRUE);
  if (!ht.ht_bInitialised || ht.ht_bBusy) return;
  const SLONG slSlot = FindSlotLocked(ht, pvObject);
  if (slSlot < 0) return;
  ht.ht_ihtPointers.Remove(slSlot, PointerKey(pvObject));
  HandleSlot &hs = SlotAt(ht, slSlot);
  const SLONG slGeneration = hs.hs_slGeneration.load(std::memory_order_relaxed);
  hs.hs_slGeneration.store(slGeneration < _slLastReusedGeneration ? slGeneration + 1 : SLONG(HDL_GENERATION_RETIRED),
                           std::memory_order_release);
  hs.hs_pvObject.store(nullptr, std::memory_order_release);
  if (slGeneration < _slLastReusedGeneration) ht.ht_aiFreeSlots.Push(slSlot);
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
    ctSlots = _ctSlots.load(std::memory_order_relaxed);
  }
  LogHandleCount(ctSlots);
}

ULONG hdlHashHandle(ULONG ulHandle) {
  const ULONG ulIndex = ulHandle & HDL_INDEX_MASK;
  const ULONG ulGeneration = ulHandle >> HDL_INDEX_BITS;
  return ((ulIndex * 33u) ^ (ulGeneration * 107u)) * 137u;
}
