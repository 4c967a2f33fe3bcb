#include "engine/script/script_lookup.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/script_module.h"

namespace {
// The registry's answers for names, remembered with its generation, which
// changes with every registration and removal: every declaration names a
// type, nearly always one of a few, and the registry locks for each look.
constexpr INDEX CT_REMEMBERED_NAMES = 16;
struct CRememberedType {
  IDENT rt_idName;
  CDataType *rt_pdt = nullptr;
  ULONG rt_ulGeneration = 0;
  BOOL rt_bKnown = FALSE;
};
thread_local std::array<CRememberedType, CT_REMEMBERED_NAMES> _art;

CDataType *FindRegisteredType(IDENT idName) {
  const uintptr_t ulAddress = uintptr_t(idName.GetText());
  CRememberedType &rt = _art[size_t((ulAddress ^ (ulAddress >> 7)) & (CT_REMEMBERED_NAMES - 1))];
  const ULONG ulGeneration = mdGetTypeRegistryGeneration();
  if (rt.rt_bKnown && rt.rt_idName == idName && rt.rt_ulGeneration == ulGeneration) return rt.rt_pdt;
  rt.rt_pdt = mdFindDataType(idName);
  rt.rt_idName = idName;
  rt.rt_ulGeneration = ulGeneration;
  rt.rt_bKnown = TRUE;
  return rt.rt_pdt;
}
}  // namespace

CDataType *scrFindDataType(IDENT idName) {
  CDataType *pdt = FindRegisteredType(idName);
  if (pdt != nullptr || _vm_pscmCurrent == nullptr) return pdt;
  return _vm_pscmCurrent->FindDataType(idName);
}

CDataType *scrFindDataTypeByName(const char *strName) {
  if (strName == nullptr || strName[0] == 0) return nullptr;
  IDENT idName;
  return IDENT::FindText(strName, idName) ? scrFindDataType(idName) : nullptr;
}

namespace {
const char *const gc_astrBasicTypes[] = {"DOUBLE", "FLOAT", "ULONG", "SLONG",   "UWORD",
                                         "SWORD",  "UBYTE", "SBYTE", "CString", "IDENT"};

template <class T> INDEX FindIn(const CStaticStackArray<T *> &apt, const T *pt) {
  for (INDEX i = 0; i < apt.Count(); i++) {
    if (apt[i] == pt) return i;
  }
  return -1;
}

BOOL HasName(const CDataType *pdt, const char *strName) {
  return pdt != nullptr && strcmp(pdt->GetName().GetText(), strName) == 0;
}

BOOL IsLongOrEnumeration(const CDataType *pdt) {
  return pdt != nullptr && (HasName(pdt, "SLONG") || HasName(pdt, "ULONG") || pdt->dt_slKind == DTT_VALUEFIELD);
}

BOOL IsPair(const CDataType *pdtA, const CDataType *pdtB, const char *strFirst, const char *strSecond) {
  return (HasName(pdtA, strFirst) && HasName(pdtB, strSecond)) || (HasName(pdtA, strSecond) && HasName(pdtB, strFirst));
}
}  // namespace

CMetaGlobal *scrFindFunction(IDENT idName) {
  CMetaGlobal *pmg = mdFindMetaGlobal(idName);
  CDataType *pdt = pmg != nullptr ? pmg->mg_dtrType.Resolve() : nullptr;
  if (pdt == nullptr || pdt->dt_slKind != DTT_FUNCTION) {
    pmg = _vm_pscmCurrent != nullptr ? _vm_pscmCurrent->FindFunction(idName) : nullptr;
  }
  if (pmg != nullptr && (pmg->mg_ulFlags & MGF_SCRIPT) == 0 && _vm_pscmCurrent != nullptr) {
    _vm_pscmCurrent->NumberObject(pmg);
  }
  return pmg;
}

CMetaGlobal *scrFindFunctionByName(const char *strName) {
  if (strName == nullptr || strName[0] == 0) return nullptr;
  IDENT idName;
  return IDENT::FindText(strName, idName) ? scrFindFunction(idName) : nullptr;
}

INDEX scrFindFunctionInList(const char *strName, CMetaGlobal *const *apmgFunctions, INDEX ctFunctions) {
  if (strName == nullptr || apmgFunctions == nullptr) return -1;
  for (INDEX i = 0; i < ctFunctions; i++) {
    const CMetaGlobal *pmg = apmgFunctions[i];
    if (pmg != nullptr && HasName(pmg->mg_dtrType.Resolve(), strName)) return i;
  }
  return -1;
}

