#include "core/meta/files/stored_type_values.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/meta/types/container_by_type.h"
#include "core/meta/types/container_layout.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_loader_builtin.h"
#include "core/meta/files/meta_loader_entries.h"
#include "core/meta/files/meta_reader.h"
#include "core/meta/files/stored_type.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/types/trans_string.h"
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

// IsAssignable of an object that is not of exactly the type expected.
__attribute__((noinline)) BOOL IsAssignableOtherwise(const CMetaPointer &mp, CDataType *pdtTarget) {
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

// Whether an object of the table may be stored where the current type
// expects an object of the target type.
[[gnu::always_inline]] inline BOOL IsAssignable(const CMetaPointer &mp, CDataType *pdtTarget) {
  if (mp.mp_pvObject == nullptr) return TRUE;
  // The common case, an object of exactly the type the pointer holds, needs
  // no walk through aliases and bases.
  if (mp.mp_pdtType != nullptr && pdtTarget != nullptr && mp.mp_pdtType->dt_pdtTwin == pdtTarget &&
      pdtTarget->dt_slKind == DTT_STRUCT) {
    return TRUE;
  }
  return IsAssignableOtherwise(mp, pdtTarget);
}

[[noreturn]] __attribute__((noinline, cold)) void RefuseReferencedObject(SLONG slIndex, const CMetaPointer &mp,
                                                                        CDataType *pdtTarget) {
  mdGetCurrentMetaReader().ErrorF("Object %1 of type '%2' cannot be stored as '%3'", slIndex,
                                  mp.mp_pdtType != nullptr ? mp.mp_pdtType->dt_idName.GetText() : "",
                                  pdtTarget != nullptr ? pdtTarget->dt_idName.GetText() : "");
}

// The object of an index read from the stream, checked against the type
// that will hold it and marked used; an owning reference also makes the
// object owned by the one being read.
[[gnu::always_inline]] inline CMetaPointer TakeReferencedObject(SLONG slIndex, CDataType *pdtTarget, BOOL bOwning) {
  // Marked used before the check: a failed check fails the read, which
  // deletes every object it made, used or not.
  const CMetaPointer mp = mdUseLoaderObject(slIndex);
  if (!IsAssignable(mp, pdtTarget)) RefuseReferencedObject(slIndex, mp, pdtTarget);
  if (bOwning && mp.mp_pvObject != nullptr) mdOwnLoaderObject(slIndex, md_iLoaderObjectBeingRead);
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

// How each stored member of a structure reaches the object, decided once per
// stored structure of a read rather than for every object: the member it was
// matched with, where that lies, and which read its value takes.
enum EMemberRead : UBYTE {
  MR_SKIP,       // no current member: the value is consumed
  MR_OPERATION,  // the stored type's own read operation
  MR_INTEGER,    // the 32-bit integer's, in line
  MR_STRING,     // the string's into a CString, in line
  MR_RAW,        // plain bytes, as many on both sides
  MR_POINTER,    // an object index
  MR_VALUE,      // anything else, through mdReadStoredValue
};

struct MemberStep {
  CDataType *ms_pdtStored = nullptr;
  CDataType *ms_pdtCurrent = nullptr;  // the value's current type; for a pointer what holds it
  CDataType *ms_pdtTarget = nullptr;   // what a pointer's object must be assignable to
  MetaValueFunction ms_pfRead = nullptr;
  const char *ms_strLabel = "";
  SLONG ms_slOffset = 0;
  SLONG ms_slSize = 0;
  ULONG ms_ulFlags = 0;
  EMemberRead ms_eRead = MR_SKIP;
  BOOL ms_bOwning = FALSE;
};

// What stands for the stored base's levels in the object.
enum EBaseRead : UBYTE {
  BR_NONE,   // no stored base
  BR_SKIP,   // nothing of the current type receives it
  BR_READ,   // read whole into the current base
  BR_LEVEL,  // read from the first level the current base derives from; the levels above skipped
  BR_NOTHING,  // as BR_READ, of a base whose value is nothing (one level deeper)
};

struct StructPlan {
  CDataType *sp_pdtStored = nullptr;
  BOOL sp_bSkip = FALSE;  // no current structure receives the value
  BOOL sp_bMarksBlocks = TRUE;
  EBaseRead sp_eBase = BR_NONE;
  CDataType *sp_pdtStoredBase = nullptr;
  CDataType *sp_pdtLevel = nullptr;  // what BR_READ and BR_LEVEL read
  std::vector<MemberStep> sp_amsSteps;
};

// The plans of the read's stored structures by their index in the loader's
// type table; they go with the table.
std::vector<std::unique_ptr<StructPlan>> _apspPlans;

MemberStep PlanMember(CDataType *pdtStored, INDEX iMember) {
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdtStored);
  MemberStep ms;
  ms.ms_pdtStored = pdts->dts_asmMembers[iMember].sm_dtrType.dtr_pdtType;
  CDataType_StructMember *psm = mdGetLinkedMember(pdtStored, iMember);
  if (psm == nullptr) return ms;
  ms.ms_slOffset = psm->sm_slOffset;
  ms.ms_ulFlags = psm->sm_ulFlags;
  ms.ms_pdtCurrent = psm->sm_dtrType.Resolve();
  ms.ms_eRead = MR_VALUE;
  CDataType *pdtValue = ms.ms_pdtStored;
  // A member without a stored type reports itself through the general read.
  if (pdtValue == nullptr) return ms;
  if (ms.ms_pdtCurrent == nullptr) ms.ms_pdtCurrent = pdtValue->dt_pdtTwin;
  ms.ms_pfRead = OperationOf(pdtValue, MDS_READ);
  if (ms.ms_pfRead != nullptr) {
    const EBuiltInRead eBuiltIn = mdGetBuiltInRead(ms.ms_pfRead);
    // The string's operation reads a translated string's text: that one is
    // left to it.
    ms.ms_eRead = eBuiltIn == BIR_INTEGER                                                       ? MR_INTEGER
                  : eBuiltIn == BIR_STRING && ms.ms_pdtCurrent != mdGetType<CTransString>() ? MR_STRING
                                                                                            : MR_OPERATION;
    return ms;
  }
  CDataType *pdtHolder = mdGetAliasedType(ms.ms_pdtCurrent);
  if (pdtHolder == nullptr) return ms;
  switch (pdtValue->dt_slKind) {
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
      if (pdtValue->dt_slSize == pdtHolder->dt_slSize) {
        ms.ms_eRead = MR_RAW;
        ms.ms_slSize = pdtValue->dt_slSize;
        ms.ms_strLabel = pdtValue->dt_idName.GetText();
      }
      return ms;
    case DTT_POINTER:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
      ms.ms_eRead = MR_POINTER;
      ms.ms_pdtCurrent = pdtHolder;
      ms.ms_pdtTarget = mdGetElementType(pdtHolder);
      ms.ms_bOwning = (ms.ms_ulFlags & SMF_OWNED) &&
                      (pdtHolder->dt_slKind == DTT_POINTER || pdtHolder->dt_slKind == DTT_HANDLE);
      ms.ms_strLabel = pdtValue->dt_slKind == DTT_SMARTPOINTER ? "SmartPtr" : "Ptr";
      return ms;
    case DTT_NONE:
    case DTT_REFERENCE:
    case DTT_ARRAY:
    case DTT_STRUCT:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_TYPEDEF:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return ms;
  }
  return ms;
}

const StructPlan *CachedPlan(CDataType *pdtStored, CMetaReader &mr);
BOOL ReadsNothing(CDataType *pdtLevel, CMetaReader &mr);

void BuildPlan(StructPlan &sp, CDataType *pdtStored, CMetaReader &mr) {
  sp.sp_pdtStored = pdtStored;
  sp.sp_bMarksBlocks = mr.MarksUntaggedBlocks();
  CDataType *pdtCurrent = pdtStored->dt_pdtTwin;
  // Without a current type nothing can receive the value.
  if (pdtCurrent == pdtStored || pdtCurrent->dt_slKind != DTT_STRUCT) {
    sp.sp_bSkip = TRUE;
    return;
  }
  CDataType *pdtStoredBase = BaseOf(pdtStored);
  sp.sp_pdtStoredBase = pdtStoredBase;
  if (pdtStoredBase != nullptr) {
    CDataType *pdtCurrentBase = BaseOf(pdtCurrent);
    CDataType *pdtStoredBaseCurrent = pdtStoredBase->dt_pdtTwin;
    if (pdtCurrentBase == nullptr) {
      sp.sp_eBase = BR_SKIP;
    } else if (pdtStoredBaseCurrent != pdtStoredBase &&
               (pdtCurrentBase == pdtStoredBaseCurrent ||
                CDataType::IsDerivedFrom(pdtCurrentBase, pdtStoredBaseCurrent))) {
      sp.sp_eBase = ReadsNothing(pdtStoredBase, mr) ? BR_NOTHING : BR_READ;
      sp.sp_pdtLevel = pdtStoredBase;
    } else {
      // The stored chain's first level that the current base still derives
      // from receives the common part; the levels above it are gone.
      CDataType *pdtLevel = pdtStoredBase;
      for (; pdtLevel != nullptr; pdtLevel = BaseOf(pdtLevel)) {
        if (pdtLevel->dt_pdtTwin == pdtLevel) continue;
        if (pdtCurrentBase == pdtLevel->dt_pdtTwin || CDataType::IsDerivedFrom(pdtCurrentBase, pdtLevel->dt_pdtTwin))
          break;
      }
      sp.sp_eBase = pdtLevel == nullptr ? BR_SKIP : BR_LEVEL;
      sp.sp_pdtLevel = pdtLevel;
    }
  }
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdtStored);
  sp.sp_amsSteps.reserve(size_t(pdts->dts_asmMembers.Count()));
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) sp.sp_amsSteps.push_back(PlanMember(pdtStored, i));
}

