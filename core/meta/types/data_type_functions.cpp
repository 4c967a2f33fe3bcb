/*
 * Fills and queries operation tables, with a flag's bit position serving as its slot index.
 */
#include "core/meta/types/data_type_functions.h"

#include <new>

#include "core/memory/memory.h"
#include "core/meta/types/type_variable.h"

// As SlotOfFlag, by the flag's bit position instead of a walk over the
// slots: every operation of every declared class asks.
INDEX mdSlotOfFunctionFlag(ULONG ulFlag) {
  // Clearing the lowest set bit leaves 0 only for a single bit: 0x6 & 0x5 is 0x4, so 0x6 is
  // refused. Zero is excluded because __builtin_ctz is undefined for it.
  if (ulFlag == 0 || (ulFlag & (ulFlag - 1)) != 0) return -1;
  const INDEX iSlot = INDEX(__builtin_ctz(ulFlag));
  return iSlot < MDS_COUNT ? iSlot : -1;
}

BOOL CDataTypeFunctions::SetByFlag(ULONG ulFlag, MetaCode pf) {
  const INDEX iSlot = mdSlotOfFunctionFlag(ulFlag);
  if (iSlot < 0) return FALSE;
  dtfs_apfSlots[iSlot] = pf;
  return TRUE;
}

ULONG CDataTypeFunctions::GetFlags(void) const {
  ULONG ulFlags = 0;
  for (INDEX i = 0; i < MDS_COUNT; i++) {
    // Slots 0 and 2 filled give 0x1 | 0x4 = 0x5.
    if (dtfs_apfSlots[i] != nullptr) ulFlags |= 1u << i;
  }
  return ulFlags;
}

CDataTypeFunctions *mdNewFunctions(void) {
  void *pv = memAllocate(sizeof(CDataTypeFunctions), mdGetType<CDataTypeFunctions>());
  // Construction in place sets every slot to null, which GetFlags relies on.
  return new (pv) CDataTypeFunctions;
}

CDataTypeFunctions *mdMakeFunctions(const MetaFunctionEntry *amfe) {
  CDataTypeFunctions *pdtf = mdNewFunctions();
  for (const MetaFunctionEntry *pmfe = amfe; pmfe->mfe_ulFlag != 0; pmfe++) {
    pdtf->SetByFlag(pmfe->mfe_ulFlag, pmfe->mfe_pfCode);
  }
  return pdtf;
}
