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

BOOL md_bWalkExposeMode = FALSE;
BOOL md_bClipboardCopy = FALSE;

namespace {
CWalkContext *_pwcCurrent = nullptr;
CMetaIndex *_pmiCurrent = nullptr;
CWalkPool<CWalkContext> *_pwpContexts = nullptr;
CWalkPool<CMetaIndex> *_pwpIndices = nullptr;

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
  _pmiCurrent = pmi->mi_pmiPrevious;
  pmi->mi_pmiPrevious = nullptr;
  PoolOf(_pwpIndices).GiveBack(pmi);
  if (_pmiCurrent != nullptr) _pmiCurrent->NumberTypes();
}

CDataType *MostDerivedType(CDataType *pdt, void *pv) { return mdGetDynamicPointer(pdt, pv).mp_pdtType; }

void PendObject(INDEX i) { _pwcCurrent->wc_aiPending.Push(i); }

void ExpandObject(INDEX i) {
  CMetaIndex &mi = *_pmiCurrent;
  const CMetaPointer mp = mi.GetObject(i);
  const ULONG ulMode = _pwcCurrent->wc_ulMode;
  if (!(ulMode & WLKM_COPY)) {
    // An object indexed under its own dynamic type need not be asked again.
    CDataType *pdtMost =
        (mi.GetObjectFlags(i) & MIOF_MOSTDERIVED) ? mp.mp_pdtType : MostDerivedType(mp.mp_pdtType, mp.mp_pvObject);
    if (mdIsResourceType(pdtMost)) {
      CResourceFile *prf = mdGetResourceHolder(mp.mp_pvObject);
      if (prf != nullptr && prf != _pwcCurrent->wc_prfOwningFile) {
        mi.RegisterType(mp.mp_pdtType);
        return;
      }
    }
    if (mdIsResourceProxyType(pdtMost)) {
      CDataType *pdtResource = nullptr;
      mdGetProxyResource(mp.mp_pvObject, pdtResource);
      mi.RegisterType(pdtResource);
      return;
    }
  } else if (mi.IsObjectExternal(i)) {
    mi.RegisterType(mp.mp_pdtType);
    return;
  }
  mi.ClearObjectFlags(i, MIOF_EXTERNAL);
  mi.SetObjectFlags(i, MIOF_EXPANDED);
  // An object that is a pointer or a container owns what it points to, except
  // while container edits move elements: a moved reference stays a reference.
  const SLONG slKind = mp.mp_pdtType->dt_slKind;
  const BOOL bOwnsTargets = (slKind == DTT_DYNAMICCONTAINER || slKind == DTT_POINTER) && !md_bCloneKeepsReferences;
  ULONG ulFlags = bOwnsTargets ? ULONG(WLKF_ELEMENT) | ULONG(SMF_OWNED) : ULONG(WLKF_ELEMENT);
  if (mi.IsObjectEdit(i)) ulFlags |= SMF_EDIT;
  mdWalkValue(mp.mp_pdtType, mp.mp_pvObject, ulFlags);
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

void WalkStruct(CDataType *pdt, UBYTE *pub, ULONG ulFlags) {
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
  if (!pdts->dts_dtrBase.IsEmpty()) mdWalkValue(pdts->dts_dtrBase.ResolveOrThrow(), pub, ulFlags);
  const BOOL bStripEdit = !md_bKeepEditData || (_pwcCurrent->wc_ulMode & WLKM_STRIPEDIT);
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
    if (bStripEdit && ((sm.sm_ulFlags | ulFlags) & SMF_EDIT)) continue;
    mdWalkValue(sm.sm_dtrType.ResolveOrThrow(), pub + sm.sm_slOffset, sm.sm_ulFlags | (ulFlags & SMF_EDIT));
  }
}

void WalkSmartPointer(CDataType *pdt, void *pv, ULONG ulFlags) {
  CDataType *pdtTarget = mdElementType(pdt);
  mdRegisterWalkType(pdtTarget);
  mdAddWalkSize(WLK_POINTER_SIZE);
  CSmartObject *pso = *static_cast<CSmartObject **>(pv);
  if (pso == nullptr) return;
  BOOL bProxy = mdIsResourceProxyType(pso->mdGetDataType());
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
  if (ulMemberFlags & SMF_TEMPORARY) return TRUE;
  const ULONG ulMode = _pwcCurrent != nullptr ? _pwcCurrent->wc_ulMode : 0;
  if (!(ulMode & WLKM_COPY)) return (ulMemberFlags & SMF_DONTSAVE) != 0;
  if (ulMemberFlags & SMF_DONTCOPY) return TRUE;
  return (ulMemberFlags & SMF_NOCLIPBOARD) && md_bClipboardCopy;
}

