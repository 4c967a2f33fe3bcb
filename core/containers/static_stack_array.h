#pragma once
// CStaticStackArray<T>: a static array used as a stack. The storage grows by a
// fixed step (16 unless set otherwise) and never shrinks by removal; the used
// elements are the first used-count elements of the storage.

#include "core/containers/static_array.h"

#include <functional>

template <class T> class CStaticStackArray {
public:
  CStaticArray<T> ssa_saStorage;  // allocated count and storage
  INDEX ssa_ctUsed = 0;
  INDEX ssa_ctGrowStep = 16;

  CStaticStackArray(void) = default;
  CStaticStackArray(const CStaticStackArray &ssa) { *this = ssa; }
  CStaticStackArray(CStaticStackArray &&ssa) noexcept { Swap(ssa); }
  ~CStaticStackArray(void) { Clear(); }
  CStaticStackArray &operator=(const CStaticStackArray &ssa) {
    if (this == &ssa) return *this;
    Clear();
    ssa_ctGrowStep = ssa.ssa_ctGrowStep;
    ssa_saStorage.New(ssa.ssa_ctUsed);
    for (INDEX i = 0; i < ssa.ssa_ctUsed; i++) ssa_saStorage[i] = ssa[i];
    ssa_ctUsed = ssa.ssa_ctUsed;
    return *this;
  }
  CStaticStackArray &operator=(CStaticStackArray &&ssa) noexcept {
    Swap(ssa);
    return *this;
  }
  void Swap(CStaticStackArray &ssa) noexcept {
    ssa_saStorage.Swap(ssa.ssa_saStorage);
    std::swap(ssa_ctUsed, ssa.ssa_ctUsed);
    std::swap(ssa_ctGrowStep, ssa.ssa_ctGrowStep);
  }

  // Steps below 1 count as 1.
  void SetGrowStep(INDEX ctStep) { ssa_ctGrowStep = ctStep < 1 ? 1 : ctStep; }
  // Makes room for at least ct elements at once.
  void Reserve(INDEX ct) {
    if (ct > ssa_saStorage.Count()) ssa_saStorage.Resize(ct);
  }

  // Appends one element, growing the storage when full; returns it.
  T &Push(void) {
    ssa_ctUsed++;
    if (ssa_saStorage.Count() < ssa_ctUsed) {
      ssa_saStorage.Resize(ssa_saStorage.Count() + ssa_ctGrowStep);
    }
    return ssa_saStorage[ssa_ctUsed - 1];
  }
  T &Push(const T &t) {
    // A value that lives in this array's storage would move when it grows.
    const std::less<const T *> less;
    const T *ptBegin = ssa_saStorage.sa_pArray;
    if (ptBegin != nullptr && !less(&t, ptBegin) && less(&t, ptBegin + ssa_saStorage.Count())) {
      T tCopy(t);
      return Push() = std::move(tCopy);
    }
    return Push() = t;
  }
  // As Push, for arrays that may hold many thousands of elements: a full
  // storage grows by half its size when that is more than the step, so that
  // filling the array stays linear in its size.
  T &PushGrowing(void) {
    const INDEX ctAllocated = ssa_saStorage.Count();
    if (ssa_ctUsed == ctAllocated && ctAllocated / 2 > ssa_ctGrowStep) Reserve(ctAllocated + ctAllocated / 2);
    return Push();
  }
  T &PushGrowing(const T &t) {
    const INDEX ctAllocated = ssa_saStorage.Count();
    if (ssa_ctUsed == ctAllocated && ctAllocated / 2 > ssa_ctGrowStep) {
      T tCopy(t);
      Reserve(ctAllocated + ctAllocated / 2);
      return Push() = std::move(tCopy);
    }
    return Push(t);
  }
  // Inserts a default element at the index (the count appends), keeping the
  // order of the rest; returns it.
  T &InsertAt(INDEX iAt) {
    Push();
    for (INDEX i = ssa_ctUsed - 1; i > iAt; i--) ssa_saStorage[i] = std::move(ssa_saStorage[i - 1]);
    ssa_saStorage[iAt] = T();
    return ssa_saStorage[iAt];
  }
  // Removes one element, keeping the order of the rest.
  void RemoveAt(INDEX i) {
    for (INDEX j = i; j < ssa_ctUsed - 1; j++) ssa_saStorage[j] = std::move(ssa_saStorage[j + 1]);
    ssa_ctUsed--;
  }
  // Frees the storage.
  void Clear(void) {
    ssa_ctUsed = 0;
    ssa_saStorage.Clear();
  }

  INDEX Count(void) const { return ssa_ctUsed; }
  T &operator[](INDEX i) { return ssa_saStorage[i]; }
  const T &operator[](INDEX i) const { return ssa_saStorage[i]; }
};
