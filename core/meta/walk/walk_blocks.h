#pragma once
// CWalkBlocks<T>: an append-only array for the per-object records of a walk,
// kept in blocks that never move. The first two blocks hold WB_FIRST elements
// and every later block as many as all the blocks before it, so an element's
// block follows from its index with one bit scan, and its address from the
// block's base (where element 0 would lie if the block went that far back).
// Growing copies nothing and touches no memory twice: on walks of millions of
// objects the copies and fresh page faults of a reallocated array cost more
// than the walk. Emptying keeps the blocks for the next walk.

#include <bit>
#include <cstdint>

#include "core/containers/static_array.h"
#include "core/types.h"

template <class T> class CWalkBlocks {
public:
  static constexpr INDEX WB_FIRST_SHIFT = 6;
  static constexpr INDEX WB_FIRST = INDEX(1) << WB_FIRST_SHIFT;

  CWalkBlocks(void) = default;
  CWalkBlocks(const CWalkBlocks &) = delete;
  CWalkBlocks &operator=(const CWalkBlocks &) = delete;

  INDEX Count(void) const { return wb_ctUsed; }
  // Forgets the elements, keeping the blocks.
  void Empty(void) { wb_ctUsed = 0; }

  T &operator[](INDEX i) { return At(i); }
  const T &operator[](INDEX i) const { return const_cast<CWalkBlocks *>(this)->At(i); }

  // Appends one element. A value taken from this array stays valid: nothing
  // moves.
  T &Push(const T &t) {
    if (ULONG(wb_ctUsed) == wb_ulAllocated) AddBlock();
    T &tNew = At(wb_ctUsed);
    tNew = t;
    wb_ctUsed++;
    return tNew;
  }

private:
  // Enough blocks for every index an INDEX can hold.
  static constexpr INDEX WB_MAX_BLOCKS = 32 - WB_FIRST_SHIFT;

  CStaticArray<T> wb_asaBlocks[WB_MAX_BLOCKS];
  // Per block: its address less the size of the elements before it, as a
  // number (the address itself may lie outside any allocation).
  uintptr_t wb_auiBases[WB_MAX_BLOCKS] = {};
  INDEX wb_ctBlocks = 0;
  INDEX wb_ctUsed = 0;
  ULONG wb_ulAllocated = 0;

  T &At(INDEX i) {
    const ULONG ul = ULONG(i);
    // Indices below WB_FIRST are in block 0, those below 2 * WB_FIRST in
    // block 1, and each later power of two starts the next block.
    const INDEX iBlock = INDEX(std::bit_width(ul | ULONG(WB_FIRST - 1))) - WB_FIRST_SHIFT;
    return *reinterpret_cast<T *>(wb_auiBases[iBlock] + uintptr_t(ul) * sizeof(T));
  }
  void AddBlock(void) {
    const INDEX ct = wb_ctBlocks == 0 ? WB_FIRST : INDEX(wb_ulAllocated);
    wb_asaBlocks[wb_ctBlocks].New(ct);
    wb_auiBases[wb_ctBlocks] = uintptr_t(wb_asaBlocks[wb_ctBlocks].sa_pArray) - uintptr_t(wb_ulAllocated) * sizeof(T);
    wb_ctBlocks++;
    wb_ulAllocated += ULONG(ct);
  }
};