namespace {
// The first entry of a class table whose record's type has exactly the name.
INDEX FindInClassTable(const CStaticArray<CMetaGlobal *> &apmg, const char *strName) {
  for (INDEX i = 0; i < apmg.Count(); i++) {
    if (apmg[i] != nullptr && HasName(apmg[i]->mg_dtrType.Resolve(), strName)) return i;
  }
  return -1;
}
}  // namespace

INDEX scrFindStateIndex(CDataType *pdtClass, const char *strName) {
  if (strName == nullptr || pdtClass == nullptr || pdtClass->dt_slKind != DTT_STRUCT) return -1;
  return FindInClassTable(static_cast<CDataType_Struct *>(pdtClass)->dts_apmgStateTable, strName);
}

INDEX scrFindLatentIndex(CDataType *pdtClass, const char *strName) {
  if (strName == nullptr || pdtClass == nullptr || pdtClass->dt_slKind != DTT_STRUCT) return -1;
  return FindInClassTable(static_cast<CDataType_Struct *>(pdtClass)->dts_apmgLatentTable, strName);
}

namespace {
// Positions in a module's used types by address, in an open-addressed table
// kept in step with the list: a module holds thousands of types and every
// class's special functions look for theirs. Types are only appended while a
// module compiles, each once; another module or a shorter list starts the
// positions afresh. A position is used only while the list
// still holds the type there, and anything not placed is looked for the slow
// way, so a stale table can never give a wrong answer.
struct CUsedTypePositions {
  const CScriptModule *utp_pscm = nullptr;
  INDEX utp_ctPlaced = 0;
  std::vector<const CDataType *> utp_apdt;
  std::vector<INDEX> utp_ai;

  static size_t Hash(const CDataType *pdt) {
    const uintptr_t ul = uintptr_t(pdt);
    return size_t((ul >> 4) * 0x9E3779B97F4A7C15ull >> 32);
  }
  void Clear(size_t ctSlots) {
    utp_apdt.assign(ctSlots, nullptr);
    utp_ai.assign(ctSlots, -1);
    utp_ctPlaced = 0;
  }
  // The first position of each type stays.
  void Place(const CDataType *pdt, INDEX iPosition) {
    const size_t ulMask = utp_apdt.size() - 1;
    for (size_t i = Hash(pdt) & ulMask;; i = (i + 1) & ulMask) {
      if (utp_apdt[i] == pdt) return;
      if (utp_apdt[i] == nullptr) {
        utp_apdt[i] = pdt;
        utp_ai[i] = iPosition;
        return;
      }
    }
  }
  INDEX Find(const CDataType *pdt) const {
    const size_t ulMask = utp_apdt.size() - 1;
    for (size_t i = Hash(pdt) & ulMask;; i = (i + 1) & ulMask) {
      if (utp_apdt[i] == pdt) return utp_ai[i];
      if (utp_apdt[i] == nullptr) return -1;
    }
  }
};
thread_local CUsedTypePositions _utp;
}  // namespace

INDEX sccFindUsedDataType(const CDataType *pdt) {
  const CScriptModule *pscm = _vm_pscmCurrent;
  if (pscm == nullptr) return -1;
  const CStaticStackArray<CDataType *> &apdt = pscm->scm_apdtUsedTypes;
  const INDEX ctTypes = apdt.Count();
  if (pdt == nullptr) return FindIn(apdt, pdt);
  CUsedTypePositions &utp = _utp;
  if (utp.utp_pscm != pscm || utp.utp_ctPlaced > ctTypes) {
    utp.utp_pscm = pscm;
    utp.Clear(64);
  }
  if (utp.utp_ctPlaced < ctTypes) {
    // At most half full.
    if (size_t(ctTypes) * 2 > utp.utp_apdt.size()) {
      size_t ctSlots = utp.utp_apdt.size();
      while (size_t(ctTypes) * 2 > ctSlots) ctSlots *= 2;
      utp.Clear(ctSlots);
    }
    for (INDEX i = utp.utp_ctPlaced; i < ctTypes; i++) {
      if (apdt[i] != nullptr) utp.Place(apdt[i], i);
    }
    utp.utp_ctPlaced = ctTypes;
  }
  const INDEX iPosition = utp.Find(pdt);
  if (iPosition >= 0 && iPosition < ctTypes && apdt[iPosition] == pdt) return iPosition;
  return FindIn(apdt, pdt);
}
INDEX sccFindExternalType(const CDataType *pdt) {
  return _vm_pscmCurrent != nullptr ? FindIn(_vm_pscmCurrent->scm_apdtExternalTypes, pdt) : -1;
}
INDEX sccFindDataInstance(const CMetaGlobal *pmg) {
  return _vm_pscmCurrent != nullptr ? FindIn(_vm_pscmCurrent->scm_apmgDataInstances, pmg) : -1;
}
INDEX sccFindModuleFunction(const CMetaGlobal *pmg) {
  CScriptModule *pscm = _vm_pscmCurrent;
  if (pscm == nullptr) return -1;
  const CStaticStackArray<CMetaGlobal *> &apmg = pscm->scm_apmgFunctions;
  CCompilationState &cs = sccGetState();
  // Functions are only appended while a module compiles; another module or
  // a shorter list starts the positions afresh.
  if (cs.cs_pscmIndexedFunctions != pscm || cs.cs_ctIndexedFunctions > apmg.Count()) {
    cs.cs_pscmIndexedFunctions = pscm;
    cs.cs_ctIndexedFunctions = 0;
    cs.cs_fpFunctionIndexes.Clear();
  }
  for (; cs.cs_ctIndexedFunctions < apmg.Count(); cs.cs_ctIndexedFunctions++) {
    cs.cs_fpFunctionIndexes.Add(apmg[cs.cs_ctIndexedFunctions], cs.cs_ctIndexedFunctions);
  }
  // A position is used only while the list still holds the function there;
  // anything else is looked for the slow way.
  const INDEX iPosition = cs.cs_fpFunctionIndexes.Find(pmg);
  if (iPosition >= 0 && iPosition < apmg.Count() && apmg[iPosition] == pmg) return iPosition;
  return FindIn(apmg, pmg);
}

