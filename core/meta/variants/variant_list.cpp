/*
 * Keeps variants in a growing array with deep copies, checked access and comparison by element.
 * Copying covers every allocated slot, used or not, while access and comparison stop at the used
 * count.
 */
#include "core/meta/variants/variant_list.h"

#include "core/errors/code_guard.h"

CVariantList::CVariantList(void) = default;

CVariantList::CVariantList(const CVariantList &vl) { *this = vl; }

CVariantList::~CVariantList(void) { Clear(); }

CVariantList &CVariantList::operator=(const CVariantList &vl) {
  // Without this test, Clear would free the very slots that are about to be copied.
  if (this == &vl) return *this;
  Clear();
  const INDEX ctSlots = vl.vl_avnt.ssa_saStorage.Count();
  vl_avnt.ssa_saStorage.New(ctSlots);
  for (INDEX i = 0; i < ctSlots; i++) vl_avnt.ssa_saStorage[i] = vl.vl_avnt.ssa_saStorage[i];
  // Set separately because New only sizes the storage; slots beyond this count stay spare.
  vl_avnt.ssa_ctUsed = vl.vl_avnt.ssa_ctUsed;
  return *this;
}

void CVariantList::Add(const CVariant &vnt) {
  // A full list grows by the grow step; the slots move over as clones.
  vl_avnt.Push(vnt);
}

CVariant *CVariantList::GetAt(INDEX i) {
  if (CODEGUARD_FAILS(i >= 0 && i < vl_avnt.Count())) return nullptr;
  return &vl_avnt[i];
}

const CVariant *CVariantList::GetAt(INDEX i) const { return const_cast<CVariantList *>(this)->GetAt(i); }

void CVariantList::Clear(void) { vl_avnt.Clear(); }

BOOL CVariantList::IsEqual(const CVariantList &vl) const {
  if (vl.Count() != Count()) return FALSE;
  for (INDEX i = 0; i < Count(); i++) {
    if (!(vl.vl_avnt[i] == vl_avnt[i])) return FALSE;
  }
  return TRUE;
}
