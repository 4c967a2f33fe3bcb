#pragma once
// The memory charged to one data type, kept by the memory manager.
//
// Threads charge a type without a locked instruction: each thread adds to its
// own cells (core/memory/memory_tally.h), and a counter read as a number adds
// the type's base and every thread's cell together under the tally mutex. A
// reader therefore sees every change that happened before its read (its own,
// and another thread's once it has synchronised with that thread, by a join
// for instance), exactly as if the counters were changed in place.

#include "core/types.h"

#include <atomic>

class CMemTally;
struct CDataTypeMemory;

// The value of a counter: its base plus every thread's cell.
SLONG memReadTally(const CMemTally &mt);
// Makes the counter read the value from now on.
void memWriteTally(CMemTally &mt, SLONG slValue);
// Takes all four counters at one moment.
void memSnapshotTallies(CDataTypeMemory &mcTo, const CDataTypeMemory &mcFrom);
// Gives a type's cells back when the type goes away.
void memReleaseTallies(CDataTypeMemory &mc);

// One counter. It converts to its value; a copy is a snapshot of the value.
class CMemTally {
public:
  SLONG mt_slBase = 0;             // changed and read under the tally mutex
  std::atomic<ULONG> mt_iCell{0};  // the threads' cell of this counter, plus one; 0 until the type is first charged

  constexpr CMemTally(void) = default;
  constexpr explicit CMemTally(ULONG iCell) : mt_iCell(iCell) {}
  CMemTally(const CMemTally &mt) : mt_slBase(memReadTally(mt)) {}
  CMemTally &operator=(const CMemTally &mt) {
    memWriteTally(*this, memReadTally(mt));
    return *this;
  }
  CMemTally &operator=(SLONG slValue) {
    memWriteTally(*this, slValue);
    return *this;
  }
  operator SLONG(void) const { return memReadTally(*this); }
};

// Zero when the type is made.
struct CDataTypeMemory {
  CMemTally dtm_ctLive;     // objects plus array elements currently allocated
  CMemTally dtm_ctArrays;   // arrays currently allocated
  CMemTally dtm_ctChanges;  // one more for every allocation and every free
  CMemTally dtm_slBytes;    // sum of the usable sizes of the live blocks

  constexpr CDataTypeMemory(void) = default;
  // Counters that start on the given cells (plus one), four in a row.
  constexpr explicit CDataTypeMemory(ULONG iFirstCell)
      : dtm_ctLive(iFirstCell),
        dtm_ctArrays(iFirstCell + 1),
        dtm_ctChanges(iFirstCell + 2),
        dtm_slBytes(iFirstCell + 3) {}
  // A snapshot: the four values at one moment, on no cells.
  CDataTypeMemory(const CDataTypeMemory &mc) { memSnapshotTallies(*this, mc); }
  CDataTypeMemory &operator=(const CDataTypeMemory &) = delete;
  ~CDataTypeMemory() {
    if (dtm_ctLive.mt_iCell.load(std::memory_order_relaxed) != 0) memReleaseTallies(*this);
  }
};
