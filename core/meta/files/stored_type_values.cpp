#include "core/meta/files/stored_type_values.h"

#include <cstring>
#include <vector>

#include "core/meta/types/container_by_type.h"
#include "core/meta/types/container_layout.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_reader.h"
#include "core/meta/files/stored_type.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/types/type_derivation.h"
#include "core/meta/walk/walker.h"

namespace {
// Values nest no deeper in any file we write; a damaged file that nests
// deeper (a structure holding itself through arrays) is refused before the
// stack runs out.
constexpr INDEX CT_MAX_VALUE_DEPTH = 400;
INDEX _ctValueDepth = 0;

class CValueDepth {
public:
  CValueDepth(void) {
    if (++_ctValueDepth > CT_MAX_VALUE_DEPTH) {
      _ctValueDepth--;
      mdGetCurrentMetaReader().Error("Values nested too deeply");
    }
  }
  ~CValueDepth(void) { _ctValueDepth--; }
  CValueDepth(const CValueDepth &) = delete;
  CValueDepth &operator=(const CValueDepth &) = delete;
};

MetaValueFunction OperationOf(CDataType *pdt, INDEX iSlot) {
  if (pdt->dt_pdtfFunctions == nullptr) return nullptr;
  return iSlot == MDS_READ ? pdt->dt_pdtfFunctions->Get<MDS_READ>() : pdt->dt_pdtfFunctions->Get<MDS_SKIP>();
}

CDataType *BaseOf(CDataType *pdt) {
  return pdt != nullptr && pdt->dt_slKind == DTT_STRUCT ? static_cast<CDataType_Struct *>(pdt)->dts_dtrBase.Resolve()
                                                        : nullptr;
}

SLONG FirstDimension(CDataType *pdt) {
  const CDataType_Array *pdta = static_cast<const CDataType_Array *>(pdt);
  return pdta->dta_ctDimensions >= 1 ? pdta->dta_aslDimensions[0] : 0;
}

// Fixed arrays are a block since format 6, a counted list (whose count says
// nothing the type does not) before. TRUE for a block.
BOOL BeginArray(CMetaReader &mr, SLONG ctElements, CDataType *pdtElement) {
  mr.CheckCount(ctElements, mdGetMinimumStoredSize(pdtElement));
  if (mr.GetVersion() >= 6) {
    mr.BeginBlock("Array", "");
    return TRUE;
  }
  SLONG ctIgnored = 0;
  mr.BeginList("Array", "ARRY", ctIgnored);
  return FALSE;
}

void EndArray(CMetaReader &mr, BOOL bBlock) {
  if (bBlock) {
    mr.EndBlock();
  } else {
    mr.EndList();
  }
}

BOOL IsPlain(const CDataType *pdt) { return pdt != nullptr && (pdt->dt_ulFlags & DTF_PLAIN) != 0; }

// Whether an object of the table may be stored where the current type
// expects an object of the target type.
BOOL IsAssignable(const CMetaPointer &mp, CDataType *pdtTarget) {
  if (mp.mp_pvObject == nullptr) return TRUE;
  // The common case, an object of exactly the type the pointer holds, needs
  // no walk through aliases and bases.
  if (mp.mp_pdtType != nullptr && pdtTarget != nullptr && mp.mp_pdtType->dt_pdtTwin == pdtTarget &&
      pdtTarget->dt_slKind == DTT_STRUCT) {
    return TRUE;
  }
  pdtTarget = mdGetAliasedType(pdtTarget);
  if (pdtTarget == nullptr) return FALSE;
  if (pdtTarget->dt_slKind == DTT_VOID) return TRUE;
  CDataType *pdtObject = mp.mp_pdtType;
  CDataType *pdtCurrent = pdtObject != nullptr ? mdGetAliasedType(pdtObject->dt_pdtTwin) : nullptr;
  if (pdtCurrent == nullptr) return FALSE;
  if (mdIsSameType(pdtCurrent, pdtTarget) || mdIsSameType(pdtObject, pdtTarget)) return TRUE;
  if (CDataType::IsDerivedFrom(pdtCurrent, pdtTarget)) return TRUE;
  // Resources of files bound through proxies arrive as their proxies, which
  // stand for them until they are resolved.
  CDataType *pdtProxy = md_lktKnownTypes.lkt_pdtResourceProxy;
  CDataType *pdtResource = md_lktKnownTypes.lkt_pdtResource;
  return pdtProxy != nullptr && pdtResource != nullptr && CDataType::IsDerivedFrom(pdtCurrent, pdtProxy) &&
         CDataType::IsDerivedFrom(pdtTarget, pdtResource);
}

// The object of an index read from the stream, checked against the type
// that will hold it and marked used; an owning reference also makes the
// object owned by the one being read.
CMetaPointer TakeReferencedObject(SLONG slIndex, CDataType *pdtTarget, BOOL bOwning) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  const CMetaPointer mp = mdGetLoaderObject(slIndex);
  if (!IsAssignable(mp, pdtTarget)) {
    mr.ErrorF("Object %1 of type '%2' cannot be stored as '%3'", slIndex,
              mp.mp_pdtType != nullptr ? mp.mp_pdtType->dt_idName.GetText() : "",
              pdtTarget != nullptr ? pdtTarget->dt_idName.GetText() : "");
  }
  mdMarkLoaderObjectUsed(slIndex);
  if (bOwning && mp.mp_pvObject != nullptr) mdSetLoaderObjectOwner(slIndex, md_iLoaderObjectBeingRead);
  return mp;
}

