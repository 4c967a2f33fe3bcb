// Values of a metadata file being written: the generic value writer, the
// helpers that types' own write operations call, and those operations for
// the core's built-in types.

#include "core/errors/code_guard.h"
#include "core/meta/types/builtin_records.h"
#include "core/meta/types/container_layout.h"
#include "core/meta/types/container_by_type.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/meta_binary_writer_types.h"
#include "core/meta/types/trans_string.h"
#include "core/meta/walk/walker.h"
#include "core/handles/handles.h"

namespace {

// The writer, or null (after a code-guard report) outside a write.
CMetaWriter *Writer(void) {
  if (CODEGUARD_FAILS(md_pmwCurrentWriter != nullptr)) return nullptr;
  return md_pmwCurrentWriter;
}

// The index of an object; an address that the index holds under the
// object's most-derived pointer is found through that.
INDEX ObjectIndexOf(CDataType *pdt, void *pvObject) {
  CMetaIndex *pmi = mdGetMetaIndex();
  if (pvObject == nullptr || pmi == nullptr) return -1;
  const INDEX i = pmi->GetObjectIndex(pvObject);
  if (i >= 0 || pdt == nullptr) return i;
  const CMetaPointer mp = mdGetDynamicPointer(pdt, pvObject);
  return mp.mp_pvObject != pvObject ? pmi->GetObjectIndex(mp.mp_pvObject) : -1;
}

void WriteElements(CMetaWriter &mw, CDataType *pdtElement, UBYTE *pubElements, INDEX ct) {
  // The binary form takes plain elements as the one block of bytes they
  // already are; the text form lists them one by one.
  if (md_bWritingBinary && (pdtElement->dt_ulFlags & DTF_PLAIN) && ct > 0) {
    mw.WriteRaw("", pubElements, SLONG(SQUAD(ct) * pdtElement->dt_slSize));
    return;
  }
  for (INDEX i = 0; i < ct; i++) mdWriteValue(pdtElement, pubElements + size_t(i) * size_t(pdtElement->dt_slSize), 0);
}

void WriteStruct(CMetaWriter &mw, CDataType_Struct *pdts, UBYTE *pubValue, ULONG ulMemberFlags) {
  if (!pdts->dts_dtrBase.IsEmpty()) mdWriteValue(pdts->dts_dtrBase.ResolveOrThrow(), pubValue, ulMemberFlags);
  // The binary form stores nothing for a block without a tag: only the text
  // form needs the members' names and braces.
  const BOOL bBlocks = !md_bWritingBinary;
  if (bBlocks) mw.BeginBlock(MDL_STRUCT, "");
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
    if (!mdIsSavedByWriter(sm.sm_ulFlags)) continue;
    if (bBlocks) mw.BeginBlock(sm.GetName(), "");
    mdWriteValue(sm.sm_dtrType.ResolveOrThrow(), pubValue + sm.sm_slOffset, sm.sm_ulFlags);
    if (bBlocks) mw.EndBlock();
  }
  if (bBlocks) mw.EndBlock();
}

// ---- the built-in types' write operations

void WriteStringOp(CMetaValueContext &mvc) { mdWriteStringValue("", *static_cast<CString *>(mvc.mvc_pvValue)); }

void WriteTransStringOp(CMetaValueContext &mvc) {
  const CTransString &ts = *static_cast<CTransString *>(mvc.mvc_pvValue);
  // The group stays open: readers expect no end to it.
  mdWriteBeginBlock("", MDT_TRANS_STRING);
  mdWriteStringValue("", ts.ts_strHeader);
  mdWriteStringValue("", ts.ts_strValue);
}

void WriteIntegerOp(CMetaValueContext &mvc) { mdWriteInteger("", *static_cast<SLONG *>(mvc.mvc_pvValue)); }

void WriteIdentOp(CMetaValueContext &mvc) { mdWriteIdentifier("", *static_cast<IDENT *>(mvc.mvc_pvValue)); }

void WriteTypePtrOp(CMetaValueContext &mvc) {
  CDataType *pdt = static_cast<CTypePtr *>(mvc.mvc_pvValue)->tp_pdtType;
  if (pdt == nullptr) {
    mdWriteInteger("", -1);
    return;
  }
  mdWriteTypeReference("", pdt);
}

