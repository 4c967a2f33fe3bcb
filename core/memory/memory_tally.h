#pragma once
// The per-type counters' cells. A type gets a slot of four cells the first
// time it is charged; every thread keeps its own cells of every slot it
// charged, which only it writes (a plain load and store, no locked
// instruction), and a counter's value is its base plus every living thread's
// cell (core/meta/types/data_type_memory.h). Everything else, the registered
// threads, the slots' owners and the bases, changes under the tally mutex, a
// leaf lock that is held only inside this file.
//
// A thread that ends adds its cells to their owners' bases. A type that goes
// away gives its slot back; the next type on that slot starts its bases at
// minus the threads' cells, so it reads zero without anyone writing another
// thread's cells. The cells' storage comes from the C runtime heap in chunks
// that never move, since the engine heap charges its blocks here.
//
// Untyped charges always go to slot 0. Until the "Unknown" type takes them,
// slot 0 is the pending counters' own; from the first untyped charge after
// the type is set, the type's counters read slot 0 on top of their own cells
// and the pending counters read zero.

#include "core/meta/types/data_type_memory.h"

class CDataType;

constexpr ULONG MEM_TALLY_CHUNK_SLOTS = 256;
constexpr ULONG MEM_TALLY_CHUNKS = 256;

struct MemTallyChunk {
  std::atomic<SLONG> tch_asl[MEM_TALLY_CHUNK_SLOTS * 4];
};

// One per thread that charged a type. The links change under the tally
// mutex; a chunk, once published, stays until the thread has ended.
struct MemThreadTallies {
  MemThreadTallies *tt_pttNext;
  MemThreadTallies *tt_pttPrev;
  std::atomic<MemTallyChunk *> tt_apch[MEM_TALLY_CHUNKS];
};

extern constinit thread_local MemThreadTallies *mem_pttOwn;

// The untyped slot's readers and the type that takes them.
extern std::atomic<CDataTypeMemory *> mem_pmcUnknown;
extern std::atomic<CDataTypeMemory *> mem_pmcLinked;

// Books through the tally mutex what the fast path could not: a thread without
// cells (it ended, or the C runtime heap had no room), a type without a slot,
// a slot whose chunk does not exist yet, or the untyped slot when the
// "Unknown" type has yet to take it. A null type is an untyped charge.
void memTallyAddSlow(CDataTypeMemory *pmc, SLONG ctLive, SLONG ctArrays, SLONG ctChanges, SLONG slBytes);

inline void memTallyCellAdd(std::atomic<SLONG> &a, SLONG slDelta) {
  a.store(SLONG(ULONG(a.load(std::memory_order_relaxed)) + ULONG(slDelta)), std::memory_order_relaxed);
}

inline BOOL memTallyAddFast(ULONG iSlot, SLONG ctLive, SLONG ctArrays, SLONG ctChanges, SLONG slBytes) {
  MemThreadTallies *ptt = mem_pttOwn;
  if (__builtin_expect(ptt == nullptr, 0)) return FALSE;
  MemTallyChunk *pch = ptt->tt_apch[iSlot / MEM_TALLY_CHUNK_SLOTS].load(std::memory_order_relaxed);
  if (__builtin_expect(pch == nullptr, 0)) return FALSE;
  std::atomic<SLONG> *asl = &pch->tch_asl[(iSlot % MEM_TALLY_CHUNK_SLOTS) * 4];
  memTallyCellAdd(asl[0], ctLive);
  // An object's charge leaves the arrays' cell as it is.
  if (ctArrays != 0) memTallyCellAdd(asl[1], ctArrays);
  memTallyCellAdd(asl[2], ctChanges);
  memTallyCellAdd(asl[3], slBytes);
  return TRUE;
}

inline void memTallyAdd(CDataTypeMemory &mc, SLONG ctLive, SLONG ctArrays, SLONG ctChanges, SLONG slBytes) {
  const ULONG iCell = mc.dtm_ctLive.mt_iCell.load(std::memory_order_acquire);
  if (__builtin_expect(iCell != 0, 1) && memTallyAddFast((iCell - 1) / 4, ctLive, ctArrays, ctChanges, slBytes)) return;
  memTallyAddSlow(&mc, ctLive, ctArrays, ctChanges, slBytes);
}

inline void memTallyAddUntyped(SLONG ctLive, SLONG ctArrays, SLONG ctChanges, SLONG slBytes) {
  if (__builtin_expect(mem_pmcUnknown.load(std::memory_order_relaxed) == mem_pmcLinked.load(std::memory_order_relaxed),
                       1) &&
      memTallyAddFast(0, ctLive, ctArrays, ctChanges, slBytes))
    return;
  memTallyAddSlow(nullptr, ctLive, ctArrays, ctChanges, slBytes);
}

// The pending counters: untyped charges while no "Unknown" type takes them.
CDataTypeMemory memTallyPending(void);
// The "Unknown" type's counters, or null; they take the untyped charges from
// the next untyped charge on.
void memTallySetUnknown(CDataTypeMemory *pmc);
// Moves live objects and bytes from the untyped charges to the type.
void memTallyMoveUntyped(CDataTypeMemory &mc, SLONG ctLive, SLONG slBytes);
// Charges noted apart (the live count and bytes of blocks charged untyped)
// that a type takes over from the untyped charges, since those blocks will be
// freed against it: while pdtTaker is set it reads them on top of its own
// counters and the untyped counters read them taken off. Blocks noted after
// the type came count the same way, so no charge is lost between a caller
// finding no type and the type being set. A new taker, or none, leaves the
// last one with what it took, and the noted charges start from zero. Only one
// set of noted charges exists.
void memTallyHandOver(CDataTypeMemory &mcNoted, CDataType *pdtTaker);
