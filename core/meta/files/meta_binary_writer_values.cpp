// Values of a metadata file being written: the generic value writer, the
// helpers that types' own write operations call, and those operations for
// the core's built-in types.

#include "core/errors/code_guard.h"
#include "core/meta/types/builtin_records.h"
#include "core/meta/types/container_layout.h"
#include "core/meta/types/container_by_type.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/files/meta_binary_writer.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/meta_binary_writer_types.h"
#include "core/meta/types/trans_string.h"
#include "core/meta/walk/walker.h"
#include "core/handles/handles.h"
#include "core/meta/walk/meta_index.h"

#include <memory>
#include <vector>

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

void WriteStringOp(CMetaValueContext &mvc);
void WriteIntegerOp(CMetaValueContext &mvc);

// How each member of a structure goes out in the binary form, decided once
// per type of a write rather than for every object: its type resolved, and
// the common writes (a 32-bit integer, a string, plain bytes, a pointer)
// done in the loop instead of through mdWriteValue.
enum EMemberWrite : UBYTE {
  MW_INTEGER,  // the 32-bit integer's own write
  MW_STRING,   // the string's own write
  MW_RAW,      // plain bytes
  MW_POINTER,  // an object index
  MW_VALUE,    // anything else, through mdWriteValue
  MW_RESOLVE,  // a type not resolved yet: resolved (or refused) when written
};

struct MemberWrite {
  const CDataType_StructMember *mw_psm;
  CDataType *mw_pdt;
  const CHAR *mw_strLabel;
  SLONG mw_slOffset;
  SLONG mw_slSize;
  ULONG mw_ulFlags;
  EMemberWrite mw_eWrite;
};

struct StructWritePlan {
  CDataType *swp_pdt = nullptr;
  std::vector<MemberWrite> swp_amw;
  // The base, resolved, when its value writes nothing at all (a structure
  // with no members and no such base of its own, the root class of most
  // objects): it is then passed over.
  BOOL swp_bBaseWritesNothing = FALSE;
};
struct StructWritePlans {
  std::vector<std::unique_ptr<StructWritePlan>> swps_apswp;
  // The plan asked for last: a write asks for one structure's plan object
  // after object.
  const StructWritePlan *swps_pswpLast = nullptr;
};

// The plans of each write in progress by the types' index in its meta index,
// the current write's last: a write begun inside another (from a type's
// callback) neither uses nor changes the outer one's plans.
std::vector<StructWritePlans> _aapswpPlans;

const StructWritePlan *PlanOf(CDataType_Struct *pdts);

// Whether the value of a structure writes nothing in the binary form.
BOOL WritesNothing(CDataType *pdt) {
  if (pdt == nullptr || pdt->dt_slKind != DTT_STRUCT) return FALSE;
  if (pdt->dt_pdtfFunctions != nullptr && pdt->dt_pdtfFunctions->Get<MDS_WRITE>() != nullptr) return FALSE;
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
  if (pdts->dts_asmMembers.Count() != 0) return FALSE;
  if (pdts->dts_dtrBase.IsEmpty()) return TRUE;
  const StructWritePlan *pswp = PlanOf(pdts);
  return pswp != nullptr && pswp->swp_bBaseWritesNothing;
}

void PlanStructWrite(StructWritePlan &swp, CDataType_Struct *pdts) {
  swp.swp_pdt = pdts;
  if (!pdts->dts_dtrBase.IsEmpty()) swp.swp_bBaseWritesNothing = WritesNothing(pdts->dts_dtrBase.Resolve());
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
    // A member that is not saved is never resolved, as before.
    CDataType *pdt = sm.sm_dtrType.Resolve();
    MemberWrite mw{&sm, pdt, "", sm.sm_slOffset, 0, sm.sm_ulFlags, MW_VALUE};
    MetaValueFunction pfWrite = pdt != nullptr && pdt->dt_pdtfFunctions != nullptr
                                    ? pdt->dt_pdtfFunctions->Get<MDS_WRITE>()
                                    : nullptr;
    if (pdt == nullptr) {
      mw.mw_eWrite = MW_RESOLVE;
    } else if (pfWrite == &WriteIntegerOp) {
      mw.mw_eWrite = MW_INTEGER;
    } else if (pfWrite == &WriteStringOp) {
      mw.mw_eWrite = MW_STRING;
    } else if (pfWrite != nullptr) {
      // Its own write.
    } else if (pdt->dt_slKind == DTT_SIMPLE || pdt->dt_slKind == DTT_VALUEFIELD) {
      mw.mw_eWrite = MW_RAW;
      mw.mw_strLabel = pdt->GetName().GetText();
      mw.mw_slSize = pdt->dt_slSize;
    } else if (pdt->dt_slKind == DTT_POINTER) {
      mw.mw_eWrite = MW_POINTER;
    }
    swp.swp_amw.push_back(mw);
  }
}