void ReadPlain(CDataType *pdtStored, void *pvValue, CDataType *pdtCurrent) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  const SLONG slStored = pdtStored->dt_slSize;
  const SLONG slCurrent = pdtCurrent != nullptr ? pdtCurrent->dt_slSize : slStored;
  if (slStored == slCurrent) {
    mr.ReadRaw(pdtStored->dt_idName.GetText(), pvValue, slStored);
    return;
  }
  // An enumeration of another size: as many bytes as both have, the rest 0.
  mr.CheckCount(1, slStored);
  std::vector<UBYTE> aub(size_t(slStored > 0 ? slStored : 0));
  mr.ReadRaw(pdtStored->dt_idName.GetText(), aub.data(), slStored);
  std::memset(pvValue, 0, size_t(slCurrent));
  // An enumeration stored with no bytes leaves nothing to copy, and no buffer.
  const SLONG slCommon = slStored < slCurrent ? slStored : slCurrent;
  if (slCommon > 0) std::memcpy(pvValue, aub.data(), size_t(slCommon));
}

void ReadPointer(CDataType *pdtStored, void *pvValue, CDataType *pdtCurrent, ULONG ulFlags) {
  const BOOL bOwning =
      (ulFlags & SMF_OWNED) && (pdtCurrent->dt_slKind == DTT_POINTER || pdtCurrent->dt_slKind == DTT_HANDLE);
  if (bOwning) {
    const CMetaPointer mpOld = mdGetPointerTarget(pdtCurrent, pvValue);
    if (mpOld.mp_pvObject != nullptr) {
      mdSetPointerTarget(pdtCurrent, pvValue, nullptr, nullptr);
      mdDeleteObject(mpOld.mp_pdtType, mpOld.mp_pvObject);
    }
  }
  const SLONG slIndex = mdReadInteger(pdtStored->dt_slKind == DTT_SMARTPOINTER ? "SmartPtr" : "Ptr");
  const CMetaPointer mp = TakeReferencedObject(slIndex, mdGetElementType(pdtCurrent), bOwning);
  mdSetPointerTarget(pdtCurrent, pvValue, mp.mp_pdtType, mp.mp_pvObject);
}

void ReadArray(CDataType *pdtStored, void *pvValue, CDataType *pdtCurrent) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  CDataType *pdtStoredElement = mdGetElementType(pdtStored);
  CDataType *pdtCurrentElement = mdGetElementType(pdtCurrent);
  const SLONG ctStored = FirstDimension(pdtStored);
  const SLONG ctCurrent = FirstDimension(pdtCurrent);
  const BOOL bBlock = BeginArray(mr, ctStored, pdtStoredElement);
  if (pdtCurrentElement == nullptr) mr.Error("Value of an unknown type");
  const SLONG ctRead = ctStored < ctCurrent ? ctStored : ctCurrent;
  // Elements lie where the current element type puts them.
  const SLONG slStride = pdtCurrentElement->dt_slSize;
  for (SLONG i = 0; i < ctRead; i++) {
    mdReadStoredValue(pdtStoredElement, static_cast<UBYTE *>(pvValue) + SQUAD(i) * slStride, pdtCurrentElement, 0);
  }
  for (SLONG i = ctRead; i < ctStored; i++) mdSkipStoredValue(pdtStoredElement);
  EndArray(mr, bBlock);
}

