/*
 * Finds the functions and states of script classes in their class tables, and computes where the
 * members of such classes lie. A call by name goes through vmFindScriptFunction, which locates the
 * adapter region in the object, reads the current state's index there and tries that state's table
 * before the class's. It expects the index one pointer past the class type, the spacing
 * scrLayOutClassMembers gives the two adapter members of a root class. The table getters answer
 * null for a wrong kind or index, while a missing adapter class or data type offset throws.
 */
#include "engine/script/class_functions.h"

#include <cstring>
#include <vector>

#include "core/errors/exception.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/script_lookup.h"
#include "engine/script/script_module.h"

INDEX scrFindFunctionIndex(const char *strFunction, CDataType *pdt) {
  if (pdt != nullptr && pdt->dt_slKind == DTT_STRUCT) {
    const CStaticArray<CMetaGlobal *> &apmg = static_cast<CDataType_Struct *>(pdt)->dts_apmgFunctionTable;
    return scrFindFunctionInList(strFunction, apmg.sa_pArray, apmg.Count());
  }
  if (pdt != nullptr && pdt->dt_slKind == DTT_SCRIPTSTATE) {
    const CStaticArray<CMetaGlobal *> &apmg = static_cast<CDataType_ScriptState *>(pdt)->dtst_apmgFunctionTable;
    return scrFindFunctionInList(strFunction, apmg.sa_pArray, apmg.Count());
  }
  excThrowF("invalid function call base type.");
}

CMetaGlobal *scrGetClassFunction(CDataType *pdt, INDEX iSlot) {
  if (pdt == nullptr || pdt->dt_slKind != DTT_STRUCT) return nullptr;
  const CStaticArray<CMetaGlobal *> &apmg = static_cast<CDataType_Struct *>(pdt)->dts_apmgFunctionTable;
  return iSlot >= 0 && iSlot < apmg.Count() ? apmg[iSlot] : nullptr;
}

INDEX scrGetStateCount(CDataType *pdtClass) {
  return pdtClass != nullptr && pdtClass->dt_slKind == DTT_STRUCT
             ? static_cast<CDataType_Struct *>(pdtClass)->dts_apmgStateTable.Count()
             : 0;
}

namespace {
// The type of entry i of a class table when it is of the kind; else null.
CDataType *TableEntryType(CDataType *pdtClass, CStaticArray<CMetaGlobal *> CDataType_Struct::*pTable, INDEX i,
                          SLONG slKind) {
  if (pdtClass == nullptr || pdtClass->dt_slKind != DTT_STRUCT) return nullptr;
  // The member pointer picks the table, so states and latents share these checks; the kind test is
  // what makes the callers' static_cast valid.
  const CStaticArray<CMetaGlobal *> &apmg = static_cast<CDataType_Struct *>(pdtClass)->*pTable;
  if (i < 0 || i >= apmg.Count() || apmg[i] == nullptr) return nullptr;
  CDataType *pdt = apmg[i]->mg_dtrType.Resolve();
  return pdt != nullptr && pdt->dt_slKind == slKind ? pdt : nullptr;
}
}  // namespace

CDataType_ScriptState *scrGetClassState(CDataType *pdtClass, INDEX iState) {
  return static_cast<CDataType_ScriptState *>(
      TableEntryType(pdtClass, &CDataType_Struct::dts_apmgStateTable, iState, DTT_SCRIPTSTATE));
}

CDataType_ScriptLatent *scrGetClassLatent(CDataType *pdtClass, INDEX iLatent) {
  return static_cast<CDataType_ScriptLatent *>(
      TableEntryType(pdtClass, &CDataType_Struct::dts_apmgLatentTable, iLatent, DTT_SCRIPTLATENT));
}

// Functions are numbered through the whole chain, root first. With 3 functions in the root and 2
// in the class, index 4 passes the root, becomes 1 and names the class's second function. A
// negative index or one past the end leaves pdtDeclaring null.
IDENT scrFindInheritedFunction(CDataType *pdtClass, INDEX iFunction, CDataType *&pdtDeclaring) {
  pdtDeclaring = nullptr;
  // The chain from the class up; the guard stops a chain that loops.
  std::vector<CDataType_Struct *> apdtsChain;
  for (CDataType *pdt = pdtClass; pdt != nullptr && pdt->dt_slKind == DTT_STRUCT && apdtsChain.size() < 10000;) {
    CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
    apdtsChain.push_back(pdts);
    pdt = pdts->dts_dtrBase.Resolve();
  }
  if (iFunction < 0) return IDENT();
  // The chain was gathered from the class upward, so walking it backward starts at the root; the
  // test before the decrement keeps the unsigned index from wrapping.
  for (size_t i = apdtsChain.size(); i-- > 0;) {
    CDataType_Struct *pdts = apdtsChain[i];
    const INDEX ctFunctions = pdts->dts_adtrMemberFunctions.Count();
    if (iFunction < ctFunctions) {
      pdtDeclaring = pdts;
      return pdts->dts_adtrMemberFunctions[iFunction].GetName();
    }
    iFunction -= ctFunctions;
  }
  return IDENT();
}

