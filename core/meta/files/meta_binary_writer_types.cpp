/*
 * Produces the type table in two steps that must run in order. First mdIndexTypeRecordReferences
 * extends the meta index until the types named by internal records have an index; then
 * mdWriteTypeRecord emits one record at a time and only looks indices up, adding none. Both steps
 * filter class members through mdIsSavedByWriter, so the edit-data settings must stay the same
 * between them, or a record could name a member type that was never indexed.
 */
#include "core/meta/files/meta_binary_writer_types.h"

#include "core/errors/exception.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/walk/walker.h"

namespace {
CDataType *ResolvedTypeOf(const CDataTypeRef &dtr) { return dtr.ResolveOrThrow(); }

// The type a pointer, array, container or alias is built on.
CDataType *InnerTypeOf(CDataType *pdt) {
  // The cast holds only for kinds that HasInnerType accepts, so callers check the kind first.
  return ResolvedTypeOf(static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement);
}

// Null means the class has no base; a base that is named but cannot be resolved throws instead.
CDataType *BaseTypeOf(CDataType_Struct *pdts) {
  return pdts->dts_dtrBase.IsEmpty() ? nullptr : ResolvedTypeOf(pdts->dts_dtrBase);
}

// Must apply the same filter as the loop in WriteStructRecord, because the list's length is
// written ahead of its entries. Five members with one marked SMF_TEMPORARY give 4.
INDEX CountSavedMembers(const CDataType_Struct *pdts) {
  INDEX ct = 0;
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
    ct += mdIsSavedByWriter(pdts->dts_asmMembers[i].sm_ulFlags) ? 1 : 0;
  }
  return ct;
}

// Kinds whose values hold values of their element type.
BOOL HoldsElementValues(SLONG slKind) {
  // Pointers, handles and dynamic containers are absent because their values go out as object
  // indices, not as the target's own bytes. An alias is included since its value is the aliased
  // type's value.
  return slKind == DTT_ARRAY || slKind == DTT_STATICARRAY || slKind == DTT_STATICSTACKARRAY || slKind == DTT_TYPEDEF;
}

BOOL HasInnerType(SLONG slKind) {
  switch (DataTypeKind(slKind)) {
    case DTT_POINTER:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_ARRAY:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_TYPEDEF: return TRUE;
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_REFERENCE:
    case DTT_STRUCT:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return FALSE;
  }
  // Reached only by a kind number that matches none of the cases.
  return FALSE;
}

const CHAR *InnerLabel(SLONG slKind) {
  switch (DataTypeKind(slKind)) {
    case DTT_POINTER:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE: return MDL_TO;
    case DTT_TYPEDEF: return MDL_FOR;
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_REFERENCE:
    case DTT_ARRAY:
    case DTT_STRUCT:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return MDL_OF;
  }
  return MDL_OF;
}

void WriteStructRecord(CMetaWriter &mw, const CMetaIndex &mi, CDataType_Struct *pdts) {
  CDataType *pdtBase = BaseTypeOf(pdts);
  // -1 stands for a class without a base.
  mw.WriteInt(MDL_BASE, pdtBase != nullptr ? mi.GetTypeIndex(pdtBase) : -1);
  const INDEX ctSaved = CountSavedMembers(pdts);
  // Checked before the list begins, but the record's opening fields and the base index are already
  // written when this throws.
  if (ctSaved > MD_MAX_STRUCT_MEMBERS) {
    excThrowF("Class %1 has %2 stored members; a file holds at most %3.", pdts->GetName().GetText(), ctSaved,
              MD_MAX_STRUCT_MEMBERS);
  }
  mw.BeginList(MDL_STRUCT_MEMBERS, MDT_STRUCT_MEMBERS, ctSaved);
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
    if (!mdIsSavedByWriter(sm.sm_ulFlags)) continue;
    mw.BeginBlock(MDL_MEMBER, "");
    // The identifier's text is preferred; sm_idName serves when the identifier is unset or its
    // text is empty.
    mw.WriteString(MDL_NAME, sm.sm_idID != IDENT() && sm.sm_idID.GetText()[0] != 0 ? sm.sm_idID.GetText()
                                                                                   : sm.sm_idName.GetText());
    mw.WriteInt(MDL_TYPE, mi.GetTypeIndex(ResolvedTypeOf(sm.sm_dtrType)));
    mw.EndBlock();
  }
  mw.EndList();
}
}  // namespace

