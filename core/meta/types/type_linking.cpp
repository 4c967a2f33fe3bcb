/*
 * Links types by walking the graph of their references depth first, setting DTF_LINKED on each
 * type it enters and logging broken references as console errors. Link resolves a reference and
 * picks a helper by kind, and the helpers call back into Link for the references they hold, so
 * cycles end at the flag. DTF_PLAIN flows the other way, from elements, members and bases up to
 * their holder, which is why a holder reads it only after linking the part. mdUpdateDataTypes runs
 * this over the whole registry under its mutex, while mdLinkDataType takes no lock itself.
 */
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
// Who needs a type, for the messages: a text, or a class and one of its
// members ("Class::member"), which is joined only when a message quotes it.
// Linking visits every member of every class, and nearly never has anything
// to say.
struct UsedBy {
  // Both texts are bare pointers, so the caller keeps them alive for the length of the Link call.
  const char *ub_strOwner;
  const char *ub_strMember = nullptr;
};

// An error whose last argument is who needs the type.
template <typename... Args> void ErrorUsedBy(const UsedBy &ub, const char *strFormat, const Args &...args) {
  // The owner takes the number after the last argument: %1 when there are no others, %2 after one.
  if (ub.ub_strMember == nullptr) {
    conError(strFormat, args..., ub.ub_strOwner);
  } else {
    conError(strFormat, args..., CString(ub.ub_strOwner) + "::" + ub.ub_strMember);
  }
}

BOOL Link(const CDataTypeRef &dtr, const UsedBy &ub);

// Links the element but leaves the holder's DTF_PLAIN alone, so a pointer to a plain type does not
// become plain through it.
BOOL LinkElement(CDataType &dt, const UsedBy &ub) {
  return Link(static_cast<CDataType_Indirect &>(dt).dti_dtrElement, ub);
}

// Arrays and aliases are plain when what they hold is.
BOOL LinkElementTakingPlain(CDataType &dt, const UsedBy &ub) {
  const CDataTypeRef &dtrElement = static_cast<CDataType_Indirect &>(dt).dti_dtrElement;
  const BOOL bLinked = Link(dtrElement, ub);
  // Read after Link, which is what marks the element. A class whose own linking is still under way
  // may not carry the flag yet, and the holder then gets nothing from it.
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

// Carries on after an error so that one pass reports what is wrong with all the members and the
// base; any failure makes the result FALSE.
BOOL LinkStruct(CDataType_Struct &dts) {
  const char *strClass = dts.dt_idName.GetText();
  BOOL bResult = TRUE;
  BOOL bPlain = TRUE;
  SQUAD slTotal = 0;

  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = dts.dts_asmMembers[i];
    // A member passed over here also adds nothing to slTotal, so if dt_slSize counts it, the sum
    // below falls short.
    if ((sm.sm_ulFlags & SMF_EDIT) && !md_bKeepEditData) continue;
    if (!Link(sm.sm_dtrType, UsedBy{strClass, sm.GetName()})) bResult = FALSE;
    const CDataType *pdtMember = sm.sm_dtrType.Resolve();
    if (pdtMember == nullptr) continue;
    // A member left out of saving or marked temporary rules out plainness even if its own type is
    // plain.
    if ((sm.sm_ulFlags & (SMF_DONTSAVE | SMF_TEMPORARY)) || !(pdtMember->dt_ulFlags & DTF_PLAIN)) bPlain = FALSE;
    slTotal += pdtMember->dt_slSize;
  }

  if (!dts.dts_dtrBase.IsEmpty()) {
    const CDataType *pdtBase = dts.dts_dtrBase.Resolve();
    const char *strBase = dts.dts_dtrBase.GetName().GetText();
    // Tested before Link is called, so a missing base gets this message rather than the general
    // one for undeclared types.
    if (pdtBase == nullptr) {
      conError("%1 is derived from undeclared type %2\n", strClass, strBase);
      bResult = FALSE;
    } else {
      if (!Link(dts.dts_dtrBase, UsedBy{strClass})) bResult = FALSE;
      if (pdtBase->dt_slKind != DTT_STRUCT) {
        conError("%1 is derived from %2, but that is not a class/struct\n", strClass, strBase);
        bResult = FALSE;
      } else if ((static_cast<const CDataType_Struct *>(pdtBase)->dts_ulFunctionFlags & MDF_DYNAMICPOINTER) &&
                 !(dts.dts_ulFunctionFlags & MDF_DYNAMICPOINTER)) {
        // A base with MDF_DYNAMICPOINTER requires the flag on the derived class too. Without an
        // override, the virtual call on a derived object would answer with the base's type.
        conError("%1 doesn't override virtual function mdGetDataType() inherited from %2\n", strClass, strBase);
        bResult = FALSE;
      }
      if (!(pdtBase->dt_ulFlags & DTF_PLAIN)) bPlain = FALSE;
      slTotal += pdtBase->dt_slSize;
    }
  }

  // With 2 functions in the topmost class and 3 in the direct base, iFirst is 5 and this class's
  // functions get 5, 6 and so on.
  const INDEX iFirst = CountInheritedMemberFunctions(dts);
  for (INDEX i = 0; i < dts.dts_adtrMemberFunctions.Count(); i++) {
    CDataType *pdtFunction = dts.dts_adtrMemberFunctions[i].Resolve();
    // A skipped entry still uses up its number, since the index comes from the position in the
    // list.
    if (pdtFunction == nullptr || pdtFunction->dt_slKind != DTT_FUNCTION) continue;
    static_cast<CDataType_Function *>(pdtFunction)->dtfn_slMemberIndex = iFirst + i;
  }

  // The sizes have to add up exactly, which rules out padding: members of 1 and 4 bytes in an
  // 8-byte class total 5, so the class is not marked.
  if (bPlain && slTotal == dts.dt_slSize) dts.dt_ulFlags |= DTF_PLAIN;
  return bResult;
}

