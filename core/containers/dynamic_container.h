#pragma once
// CDynamicContainer<T>: pointers to objects that the container does not own;
// adding or removing a pointer never creates or deletes the object.

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"

template <class T> class CDynamicContainer : public CStaticStackArray<T *> {
public:
  void Add(T *pt) { this->Push(pt); }

  // Removes a pointer by moving the last one into its place; returns the new
  // count. A pointer that is not in the container changes nothing.
  INDEX Remove(T *pt) {
    const INDEX i = Find(pt);
    if (CODEGUARD_FAILS(i >= 0)) return this->Count();
    RemoveSlot(i);
    return this->Count();
  }
  // Removes the pointer in a slot by moving the last one into its place.
  void RemoveSlot(INDEX i) {
    if (CODEGUARD_FAILS(i >= 0 && i < this->Count())) return;
    (*this)[i] = (*this)[this->Count() - 1];
    this->ssa_ctUsed--;
  }
  // Removes a pointer keeping the order of the rest; returns the new count.
  INDEX RemoveOrdered(T *pt) {
    const INDEX i = Find(pt);
    if (CODEGUARD_FAILS(i >= 0)) return this->Count();
    this->RemoveAt(i);
    return this->Count();
  }
  // First slot holding the pointer, or -1.
  INDEX Find(const T *pt) const {
    for (INDEX i = 0; i < this->Count(); i++) {
      if ((*this)[i] == pt) return i;
    }
    return -1;
  }
  // Last slot holding the pointer, or -1: the quick search for what was added
  // lately.
  INDEX FindLast(const T *pt) const {
    for (INDEX i = this->Count() - 1; i >= 0; i--) {
      if ((*this)[i] == pt) return i;
    }
    return -1;
  }
};
