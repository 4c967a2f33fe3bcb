#include "core/memory/memory_tally.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include <pthread.h>

constinit thread_local MemThreadTallies *mem_pttOwn = nullptr;
constinit std::atomic<CDataTypeMemory *> mem_pmcUnknown{nullptr};
constinit std::atomic<CDataTypeMemory *> mem_pmcLinked{nullptr};

namespace {

constexpr ULONG MT_SLOTS = MEM_TALLY_CHUNK_SLOTS * MEM_TALLY_CHUNKS;
constexpr ULONG MT_CHUNK_CELLS = MEM_TALLY_CHUNK_SLOTS * 4;

// A std::mutex needs no construction at run time and nothing at exit, so it
// serves charges made during the construction and destruction of globals.
constinit std::mutex mt_mx;

// Under the tally mutex.
struct MtRegistry {
  MemThreadTallies *mr_pttFirst;
  CDataTypeMemory **mr_apmcOwner;  // by slot; null for a free slot (and for slot 0)
  ULONG mr_ctSlots;                // slots handed out so far, slot 0 included
  ULONG mr_ctOwnerRoom;
  ULONG *mr_aiFree;  // slots given back
  ULONG mr_ctFree;
  ULONG mr_ctFreeRoom;
};
constinit MtRegistry mt_reg = {nullptr, nullptr, 1, 0, nullptr, 0, 0};

// Untyped charges while no "Unknown" type takes them: slot 0's cells. Never
// destroyed, since charges go on while globals are destroyed.
union MtPending {
  CDataTypeMemory mp_mc;
  constexpr MtPending(void) : mp_mc(1) {}
  ~MtPending() {}
};
constinit MtPending mt_pending;
CDataTypeMemory &mt_mcPending = mt_pending.mp_mc;

enum MtState : UBYTE { MTS_NONE, MTS_ACTIVE, MTS_ENDED };
constinit thread_local MtState mt_eState = MTS_NONE;

// The counters in the order of their cells.
constexpr CMemTally CDataTypeMemory::*mt_apmtCounters[4] = {
    &CDataTypeMemory::dtm_ctLive, &CDataTypeMemory::dtm_ctArrays, &CDataTypeMemory::dtm_ctChanges,
    &CDataTypeMemory::dtm_slBytes};

CMemTally &Counter(CDataTypeMemory &mc, ULONG iCounter) { return mc.*mt_apmtCounters[iCounter]; }

void AddBase(CMemTally &mt, ULONG ulDelta) { mt.mt_slBase = SLONG(ULONG(mt.mt_slBase) + ulDelta); }

// Charges noted apart from the untyped ones, and the type that takes them
// over, if any (memTallyHandOver). Under the tally mutex.
CDataTypeMemory *mt_pmcNoted = nullptr;
CDataTypeMemory *mt_pmcTaker = nullptr;

// Under the tally mutex: every living thread's cell (0-based), wrapping like
// the counters.
ULONG SumCellLocked(ULONG iCell) {
  ULONG ulSum = 0;
  for (const MemThreadTallies *ptt = mt_reg.mr_pttFirst; ptt != nullptr; ptt = ptt->tt_pttNext) {
    const MemTallyChunk *pch = ptt->tt_apch[iCell / MT_CHUNK_CELLS].load(std::memory_order_acquire);
    if (pch != nullptr) ulSum += ULONG(pch->tch_asl[iCell % MT_CHUNK_CELLS].load(std::memory_order_relaxed));
  }
  return ulSum;
}

// Under the tally mutex: the counters whose readers slot 0's cells go to.
CDataTypeMemory &UntypedOwnerLocked(void) {
  CDataTypeMemory *pmcLinked = mem_pmcLinked.load(std::memory_order_relaxed);
  return pmcLinked != nullptr ? *pmcLinked : mt_mcPending;
}

CDataTypeMemory *SlotOwnerLocked(ULONG iSlot) {
  if (iSlot == 0) return &UntypedOwnerLocked();
  return iSlot < mt_reg.mr_ctSlots ? mt_reg.mr_apmcOwner[iSlot] : nullptr;
}

// A counter's own value: its base and the threads' cells.
ULONG OwnLocked(const CMemTally &mt) {
  ULONG ul = ULONG(mt.mt_slBase);
  const ULONG iCell = mt.mt_iCell.load(std::memory_order_relaxed);
  if (iCell != 0) ul += SumCellLocked(iCell - 1);
  return ul;
}

// What the noted charges hold of a counter while a type takes them over:
// their live count and bytes.
ULONG NotedLocked(ULONG iCounter) {
  if (mt_pmcTaker == nullptr || (iCounter != 0 && iCounter != 3)) return 0;
  return OwnLocked(Counter(*mt_pmcNoted, iCounter));
}

// The "Unknown" type's counters read the untyped slot on top of their own;
// noted charges count with the type that takes them over, not with the
// untyped ones.
ULONG ReadLocked(const CMemTally &mt) {
  ULONG ul = OwnLocked(mt);
  CDataTypeMemory *pmcLinked = mem_pmcLinked.load(std::memory_order_relaxed);
  CDataTypeMemory &mcUntyped = UntypedOwnerLocked();
  for (ULONG iCounter = 0; iCounter < 4; iCounter++) {
    if (pmcLinked != nullptr && &mt == &Counter(*pmcLinked, iCounter)) ul += SumCellLocked(iCounter);
    if (mt_pmcTaker != nullptr && &mt == &Counter(*mt_pmcTaker, iCounter)) ul += NotedLocked(iCounter);
    if (&mt == &Counter(mcUntyped, iCounter)) ul -= NotedLocked(iCounter);
  }
  return ul;
}

// Under the tally mutex: slot 0 goes back to the pending counters, which
// keep reading zero until the next untyped charge; the type keeps what it
// read.
void UnlinkLocked(void) {
  CDataTypeMemory *pmcLinked = mem_pmcLinked.load(std::memory_order_relaxed);
  if (pmcLinked == nullptr) return;
  for (ULONG iCounter = 0; iCounter < 4; iCounter++) {
    const ULONG ulCells = SumCellLocked(iCounter) - NotedLocked(iCounter);
    AddBase(Counter(*pmcLinked, iCounter), ulCells);
    CMemTally &mtPending = Counter(mt_mcPending, iCounter);
    mtPending.mt_slBase = SLONG(0 - ulCells);
    mtPending.mt_iCell.store(iCounter + 1, std::memory_order_relaxed);
  }
  mem_pmcLinked.store(nullptr, std::memory_order_relaxed);
}

// Under the tally mutex: the "Unknown" type takes the pending counters and
// from now on reads the untyped slot.
void LinkLocked(void) {
  CDataTypeMemory *pmcUnknown = mem_pmcUnknown.load(std::memory_order_relaxed);
  if (pmcUnknown == mem_pmcLinked.load(std::memory_order_relaxed)) return;
  UnlinkLocked();
  if (pmcUnknown == nullptr) return;
  for (ULONG iCounter = 0; iCounter < 4; iCounter++) {
    CMemTally &mtPending = Counter(mt_mcPending, iCounter);
    AddBase(Counter(*pmcUnknown, iCounter), ULONG(mtPending.mt_slBase));
    mtPending.mt_slBase = 0;
    mtPending.mt_iCell.store(0, std::memory_order_relaxed);
  }
  mem_pmcLinked.store(pmcUnknown, std::memory_order_relaxed);
}

// Under the tally mutex: the type that took the noted charges keeps them,
// the untyped charges lose them for good, and the noted charges start again
// from zero.
void EndHandOverLocked(void) {
  if (mt_pmcTaker == nullptr) return;
  for (ULONG iCounter = 0; iCounter < 4; iCounter++) {
    const ULONG ulNoted = NotedLocked(iCounter);
    AddBase(Counter(*mt_pmcTaker, iCounter), ulNoted);
    AddBase(Counter(UntypedOwnerLocked(), iCounter), 0 - ulNoted);
    AddBase(Counter(*mt_pmcNoted, iCounter), 0 - ulNoted);
  }
  mt_pmcTaker = nullptr;
}

template <class Type> BOOL GrowLocked(Type *&a, ULONG &ctRoom, ULONG ctNeeded) {
  if (ctNeeded <= ctRoom) return TRUE;
  const ULONG ctNew = ctNeeded < 64 ? 64 : ctNeeded * 2;
  void *pv = std::realloc(a, sizeof(Type) * ctNew);
  if (pv == nullptr) return FALSE;
  a = static_cast<Type *>(pv);
  ctRoom = ctNew;
  return TRUE;
}

// Under the tally mutex: a slot for the type, whose bases start at minus
// what the threads' cells of that slot still hold. Without room the type
// stays without one and books through the mutex.
void AssignSlotLocked(CDataTypeMemory &mc) {
  if (mc.dtm_ctLive.mt_iCell.load(std::memory_order_relaxed) != 0) return;
  ULONG iSlot;
  if (mt_reg.mr_ctFree > 0) {
    iSlot = mt_reg.mr_aiFree[--mt_reg.mr_ctFree];
  } else {
    if (mt_reg.mr_ctSlots >= MT_SLOTS) return;
    if (!GrowLocked(mt_reg.mr_apmcOwner, mt_reg.mr_ctOwnerRoom, mt_reg.mr_ctSlots + 1)) return;
    iSlot = mt_reg.mr_ctSlots++;
    mt_reg.mr_apmcOwner[0] = nullptr;
  }
  mt_reg.mr_apmcOwner[iSlot] = &mc;
  // The cells are published after every base is set, the live count's last:
  // a thread finds the slot through it and may then write at once.
  for (ULONG iCounter = 0; iCounter < 4; iCounter++)
    AddBase(Counter(mc, iCounter), 0 - SumCellLocked(iSlot * 4 + iCounter));
  for (ULONG iCounter = 4; iCounter-- > 0;) {
    Counter(mc, iCounter).mt_iCell.store(iSlot * 4 + iCounter + 1, std::memory_order_release);
  }
}

// Folds the thread's cells into their owners and forgets the thread when it
// ends; charges after that (in later destructors) go through the mutex.
struct CTallyOwner {
  BOOL to_bArmed = FALSE;
  ~CTallyOwner() {
    MemThreadTallies *ptt = mem_pttOwn;
    mem_pttOwn = nullptr;
    mt_eState = MTS_ENDED;
    if (ptt == nullptr) return;
    {
      std::lock_guard<std::mutex> lg(mt_mx);
      for (ULONG iChunk = 0; iChunk < MEM_TALLY_CHUNKS; iChunk++) {
        const MemTallyChunk *pch = ptt->tt_apch[iChunk].load(std::memory_order_relaxed);
        if (pch == nullptr) continue;
        for (ULONG iCell = 0; iCell < MT_CHUNK_CELLS; iCell++) {
          const SLONG sl = pch->tch_asl[iCell].load(std::memory_order_relaxed);
          if (sl == 0) continue;
          const ULONG iSlot = iChunk * MEM_TALLY_CHUNK_SLOTS + iCell / 4;
          if (CDataTypeMemory *pmc = SlotOwnerLocked(iSlot)) AddBase(Counter(*pmc, iCell % 4), ULONG(sl));
        }
      }
      if (ptt->tt_pttPrev != nullptr)
        ptt->tt_pttPrev->tt_pttNext = ptt->tt_pttNext;
      else
        mt_reg.mr_pttFirst = ptt->tt_pttNext;
      if (ptt->tt_pttNext != nullptr) ptt->tt_pttNext->tt_pttPrev = ptt->tt_pttPrev;
    }
    for (std::atomic<MemTallyChunk *> &apch : ptt->tt_apch) std::free(apch.load(std::memory_order_relaxed));
    std::free(ptt);
  }
};

// A child made by fork finds the tally mutex free: no thread holds it while
// the process forks.
void LockForFork(void) { mt_mx.lock(); }
void UnlockAfterFork(void) { mt_mx.unlock(); }

void StartThread(void) {
  if (mt_eState != MTS_NONE) return;
  static const int s_iForkHandlers = pthread_atfork(LockForFork, UnlockAfterFork, UnlockAfterFork);
  (void)s_iForkHandlers;
  void *pv = std::calloc(1, sizeof(MemThreadTallies));
  if (pv == nullptr) return;  // no cells: this thread books through the mutex
  auto *ptt = new (pv) MemThreadTallies();
  static thread_local CTallyOwner s_toOwner;
  s_toOwner.to_bArmed = TRUE;
  {
    std::lock_guard<std::mutex> lg(mt_mx);
    ptt->tt_pttNext = mt_reg.mr_pttFirst;
    if (mt_reg.mr_pttFirst != nullptr) mt_reg.mr_pttFirst->tt_pttPrev = ptt;
    mt_reg.mr_pttFirst = ptt;
  }
  mem_pttOwn = ptt;
  mt_eState = MTS_ACTIVE;
}

// The calling thread's chunk for the slot; readers may look at it as soon as
// it is published.
void StartChunk(ULONG iSlot) {
  MemThreadTallies *ptt = mem_pttOwn;
  if (ptt == nullptr) return;
  std::atomic<MemTallyChunk *> &apch = ptt->tt_apch[iSlot / MEM_TALLY_CHUNK_SLOTS];
  if (apch.load(std::memory_order_relaxed) != nullptr) return;
  void *pv = std::calloc(1, sizeof(MemTallyChunk));
  if (pv == nullptr) return;
  apch.store(new (pv) MemTallyChunk(), std::memory_order_release);
}

}  // namespace

