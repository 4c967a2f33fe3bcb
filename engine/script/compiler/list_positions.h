#pragma once
// Where records stand in one of a module's lists, by the record's address.
// A module holds thousands of functions and types, and the compiler asks for
// their positions at every call and every class's special function: one flat
// table of open addresses answers in a cache line or two, and forgetting it
// before the next module frees nothing.

#include <cstdint>
#include <vector>

#include "core/containers/static_stack_array.h"
#include "core/types.h"

class CScriptModule;

template <class T> class CAddressPositions {
public:
  // Every position goes; the room stays for the next module.
  void Clear(void) {
    for (CEntry &e : ap_aeEntries) e = CEntry();
    ap_ctUsed = 0;
  }
  // The first position given for a record is the one kept; a null record
  // has none.
  void Add(const T *pt, INDEX iPosition) {
    if (pt == nullptr) return;
    if ((ap_ctUsed + 1) * 2 > ap_aeEntries.size()) Grow();
    CEntry &e = ap_aeEntries[SlotOf(pt)];
    if (e.e_pt != nullptr) return;
    e.e_pt = pt;
    e.e_iPosition = iPosition;
    ap_ctUsed++;
  }
  // -1 for a record not added.
  INDEX Find(const T *pt) const {
    if (ap_aeEntries.empty() || pt == nullptr) return -1;
    const CEntry &e = ap_aeEntries[SlotOf(pt)];
    return e.e_pt != nullptr ? e.e_iPosition : -1;
  }

private:
  struct CEntry {
    const T *e_pt = nullptr;
    INDEX e_iPosition = -1;
  };
  std::vector<CEntry> ap_aeEntries;  // a power of two long, at most half used
  size_t ap_ctUsed = 0;

  // The record's entry, or the empty one where it would go.
  size_t SlotOf(const T *pt) const {
    const size_t ctMask = ap_aeEntries.size() - 1;
    // Objects lie at least 16 bytes apart: the low bits say nothing.
    size_t i = size_t((uintptr_t(pt) >> 4) * 0x9E3779B97F4A7C15ull >> 32) & ctMask;
    while (ap_aeEntries[i].e_pt != nullptr && ap_aeEntries[i].e_pt != pt) i = (i + 1) & ctMask;
    return i;
  }
  void Grow(void) {
    std::vector<CEntry> aeOld;
    aeOld.swap(ap_aeEntries);
    ap_aeEntries.assign(aeOld.empty() ? 256 : aeOld.size() * 2, CEntry());
    for (const CEntry &e : aeOld) {
      if (e.e_pt != nullptr) ap_aeEntries[SlotOf(e.e_pt)] = e;
    }
  }
};

// The positions in a list of one module that only grows while the module
// compiles, placed as the list grows; another module or a shorter list starts
// them afresh, and so does Forget before each compile, since a new module
// may take the address of the one deleted before it. A position is used only
// while the list still holds the record there, and anything else is looked
// for the slow way, so a stale table never gives a wrong answer.
template <class T> class CListPositions {
public:
  void Forget(void) {
    lp_pscm = nullptr;
    lp_ctPlaced = 0;
    lp_ap.Clear();
  }
  // The record's first position in the list, or -1.
  INDEX Find(const CScriptModule *pscm, const CStaticStackArray<T *> &apt, const T *pt) {
    const INDEX ct = apt.Count();
    if (lp_pscm != pscm || lp_ctPlaced > ct) {
      Forget();
      lp_pscm = pscm;
    }
    for (; lp_ctPlaced < ct; lp_ctPlaced++) lp_ap.Add(apt[lp_ctPlaced], lp_ctPlaced);
    const INDEX iPosition = lp_ap.Find(pt);
    if (iPosition >= 0 && iPosition < ct && apt[iPosition] == pt) return iPosition;
    for (INDEX i = 0; i < ct; i++) {
      if (apt[i] == pt) return i;
    }
    return -1;
  }

private:
  const CScriptModule *lp_pscm = nullptr;
  INDEX lp_ctPlaced = 0;
  CAddressPositions<T> lp_ap;
};
