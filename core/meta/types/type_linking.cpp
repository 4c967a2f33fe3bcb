#include "core/meta/types/type_linking.h"

#include "core/log/console.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_hash.h"
#include "core/meta/types/type_registry.h"
#include "core/threads/mutex.h"

BOOL md_bKeepEditData = FALSE;

namespace {
BOOL LinkElement(CDataType &dt, const char *strUsedBy) {
  return mdLinkDataType(static_cast<CDataType_Indirect &>(dt).dti_dtrElement, strUsedBy);
}

// Arrays and aliases are plain when what they hold is.
BOOL LinkElementTakingPlain(CDataType &dt, const char *strUsedBy) {
  const CDataTypeRef &dtrElement = static_cast<CDataType_Indirect &>(dt).dti_dtrElement;
  const BOOL bLinked = mdLinkDataType(dtrElement, strUsedBy);
  const CDataType *pdtElement = dtrElement.Resolve();
  if (pdtElement != nullptr && (pdtElement->dt_ulFlags & DTF_PLAIN)) dt.dt_ulFlags |= DTF_PLAIN;
  return bLinked;
}

// Member functions are numbered across the class and its bases, the bases'
// first: the count of the base and of every ancestor of it.
INDEX CountInheritedMemberFunctions(const CDataType_Struct &dts) {
  INDEX ct = 0;
  const CDataType *pdtBase = dts.dts_dtrBase.Resolve();
  // The guard stops a chain that loops back on itself.
  for (INDEX iDepth = 0; pdtBase != nullptr && pdtBase->dt_slKind == DTT_STRUCT && iDepth < 10000; iDepth++) {
    const CDataType_Struct &dtsBase = static_cast<const CDataType_Struct &>(*pdtBase);
    ct += dtsBase.dts_adtrMemberFunctions.Count();
    pdtBase = dtsBase.dts_dtrBase.Resolve();
  }
  return ct;
}

BOOL LinkStruct(CDataType_Struct &dts) {
  const char *strClass = dts.dt_idName.GetText();
  BOOL bResult = TRUE;
  BOOL bPlain = TRUE;
  SQUAD slTotal = 0;

  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = dts.dts_asmMembers[i];
    if ((sm.sm_ulFlags & SMF_EDIT) && !md_bKeepEditData) continue;
    const CString strUsedBy = CString(strClass) + "::" + sm.GetName();
    if (!mdLinkDataType(sm.sm_dtrType, strUsedBy)) bResult = FALSE;
    const CDataType *pdtMember = sm.sm_dtrType.Resolve();
    if (pdtMember == nullptr) continue;
    if ((sm.sm_ulFlags & (SMF_DONTSAVE | SMF_TEMPORARY)) || !(pdtMember->dt_ulFlags & DTF_PLAIN)) bPlain = FALSE;
    slTotal += pdtMember->dt_slSize;
  }

  if (!dts.dts_dtrBase.IsEmpty()) {
    const CDataType *pdtBase = dts.dts_dtrBase.Resolve();
    const char *strBase = dts.dts_dtrBase.GetName().GetText();
    if (pdtBase == nullptr) {
      conError("%1 is derived from undeclared type %2\n", strClass, strBase);
      bResult = FALSE;
    } else {
      if (!mdLinkDataType(dts.dts_dtrBase, strClass)) bResult = FALSE;
      if (pdtBase->dt_slKind != DTT_STRUCT) {
        conError("%1 is derived from %2, but that is not a class/struct\n", strClass, strBase);
        bResult = FALSE;
      } else if ((static_cast<const CDataType_Struct *>(pdtBase)->dts_ulFunctionFlags & MDF_DYNAMICPOINTER) &&
                 !(dts.dts_ulFunctionFlags & MDF_DYNAMICPOINTER)) {
        conError("%1 doesn't override virtual function mdGetDataType() inherited from %2\n", strClass, strBase);
        bResult = FALSE;
      }
      if (!(pdtBase->dt_ulFlags & DTF_PLAIN)) bPlain = FALSE;
      slTotal += pdtBase->dt_slSize;
    }
  }

  const INDEX iFirst = CountInheritedMemberFunctions(dts);
  for (INDEX i = 0; i < dts.dts_adtrMemberFunctions.Count(); i++) {
    CDataType *pdtFunction = dts.dts_adtrMemberFunctions[i].Resolve();
    if (pdtFunction == nullptr || pdtFunction->dt_slKind != DTT_FUNCTION) continue;
    static_cast<CDataType_Function *>(pdtFunction)->dtfn_slMemberIndex = iFirst + i;
  }