void memTallyAddSlow(CDataTypeMemory *pmc, SLONG ctLive, SLONG ctArrays, SLONG ctChanges, SLONG slBytes) {
  ULONG iSlot = 0;
  {
    std::lock_guard<std::mutex> lg(mt_mx);
    if (pmc == nullptr) {
      LinkLocked();
    } else {
      AssignSlotLocked(*pmc);
      const ULONG iCell = pmc->dtm_ctLive.mt_iCell.load(std::memory_order_relaxed);
      if (iCell == 0) {
        // No slot to be had: the bases take the charge.
        AddBase(pmc->dtm_ctLive, ULONG(ctLive));
        AddBase(pmc->dtm_ctArrays, ULONG(ctArrays));
        AddBase(pmc->dtm_ctChanges, ULONG(ctChanges));
        AddBase(pmc->dtm_slBytes, ULONG(slBytes));
        return;
      }
      iSlot = (iCell - 1) / 4;
    }
  }
  if (mem_pttOwn == nullptr) StartThread();
  StartChunk(iSlot);
  if (memTallyAddFast(iSlot, ctLive, ctArrays, ctChanges, slBytes)) return;
  // A thread without cells: the owner's bases take the charge.
  std::lock_guard<std::mutex> lg(mt_mx);
  CDataTypeMemory &mcOwner = pmc != nullptr ? *pmc : UntypedOwnerLocked();
  AddBase(mcOwner.dtm_ctLive, ULONG(ctLive));
  AddBase(mcOwner.dtm_ctArrays, ULONG(ctArrays));
  AddBase(mcOwner.dtm_ctChanges, ULONG(ctChanges));
  AddBase(mcOwner.dtm_slBytes, ULONG(slBytes));
}