// A plan made in this read for this type; null when there is none yet. The
// plans go with the table, and no stored type of the table goes before it.
inline const StructPlan *MadePlan(CDataType *pdtStored) {
  const INDEX i = pdtStored->dt_slFileReadIndex;
  if (i >= 0 && size_t(i) < _apspPlans.size() && _apspPlans[size_t(i)] != nullptr &&
      _apspPlans[size_t(i)]->sp_pdtStored == pdtStored) {
    return _apspPlans[size_t(i)].get();
  }
  return nullptr;
}

// The read's plan of a stored structure of its type table; null for any
// other type, which is planned for each value.
const StructPlan *CachedPlan(CDataType *pdtStored, CMetaReader &mr) {
  if (const StructPlan *psp = MadePlan(pdtStored)) return psp;
  const INDEX i = pdtStored->dt_slFileReadIndex;
  if (i < 0 || i >= mdGetLoaderTypeCount() || mdGetLoaderType(i) != pdtStored) return nullptr;
  if (size_t(i) >= _apspPlans.size()) _apspPlans.resize(size_t(mdGetLoaderTypeCount()));
  auto psp = std::make_unique<StructPlan>();
  BuildPlan(*psp, pdtStored, mr);
  _apspPlans[size_t(i)] = std::move(psp);
  return _apspPlans[size_t(i)].get();
}

