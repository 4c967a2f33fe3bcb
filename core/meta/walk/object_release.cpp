#include "core/meta/walk/object_release.h"

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/container_by_type.h"
#include "core/meta/types/container_layout.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/walk/walker.h"
#include "core/meta/walk/walker_resources.h"
#include "core/objects/smart_object.h"
#include "core/resources/resource.h"
#include "core/resources/resource_file.h"

#include <unordered_map>

namespace {
CStaticStackArray<ULONG> _aulReleaseList;
BOOL _bDeleting = FALSE;

// Collects the targets of the value's smart pointers into the list and sets
// the pointers to null.
void DetachValue(CDataType *pdt, void *pv, CStaticStackArray<CSmartObject *> &apsoHeld) {
  UBYTE *pub = static_cast<UBYTE *>(pv);
  switch (pdt->dt_slKind) {
    case DTT_SMARTPOINTER: {
      CSmartObject *pso = *static_cast<CSmartObject **>(pv);
      if (pso == nullptr) return;
      if (!CDataType::IsDerivedFrom(pso->mdGetDataType(), mdFindDataTypeByName("CSmartObject"))) return;
      CSmartObject::AddRef(pso);
      miPush(apsoHeld, pso);
      mdSetPointerTarget(pdt, pv, nullptr, nullptr);
      return;
    }
    case DTT_ARRAY: {
      CDataType *pdtElement = mdElementType(pdt);
      if ((pdtElement->dt_ulFlags & DTF_PLAIN) || pdtElement->dt_slSize <= 0) return;
      for (INDEX i = 0; i < pdt->dt_slSize / pdtElement->dt_slSize; i++) {
        DetachValue(pdtElement, pub + size_t(pdtElement->dt_slSize) * size_t(i), apsoHeld);
      }
      return;
    }
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY: {
      CDataType *pdtElement = mdElementType(pdt);
      if (pdtElement->dt_ulFlags & DTF_PLAIN) return;
      const BOOL bStack = pdt->dt_slKind == DTT_STATICSTACKARRAY;
      const CAnyStaticArray &sa =
          bStack ? static_cast<CAnyStackArray *>(pv)->ssa_saStorage : *static_cast<CAnyStaticArray *>(pv);
      const INDEX ct = bStack ? static_cast<CAnyStackArray *>(pv)->ssa_ctUsed : sa.sa_ctCount;
      for (INDEX i = 0; i < ct; i++) {
        DetachValue(pdtElement, sa.sa_pArray + size_t(pdtElement->dt_slSize) * size_t(i), apsoHeld);
      }
      return;
    }
    case DTT_STRUCT: {
      CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
      if (!pdts->dts_dtrBase.IsEmpty()) DetachValue(pdts->dts_dtrBase.ResolveOrThrow(), pv, apsoHeld);
      for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
        const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
        DetachValue(sm.sm_dtrType.ResolveOrThrow(), pub + sm.sm_slOffset, apsoHeld);
      }
      return;
    }
    case DTT_TYPEDEF: DetachValue(mdElementType(pdt), pv, apsoHeld); return;
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_DYNAMICCONTAINER:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_HANDLE:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return;
  }
}

void DeleteResource(CResource *pres) {
  if (pres != nullptr) memDeleteObject(pres);
}

// The weak handles of what the file lists, taken before anything is
// released: a resource that a release, an owner's destructor or an earlier
// slot of the lists has deleted meanwhile no longer resolves, so each object
// is deleted once, whatever the lists held. Keyed by address, since an
// exposed resource that a release unexposes moves another into its slot.
class CListedHandles {
public:
  std::unordered_map<const void *, ULONG> lh_mapHandles;
  explicit CListedHandles(CResourceFile *prf) {
    Take(prf->rf_crsShared);
    Take(prf->rf_crsExposed);
  }
  void Take(CDynamicContainer<CResource> &crs) {
    for (INDEX i = 0; i < crs.Count(); i++) {
      CResource *pres = crs[i];
      // Objects outside the engine heap have no handle; only code puts them
      // in a list, never a file.
      if (pres != nullptr && memIsHeapBlock(pres)) lh_mapHandles.emplace(pres, hdlPointerToHandle(pres));
    }
  }
  BOOL IsAlive(CResource *pres) const {
    if (pres == nullptr) return FALSE;
    const auto it = lh_mapHandles.find(pres);
    return it == lh_mapHandles.end() || hdlHandleToPointer(it->second) == pres;
  }
};