SLONG memReadTally(const CMemTally &mt) {
  std::lock_guard<std::mutex> lg(mt_mx);
  return SLONG(ReadLocked(mt));
}

void memWriteTally(CMemTally &mt, SLONG slValue) {
  std::lock_guard<std::mutex> lg(mt_mx);
  AddBase(mt, ULONG(slValue) - ReadLocked(mt));
}

void memSnapshotTallies(CDataTypeMemory &mcTo, const CDataTypeMemory &mcFrom) {
  std::lock_guard<std::mutex> lg(mt_mx);
  for (ULONG iCounter = 0; iCounter < 4; iCounter++) {
    CMemTally &mt = Counter(mcTo, iCounter);
    mt.mt_slBase = SLONG(ReadLocked(Counter(const_cast<CDataTypeMemory &>(mcFrom), iCounter)));
    mt.mt_iCell.store(0, std::memory_order_relaxed);
  }
}

// The slot of a type that goes away is free for the next, and a type taking untyped charges lets
// them go back to the pending counters.
void memReleaseTallies(CDataTypeMemory &mc) {
  std::lock_guard<std::mutex> lg(mt_mx);
  if (mem_pmcLinked.load(std::memory_order_relaxed) == &mc) UnlinkLocked();
  if (mt_pmcTaker == &mc) EndHandOverLocked();
  if (mem_pmcUnknown.load(std::memory_order_relaxed) == &mc) mem_pmcUnknown.store(nullptr, std::memory_order_relaxed);
  const ULONG iSlot = (mc.dtm_ctLive.mt_iCell.load(std::memory_order_relaxed) - 1) / 4;
  for (ULONG iCounter = 0; iCounter < 4; iCounter++) Counter(mc, iCounter).mt_iCell.store(0, std::memory_order_relaxed);
  if (iSlot == 0 || iSlot >= mt_reg.mr_ctSlots || mt_reg.mr_apmcOwner[iSlot] != &mc) return;
  mt_reg.mr_apmcOwner[iSlot] = nullptr;
  // Without room to note it the slot stays unused.
  if (GrowLocked(mt_reg.mr_aiFree, mt_reg.mr_ctFreeRoom, mt_reg.mr_ctFree + 1))
    mt_reg.mr_aiFree[mt_reg.mr_ctFree++] = iSlot;
}