// Whether a value of the stored base, read into its current type, consumes
// and sets nothing: a structure without members or base of its own in a form
// that marks no blocks (the common root class of most objects).
BOOL ReadsNothing(CDataType *pdtLevel, CMetaReader &mr) {
  if (pdtLevel->dt_slKind != DTT_STRUCT || OperationOf(pdtLevel, MDS_READ) != nullptr) return FALSE;
  if (mdGetAliasedType(pdtLevel->dt_pdtTwin) == nullptr) return FALSE;
  const StructPlan *psp = CachedPlan(pdtLevel, mr);
  return psp != nullptr && !psp->sp_bSkip && !psp->sp_bMarksBlocks && psp->sp_eBase == BR_NONE &&
         psp->sp_amsSteps.empty();
}

void ReadPointerStep(const MemberStep &ms, void *pvValue, CMetaReader &mr) {
  if (ms.ms_bOwning) {
    const CMetaPointer mpOld = mdGetPointerTarget(ms.ms_pdtCurrent, pvValue);
    if (mpOld.mp_pvObject != nullptr) {
      mdSetPointerTarget(ms.ms_pdtCurrent, pvValue, nullptr, nullptr);
      mdDeleteObject(mpOld.mp_pdtType, mpOld.mp_pvObject);
    }
  }
  const SLONG slIndex = mr.TakeInt(ms.ms_strLabel);
  const CMetaPointer mp = TakeReferencedObject(slIndex, ms.ms_pdtTarget, ms.ms_bOwning);
  if (ms.ms_pdtCurrent->dt_slKind == DTT_POINTER) {
    *static_cast<void **>(pvValue) = mp.mp_pvObject;
  } else {
    mdSetPointerTarget(ms.ms_pdtCurrent, pvValue, mp.mp_pdtType, mp.mp_pvObject);
  }
}