// The write's plan of a structure; null when the type has no index in the
// write's meta index.
const StructWritePlan *PlanOf(CDataType_Struct *pdts) {
  if (_aapswpPlans.empty()) return nullptr;
  StructWritePlans &swps = _aapswpPlans.back();
  // The type keeps its index for the whole write, and its plan stays.
  if (swps.swps_pswpLast != nullptr && swps.swps_pswpLast->swp_pdt == pdts) return swps.swps_pswpLast;
  const INDEX i = pdts->dt_slFileTypeID;
  CMetaIndex *pmi = mdGetMetaIndex();
  if (i < 0 || pmi == nullptr || i >= pmi->GetTypeCount() || pmi->GetType(i) != pdts) return nullptr;
  std::vector<std::unique_ptr<StructWritePlan>> &apswp = swps.swps_apswp;
  if (size_t(i) >= apswp.size()) apswp.resize(size_t(pmi->GetTypeCount()));
  std::unique_ptr<StructWritePlan> &pswp = apswp[size_t(i)];
  if (pswp == nullptr || pswp->swp_pdt != pdts) {
    auto pswpNew = std::make_unique<StructWritePlan>();
    PlanStructWrite(*pswpNew, pdts);
    pswp = std::move(pswpNew);
  }
  swps.swps_pswpLast = pswp.get();
  return pswp.get();
}

// The members of a structure by its plan, in the binary form (whose writer
// is the binary one).
void WritePlannedStruct(CBinaryMetaWriter &bmw, const StructWritePlan &swp, CDataType_Struct *pdts, UBYTE *pubValue,
                        ULONG ulMemberFlags) {
  if (!pdts->dts_dtrBase.IsEmpty() && !swp.swp_bBaseWritesNothing) {
    mdWriteValue(pdts->dts_dtrBase.ResolveOrThrow(), pubValue, ulMemberFlags);
  }
  for (const MemberWrite &mwm : swp.swp_amw) {
    if (!mdIsSavedByWriter(mwm.mw_ulFlags)) continue;
    UBYTE *pub = pubValue + mwm.mw_slOffset;
    switch (mwm.mw_eWrite) {
      case MW_INTEGER: bmw.PutInt(*reinterpret_cast<SLONG *>(pub)); break;
      case MW_STRING: bmw.PutString(*reinterpret_cast<CString *>(pub)); break;
      case MW_RAW: bmw.PutRaw(pub, mwm.mw_slSize); break;
      case MW_POINTER: {
        const CMetaPointer mp = mdGetPointerTarget(mwm.mw_pdt, pub);
        bmw.PutInt(ObjectIndexOf(mp.mp_pdtType, mp.mp_pvObject));
        break;
      }
      case MW_VALUE: mdWriteValue(mwm.mw_pdt, pub, mwm.mw_ulFlags); break;
      case MW_RESOLVE: mdWriteValue(mwm.mw_psm->sm_dtrType.ResolveOrThrow(), pub, mwm.mw_ulFlags); break;
    }
  }
}

void WriteStruct(CMetaWriter &mw, CDataType_Struct *pdts, UBYTE *pubValue, ULONG ulMemberFlags) {
  // The binary form stores nothing for a block without a tag: only the text
  // form needs the members' names and braces.
  const StructWritePlan *pswp = md_bWritingBinary ? PlanOf(pdts) : nullptr;
  if (pswp != nullptr) {
    WritePlannedStruct(static_cast<CBinaryMetaWriter &>(mw), *pswp, pdts, pubValue, ulMemberFlags);
    return;
  }
  if (!pdts->dts_dtrBase.IsEmpty()) mdWriteValue(pdts->dts_dtrBase.ResolveOrThrow(), pubValue, ulMemberFlags);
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

void mdBeginStructWritePlans(void) { _aapswpPlans.emplace_back(); }

void mdEndStructWritePlans(void) {
  if (!_aapswpPlans.empty()) _aapswpPlans.pop_back();
}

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

void mdWriteObjectEntry(INDEX iObject, INDEX iType, CDataType *pdt, void *pvObject, BOOL bValue) {
  CMetaWriter *pmw = Writer();
  if (pmw == nullptr) return;
  if (!md_bWritingBinary) {
    pmw->WriteInt(MDL_OBJECT, iObject);
    pmw->WriteInt(MDL_TYPE, iType);
    if (!bValue) return;
    pmw->BeginBlock("", "");
    mdWriteValue(pdt, pvObject, 0);
    pmw->EndBlock();
    return;
  }
  // The binary form: no block around the value, and an object of a
  // structure without a write operation of its own goes straight to the
  // structure's plan.
  CBinaryMetaWriter &bmw = static_cast<CBinaryMetaWriter &>(*pmw);
  bmw.PutInt(iObject);
  bmw.PutInt(iType);
  if (!bValue) return;
  if (pdt != nullptr && pdt->dt_slKind == DTT_STRUCT &&
      (pdt->dt_pdtfFunctions == nullptr || pdt->dt_pdtfFunctions->Get<MDS_WRITE>() == nullptr)) {
    CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
    if (const StructWritePlan *pswp = PlanOf(pdts)) {
      WritePlannedStruct(bmw, *pswp, pdts, static_cast<UBYTE *>(pvObject), 0);
      return;
    }
  }
  mdWriteValue(pdt, pvObject, 0);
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
      if (md_bWritingBinary) {
        CBinaryMetaWriter &bmw = static_cast<CBinaryMetaWriter &>(mw);
        for (INDEX i = 0; i < c.Count(); i++) bmw.PutInt(ObjectIndexOf(pdtElement, c[i]));
      } else {
        for (INDEX i = 0; i < c.Count(); i++) mw.WriteInt(MDL_PTR, ObjectIndexOf(pdtElement, c[i]));
      }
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