void DetachListed(CDynamicContainer<CResource> &crs, const CListedHandles &lh) {
  for (INDEX i = 0; i < crs.Count(); i++) {
    CResource *pres = crs[i];
    if (lh.IsAlive(pres)) mdDetachObject(pres->mdGetDataType(), pres);
  }
}

// Takes each resource out of the list (its slot becomes null) and deletes it.
void DeleteListed(CDynamicContainer<CResource> &crs, const CListedHandles &lh) {
  for (INDEX i = 0; i < crs.Count(); i++) {
    CResource *pres = crs[i];
    crs[i] = nullptr;
    if (lh.IsAlive(pres)) DeleteResource(pres);
  }
  crs.Clear();
}
}  // namespace

BOOL mdIsDeletingFileObjects(void) { return _bDeleting; }
const CStaticStackArray<ULONG> &mdGetReleaseList(void) { return _aulReleaseList; }

void mdQueueReleasedObject(CSmartObject *pso) {
  if (pso == nullptr) return;
  if (mdIsResourceType(pso->mdGetDataType()) && mdIsHeldOrExposedResource(pso)) return;
  const ULONG ulHandle = hdlPointerToHandle(pso);
  for (INDEX i = 0; i < _aulReleaseList.Count(); i++) {
    if (_aulReleaseList[i] == ulHandle) return;
  }
  miPush(_aulReleaseList, ulHandle);
}

void mdDetachObject(CDataType *pdt, void *pvObject) {
  if (pdt == nullptr || pvObject == nullptr) return;
  CStaticStackArray<CSmartObject *> apsoHeld;
  {
    CWalkScope ws(WLKM_CLONE);
    try {
      mdCollectObject(pdt, pvObject, SMF_OWNED, FALSE, FALSE);
      mdExpandWalk();
    } catch (const QuorvelEngine::CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
    CMetaIndex &mi = *mdGetMetaIndex();
    for (INDEX i = 0; i < mi.GetObjectCount(); i++) {
      if (mi.IsObjectExternal(i)) continue;
      const CMetaPointer mp = mi.GetObject(i);
      try {
        DetachValue(mp.mp_pdtType, mp.mp_pvObject, apsoHeld);
      } catch (const QuorvelEngine::CException &ex) {
        conError("%1\n", ex.GetMessage());
      }
    }
  }
  // Released together, after the whole group let go of them; a release may
  // delete objects the walk indexed, so the walk has ended first.
  for (INDEX i = 0; i < apsoHeld.Count(); i++) CSmartObject::Release(apsoHeld[i]);
}

void mdDeleteFileObjects(CResourceFile *prf) {
  if (prf == nullptr) return;
  if (md_bKeepEditData) {
    const CListedHandles lh(prf);
    DetachListed(prf->rf_crsShared, lh);
    for (INDEX i = 0; i < prf->rf_crsShared.Count(); i++) {
      if (lh.IsAlive(prf->rf_crsShared[i])) DeleteResource(prf->rf_crsShared[i]);
    }
    prf->rf_crsShared.Clear();
    return;
  }
  if (CODEGUARD_FAILS(!_bDeleting)) return;
  _bDeleting = TRUE;
  const BOOL bPrevious = obj_bQueueReleasedObjects.exchange(TRUE);
  const CListedHandles lh(prf);
  // Resources of one file may hold each other; a destructor must not release
  // a resource deleted before it, so their references are broken first.
  DetachListed(prf->rf_crsShared, lh);
  DetachListed(prf->rf_crsExposed, lh);
  DeleteListed(prf->rf_crsShared, lh);
  DeleteListed(prf->rf_crsExposed, lh);
  // Objects that the destructors released but that stayed alive: their own
  // references among each other are broken now. Detaching may queue more.
  for (INDEX i = 0; i < _aulReleaseList.Count(); i++) {
    void *pv = hdlHandleToPointer(_aulReleaseList[i]);
    if (pv == nullptr) continue;
    CSmartObject *pso = static_cast<CSmartObject *>(static_cast<CObject *>(pv));
    mdDetachObject(pso->mdGetDataType(), pso);
  }
  _aulReleaseList.Clear();
  obj_bQueueReleasedObjects.store(bPrevious);
  _bDeleting = FALSE;
}