void ReadStructMembers(const StructPlan &sp, void *pvValue) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  const BOOL bMarks = sp.sp_bMarksBlocks;
  if (bMarks) mr.BeginBlock("Struct", "");
  // Each member's value lies one level deeper than the structure.
  if (!sp.sp_amsSteps.empty() && _ctValueDepth >= CT_MAX_VALUE_DEPTH) mr.Error("Values nested too deeply");
  UBYTE *pubValue = static_cast<UBYTE *>(pvValue);
  for (const MemberStep &ms : sp.sp_amsSteps) {
    // Labels are left unchecked: a member may be stored under its identifier
    // or under a name it has since lost.
    if (bMarks) mr.BeginBlock("", "");
    UBYTE *pub = pubValue + ms.ms_slOffset;
    switch (ms.ms_eRead) {
      case MR_SKIP: mdSkipStoredValue(ms.ms_pdtStored); break;
      case MR_OPERATION: {
        CValueDepth vd;
        CMetaValueContext mvc(ms.ms_pdtCurrent, pub, ms.ms_ulFlags);
        ms.ms_pfRead(mvc);
        break;
      }
      case MR_INTEGER: *reinterpret_cast<SLONG *>(pub) = mr.TakeInt(""); break;
      case MR_STRING: mr.TakeString("", *reinterpret_cast<CString *>(pub)); break;
      case MR_RAW: mr.TakeRaw(ms.ms_strLabel, pub, ms.ms_slSize); break;
      case MR_POINTER: ReadPointerStep(ms, pub, mr); break;
      case MR_VALUE: mdReadStoredValue(ms.ms_pdtStored, pub, ms.ms_pdtCurrent, ms.ms_ulFlags); break;
    }
    if (bMarks) mr.EndBlock();
  }
  if (bMarks) mr.EndBlock();
}

void ReadPlannedStruct(const StructPlan &sp, CDataType *pdtStored, void *pvValue, ULONG ulFlags) {
  if (sp.sp_bSkip) {
    mdSkipStoredValue(pdtStored);
    return;
  }
  switch (sp.sp_eBase) {
    case BR_NONE: break;
    case BR_SKIP: mdSkipStoredValue(sp.sp_pdtStoredBase); break;
    case BR_READ: mdReadStoredValue(sp.sp_pdtLevel, pvValue, sp.sp_pdtLevel->dt_pdtTwin, ulFlags); break;
    case BR_NOTHING:
      if (_ctValueDepth >= CT_MAX_VALUE_DEPTH) mdGetCurrentMetaReader().Error("Values nested too deeply");
      break;
    case BR_LEVEL:
      mdReadStoredValue(sp.sp_pdtLevel, pvValue, sp.sp_pdtLevel->dt_pdtTwin, ulFlags);
      mdSkipStoredBaseLevels(sp.sp_pdtStoredBase, sp.sp_pdtLevel);
      break;
  }
  ReadStructMembers(sp, pvValue);
}

void ReadStruct(CDataType *pdtStored, void *pvValue, ULONG ulFlags) {
  StructPlan spOwn;
  const StructPlan *psp = CachedPlan(pdtStored, mdGetCurrentMetaReader());
  if (psp == nullptr) {
    BuildPlan(spOwn, pdtStored, mdGetCurrentMetaReader());
    psp = &spOwn;
  }
  ReadPlannedStruct(*psp, pdtStored, pvValue, ulFlags);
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

void mdForgetStoredValuePlans(void) { std::vector<std::unique_ptr<StructPlan>>().swap(_apspPlans); }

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

void mdReadStoredObject(CDataType *pdtStored, void *pvObject) {
  // An object of a structure whose plan an earlier object of its type made,
  // without an operation of its own and held by no alias, goes straight to
  // its plan: that is where every object but the first of each type goes.
  if (pdtStored != nullptr && pdtStored->dt_slKind == DTT_STRUCT && OperationOf(pdtStored, MDS_READ) == nullptr) {
    const CDataType *pdtCurrent = pdtStored->dt_pdtTwin;
    if (pdtCurrent != nullptr && pdtCurrent->dt_slKind != DTT_TYPEDEF) {
      if (const StructPlan *psp = MadePlan(pdtStored)) {
        CValueDepth vd;
        ReadPlannedStruct(*psp, pdtStored, pvObject, 0);
        return;
      }
    }
  }
  mdReadStoredValue(pdtStored, pvObject, nullptr, 0);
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
