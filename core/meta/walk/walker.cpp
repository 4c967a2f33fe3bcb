#include "core/meta/walk/walker.h"

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/container_by_type.h"
#include "core/meta/types/container_layout.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/element_copy.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_names.h"
#include "core/meta/walk/walker_pool.h"
#include "core/meta/walk/walker_resources.h"
#include "core/modules/service.h"
#include "core/objects/smart_object.h"

#include <memory>
#include <vector>

BOOL md_bWalkExposeMode = FALSE;
BOOL md_bClipboardCopy = FALSE;

namespace {
CWalkContext *_pwcCurrent = nullptr;
CMetaIndex *_pmiCurrent = nullptr;
CWalkPool<CWalkContext> *_pwpContexts = nullptr;
CWalkPool<CMetaIndex> *_pwpIndices = nullptr;

// What walking an object of a structure comes to once the walk has met one
// and so registered the types of its base and members: the plain members'
// sizes, taken together, its pointers' targets, and the general walk of
// whatever else it holds. Made for one walk's mode and edit switch.
enum EMemberWalk : UBYTE {
  MWK_POINTER,  // a plain pointer: its size, and its target collected
  MWK_VALUE,    // anything else: the general walk
};

struct MemberWalkStep {
  CDataType *mws_pdt;
  CDataType *mws_pdtTarget;  // a pointer's
  SLONG mws_slOffset;
  ULONG mws_ulFlags;
  EMemberWalk mws_eWalk;
};

struct StructWalkPlan {
  CDataType *swp_pdt = nullptr;
  ULONG swp_ulMode = 0;
  BOOL swp_bStripEdit = FALSE;
  BOOL swp_bClipboardCopy = FALSE;
  // The base when walking it does more than register it (already done);
  // null when there is none or it holds nothing to walk.
  CDataType *swp_pdtBase = nullptr;
  SQUAD swp_sqPlainSize = 0;
  std::vector<MemberWalkStep> swp_amws;
};

// The plans of each meta index in use by its types' indices, the current
// index's last.
std::vector<std::vector<std::unique_ptr<StructWalkPlan>>> _aapswpWalkPlans;

template <class T> CWalkPool<T> &PoolOf(CWalkPool<T> *&pwp) {
  if (pwp == nullptr) pwp = new CWalkPool<T>;
  return *pwp;
}

template <class T> void DeletePool(CWalkPool<T> *&pwp) {
  if (pwp == nullptr) return;
  // A pool whose items a walk still uses stays; the walk would be left with
  // freed records.
  if (CODEGUARD_FAILS(pwp->CountInUse() == 0)) return;
  delete pwp;
  pwp = nullptr;
}

void BeginMetaIndex(void) {
  if (_pmiCurrent != nullptr) {
    conWarning("Recursive usage of meta index detected. Allocating memory for additional meta index...\n");
    // A type holds the index of one meta index at a time.
    _pmiCurrent->UnnumberTypes();
  }
  CMetaIndex *pmi = PoolOf(_pwpIndices).Take();
  pmi->Empty();
  pmi->mi_pmiPrevious = _pmiCurrent;
  _pmiCurrent = pmi;
  _aapswpWalkPlans.emplace_back();
}

void EndMetaIndex(void) {
  CMetaIndex *pmi = _pmiCurrent;
  if (pmi == nullptr) return;
  for (INDEX i = 0; i < pmi->GetTypeCount(); i++) {
    CDataType *pdt = pmi->GetType(i);
    pdt->dt_slFileTypeID = -1;
    // Stored types of a read live only as long as the walk that met them.
    if (pdt->dt_ulFlags & DTF_STORED) memDeleteObject(pdt);
  }
  pmi->Empty();
  if (!_aapswpWalkPlans.empty()) _aapswpWalkPlans.pop_back();
  _pmiCurrent = pmi->mi_pmiPrevious;
  pmi->mi_pmiPrevious = nullptr;
  PoolOf(_pwpIndices).GiveBack(pmi);
  if (_pmiCurrent != nullptr) _pmiCurrent->NumberTypes();
}

CDataType *MostDerivedType(CDataType *pdt, void *pv) { return mdGetDynamicPointer(pdt, pv).mp_pdtType; }

// Whether a value with these member flags is skipped in a walk of this mode.
BOOL IsSkipped(ULONG ulMode, ULONG ulMemberFlags) {
  // Most members carry none of the flags that skip.
  constexpr ULONG ulSkipping = SMF_TEMPORARY | SMF_DONTSAVE | SMF_DONTCOPY | SMF_NOCLIPBOARD;
  if (!(ulMemberFlags & ulSkipping)) return FALSE;
  if (ulMemberFlags & SMF_TEMPORARY) return TRUE;
  if (!(ulMode & WLKM_COPY)) return (ulMemberFlags & SMF_DONTSAVE) != 0;
  if (ulMemberFlags & SMF_DONTCOPY) return TRUE;
  return (ulMemberFlags & SMF_NOCLIPBOARD) && md_bClipboardCopy;
}

// mdElementType without the call: pointers and containers ask it for every
// value.
CDataType *ElementType(CDataType *pdt) {
  return static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.ResolveOrThrow();
}

// mdCollectObject within a walk, for an object and type that are not null.
INDEX Collect(CDataType *pdt, void *pvObject, ULONG ulMemberFlags, BOOL bMostDerived, BOOL bOwning) {
  CMetaIndex &mi = *_pmiCurrent;
  INDEX i = mi.GetObjectIndex(pvObject);
  MetaIndexObject *pmio = i >= 0 ? &mi.GetRecord(i) : nullptr;
  BOOL bDerived = FALSE;  // the pair is the object's own type and start
  if (bMostDerived) {
    if (pmio != nullptr && (pmio->mio_ulFlags & MIOF_MOSTDERIVED)) {
      // Objects are reached again and again through pointers to their
      // start: one indexed under its own type need not be asked again,
      // which spares touching it.
      pdt = pmio->mio_pdtType;
    } else {
      const MetaDynamicPointerFunction pfDynamic =
          pdt->dt_pdtfFunctions != nullptr ? pdt->dt_pdtfFunctions->Get<MDS_DYNAMICPOINTER>() : nullptr;
      if (pfDynamic != nullptr) {
        bDerived = TRUE;
        const CMetaPointer mp = pfDynamic(pdt, pvObject);
        if (mp.mp_pvObject != pvObject) {
          i = mi.GetObjectIndex(mp.mp_pvObject);
          pmio = i >= 0 ? &mi.GetRecord(i) : nullptr;
        }
        pdt = mp.mp_pdtType;
        pvObject = mp.mp_pvObject;
      }
    }
  }
  const BOOL bOwningReference = (ulMemberFlags & SMF_OWNED) || bOwning;
  BOOL bEdit = FALSE;
  if (pdt->dt_ulFlags & DTF_EDITOBJECTS) {
    bEdit = TRUE;
  } else if (bOwningReference) {
    bEdit = (ulMemberFlags & SMF_EDIT) != 0;
  }

  BOOL bPending = FALSE;
  if (pmio == nullptr) {
    i = mi.AddObject(pdt, pvObject);
    pmio = &mi.GetRecord(i);
    if (bEdit) pmio->mio_ulFlags |= MIOF_EDIT;
    if (bDerived) pmio->mio_ulFlags |= MIOF_MOSTDERIVED;
    bPending = TRUE;
  } else if (pmio->mio_ulFlags & MIOF_EDIT) {
    if (bOwningReference && !bEdit) {
      pmio->mio_ulFlags &= ~ULONG(MIOF_EDIT);
      bPending = TRUE;
    }
  } else if (bEdit && !bOwning) {
    conDebug("Object %1 has lost SMF_EDIT qualifier due to collection order!\n", mdDescribeValue(pdt, pvObject));
  }

  const ULONG ulMode = _pwcCurrent->wc_ulMode;
  // Only an object still external can become internal.
  if ((ulMode & WLKM_COPY) && (pmio->mio_ulFlags & MIOF_EXTERNAL)) {
    BOOL bInternal = (ulMemberFlags & SMF_OWNED) != 0;
    // A proxy in a Ptr is indexed under the pointer's resource type; it is no resource a file could hold.
    if (!bInternal && !(ulMode & WLKM_FREEEXTERNAL) && (mi.GetResourceKinds(pdt) & MIRK_RESOURCE) &&
        !(mi.GetResourceKinds(static_cast<CObject *>(pvObject)->mdGetDataType()) & MIRK_PROXY) &&
        !mdIsHeldResource(pvObject)) {
      bInternal = TRUE;
    }
    if (bInternal) {
      pmio->mio_ulFlags &= ~ULONG(MIOF_EXTERNAL);
      bPending = TRUE;
    }
  }
  if (ulMemberFlags & WLKF_REACHED20000) pmio->mio_ulFlags |= MIOF_REACHED20000;
  if (ulMemberFlags & WLKF_REACHED40000) pmio->mio_ulFlags |= MIOF_REACHED40000;
  if (bPending) _pwcCurrent->wc_aiPending.Push(i);
  return i;
}

void WalkValue(CDataType *pdt, void *pvValue, ULONG ulMemberFlags);

void ExpandObject(INDEX i) {
  CMetaIndex &mi = *_pmiCurrent;
  MetaIndexObject &mio = mi.GetRecord(i);
  CDataType *pdt = mio.mio_pdtType;
  void *pvObject = mio.mio_pvObject;
  const ULONG ulMode = _pwcCurrent->wc_ulMode;
  if (!(ulMode & WLKM_COPY)) {
    // An object indexed under its own dynamic type need not be asked again.
    CDataType *pdtMost = (mio.mio_ulFlags & MIOF_MOSTDERIVED) ? pdt : MostDerivedType(pdt, pvObject);
    const ULONG ulKinds = mi.GetResourceKinds(pdtMost);
    if (ulKinds & MIRK_RESOURCE) {
      CResourceFile *prf = mdGetResourceHolder(pvObject);
      if (prf != nullptr && prf != _pwcCurrent->wc_prfOwningFile) {
        mi.RegisterType(pdt);
        return;
      }
    }
    if (ulKinds & MIRK_PROXY) {
      CDataType *pdtResource = nullptr;
      mdGetProxyResource(pvObject, pdtResource);
      mi.RegisterType(pdtResource);
      return;
    }
  } else if (mio.mio_ulFlags & MIOF_EXTERNAL) {
    mi.RegisterType(pdt);
    return;
  }
  mio.mio_ulFlags = (mio.mio_ulFlags & ~ULONG(MIOF_EXTERNAL)) | MIOF_EXPANDED;
  // An object that is a pointer or a container owns what it points to, except
  // while container edits move elements: a moved reference stays a reference.
  const SLONG slKind = pdt->dt_slKind;
  const BOOL bOwnsTargets = (slKind == DTT_DYNAMICCONTAINER || slKind == DTT_POINTER) && !md_bCloneKeepsReferences;
  ULONG ulFlags = bOwnsTargets ? ULONG(WLKF_ELEMENT) | ULONG(SMF_OWNED) : ULONG(WLKF_ELEMENT);
  if (mio.mio_ulFlags & MIOF_EDIT) ulFlags |= SMF_EDIT;
  mdWalkValue(pdt, pvObject, ulFlags);
}

void WalkElements(CDataType *pdtElement, UBYTE *pub, INDEX ct, ULONG ulFlags) {
  const size_t size = size_t(pdtElement->dt_slSize);
  for (INDEX i = 0; i < ct; i++) mdWalkValue(pdtElement, pub + size * size_t(i), ulFlags);
}

// Plain elements are measured from the first one.
void WalkArrayElements(CDataType *pdtElement, UBYTE *pub, INDEX ct, ULONG ulFlags) {
  if ((pdtElement->dt_ulFlags & DTF_PLAIN) && ct > 1) {
    mdAddWalkSize(SQUAD(ct - 1) * pdtElement->dt_slSize);
    ct = 1;
  }
  WalkElements(pdtElement, pub, ct, ulFlags);
}

// Whether the walk leaves members with the edit flag out.
BOOL IsStrippingEdit(void) { return !md_bKeepEditData || (_pwcCurrent->wc_ulMode & WLKM_STRIPEDIT); }

void WalkStruct(CDataType *pdt, UBYTE *pub, ULONG ulFlags) {
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
  if (!pdts->dts_dtrBase.IsEmpty()) WalkValue(pdts->dts_dtrBase.ResolveOrThrow(), pub, ulFlags);
  const BOOL bStripEdit = IsStrippingEdit();
  const ULONG ulEdit = ulFlags & SMF_EDIT;
  const INDEX ctMembers = pdts->dts_asmMembers.Count();
  for (INDEX i = 0; i < ctMembers; i++) {
    const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
    if (bStripEdit && ((sm.sm_ulFlags | ulFlags) & SMF_EDIT)) continue;
    WalkValue(sm.sm_dtrType.ResolveOrThrow(), pub + sm.sm_slOffset, sm.sm_ulFlags | ulEdit);
  }
}

// The current walk's plan of a structure; null when it has none yet.
const StructWalkPlan *WalkPlanOf(CDataType *pdt) {
  const INDEX i = pdt->dt_slFileTypeID;
  if (i < 0 || _aapswpWalkPlans.empty()) return nullptr;
  const std::vector<std::unique_ptr<StructWalkPlan>> &apswp = _aapswpWalkPlans.back();
  if (size_t(i) >= apswp.size()) return nullptr;
  const StructWalkPlan *pswp = apswp[size_t(i)].get();
  if (pswp == nullptr || pswp->swp_pdt != pdt || pswp->swp_ulMode != _pwcCurrent->wc_ulMode ||
      pswp->swp_bStripEdit != IsStrippingEdit() || pswp->swp_bClipboardCopy != md_bClipboardCopy) {
    return nullptr;
  }
  // A measure operation given to the type since answers for it instead.
  if (pdt->dt_pdtfFunctions != nullptr && pdt->dt_pdtfFunctions->Get<MDS_MEASURE>() != nullptr) return nullptr;
  return pswp;
}

// Whether walking a value of the type, once the type is registered, does
// nothing more: a structure without members, base or measure operation.
BOOL WalksNothing(CDataType *pdt) {
  if (pdt == nullptr || pdt->dt_slKind != DTT_STRUCT) return FALSE;
  if (pdt->dt_pdtfFunctions != nullptr && pdt->dt_pdtfFunctions->Get<MDS_MEASURE>() != nullptr) return FALSE;
  const CDataType_Struct *pdts = static_cast<const CDataType_Struct *>(pdt);
  return pdts->dts_dtrBase.IsEmpty() && pdts->dts_asmMembers.Count() == 0;
}

// Makes the plan of a structure whose first value the walk has just walked
// whole, with no edit flag from its holder.
void MakeWalkPlan(CDataType *pdt) {
  const INDEX i = _pmiCurrent->GetTypeIndex(pdt);
  if (i < 0 || _aapswpWalkPlans.empty()) return;
  auto pswp = std::make_unique<StructWalkPlan>();
  pswp->swp_pdt = pdt;
  pswp->swp_ulMode = _pwcCurrent->wc_ulMode;
  pswp->swp_bStripEdit = IsStrippingEdit();
  pswp->swp_bClipboardCopy = md_bClipboardCopy;
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
  if (!pdts->dts_dtrBase.IsEmpty()) {
    CDataType *pdtBase = pdts->dts_dtrBase.Resolve();
    if (pdtBase == nullptr) return;
    if (!WalksNothing(pdtBase)) pswp->swp_pdtBase = pdtBase;
  }
  for (INDEX iMember = 0; iMember < pdts->dts_asmMembers.Count(); iMember++) {
    const CDataType_StructMember &sm = pdts->dts_asmMembers[iMember];
    if (pswp->swp_bStripEdit && (sm.sm_ulFlags & SMF_EDIT)) continue;
    if (IsSkipped(pswp->swp_ulMode, sm.sm_ulFlags)) continue;
    CDataType *pdtMember = sm.sm_dtrType.Resolve();
    if (pdtMember == nullptr) return;
    const BOOL bMeasured =
        pdtMember->dt_pdtfFunctions != nullptr && pdtMember->dt_pdtfFunctions->Get<MDS_MEASURE>() != nullptr;
    if (!bMeasured && (pdtMember->dt_slKind == DTT_SIMPLE || pdtMember->dt_slKind == DTT_VALUEFIELD)) {
      pswp->swp_sqPlainSize += pdtMember->dt_slSize;
      continue;
    }
    MemberWalkStep mws{pdtMember, nullptr, sm.sm_slOffset, sm.sm_ulFlags, MWK_VALUE};
    if (!bMeasured && pdtMember->dt_slKind == DTT_POINTER) {
      mws.mws_pdtTarget = static_cast<CDataType_Indirect *>(pdtMember)->dti_dtrElement.Resolve();
      if (mws.mws_pdtTarget == nullptr) return;
      mws.mws_eWalk = MWK_POINTER;
    }
    pswp->swp_amws.push_back(mws);
  }
  std::vector<std::unique_ptr<StructWalkPlan>> &apswp = _aapswpWalkPlans.back();
  if (size_t(i) >= apswp.size()) apswp.resize(size_t(_pmiCurrent->GetTypeCount()));
  apswp[size_t(i)] = std::move(pswp);
}

// A structure by its plan; the holder's flags carry no edit flag.
void WalkPlannedStruct(const StructWalkPlan &swp, UBYTE *pub, ULONG ulFlags) {
  if (swp.swp_pdtBase != nullptr) WalkValue(swp.swp_pdtBase, pub, ulFlags);
  _pwcCurrent->wc_sqSize += swp.swp_sqPlainSize;
  for (const MemberWalkStep &mws : swp.swp_amws) {
    UBYTE *pubMember = pub + mws.mws_slOffset;
    if (mws.mws_eWalk == MWK_POINTER) {
      _pwcCurrent->wc_sqSize += WLK_POINTER_SIZE;
      void *pvTarget = *reinterpret_cast<void **>(pubMember);
      if (pvTarget != nullptr) Collect(mws.mws_pdtTarget, pvTarget, mws.mws_ulFlags, TRUE, FALSE);
    } else {
      WalkValue(mws.mws_pdt, pubMember, mws.mws_ulFlags);
    }
  }
}

void WalkSmartPointer(CDataType *pdt, void *pv, ULONG ulFlags) {
  CDataType *pdtTarget = ElementType(pdt);
  _pmiCurrent->RegisterType(pdtTarget);
  _pwcCurrent->wc_sqSize += WLK_POINTER_SIZE;
  CSmartObject *pso = *static_cast<CSmartObject **>(pv);
  if (pso == nullptr) return;
  BOOL bProxy = (_pmiCurrent->GetResourceKinds(pso->mdGetDataType()) & MIRK_PROXY) != 0;
  if (bProxy && !(_pwcCurrent->wc_ulMode & WLKM_KEEPPROXIES)) {
    CDataType *pdtResource = nullptr;
    void *pvResource = mdGetProxyResource(pso, pdtResource);
    if (pvResource != nullptr) {
      mdSetPointerTarget(pdt, pv, nullptr, pvResource);
      pso = *static_cast<CSmartObject **>(pv);
      bProxy = FALSE;
    }
  }
  const INDEX i = mdCollectObject(pdtTarget, pso, ulFlags, !bProxy, TRUE);
  if (i >= 0) _pmiCurrent->AddRef(i);
}

// mdWalkValue within a walk, for a value and type that are not null: every
// member of every object comes through here.
void WalkValue(CDataType *pdt, void *pvValue, ULONG ulMemberFlags) {
  if (IsSkipped(_pwcCurrent->wc_ulMode, ulMemberFlags)) return;
  // A structure the walk has met before goes by its plan: its types are
  // registered already.
  const BOOL bPlannable = pdt->dt_slKind == DTT_STRUCT && !(ulMemberFlags & SMF_EDIT);
  if (bPlannable) {
    if (const StructWalkPlan *pswp = WalkPlanOf(pdt)) {
      WalkPlannedStruct(*pswp, static_cast<UBYTE *>(pvValue), ulMemberFlags);
      return;
    }
  }
  CMetaIndex &mi = *_pmiCurrent;
  mi.SetTypeWalked(mi.RegisterType(pdt));
  if (pdt->dt_pdtfFunctions != nullptr) {
    MetaValueFunction pfMeasure = pdt->dt_pdtfFunctions->Get<MDS_MEASURE>();
    if (pfMeasure != nullptr) {
      CMetaValueContext mvc(pdt, pvValue, ulMemberFlags);
      pfMeasure(mvc);
      return;
    }
  }
  UBYTE *pub = static_cast<UBYTE *>(pvValue);
  switch (pdt->dt_slKind) {
    case DTT_SIMPLE:
    case DTT_VALUEFIELD: _pwcCurrent->wc_sqSize += pdt->dt_slSize; return;
    case DTT_POINTER:
    case DTT_HANDLE: {
      const BOOL bHandle = pdt->dt_slKind == DTT_HANDLE;
      CDataType *pdtTarget = ElementType(pdt);
      mi.RegisterType(pdtTarget);
      _pwcCurrent->wc_sqSize += bHandle ? WLK_HANDLE_SIZE : WLK_POINTER_SIZE;
      void *pvTarget = bHandle ? hdlHandleToPointer(*static_cast<ULONG *>(pvValue)) : *static_cast<void **>(pvValue);
      if (pvTarget != nullptr) Collect(pdtTarget, pvTarget, ulMemberFlags, TRUE, FALSE);
      return;
    }
    case DTT_SMARTPOINTER: WalkSmartPointer(pdt, pvValue, ulMemberFlags); return;
    case DTT_ARRAY: {
      CDataType *pdtElement = ElementType(pdt);
      mi.RegisterType(pdtElement);
      if (pdtElement->dt_slSize > 0)
        WalkElements(pdtElement, pub, pdt->dt_slSize / pdtElement->dt_slSize, ulMemberFlags);
      return;
    }
    case DTT_STRUCT:
      WalkStruct(pdt, pub, ulMemberFlags);
      if (bPlannable) MakeWalkPlan(pdt);
      return;
    case DTT_STATICARRAY: {
      CDataType *pdtElement = ElementType(pdt);
      mi.RegisterType(pdtElement);
      _pwcCurrent->wc_sqSize += WLK_STATICARRAY_HEADER;
      const CAnyStaticArray &sa = *static_cast<const CAnyStaticArray *>(pvValue);
      WalkArrayElements(pdtElement, sa.sa_pArray, sa.sa_ctCount, ulMemberFlags & SMF_EDIT);
      return;
    }
    case DTT_STATICSTACKARRAY: {
      CDataType *pdtElement = ElementType(pdt);
      mi.RegisterType(pdtElement);
      _pwcCurrent->wc_sqSize += WLK_STACKARRAY_HEADER;
      const CAnyStackArray &ssa = *static_cast<const CAnyStackArray *>(pvValue);
      WalkArrayElements(pdtElement, ssa.ssa_saStorage.sa_pArray, ssa.ssa_ctUsed, ulMemberFlags & SMF_EDIT);
      return;
    }
    case DTT_DYNAMICCONTAINER: {
      CDataType *pdtElement = ElementType(pdt);
      mi.RegisterType(pdtElement);
      const CAnyContainer &c = *static_cast<const CAnyContainer *>(pvValue);
      _pwcCurrent->wc_sqSize += WLK_CONTAINER_HEADER + SQUAD(WLK_POINTER_SIZE) * c.ssa_saStorage.sa_ctCount;
      for (INDEX i = 0; i < c.Count(); i++) {
        if (c[i] != nullptr) Collect(pdtElement, c[i], ulMemberFlags, TRUE, FALSE);
      }
      return;
    }
    case DTT_TYPEDEF: mdWalkValue(ElementType(pdt), pvValue, 0); return;
    case DTT_NONE:
    case DTT_REFERENCE:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return;
  }
}
}  // namespace