void ReadStructMembers(CDataType *pdtStored, void *pvValue) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdtStored);
  mr.BeginBlock("Struct", "");
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &smStored = pdts->dts_asmMembers[i];
    CDataType_StructMember *psm = mdGetLinkedMember(pdtStored, i);
    // Labels are left unchecked: a member may be stored under its identifier
    // or under a name it has since lost.
    mr.BeginBlock("", "");
    if (psm != nullptr) {
      mdReadStoredValue(smStored.sm_dtrType.dtr_pdtType, static_cast<UBYTE *>(pvValue) + psm->sm_slOffset,
                        psm->sm_dtrType.Resolve(), psm->sm_ulFlags);
    } else {
      mdSkipStoredValue(smStored.sm_dtrType.dtr_pdtType);
    }
    mr.EndBlock();
  }
  mr.EndBlock();
}

void ReadStruct(CDataType *pdtStored, void *pvValue, ULONG ulFlags) {
  CDataType *pdtCurrent = pdtStored->dt_pdtTwin;
  // Without a current type nothing can receive the value.
  if (pdtCurrent == pdtStored || pdtCurrent->dt_slKind != DTT_STRUCT) {
    mdSkipStoredValue(pdtStored);
    return;
  }
  CDataType *pdtStoredBase = BaseOf(pdtStored);
  if (pdtStoredBase != nullptr) {
    CDataType *pdtCurrentBase = BaseOf(pdtCurrent);
    CDataType *pdtStoredBaseCurrent = pdtStoredBase->dt_pdtTwin;
    if (pdtCurrentBase == nullptr) {
      mdSkipStoredValue(pdtStoredBase);
    } else if (pdtStoredBaseCurrent != pdtStoredBase &&
               (pdtCurrentBase == pdtStoredBaseCurrent ||
                CDataType::IsDerivedFrom(pdtCurrentBase, pdtStoredBaseCurrent))) {
      mdReadStoredValue(pdtStoredBase, pvValue, pdtStoredBaseCurrent, ulFlags);
    } else {
      // The stored chain's first level that the current base still derives
      // from receives the common part; the levels above it are gone.
      CDataType *pdtLevel = pdtStoredBase;
      for (; pdtLevel != nullptr; pdtLevel = BaseOf(pdtLevel)) {
        if (pdtLevel->dt_pdtTwin == pdtLevel) continue;
        if (pdtCurrentBase == pdtLevel->dt_pdtTwin || CDataType::IsDerivedFrom(pdtCurrentBase, pdtLevel->dt_pdtTwin))
          break;
      }
      if (pdtLevel == nullptr) {
        mdSkipStoredValue(pdtStoredBase);
      } else {
        mdReadStoredValue(pdtLevel, pvValue, pdtLevel->dt_pdtTwin, ulFlags);
        mdSkipStoredBaseLevels(pdtStoredBase, pdtLevel);
      }
    }
  }
  ReadStructMembers(pdtStored, pvValue);
}