// An empty owner is accepted, but an empty return reference fails in Link as a NULL type.
BOOL LinkFunction(CDataType_Function &dtfn, const UsedBy &ub) {
  BOOL bResult = TRUE;
  if (!dtfn.dtfn_dtrOwner.IsEmpty() && !Link(dtfn.dtfn_dtrOwner, ub)) bResult = FALSE;
  if (!Link(dtfn.dtfn_dtrReturn, ub)) bResult = FALSE;
  return bResult;
}

// A state's owner must be a class and its base a script state.
BOOL LinkStateReference(const CDataTypeRef &dtr, const char *strState, SLONG slKind, const char *strWrongKind,
                        const UsedBy &ub) {
  BOOL bResult = TRUE;
  const CDataType *pdt = dtr.Resolve();
  const char *strName = dtr.GetName().GetText();
  if (pdt == nullptr) {
    conError("%1 is derived from undeclared type %2\n", strState, strName);
    bResult = FALSE;
  } else if (pdt->dt_slKind != slKind) {
    // The caller's text must take the state as %1 and the name it refers to as %2.
    conError(strWrongKind, strState, strName);
    bResult = FALSE;
  }
  if (!Link(dtr, ub)) bResult = FALSE;
  return bResult;
}

// The owner is required and the base optional; both are checked even if the first one fails.
BOOL LinkScriptState(CDataType_ScriptState &dtst, const UsedBy &ub) {
  const char *strState = dtst.dt_idName.GetText();
  BOOL bResult = TRUE;
  if (dtst.dtst_dtrOwner.IsEmpty()) {
    conError("State %1 is not a member of a class.\n", strState);
    bResult = FALSE;
  } else if (!LinkStateReference(dtst.dtst_dtrOwner, strState, DTT_STRUCT,
                                 "%1 is derived from %2, but that is not a class/struct\n", ub)) {
    bResult = FALSE;
  }
  if (!dtst.dtst_dtrBase.IsEmpty() &&
      !LinkStateReference(dtst.dtst_dtrBase, strState, DTT_SCRIPTSTATE,
                          "%1 is derived from %2, but that is not a script state\n", ub)) {
    bResult = FALSE;
  }
  return bResult;
}

BOOL Link(const CDataTypeRef &dtr, const UsedBy &ub) {
  if (dtr.IsEmpty()) {
    ErrorUsedBy(ub, "NULL type: used by %1\n");
    return FALSE;
  }
  CDataType *pdt = dtr.Resolve();
  if (pdt == nullptr) {
    ErrorUsedBy(ub, "Undeclared type: %1 used by %2\n", dtr.GetName().GetText());
    return FALSE;
  }
  // TRUE here means only that linking has begun, perhaps further up this same recursion. Errors
  // inside a type are reported by the call that first enters it.
  if (pdt->dt_ulFlags & DTF_LINKED) return TRUE;
  // Set before any part is visited: a class with a pointer to itself comes back here through
  // LinkElement and would otherwise recurse without end.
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
    case DTT_HANDLE: return LinkElement(*pdt, ub);
    case DTT_ARRAY:
    case DTT_TYPEDEF: return LinkElementTakingPlain(*pdt, ub);
    case DTT_STRUCT: return LinkStruct(static_cast<CDataType_Struct &>(*pdt));
    case DTT_FUNCTION: return LinkFunction(static_cast<CDataType_Function &>(*pdt), ub);
    case DTT_VOID:
      // The object itself is compared, not just its kind, because there may be only one void type;
      // the unknown type below follows the same rule.
      if (pdt == mdGetVoidType()) return TRUE;
      ErrorUsedBy(ub, "Second instance of void type found in %1.");
      return FALSE;
    case DTT_UNKNOWN:
      if (pdt == mdGetUnknownType()) return TRUE;
      ErrorUsedBy(ub, "Second instance of unknown type found in %1.");
      return FALSE;
    case DTT_SCRIPTSTATE: return LinkScriptState(static_cast<CDataType_ScriptState &>(*pdt), ub);
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_SCRIPTLATENT:
      // Simple types and latent functions need nothing.
      return TRUE;
  }
  return TRUE;
}
}  // namespace

BOOL mdLinkDataType(const CDataTypeRef &dtr, const char *strUsedBy) { return Link(dtr, UsedBy{strUsedBy}); }

void mdUpdateDataTypes(void) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  CDynamicContainer<CDataType> &cdt = mdGetDataTypeList();
  // A type that fails is warned about and the loop goes on. The count is read on each round, so
  // types appended meanwhile are reached too.
  for (INDEX i = 0; i < cdt.Count(); i++) {
    if (!mdLinkDataType(CDataTypeRef(cdt[i]), "<root>")) {
      conWarning("Can't update type %1\n", cdt[i]->dt_idName.GetText());
    }
  }
}