  if (bPlain && slTotal == dts.dt_slSize) dts.dt_ulFlags |= DTF_PLAIN;
  return bResult;
}

BOOL LinkFunction(CDataType_Function &dtfn, const char *strUsedBy) {
  BOOL bResult = TRUE;
  if (!dtfn.dtfn_dtrOwner.IsEmpty() && !mdLinkDataType(dtfn.dtfn_dtrOwner, strUsedBy)) bResult = FALSE;
  if (!mdLinkDataType(dtfn.dtfn_dtrReturn, strUsedBy)) bResult = FALSE;
  return bResult;
}

// A state's owner must be a class and its base a script state.
BOOL LinkStateReference(const CDataTypeRef &dtr, const char *strState, SLONG slKind, const char *strWrongKind,
                        const char *strUsedBy) {
  BOOL bResult = TRUE;
  const CDataType *pdt = dtr.Resolve();
  const char *strName = dtr.GetName().GetText();
  if (pdt == nullptr) {
    conError("%1 is derived from undeclared type %2\n", strState, strName);
    bResult = FALSE;
  } else if (pdt->dt_slKind != slKind) {
    conError(strWrongKind, strState, strName);
    bResult = FALSE;
  }
  if (!mdLinkDataType(dtr, strUsedBy)) bResult = FALSE;
  return bResult;
}

BOOL LinkScriptState(CDataType_ScriptState &dtst, const char *strUsedBy) {
  const char *strState = dtst.dt_idName.GetText();
  BOOL bResult = TRUE;
  if (dtst.dtst_dtrOwner.IsEmpty()) {
    conError("State %1 is not a member of a class.\n", strState);
    bResult = FALSE;
  } else if (!LinkStateReference(dtst.dtst_dtrOwner, strState, DTT_STRUCT,
                                 "%1 is derived from %2, but that is not a class/struct\n", strUsedBy)) {
    bResult = FALSE;
  }
  if (!dtst.dtst_dtrBase.IsEmpty() &&
      !LinkStateReference(dtst.dtst_dtrBase, strState, DTT_SCRIPTSTATE,
                          "%1 is derived from %2, but that is not a script state\n", strUsedBy)) {
    bResult = FALSE;
  }
  return bResult;
}
}  // namespace

BOOL mdLinkDataType(const CDataTypeRef &dtr, const char *strUsedBy) {
  if (dtr.IsEmpty()) {
    conError("NULL type: used by %1\n", strUsedBy);
    return FALSE;
  }
  CDataType *pdt = dtr.Resolve();
  if (pdt == nullptr) {
    conError("Undeclared type: %1 used by %2\n", dtr.GetName().GetText(), strUsedBy);
    return FALSE;
  }
  if (pdt->dt_ulFlags & DTF_LINKED) return TRUE;
  pdt->dt_ulFlags |= DTF_LINKED;
  mdGetTypeHash(pdt);

  switch (pdt->dt_slKind) {
    case DTT_VALUEFIELD: pdt->dt_ulFlags |= DTF_PLAIN; return TRUE;
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE: return LinkElement(*pdt, strUsedBy);
    case DTT_ARRAY:
    case DTT_TYPEDEF: return LinkElementTakingPlain(*pdt, strUsedBy);
    case DTT_STRUCT: return LinkStruct(static_cast<CDataType_Struct &>(*pdt));
    case DTT_FUNCTION: return LinkFunction(static_cast<CDataType_Function &>(*pdt), strUsedBy);
    case DTT_VOID:
      if (pdt == mdGetVoidType()) return TRUE;
      conError("Second instance of void type found in %1.", strUsedBy);
      return FALSE;
    case DTT_UNKNOWN:
      if (pdt == mdGetUnknownType()) return TRUE;
      conError("Second instance of unknown type found in %1.", strUsedBy);
      return FALSE;
    case DTT_SCRIPTSTATE: return LinkScriptState(static_cast<CDataType_ScriptState &>(*pdt), strUsedBy);
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_SCRIPTLATENT:
      // Simple types and latent functions need nothing.
      return TRUE;
  }
  return TRUE;
}

void mdUpdateDataTypes(void) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  CDynamicContainer<CDataType> &cdt = mdGetDataTypeList();
  for (INDEX i = 0; i < cdt.Count(); i++) {
    if (!mdLinkDataType(CDataTypeRef(cdt[i]), "<root>")) {
      conWarning("Can't update type %1\n", cdt[i]->dt_idName.GetText());
    }
  }
}
