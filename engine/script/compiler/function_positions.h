#pragma once
// Where functions stand in a module's function list, by the function: one
// flat table of open addresses, so that finding a position reads one or two
// cache lines, and forgetting them all before the next module frees nothing.

#include <cstdint>
#include <vector>

#include "core/types.h"

class CMetaGlobal;

class CFunctionPositions {
public:
  // Every position goes; the room stays for the next module.
  void Clear(void) {
    for (CEntry &e : fp_aeEntries) e = CEntry();
    fp_ctUsed = 0;
  }
  // The first position given for a function is the one kept.
  void Add(const CMetaGlobal *pmg, INDEX iPosition) {
    if ((fp_ctUsed + 1) * 2 > fp_aeEntries.size()) Grow();
    CEntry &e = fp_aeEntries[SlotOf(pmg)];
    if (e.e_pmg != nullptr) return;
    e.e_pmg = pmg;
    e.e_iPosition = iPosition;
    fp_ctUsed++;
  }
  // -1 for a function not added.
  INDEX Find(const CMetaGlobal *pmg) const {
    if (fp_aeEntries.empty()) return -1;
    const CEntry &e = fp_aeEntries[SlotOf(pmg)];
    return e.e_pmg != nullptr ? e.e_iPosition : -1;
  }

private:
  struct CEntry {
    const CMetaGlobal *e_pmg = nullptr;
    INDEX e_iPosition = -1;
  };
  std::vector<CEntry> fp_aeEntries;  // a power of two long, at most half used
  size_t fp_ctUsed = 0;

  // The function's entry, or the empty one where it would go.
  size_t SlotOf(const CMetaGlobal *pmg) const {
    const size_t ctMask = fp_aeEntries.size() - 1;
    // Objects lie at least 16 bytes apart: the low bits say nothing.
    size_t i = size_t((uintptr_t(pmg) >> 4) * 0x9E3779B97F4A7C15ull >> 32) & ctMask;
    while (fp_aeEntries[i].e_pmg != nullptr && fp_aeEntries[i].e_pmg != pmg) i = (i + 1) & ctMask;
    return i;
  }
  void Grow(void) {
    std::vector<CEntry> aeOld;
    aeOld.swap(fp_aeEntries);
    fp_aeEntries.assign(aeOld.empty() ? 256 : aeOld.size() * 2, CEntry());
    for (const CEntry &e : aeOld) {
      if (e.e_pmg != nullptr) fp_aeEntries[SlotOf(e.e_pmg)] = e;
    }
  }
};
