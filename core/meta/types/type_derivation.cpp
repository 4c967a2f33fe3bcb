/*
 * Answers questions about class derivation by following base references upwards. mdGetBaseClass
 * makes one step, IsDerivedFrom repeats it until a class matches, and the common-base search and
 * the registry scan are built on that test. A class counts as derived from itself, and twins count
 * as the same class.
 */
#include "core/meta/types/type_derivation.h"

#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_registry.h"
#include "core/threads/mutex.h"

BOOL mdIsSameType(const CDataType *pdt1, const CDataType *pdt2) {
  if (pdt1 == nullptr || pdt2 == nullptr) return FALSE;
  // Either record may carry the twin link, so both directions are tested.
  return pdt1 == pdt2 || pdt1->dt_pdtTwin == pdt2 || pdt2->dt_pdtTwin == pdt1;
}

CDataType *mdGetBaseClass(CDataType *pdt) {
  if (pdt == nullptr || pdt->dt_slKind != DTT_STRUCT) return nullptr;
  const CDataTypeRef &dtrBase = static_cast<CDataType_Struct *>(pdt)->dts_dtrBase;
  if (dtrBase.IsEmpty()) return nullptr;
  return dtrBase.Resolve();
}

BOOL CDataType::IsDerivedFrom(CDataType *pdt, CDataType *pdtBase) {
  if (pdtBase == nullptr || pdtBase->dt_slKind != DTT_STRUCT) return FALSE;
  // The walk has no step limit and relies on base chains that end.
  for (; pdt != nullptr && pdt->dt_slKind == DTT_STRUCT; pdt = mdGetBaseClass(pdt)) {
    if (mdIsSameType(pdt, pdtBase)) return TRUE;
  }
  return FALSE;
}

CDataType *mdFindCommonBase(CDataType *pdtFirst, CDataType *pdtSecond) {
  if (pdtFirst == nullptr || pdtSecond == nullptr) return nullptr;
  if (pdtFirst->dt_slKind != DTT_STRUCT || pdtSecond->dt_slKind != DTT_STRUCT) return nullptr;
  // Nearest ancestor first: if C and D both derive from B, and B from A, then C and D give B, not
  // A.
  for (CDataType *pdt = pdtFirst; pdt != nullptr && pdt->dt_slKind == DTT_STRUCT; pdt = mdGetBaseClass(pdt)) {
    if (CDataType::IsDerivedFrom(pdtSecond, pdt)) return pdt;
  }
  return nullptr;
}

namespace {
void CollectDerived(CDynamicContainer<CDataType> &cdtResult, CDataType *pdtBase, BOOL bCreatableOnly) {
  cdtResult.SetGrowStep(16);
  // Held over the whole scan, so that the list cannot change between the count and the access.
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  CDynamicContainer<CDataType> &cdtAll = mdGetDataTypeList();
  for (INDEX i = 0; i < cdtAll.Count(); i++) {
    CDataType *pdt = cdtAll[i];
    if (bCreatableOnly && pdt->IsAbstract()) continue;
    if (CDataType::IsDerivedFrom(pdt, pdtBase)) cdtResult.Add(pdt);
  }
}
}  // namespace

void mdGetDerivedTypes(CDynamicContainer<CDataType> &cdtResult, CDataType *pdtBase) {
  CollectDerived(cdtResult, pdtBase, FALSE);
}

void mdGetCreatableDerivedTypes(CDynamicContainer<CDataType> &cdtResult, CDataType *pdtBase) {
  CollectDerived(cdtResult, pdtBase, TRUE);
}