CString mdGetStoredTypeName(CDataType *pdt) {
  if (pdt == nullptr) return CString();
  if (pdt->dt_slKind == DTT_STRUCT) {
    const IDENT idFormer = static_cast<CDataType_Struct *>(pdt)->dts_idFormerName;
    if (idFormer.GetText()[0] != 0) return idFormer.GetText();
  }
  return pdt->GetName().GetText();
}

void mdIndexTypeRecordReferences(CMetaIndex &mi) {
  // Types added here are external (no value of them was walked) and need no
  // record, except the elements of arrays and the members of classes: the
  // reader must know the stored layout of a type whose values an array holds
  // even when the array is empty, so those are described and looked at in
  // turn.
  for (INDEX i = 0; i < mi.GetTypeCount(); i++) {
    if (mi.IsTypeExternal(i)) continue;
    CDataType *pdt = mi.GetType(i);
    if (HasInnerType(pdt->dt_slKind)) {
      // mdRegisterWalkType takes no index argument, yet its result is used as a position in mi, so
      // mi has to be the index of the walk in progress.
      const INDEX iInner = mdRegisterWalkType(InnerTypeOf(pdt));
      if (HoldsElementValues(pdt->dt_slKind) && iInner >= 0) mi.SetTypeWalked(iInner);
    } else if (pdt->dt_slKind == DTT_STRUCT) {
      CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
      CDataType *pdtBase = BaseTypeOf(pdts);
      if (pdtBase != nullptr) mdRegisterWalkType(pdtBase);
      for (INDEX m = 0; m < pdts->dts_asmMembers.Count(); m++) {
        const CDataType_StructMember &sm = pdts->dts_asmMembers[m];
        // Skipped before its type is resolved, so an unknown type on an unsaved member cannot stop
        // the write.
        if (!mdIsSavedByWriter(sm.sm_ulFlags)) continue;
        // The values of the members are part of the class's values.
        const INDEX iMember = mdRegisterWalkType(ResolvedTypeOf(sm.sm_dtrType));
        if (iMember >= 0) mi.SetTypeWalked(iMember);
      }
    }
  }
}

void mdWriteTypeRecord(CMetaWriter &mw, const CMetaIndex &mi, INDEX iType) {
  CDataType *pdt = mi.GetType(iType);
  const SLONG slKind = pdt->dt_slKind;
  mw.BeginBlock(MDL_DATA_TYPE, MDT_DATA_TYPE);
  mw.WriteInt(MDL_DATA_TYPE, iType);
  mw.WriteString(MDL_NAME, mdGetStoredTypeName(pdt));
  // A negative version is stored as 1, while 0 and above go out unchanged.
  mw.WriteInt(MDL_FORMAT, pdt->dt_slVersion >= 0 ? pdt->dt_slVersion : 1);
  // The kind precedes the fields that depend on it, since their number and meaning differ from
  // kind to kind.
  mw.WriteKind(MDL_TYPE, slKind);
  switch (DataTypeKind(slKind)) {
    case DTT_SIMPLE:
      mw.WriteInt(MDL_BYTES, pdt->dt_slSize);
      mw.WriteInt(MDL_LBE, static_cast<CDataType_Simple *>(pdt)->dtsi_slEndianUnit);
      break;
    case DTT_VALUEFIELD: mw.WriteInt(MDL_BYTES, pdt->dt_slSize); break;
    case DTT_ARRAY: {
      const CDataType_Array *pdta = static_cast<CDataType_Array *>(pdt);
      mw.WriteInt(MDL_OF, mi.GetTypeIndex(InnerTypeOf(pdt)));
      // The element's index comes first, then the dimensions in declared order: a 3 by 4 array
      // writes a list of length 2 holding 3 and 4.
      mw.BeginList(MDL_DIMENSIONS, MDT_DIMENSIONS, pdta->dta_ctDimensions);
      for (INDEX i = 0; i < pdta->dta_ctDimensions; i++) mw.WriteInt("", pdta->dta_aslDimensions[i]);
      mw.EndList();
      break;
    }
    case DTT_STRUCT: WriteStructRecord(mw, mi, static_cast<CDataType_Struct *>(pdt)); break;
    case DTT_NONE:
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_TYPEDEF:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN:
      // Kinds with an inner type add its index under the label for that kind; the others, such as
      // DTT_VOID, end after the common fields.
      if (HasInnerType(slKind)) mw.WriteInt(InnerLabel(slKind), mi.GetTypeIndex(InnerTypeOf(pdt)));
      break;
  }
  mw.EndBlock();
}