void mdPushWalkContext(void) {
  CWalkContext *pwc = PoolOf(_pwpContexts).Take();
  pwc->wc_prfOwningFile = nullptr;
  pwc->wc_ulMode = 0;
  pwc->wc_sqSize = 0;
  pwc->wc_aiPending.Empty();
  pwc->wc_pwcPrevious = _pwcCurrent;
  _pwcCurrent = pwc;
  BeginMetaIndex();
}

void mdPopWalkContext(void) {
  if (CODEGUARD_FAILS(_pwcCurrent != nullptr)) return;
  EndMetaIndex();
  CWalkContext *pwc = _pwcCurrent;
  _pwcCurrent = pwc->wc_pwcPrevious;
  pwc->wc_pwcPrevious = nullptr;
  pwc->wc_aiPending.Empty();
  PoolOf(_pwpContexts).GiveBack(pwc);
}

CWalkContext *mdGetWalkContext(void) { return _pwcCurrent; }
CMetaIndex *mdGetMetaIndex(void) { return _pmiCurrent; }

CWalkScope::CWalkScope(ULONG ulMode, CResourceFile *prfOwning) {
  mdPushWalkContext();
  mdSetWalkMode(ulMode);
  mdSetWalkOwningFile(prfOwning);
}
CWalkScope::~CWalkScope(void) { mdPopWalkContext(); }