void WriteMetaHandleOp(CMetaValueContext &mvc) {
  const CMetaHandle &mh = *static_cast<CMetaHandle *>(mvc.mvc_pvValue);
  mdWriteObjectReference("", mh.mh_pdtType, mh.mh_ulHandle != 0 ? hdlHandleToPointer(mh.mh_ulHandle) : nullptr);
}

// What a write needs indexed before it begins: the identifiers, the types
// and the handles' objects that these values name.
void MeasureIdentOp(CMetaValueContext &mvc) {
  mdAddWalkSize(SLONG(sizeof(IDENT)));
  mdRegisterWalkIdent(*static_cast<IDENT *>(mvc.mvc_pvValue));
}

void MeasureTypePtrOp(CMetaValueContext &mvc) {
  CDataType *pdt = static_cast<CTypePtr *>(mvc.mvc_pvValue)->tp_pdtType;
  if (pdt != nullptr) mdRegisterWalkType(pdt);
}

void MeasureMetaHandleOp(CMetaValueContext &mvc) {
  const CMetaHandle &mh = *static_cast<CMetaHandle *>(mvc.mvc_pvValue);
  void *pvObject = mh.mh_ulHandle != 0 ? hdlHandleToPointer(mh.mh_ulHandle) : nullptr;
  if (pvObject != nullptr) mdCollectObject(mh.mh_pdtType, pvObject, mvc.mvc_ulMemberFlags, TRUE, FALSE);
}

BOOL Install(CDataType *pdt, MetaValueFunction pfWrite, MetaValueFunction pfMeasure = nullptr) {
  if (pdt == nullptr || pdt->dt_pdtfFunctions == nullptr) return FALSE;
  pdt->dt_pdtfFunctions->Set<MDS_WRITE>(pfWrite);
  // A measure operation that the walker already has stays.
  if (pfMeasure != nullptr && pdt->dt_pdtfFunctions->Get<MDS_MEASURE>() == nullptr) {
    pdt->dt_pdtfFunctions->Set<MDS_MEASURE>(pfMeasure);
  }
  return TRUE;
}

}  // namespace

void mdInstallBuiltInWriteOperations(void) {
  static BOOL bInstalled = FALSE;
  if (bInstalled) return;
  // Until the built-in types exist nothing is marked done, so a later call
  // installs them.
  BOOL bAll = Install(mdGetType<CString>(), &WriteStringOp);
  bAll &= Install(mdGetType<CTransString>(), &WriteTransStringOp);
  bAll &= Install(mdGetType<SLONG>(), &WriteIntegerOp);
  bAll &= Install(mdGetType<ULONG>(), &WriteIntegerOp);
  bAll &= Install(mdGetType<IDENT>(), &WriteIdentOp, &MeasureIdentOp);
  bAll &= Install(mdGetType<CTypePtr>(), &WriteTypePtrOp, &MeasureTypePtrOp);
  bAll &= Install(mdGetType<CMetaHandle>(), &WriteMetaHandleOp, &MeasureMetaHandleOp);
  bInstalled = bAll;
}

void mdWriteObjectReference(const CHAR *strLabel, CDataType *pdt, void *pvObject) {
  if (CMetaWriter *pmw = Writer()) pmw->WriteInt(strLabel, ObjectIndexOf(pdt, pvObject));
}

void mdWriteTypeReference(const CHAR *strLabel, CDataType *pdt) {
  CMetaWriter *pmw = Writer();
  if (pmw == nullptr || CODEGUARD_FAILS(pdt != nullptr)) return;
  CMetaIndex *pmi = mdGetMetaIndex();
  pmw->WriteInt(strLabel, pmi != nullptr ? pmi->GetTypeIndex(pdt) : -1);
}

void mdWriteInteger(const CHAR *strLabel, SLONG slValue) {
  if (CMetaWriter *pmw = Writer()) pmw->WriteInt(strLabel, slValue);
}

void mdWriteRawBytes(const CHAR *strLabel, const void *pvBytes, SLONG ctBytes) {
  if (CMetaWriter *pmw = Writer()) pmw->WriteRaw(strLabel, pvBytes, ctBytes);
}

void mdWriteIdentifier(const CHAR *strLabel, IDENT id) {
  CMetaWriter *pmw = Writer();
  if (pmw == nullptr) return;
  CMetaIndex *pmi = mdGetMetaIndex();
  pmw->WriteInt(strLabel, pmi != nullptr ? pmi->GetIdentIndex(id) : -1);
}