static_assert(ARRAYCOUNT(gc_astrBasicTypes) == CBasicTypePlaces::CT_BASIC_TYPES);
constinit thread_local CBasicTypePlaces _scc_btpBasicTypes;

void sccLearnBasicTypes(ULONG ulGeneration) {
  CBasicTypePlaces &btp = _scc_btpBasicTypes;
  for (size_t i = 0; i < btp.btp_aid.size(); i++) {
    btp.btp_aid[i] = IDENT::FromStaticText(gc_astrBasicTypes[i]);
    btp.btp_apdt[i] = mdFindDataType(btp.btp_aid[i]);
  }
  // The first shift that parts them all; two on one place (or one type under
  // two names) are looked for one by one.
  for (INDEX iShift = 3; iShift < 16; iShift++) {
    btp.btp_iShift = iShift;
    btp.btp_aiPlaces.fill(CBasicTypePlaces::PLACE_NONE);
    BOOL bShared = FALSE;
    for (size_t i = 0; i < btp.btp_apdt.size(); i++) {
      if (btp.btp_apdt[i] == nullptr) continue;
      INDEX &iPlace = btp.btp_aiPlaces[size_t(btp.PlaceOf(btp.btp_apdt[i]))];
      bShared |= iPlace != CBasicTypePlaces::PLACE_NONE;
      iPlace = iPlace == CBasicTypePlaces::PLACE_NONE ? INDEX(i) : CBasicTypePlaces::PLACE_SHARED;
    }
    if (!bShared) break;
  }
  btp.btp_ulGeneration = ulGeneration;
  btp.btp_bKnown = TRUE;
}

INDEX sccFindSharedBasicTypeIndex(const CDataType *pdt) {
  const CBasicTypePlaces &btp = _scc_btpBasicTypes;
  for (size_t i = 0; i < btp.btp_apdt.size(); i++) {
    if (btp.btp_apdt[i] == pdt && pdt->GetName() == btp.btp_aid[i]) return INDEX(i);
  }
  return -1;
}

BOOL sccIsImmediateStateChange(void) {
  const CCompilationState &cs = sccGetState();
  return cs.cs_pdtCurrentState != nullptr && cs.cs_iPrimaryScopeDepth == -1;
}

BOOL scrIsObjectType(CDataType *pdt) {
  if (pdt == nullptr) return FALSE;
  if (pdt->dt_slKind == DTT_ARRAY) pdt = CDataType::GetInnerType(pdt);
  if (pdt == nullptr) return FALSE;
  return pdt->dt_slKind == DTT_STRUCT || pdt->dt_slKind == DTT_SMARTPOINTER || HasName(pdt, "CString") ||
         HasName(pdt, "IDENT");
}

BOOL scrAreTypesCompatible(CDataType *pdtA, CDataType *pdtB) {
  if (pdtA == nullptr || pdtB == nullptr) return FALSE;
  if (pdtA->GetName() == pdtB->GetName()) return TRUE;
  if (IsLongOrEnumeration(pdtA) && IsLongOrEnumeration(pdtB)) return TRUE;
  return IsPair(pdtA, pdtB, "UWORD", "SWORD") || IsPair(pdtA, pdtB, "UBYTE", "SBYTE");
}