void ReadStaticArray(CDataType *pdtStored, void *pvValue, CDataType *pdtCurrent) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  const BOOL bStack = pdtStored->dt_slKind == DTT_STATICSTACKARRAY;
  CDataType *pdtStoredElement = mdGetElementType(pdtStored);
  CDataType *pdtCurrentElement = mdGetElementType(pdtCurrent);
  if (pdtCurrentElement == nullptr) mr.Error("Value of an unknown type");
  SLONG ct = 0;
  mr.BeginList(bStack ? "StaticStackArray" : "StaticArray", bStack ? "SSAR" : "STAR", ct);
  mr.CheckCount(ct, mdGetMinimumStoredSize(pdtStoredElement));
  UBYTE *pubElements = nullptr;
  if (bStack) {
    mdClearStackArray(pdtCurrent, pvValue);
    mdGrowStackArrayExact(pdtCurrent, pvValue, ct);
    pubElements = static_cast<CAnyStackArray *>(pvValue)->ssa_saStorage.sa_pArray;
  } else {
    mdClearStaticArray(pdtCurrent, pvValue);
    mdAllocateStaticArray(pdtCurrent, pvValue, ct);
    pubElements = static_cast<CAnyStaticArray *>(pvValue)->sa_pArray;
  }
  const SLONG slStride = pdtCurrentElement->dt_slSize;
  if (ct > 0 && IsPlain(pdtStoredElement) && mr.ReadsRawBlocks() && pdtStoredElement->dt_pdtTwin == pdtCurrentElement &&
      pdtStoredElement->dt_slSize == slStride) {
    mr.CheckCount(ct, slStride);
    mr.ReadRaw("", pubElements, ct * slStride);
  } else {
    for (SLONG i = 0; i < ct; i++) {
      mdReadStoredValue(pdtStoredElement, pubElements + SQUAD(i) * slStride, pdtCurrentElement, 0);
    }
  }
  mr.EndList();
}

void ReadContainer(void *pvValue, CDataType *pdtCurrent, ULONG ulFlags) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  CAnyContainer &c = *static_cast<CAnyContainer *>(pvValue);
  const BOOL bOwning = (ulFlags & SMF_OWNED) != 0;
  if (bOwning && c.Count() > 0) mdDeleteContainerObjects(pdtCurrent, pvValue);
  CDataType *pdtElement = mdGetElementType(pdtCurrent);
  SLONG ct = 0;
  mr.BeginList("Container", "DCON", ct);
  mr.CheckCount(ct, 4);
  // Grown once: pushing one by one would copy the array at every grow step.
  c.Reserve(c.Count() + ct);
  for (SLONG i = 0; i < ct; i++) {
    const SLONG slIndex = mdReadInteger("Ptr");
    const CMetaPointer mp = TakeReferencedObject(slIndex, pdtElement, bOwning);
    if (mp.mp_pvObject == nullptr && !(ulFlags & SMF_NONE)) continue;
    c.Push() = mp.mp_pvObject;
  }
  mr.EndList();
}
}  // namespace

void mdReadStoredValue(CDataType *pdtStored, void *pvValue, CDataType *pdtCurrent, ULONG ulFlags) {
  CValueDepth vd;
  if (pdtStored == nullptr) mdGetCurrentMetaReader().Error("Value of an unknown type");
  if (pdtCurrent == nullptr) pdtCurrent = pdtStored->dt_pdtTwin;
  MetaValueFunction pfRead = OperationOf(pdtStored, MDS_READ);
  if (pfRead != nullptr) {
    CMetaValueContext mvc(pdtCurrent, pvValue, ulFlags);
    pfRead(mvc);
    return;
  }
  // The memory is laid out by what the current type stands for.
  CDataType *pdtHolder = mdGetAliasedType(pdtCurrent);
  if (pdtHolder == nullptr) mdGetCurrentMetaReader().Error("Value of an unknown type");
  switch (pdtStored->dt_slKind) {
    case DTT_SIMPLE:
    case DTT_VALUEFIELD: ReadPlain(pdtStored, pvValue, pdtHolder); return;
    case DTT_POINTER:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE: ReadPointer(pdtStored, pvValue, pdtHolder, ulFlags); return;
    case DTT_ARRAY: ReadArray(pdtStored, pvValue, pdtHolder); return;
    case DTT_STRUCT: ReadStruct(pdtStored, pvValue, ulFlags); return;
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY: ReadStaticArray(pdtStored, pvValue, pdtHolder); return;
    case DTT_DYNAMICCONTAINER: ReadContainer(pvValue, pdtHolder, ulFlags); return;
    case DTT_TYPEDEF: mdReadStoredValue(mdGetElementType(pdtStored), pvValue, pdtHolder, ulFlags); return;
    case DTT_NONE:
    case DTT_REFERENCE:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return;
  }
}