void mdSetWalkMode(ULONG ulMode) {
  if (_pwcCurrent != nullptr) _pwcCurrent->wc_ulMode = ulMode;
}
void mdSetWalkOwningFile(CResourceFile *prf) {
  if (_pwcCurrent != nullptr) _pwcCurrent->wc_prfOwningFile = prf;
}
void mdAddWalkSize(SQUAD sqBytes) {
  if (_pwcCurrent != nullptr) _pwcCurrent->wc_sqSize += sqBytes;
}

INDEX mdRegisterWalkType(CDataType *pdt) { return _pmiCurrent != nullptr ? _pmiCurrent->RegisterType(pdt) : -1; }
INDEX mdRegisterWalkIdent(IDENT id) { return _pmiCurrent != nullptr ? _pmiCurrent->RegisterIdent(id) : -1; }

BOOL mdIsSkippedByWalk(ULONG ulMemberFlags) {
  return IsSkipped(_pwcCurrent != nullptr ? _pwcCurrent->wc_ulMode : 0, ulMemberFlags);
}

INDEX mdCollectObject(CDataType *pdt, void *pvObject, ULONG ulMemberFlags, BOOL bMostDerived, BOOL bOwning) {
  if (pvObject == nullptr || pdt == nullptr || _pmiCurrent == nullptr || _pwcCurrent == nullptr) return -1;
  return Collect(pdt, pvObject, ulMemberFlags, bMostDerived, bOwning);
}

