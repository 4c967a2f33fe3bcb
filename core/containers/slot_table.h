#pragma once
// CSlotTable: records in numbered slots that keep their number while other
// records come and go, so that an index (CIndexHashTable) or a handle can name
// a record by its slot. A released slot is reused before the table grows, the
// last released first; slots are never given back to the allocator.

#include "core/containers/static_stack_array.h"

template <class Type> class CSlotTable {
public:
  CStaticStackArray<Type> st_aSlots;        // free slots included
  CStaticStackArray<INDEX> st_aiFreeSlots;  // reused last in, first out

  // The record in the last released slot, else in a new one at the end.
  INDEX Add(const Type &tRecord) {
    const INDEX iSlot = TakeSlot(tRecord);
    st_aSlots[iSlot] = tRecord;
    return iSlot;
  }
  // The last released slot as its release left it, else a new one at the end
  // holding tNew.
  INDEX TakeSlot(const Type &tNew) {
    const INDEX ctFree = st_aiFreeSlots.Count();
    if (ctFree > 0) {
      const INDEX iSlot = st_aiFreeSlots[ctFree - 1];
      st_aiFreeSlots.RemoveAt(ctFree - 1);
      return iSlot;
    }
    st_aSlots.Push(tNew);
    return st_aSlots.Count() - 1;
  }
  // The slot holds tEmpty and is free for the next record.
  void Remove(INDEX iSlot, const Type &tEmpty) {
    st_aSlots[iSlot] = tEmpty;
    FreeSlot(iSlot);
  }
  // The slot is free for the next record; its content stays as it is.
  void FreeSlot(INDEX iSlot) { st_aiFreeSlots.Push(iSlot); }

  // Slots in use and free alike.
  INDEX Count(void) const { return st_aSlots.Count(); }
  INDEX CountFree(void) const { return st_aiFreeSlots.Count(); }
  Type &operator[](INDEX iSlot) { return st_aSlots[iSlot]; }
  const Type &operator[](INDEX iSlot) const { return st_aSlots[iSlot]; }
  void Clear(void) {
    st_aSlots.Clear();
    st_aiFreeSlots.Clear();
  }
};