void mdSkipStoredValue(CDataType *pdtStored) {
  CValueDepth vd;
  CMetaReader &mr = mdGetCurrentMetaReader();
  if (pdtStored == nullptr) mr.Error("Value of an unknown type");
  MetaValueFunction pfSkip = OperationOf(pdtStored, MDS_SKIP);
  if (pfSkip != nullptr) {
    CMetaValueContext mvc(pdtStored, nullptr, 0);
    pfSkip(mvc);
    return;
  }
  if (OperationOf(pdtStored, MDS_READ) != nullptr) return;
  switch (pdtStored->dt_slKind) {
    case DTT_SIMPLE:
    case DTT_VALUEFIELD: {
      SLONG slLeft = pdtStored->dt_slSize;
      mr.CheckCount(1, slLeft);
      // Text lines hold a value whole; only the binary form can take it in
      // pieces.
      if (!mr.ReadsRawBlocks()) {
        std::vector<UBYTE> aub(size_t(slLeft > 0 ? slLeft : 0));
        mr.ReadRaw(pdtStored->dt_idName.GetText(), aub.data(), slLeft);
        return;
      }
      UBYTE aub[256];
      while (slLeft > 0) {
        const SLONG ct = slLeft < 256 ? slLeft : 256;
        mr.ReadRaw(pdtStored->dt_idName.GetText(), aub, ct);
        slLeft -= ct;
      }
      return;
    }
    case DTT_POINTER:
    case DTT_HANDLE: mdSkipInteger("Ptr"); return;
    case DTT_SMARTPOINTER: mdSkipInteger("SmartPtr"); return;
    case DTT_ARRAY: {
      CDataType *pdtElement = mdGetElementType(pdtStored);
      const SLONG ct = FirstDimension(pdtStored);
      const BOOL bBlock = BeginArray(mr, ct, pdtElement);
      for (SLONG i = 0; i < ct; i++) mdSkipStoredValue(pdtElement);
      EndArray(mr, bBlock);
      return;
    }
    case DTT_STRUCT: {
      CDataType *pdtBase = BaseOf(pdtStored);
      if (pdtBase != nullptr) mdSkipStoredValue(pdtBase);
      mdSkipStoredBaseLevels(pdtStored, nullptr);
      return;
    }
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY: {
      const BOOL bStack = pdtStored->dt_slKind == DTT_STATICSTACKARRAY;
      CDataType *pdtElement = mdGetElementType(pdtStored);
      SLONG ct = 0;
      mr.BeginList(bStack ? "StaticStackArray" : "StaticArray", bStack ? "SSAR" : "STAR", ct);
      mr.CheckCount(ct, mdGetMinimumStoredSize(pdtElement));
      for (SLONG i = 0; i < ct; i++) mdSkipStoredValue(pdtElement);
      mr.EndList();
      return;
    }
    case DTT_DYNAMICCONTAINER: {
      SLONG ct = 0;
      mr.BeginList("Container", "DCON", ct);
      mr.CheckCount(ct, 4);
      for (SLONG i = 0; i < ct; i++) mdSkipInteger("Ptr");
      mr.EndList();
      return;
    }
    case DTT_TYPEDEF: mdSkipStoredValue(mdGetElementType(pdtStored)); return;
    case DTT_NONE:
    case DTT_REFERENCE:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return;
  }
}

void mdSkipStoredBaseLevels(CDataType *pdtFrom, CDataType *pdtDown) {
  CValueDepth vd;
  CMetaReader &mr = mdGetCurrentMetaReader();
  if (pdtFrom == pdtDown) return;
  // With no level given, only the first type's own members are skipped.
  if (pdtDown != nullptr) {
    CDataType *pdtBase = BaseOf(pdtFrom);
    if (pdtBase != nullptr && pdtBase != pdtDown) mdSkipStoredBaseLevels(pdtBase, pdtDown);
  }
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdtFrom);
  mr.BeginBlock("Struct", "");
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
    mr.BeginBlock("", "");
    mdSkipStoredValue(pdts->dts_asmMembers[i].sm_dtrType.dtr_pdtType);
    mr.EndBlock();
  }
  mr.EndBlock();
}