SLONG scrGetAdapterDataOffset(CDataType *pdtClass) {
  CDataType *pdt = pdtClass;
  if (pdt != nullptr && (pdt->dt_ulFlags & DTF_SCRIPTED)) {
    const CString strAdapter = CString(pdt->GetName().GetText()) + "Adapter";
    CDataType *pdtAdapter = mdFindDataTypeByName(strAdapter.Text());
    // The registry is asked first; the running module's own types are a fallback, so the result
    // can depend on which module is current.
    if (pdtAdapter == nullptr && _vm_pscmCurrent != nullptr) {
      pdtAdapter = _vm_pscmCurrent->FindDataType(IDENT::FromText(strAdapter.Text()));
    }
    if (pdtAdapter == nullptr) excThrowF("missing adapter class for class %1.", pdt->GetName().GetText());
    pdt = pdtAdapter;
  }
  // The guard stops a chain of bases that loops.
  for (INDEX iDepth = 0; pdt != nullptr && pdt->dt_slKind == DTT_STRUCT && iDepth < 10000; iDepth++) {
    const CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdt);
    for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
      // The nearest class that declares the member wins, since the walk goes from the class
      // towards its root.
      if (strcmp(dts.dts_asmMembers[i].GetName(), "ena_ulDataType") == 0) return dts.dts_asmMembers[i].sm_slOffset;
    }
    pdt = dts.dts_dtrBase.Resolve();
  }
  excThrowF("Invalid class declaration - no data type offset.");
}

CMetaGlobal *vmFindScriptFunction(CDataType *pdtClass, void *pvObject, const char *strFunction) {
  if (pdtClass == nullptr || pdtClass->dt_slKind != DTT_STRUCT || pvObject == nullptr) return nullptr;
  CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdtClass);
  // A class without states skips the adapter lookup, which would throw if the class had no data
  // type offset.
  if (dts.dts_apmgStateTable.Count() > 0) {
    const INDEX iState = *reinterpret_cast<const INDEX *>(static_cast<const UBYTE *>(pvObject) +
                                                          scrGetAdapterDataOffset(pdtClass) + sizeof(void *));
    const CDataType_ScriptState *pdtst = scrGetClassState(pdtClass, iState);
    // A state index outside the table, or an entry that is no state, gives null here, and the
    // search goes on in the class's table.
    if (pdtst != nullptr) {
      const CStaticArray<CMetaGlobal *> &apmg = pdtst->dtst_apmgFunctionTable;
      const INDEX i = scrFindFunctionInList(strFunction, apmg.sa_pArray, apmg.Count());
      if (i != -1) return apmg[i];
    }
  }
  const INDEX i =
      scrFindFunctionInList(strFunction, dts.dts_apmgFunctionTable.sa_pArray, dts.dts_apmgFunctionTable.Count());
  return i != -1 ? dts.dts_apmgFunctionTable[i] : nullptr;
}

namespace {
BOOL IsPackedMember(const CDataType *pdt) {
  // An unresolved type or one without size asks for no alignment.
  if (pdt == nullptr || pdt->dt_slSize == 0) return TRUE;
  if (pdt->dt_slKind == DTT_VALUEFIELD || pdt->dt_slKind == DTT_HANDLE) return TRUE;
  const INDEX iBasic = sccGetBasicTypeIndex(pdt);
  return iBasic >= 0 && iBasic < 8;
}

// Bases count too: a class with only packed members of its own still needs whole slots when a base
// holds an aligned one.
BOOL HoldsAlignedMembers(const CDataType *pdt) {
  for (INDEX iDepth = 0; pdt != nullptr && pdt->dt_slKind == DTT_STRUCT && iDepth < 10000; iDepth++) {
    const CDataType_Struct &dts = *static_cast<const CDataType_Struct *>(pdt);
    for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
      if (!IsPackedMember(dts.dts_asmMembers[i].sm_dtrType.Resolve())) return TRUE;
    }
    pdt = dts.dts_dtrBase.Resolve();
  }
  return FALSE;
}
}  // namespace

// With 8-byte slots, a base of 12 bytes and members of 4 packed, 8 aligned and 1 packed bytes, the
// offsets are 12, 16 and 24. The end at 25 is rounded to 32, because an aligned member is present.
SLONG scrLayOutClassMembers(const CDataType_Struct &dts, std::vector<SLONG> &aslOffsets) {
  constexpr SQUAD sqSlot = SQUAD(sizeof(void *));
  const CDataType *pdtBase = dts.dts_dtrBase.Resolve();
  SQUAD sqOffset = pdtBase != nullptr ? pdtBase->dt_slSize : 0;
  aslOffsets.clear();
  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = dts.dts_asmMembers[i];
    const CDataType *pdtMember = sm.sm_dtrType.Resolve();
    // The names count only for the first two members of a class without a base; elsewhere a member
    // so named is laid out by its type.
    const BOOL bAdapterSlot =
        pdtBase == nullptr && i < 2 &&
        (strcmp(sm.GetName(), "ena_ulDataType") == 0 || strcmp(sm.GetName(), "ena_iCurrentState") == 0);
    if (!bAdapterSlot && !IsPackedMember(pdtMember)) sqOffset = (sqOffset + sqSlot - 1) / sqSlot * sqSlot;
    aslOffsets.push_back(SLONG(sqOffset));
    // An adapter member takes a whole slot whatever its type's size, which keeps the state word
    // one pointer after the class type.
    sqOffset += bAdapterSlot ? sqSlot : (pdtMember != nullptr ? SQUAD(pdtMember->dt_slSize) : 0);
    // Clamping after each member keeps the running sum from growing without bound when the sizes
    // add up past what an SLONG holds.
    if (sqOffset > 0x7FFFFFFF) sqOffset = 0x7FFFFFFF;
  }
  if (HoldsAlignedMembers(&dts)) sqOffset = (sqOffset + sqSlot - 1) / sqSlot * sqSlot;
  // Rounding up can lift a clamped size from 0x7FFFFFFF to 0x80000000, so it is clamped again
  // before it is narrowed.
  return SLONG(sqOffset > 0x7FFFFFFF ? 0x7FFFFFFF : sqOffset);
}