INDEX mdCollectRoot(CDataType *pdt, void *pvObject, ULONG ulMemberFlags) {
  return mdCollectObject(pdt, pvObject, ulMemberFlags, TRUE, FALSE);
}

void mdExpandWalk(void) {
  if (_pwcCurrent == nullptr || _pmiCurrent == nullptr) return;
  CWalkBlocks<INDEX> &aiPending = _pwcCurrent->wc_aiPending;
  // Edit objects wait for the second pass, so that a plain owning reference
  // found anywhere in the graph can still make them plain objects.
  for (INDEX iPass = 1; iPass <= 2; iPass++) {
    for (INDEX k = 0; k < aiPending.Count(); k++) {
      const INDEX i = aiPending[k];
      const ULONG ulFlags = _pmiCurrent->GetObjectFlags(i);
      if (ulFlags & MIOF_EXPANDED) continue;
      if (iPass == 1 && (ulFlags & MIOF_EDIT)) continue;
      ExpandObject(i);
    }
  }
  aiPending.Empty();
}

void mdWalkValue(CDataType *pdt, void *pvValue, ULONG ulMemberFlags) {
  if (pdt == nullptr || pvValue == nullptr || _pwcCurrent == nullptr || _pmiCurrent == nullptr) return;
  WalkValue(pdt, pvValue, ulMemberFlags);
}