INDEX mdCollectObject(CDataType *pdt, void *pvObject, ULONG ulMemberFlags, BOOL bMostDerived, BOOL bOwning) {
  if (pvObject == nullptr || pdt == nullptr || _pmiCurrent == nullptr || _pwcCurrent == nullptr) return -1;
  CMetaIndex &mi = *_pmiCurrent;
  INDEX i = mi.GetObjectIndex(pvObject);
  BOOL bDerived = FALSE;  // the pair is the object's own type and start
  if (bMostDerived) {
    if (i >= 0 && (mi.GetObjectFlags(i) & MIOF_MOSTDERIVED)) {
      // Objects are reached again and again through pointers to their
      // start: one indexed under its own type need not be asked again,
      // which spares touching it.
      pdt = mi.GetObject(i).mp_pdtType;
    } else {
      bDerived = pdt->dt_pdtfFunctions != nullptr && pdt->dt_pdtfFunctions->Get<MDS_DYNAMICPOINTER>() != nullptr;
      const CMetaPointer mp = mdGetDynamicPointer(pdt, pvObject);
      if (mp.mp_pvObject != pvObject) i = mi.GetObjectIndex(mp.mp_pvObject);
      pdt = mp.mp_pdtType;
      pvObject = mp.mp_pvObject;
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
  if (i < 0) {
    i = mi.AddObject(pdt, pvObject);
    if (bEdit) mi.SetObjectFlags(i, MIOF_EDIT);
    if (bDerived) mi.SetObjectFlags(i, MIOF_MOSTDERIVED);
    bPending = TRUE;
  } else if (mi.IsObjectEdit(i)) {
    if (bOwningReference && !bEdit) {
      mi.ClearObjectFlags(i, MIOF_EDIT);
      bPending = TRUE;
    }
  } else if (bEdit && !bOwning) {
    conDebug("Object %1 has lost SMF_EDIT qualifier due to collection order!\n", mdDescribeValue(pdt, pvObject));
  }

  if (_pwcCurrent->wc_ulMode & WLKM_COPY) {
    BOOL bInternal = (ulMemberFlags & SMF_OWNED) != 0;
    // A proxy in a Ptr is indexed under the pointer's resource type; it is no resource a file could hold.
    if (!bInternal && !(_pwcCurrent->wc_ulMode & WLKM_FREEEXTERNAL) && mdIsResourceType(pdt) &&
        !mdIsResourceProxyType(static_cast<CObject *>(pvObject)->mdGetDataType()) && !mdIsHeldResource(pvObject)) {
      bInternal = TRUE;
    }
    if (bInternal && mi.IsObjectExternal(i)) {
      mi.ClearObjectFlags(i, MIOF_EXTERNAL);
      bPending = TRUE;
    }
  }
  if (ulMemberFlags & WLKF_REACHED20000) mi.SetObjectFlags(i, MIOF_REACHED20000);
  if (ulMemberFlags & WLKF_REACHED40000) mi.SetObjectFlags(i, MIOF_REACHED40000);
  if (bPending) PendObject(i);
  return i;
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
      if (_pmiCurrent->IsObjectExpanded(i)) continue;
      if (iPass == 1 && _pmiCurrent->IsObjectEdit(i)) continue;
      ExpandObject(i);
    }
  }
  aiPending.Empty();
}

void mdWalkValue(CDataType *pdt, void *pvValue, ULONG ulMemberFlags) {
  if (pdt == nullptr || pvValue == nullptr || _pwcCurrent == nullptr || _pmiCurrent == nullptr) return;
  if (mdIsSkippedByWalk(ulMemberFlags)) return;
  _pmiCurrent->SetTypeWalked(_pmiCurrent->RegisterType(pdt));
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
    case DTT_VALUEFIELD: mdAddWalkSize(pdt->dt_slSize); return;
    case DTT_POINTER:
    case DTT_HANDLE: {
      const BOOL bHandle = pdt->dt_slKind == DTT_HANDLE;
      CDataType *pdtTarget = mdElementType(pdt);
      mdRegisterWalkType(pdtTarget);
      mdAddWalkSize(bHandle ? WLK_HANDLE_SIZE : WLK_POINTER_SIZE);
      void *pvTarget = bHandle ? hdlHandleToPointer(*static_cast<ULONG *>(pvValue)) : *static_cast<void **>(pvValue);
      mdCollectObject(pdtTarget, pvTarget, ulMemberFlags, TRUE, FALSE);
      return;
    }
    case DTT_SMARTPOINTER: WalkSmartPointer(pdt, pvValue, ulMemberFlags); return;
    case DTT_ARRAY: {
      CDataType *pdtElement = mdElementType(pdt);
      mdRegisterWalkType(pdtElement);
      if (pdtElement->dt_slSize > 0)
        WalkElements(pdtElement, pub, pdt->dt_slSize / pdtElement->dt_slSize, ulMemberFlags);
      return;
    }
    case DTT_STRUCT: WalkStruct(pdt, pub, ulMemberFlags); return;
    case DTT_STATICARRAY: {
      CDataType *pdtElement = mdElementType(pdt);
      mdRegisterWalkType(pdtElement);
      mdAddWalkSize(WLK_STATICARRAY_HEADER);
      const CAnyStaticArray &sa = *static_cast<const CAnyStaticArray *>(pvValue);
      WalkArrayElements(pdtElement, sa.sa_pArray, sa.sa_ctCount, ulMemberFlags & SMF_EDIT);
      return;
    }
    case DTT_STATICSTACKARRAY: {
      CDataType *pdtElement = mdElementType(pdt);
      mdRegisterWalkType(pdtElement);
      mdAddWalkSize(WLK_STACKARRAY_HEADER);
      const CAnyStackArray &ssa = *static_cast<const CAnyStackArray *>(pvValue);
      WalkArrayElements(pdtElement, ssa.ssa_saStorage.sa_pArray, ssa.ssa_ctUsed, ulMemberFlags & SMF_EDIT);
      return;
    }
    case DTT_DYNAMICCONTAINER: {
      CDataType *pdtElement = mdElementType(pdt);
      mdRegisterWalkType(pdtElement);
      const CAnyContainer &c = *static_cast<const CAnyContainer *>(pvValue);
      mdAddWalkSize(WLK_CONTAINER_HEADER + SQUAD(WLK_POINTER_SIZE) * c.ssa_saStorage.sa_ctCount);
      for (INDEX i = 0; i < c.Count(); i++) mdCollectObject(pdtElement, c[i], ulMemberFlags, TRUE, FALSE);
      return;
    }
    case DTT_TYPEDEF: mdWalkValue(mdElementType(pdt), pvValue, 0); return;
    case DTT_NONE:
    case DTT_REFERENCE:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return;
  }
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