void mdWriteStringValue(const CHAR *strLabel, const CString &strText) {
  if (CMetaWriter *pmw = Writer()) pmw->WriteString(strLabel, strText);
}

void mdWriteBeginBlock(const CHAR *strLabel, const CHAR *strTag) {
  if (CMetaWriter *pmw = Writer()) pmw->BeginBlock(strLabel, strTag);
}

void mdWriteValue(CDataType *pdt, void *pvValue, ULONG ulMemberFlags) {
  CMetaWriter *pmw = Writer();
  if (pmw == nullptr || CODEGUARD_FAILS(pdt != nullptr)) return;
  if (!mdIsSavedByWriter(ulMemberFlags)) return;
  if (pdt->dt_pdtfFunctions != nullptr) {
    if (MetaValueFunction pfWrite = pdt->dt_pdtfFunctions->Get<MDS_WRITE>()) {
      CMetaValueContext mvc(pdt, pvValue, ulMemberFlags);
      pfWrite(mvc);
      return;
    }
  }
  CMetaWriter &mw = *pmw;
  UBYTE *pubValue = static_cast<UBYTE *>(pvValue);
  switch (pdt->dt_slKind) {
    case DTT_SIMPLE:
    case DTT_VALUEFIELD: mw.WriteRaw(pdt->GetName().GetText(), pvValue, pdt->dt_slSize); return;
    case DTT_POINTER:
    case DTT_HANDLE:
    case DTT_SMARTPOINTER: {
      const CMetaPointer mp = mdGetPointerTarget(pdt, pvValue);
      mw.WriteInt(pdt->dt_slKind == DTT_SMARTPOINTER ? MDL_SMART_PTR : MDL_PTR,
                  ObjectIndexOf(mp.mp_pdtType, mp.mp_pvObject));
      return;
    }
    case DTT_ARRAY: {
      const CDataType_Array *pdta = static_cast<CDataType_Array *>(pdt);
      CDataType *pdtElement = mdElementType(pdt);
      SQUAD sqCount = pdta->dta_ctDimensions > 0 ? 1 : 0;
      for (INDEX i = 0; i < pdta->dta_ctDimensions; i++) sqCount *= pdta->dta_aslDimensions[i];
      mw.BeginBlock(MDL_ARRAY, "");
      for (SQUAD i = 0; i < sqCount; i++) mdWriteValue(pdtElement, pubValue + i * pdtElement->dt_slSize, 0);
      mw.EndBlock();
      return;
    }
    case DTT_STRUCT: WriteStruct(mw, static_cast<CDataType_Struct *>(pdt), pubValue, ulMemberFlags); return;
    case DTT_STATICARRAY: {
      CAnyStaticArray &sa = *static_cast<CAnyStaticArray *>(pvValue);
      mw.BeginList(MDL_STATIC_ARRAY, MDT_STATIC_ARRAY, sa.sa_ctCount);
      WriteElements(mw, mdElementType(pdt), sa.sa_pArray, sa.sa_ctCount);
      mw.EndList();
      return;
    }
    case DTT_STATICSTACKARRAY: {
      CAnyStackArray &ssa = *static_cast<CAnyStackArray *>(pvValue);
      mw.BeginList(MDL_STATIC_STACK_ARRAY, MDT_STATIC_STACK_ARRAY, ssa.ssa_ctUsed);
      WriteElements(mw, mdElementType(pdt), ssa.ssa_saStorage.sa_pArray, ssa.ssa_ctUsed);
      mw.EndList();
      return;
    }
    case DTT_DYNAMICCONTAINER: {
      CAnyContainer &c = *static_cast<CAnyContainer *>(pvValue);
      CDataType *pdtElement = mdElementType(pdt);
      mw.BeginList(MDL_CONTAINER, MDT_CONTAINER, c.Count());
      for (INDEX i = 0; i < c.Count(); i++) mw.WriteInt(MDL_PTR, ObjectIndexOf(pdtElement, c[i]));
      mw.EndList();
      return;
    }
    case DTT_TYPEDEF: mdWriteValue(mdElementType(pdt), pvValue, ulMemberFlags); return;
    case DTT_NONE:
    case DTT_REFERENCE:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return;
  }
}