SQUAD mdGetObjectMemoryUsage(CObject *pobj) {
  if (pobj == nullptr) return 0;
  CWalkScope ws(WLKM_CLONE);
  mdCollectObject(pobj->mdGetDataType(), pobj, SMF_OWNED, FALSE, FALSE);
  mdExpandWalk();
  return _pwcCurrent->wc_sqSize;
}

void mdWalkObjectGraph(const CStaticStackArray<CMetaPointer> &ampRoots, CStaticStackArray<CMetaPointer> &ampInternal,
                       CStaticStackArray<CMetaPointer> &ampExternal, CResourceFile *prfOwning, BOOL bCopy) {
  ampInternal.ssa_ctUsed = 0;
  ampExternal.ssa_ctUsed = 0;
  CWalkScope ws(bCopy ? WLKM_GRAPHCOPY : WLKM_CLONE, prfOwning);
  try {
    for (INDEX i = 0; i < ampRoots.Count(); i++) {
      mdCollectRoot(ampRoots[i].mp_pdtType, ampRoots[i].mp_pvObject, SMF_OWNED);
    }
    mdExpandWalk();
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
  const CMetaIndex &mi = *_pmiCurrent;
  for (INDEX i = 0; i < mi.GetObjectCount(); i++) {
    miPush(mi.IsObjectExternal(i) ? ampExternal : ampInternal, mi.GetObject(i));
  }
}

// ---- the services that hold the pools

void mdStartMetaCollect(void) { PoolOf(_pwpContexts); }
void mdStopMetaCollect(void) { DeletePool(_pwpContexts); }
void mdStartMetaIndex(void) { PoolOf(_pwpIndices); }
void mdStopMetaIndex(void) { DeletePool(_pwpIndices); }

SVC_SERVICE(Core, md_svcMetaCollect, "MetaCollect", "Application", 0, 10, SST_AUTOMATIC, &mdStartMetaCollect,
            &mdStopMetaCollect)
SVC_SERVICE(Core, md_svcMetaIndex, "MetaIndex", "Application", 0, 10, SST_AUTOMATIC, &mdStartMetaIndex,
            &mdStopMetaIndex)

void mdGetWalkPoolCounters(BOOL bIndexPool, INDEX aiCounters[4]) {
  aiCounters[0] = aiCounters[1] = aiCounters[2] = aiCounters[3] = 0;
  auto Fill = [&](const auto *pwp) {
    if (pwp == nullptr) return;
    aiCounters[0] = pwp->wp_ctTaken;
    aiCounters[1] = pwp->wp_ctGivenBack;
    aiCounters[2] = pwp->wp_ctExtra;
    aiCounters[3] = pwp->wp_ctMostExtra;
  };
  if (bIndexPool) {
    Fill(_pwpIndices);
  } else {
    Fill(_pwpContexts);
  }
}