CDataTypeMemory memTallyPending(void) { return mt_mcPending; }

void memTallySetUnknown(CDataTypeMemory *pmc) {
  std::lock_guard<std::mutex> lg(mt_mx);
  UnlinkLocked();
  mem_pmcUnknown.store(pmc, std::memory_order_relaxed);
}

void memTallyMoveUntyped(CDataTypeMemory &mc, SLONG ctLive, SLONG slBytes) {
  std::lock_guard<std::mutex> lg(mt_mx);
  LinkLocked();
  CDataTypeMemory &mcUntyped = UntypedOwnerLocked();
  AddBase(mcUntyped.dtm_ctLive, 0 - ULONG(ctLive));
  AddBase(mcUntyped.dtm_slBytes, 0 - ULONG(slBytes));
  AddBase(mc.dtm_ctLive, ULONG(ctLive));
  AddBase(mc.dtm_slBytes, ULONG(slBytes));
}

// The code guard reports with the tally mutex let go, since reporting
// allocates.
void memTallyHandOver(CDataTypeMemory &mcNoted, CDataType *pdtTaker) {
  CDataTypeMemory *pmcTaker = pdtTaker != nullptr ? &pdtTaker->dt_mcMemory : nullptr;
  BOOL bSameNoted;
  {
    std::lock_guard<std::mutex> lg(mt_mx);
    bSameNoted = mt_pmcNoted == nullptr || mt_pmcNoted == &mcNoted;
    if (bSameNoted) {
      EndHandOverLocked();
      mt_pmcNoted = &mcNoted;
      mt_pmcTaker = pmcTaker;
    }
  }
  (void)CODEGUARD_FAILS(bSameNoted);
}
