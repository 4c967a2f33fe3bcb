/*
 * Answers the script system's questions about names and types: which type or function a name
 * means, where an entry stands in a class's or module's list, and whether two types go together.
 * Type and function lookups ask the global registry first and then the module in _vm_pscmCurrent,
 * if there is one. Failed searches give null or -1. Repeated lookups are shortened by per-thread
 * memories, which hold good for one registry generation or, for list positions, until
 * sccForgetModulePositions.
 */
#include "engine/script/script_lookup.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/list_positions.h"
#include "engine/script/script_module.h"

namespace {
// The registry's answers for names, remembered with its generation, which
// changes with every registration and removal: every declaration names a
// type, nearly always one of a few, and the registry locks for each look.
constexpr INDEX CT_REMEMBERED_NAMES = 16;
// An entry counts only while its name and generation both match. A null type is remembered as
// well, so a name that is not registered is also answered without the registry.
struct CRememberedType {
  IDENT rt_idName;
  CDataType *rt_pdt = nullptr;
  ULONG rt_ulGeneration = 0;
  BOOL rt_bKnown = FALSE;
};
// Each thread has its own array, so reading it needs no lock.
thread_local std::array<CRememberedType, CT_REMEMBERED_NAMES> _art;

CDataType *FindRegisteredType(IDENT idName) {
  const uintptr_t ulAddress = uintptr_t(idName.GetText());
  // The slot comes from the address of the name's text: 0x1280 xor 0x25 is 0x12A5, whose low four
  // bits give slot 5. The mask needs a count that is a power of two. Names that share a slot
  // simply replace one another.
  CRememberedType &rt = _art[size_t((ulAddress ^ (ulAddress >> 7)) & (CT_REMEMBERED_NAMES - 1))];
  // Read before the lookup: if the registry changes in between, the entry carries the older number
  // and is looked up again next time.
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
  // A text for which no identifier is found cannot name a type, so the lookup is spared.
  return IDENT::FindText(strName, idName) ? scrFindDataType(idName) : nullptr;
}

namespace {
// A type's position here is its basic type index, as sccFindSharedBasicTypeIndex returns it, so
// the order matters to whoever uses that index.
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
  // A global of this name that is not a function does not hide a function of the current module.
  if (pdt == nullptr || pdt->dt_slKind != DTT_FUNCTION) {
    pmg = _vm_pscmCurrent != nullptr ? _vm_pscmCurrent->FindFunction(idName) : nullptr;
  }
  if (pmg != nullptr && (pmg->mg_ulFlags & MGF_SCRIPT) == 0 && _vm_pscmCurrent != nullptr) {
    // The lookup has a side effect: a function without MGF_SCRIPT is given to the current module
    // for numbering.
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
    // The comparison is with the name of the function's type, not with the global's own name.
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

// The result is the position in the state table itself; null entries are skipped but still count.
INDEX scrFindStateIndex(CDataType *pdtClass, const char *strName) {
  if (strName == nullptr || pdtClass == nullptr || pdtClass->dt_slKind != DTT_STRUCT) return -1;
  return FindInClassTable(static_cast<CDataType_Struct *>(pdtClass)->dts_apmgStateTable, strName);
}

INDEX scrFindLatentIndex(CDataType *pdtClass, const char *strName) {
  if (strName == nullptr || pdtClass == nullptr || pdtClass->dt_slKind != DTT_STRUCT) return -1;
  return FindInClassTable(static_cast<CDataType_Struct *>(pdtClass)->dts_apmgLatentTable, strName);
}

namespace {
// Where the current module's used types and functions stand in its lists:
// every class's special functions look for their types, and every call to a
// module function for the function.
thread_local CListPositions<CDataType> _lpUsedTypes;
thread_local CListPositions<CMetaGlobal> _lpFunctions;
}  // namespace

INDEX sccFindUsedDataType(const CDataType *pdt) {
  const CScriptModule *pscm = _vm_pscmCurrent;
  return pscm != nullptr ? _lpUsedTypes.Find(pscm, pscm->scm_apdtUsedTypes, pdt) : -1;
}
INDEX sccFindExternalType(const CDataType *pdt) {
  return _vm_pscmCurrent != nullptr ? FindIn(_vm_pscmCurrent->scm_apdtExternalTypes, pdt) : -1;
}
INDEX sccFindDataInstance(const CMetaGlobal *pmg) {
  return _vm_pscmCurrent != nullptr ? FindIn(_vm_pscmCurrent->scm_apmgDataInstances, pmg) : -1;
}
INDEX sccFindModuleFunction(const CMetaGlobal *pmg) {
  const CScriptModule *pscm = _vm_pscmCurrent;
  return pscm != nullptr ? _lpFunctions.Find(pscm, pscm->scm_apmgFunctions, pmg) : -1;
}

// The memories are thread-local, so this clears those of the calling thread.
void sccForgetModulePositions(void) {
  _lpUsedTypes.Forget();
  _lpFunctions.Forget();
}

static_assert(ARRAYCOUNT(gc_astrBasicTypes) == CBasicTypePlaces::CT_BASIC_TYPES);
constinit thread_local CBasicTypePlaces _scc_btpBasicTypes;

// Looks the basic types up anew and builds a table that leads from a type's address to its index.
// The caller passes the generation for which the result is to hold.
void sccLearnBasicTypes(ULONG ulGeneration) {
  CBasicTypePlaces &btp = _scc_btpBasicTypes;
  for (size_t i = 0; i < btp.btp_aid.size(); i++) {
    btp.btp_aid[i] = IDENT::FromStaticText(gc_astrBasicTypes[i]);
    btp.btp_apdt[i] = mdFindDataType(btp.btp_aid[i]);
  }
  // The first shift that parts them all; two on one place (or one type under
  // two names) are looked for one by one.
  for (INDEX iShift = 3; iShift < 16; iShift++) {
    // When no shift from 3 to 15 parts the types, the last one stays in use with its shared
    // places.
    btp.btp_iShift = iShift;
    btp.btp_aiPlaces.fill(CBasicTypePlaces::PLACE_NONE);
    BOOL bShared = FALSE;
    for (size_t i = 0; i < btp.btp_apdt.size(); i++) {
      // A type that is not registered takes no place.
      if (btp.btp_apdt[i] == nullptr) continue;
      INDEX &iPlace = btp.btp_aiPlaces[size_t(btp.PlaceOf(btp.btp_apdt[i]))];
      bShared |= iPlace != CBasicTypePlaces::PLACE_NONE;
      // The first type on a place writes its index; a second one turns it into PLACE_SHARED, and a
      // third leaves it so.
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
    // The name is compared too, because one type may stand under two basic names and its own name
    // decides which index it gets. The type must not be null, since a basic type that was not
    // found is stored as null and would match.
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
  // An array is judged by its elements, one level deep: an array of CString counts as an object,
  // an array of SLONG does not.
  if (pdt->dt_slKind == DTT_ARRAY) pdt = CDataType::GetInnerType(pdt);
  if (pdt == nullptr) return FALSE;
  return pdt->dt_slKind == DTT_STRUCT || pdt->dt_slKind == DTT_SMARTPOINTER || HasName(pdt, "CString") ||
         HasName(pdt, "IDENT");
}

// Types of the same name go together, as do SLONG, ULONG and enumerations in any mix. Of the
// smaller integers only the signed and unsigned partners match: UWORD goes with SWORD, but not
// with SLONG or UBYTE. The order of the arguments makes no difference.
BOOL scrAreTypesCompatible(CDataType *pdtA, CDataType *pdtB) {
  if (pdtA == nullptr || pdtB == nullptr) return FALSE;
  if (pdtA->GetName() == pdtB->GetName()) return TRUE;
  if (IsLongOrEnumeration(pdtA) && IsLongOrEnumeration(pdtB)) return TRUE;
  return IsPair(pdtA, pdtB, "UWORD", "SWORD") || IsPair(pdtA, pdtB, "UBYTE", "SBYTE");
}
