/*
 * Manages the life of a properties record: its place in the parent tree, its live entity and its
 * entries in the current world's pair table. CreateEntity instantiates the entity, registers it
 * with the world, initialises it and then records which other records this one refers to.
 * SetParent relinks the record and rebuilds its entity, after which the pair table tells which
 * referrers need initialising again. Delete undoes all of this before it frees the record.
 * Placements are stored relative to the parent, so each change of links also converts the
 * placement.
 */
#include "engine/world/entity_properties.h"

#include <vector>

#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/walk/walker.h"
#include "engine/model/anim_time.h"
#include "engine/world/entity.h"
#include "engine/world/entity_pair_table.h"
#include "engine/world/placement.h"
#include "engine/world/world.h"

namespace {
// Null when there is no current world or it has no table; callers check before use.
CEntityPairTable *CurrentPairTable(void) {
  CWorld *pwo = wldGetCurrentWorld();
  return pwo != nullptr ? pwo->wo_peptPairs : nullptr;
}

// Restores the animation time on every way out of entity creation.
class CAnimTimeScope {
public:
  // Entity creation runs at animation time zero; the destructor puts the earlier time back even
  // when an exception leaves the scope.
  CAnimTimeScope(void) : ats_tmSaved(anmGetCurrentTime()) { anmSetCurrentTime(Time(0)); }
  ~CAnimTimeScope() { anmSetCurrentTime(ats_tmSaved); }
  CAnimTimeScope(const CAnimTimeScope &) = delete;
  CAnimTimeScope &operator=(const CAnimTimeScope &) = delete;

private:
  Time ats_tmSaved;
};

// Adds the pair (record, other) for every other record that the record's
// object graph reaches.
void AddReferencePairs(CEntityProperties *pep, CEntityPairTable *pept) {
  if (pept == nullptr) return;
  CStaticStackArray<CMetaPointer> ampRoots, ampInternal, ampExternal;
  ampRoots.Push(CMetaPointer(pep->mdGetDataType(), pep));
  // The walk starts at this record alone and sorts what it reaches into two lists. Other records
  // may turn up in either, so both are scanned.
  mdWalkObjectGraph(ampRoots, ampInternal, ampExternal, nullptr, FALSE);
  CDataType *pdtProperties = mdGetType<CEntityProperties>();
  for (const CStaticStackArray<CMetaPointer> *pamp : {&ampInternal, &ampExternal}) {
    for (INDEX i = 0; i < pamp->Count(); i++) {
      const CMetaPointer &mp = (*pamp)[i];
      if (mp.mp_pvObject == pep || mp.mp_pvObject == nullptr) continue;
      // Only objects derived from CEntityProperties pass, which makes the cast below valid.
      if (!CDataType::IsDerivedFrom(mp.mp_pdtType, pdtProperties)) continue;
      pept->AddPair(pep, static_cast<CEntityProperties *>(static_cast<CObject *>(mp.mp_pvObject)));
    }
  }
}
}  // namespace

CEntityProperties::CEntityProperties(void) : ep_qvPlacement(ASP_IDENTITYPLACEMENT) {}

CEntityProperties::~CEntityProperties() {}

CString CEntityProperties::GetName(void) { return ep_strName; }
BOOL CEntityProperties::OnPreChange(const CMetaPointer &, const CMetaPointer &) { return FALSE; }
BOOL CEntityProperties::OnPostChange(const CMetaPointer &, const CMetaPointer &) { return FALSE; }
void CEntityProperties::OnPostCopy(void) {}
void CEntityProperties::OnPostRead(void) {}
void CEntityProperties::Finalize(ULONG) {}

// Gathers the chain from this record up to its root, then composes from the root down. For record
// C under P under R the chain is C, P, R: the result starts as R, and the loop applies P and then
// C. A root skips the loop and returns its own placement. The links must be free of cycles or the
// first loop would not end.
QuatVect CEntityProperties::GetAbsPlacement(void) {
  std::vector<const CEntityProperties *> apepChain;
  for (const CEntityProperties *pep = this; pep != nullptr; pep = pep->ep_pepParent) apepChain.push_back(pep);
  QuatVect qv = apepChain.back()->ep_qvPlacement;
  for (size_t i = apepChain.size() - 1; i-- > 0;) qv = aspComposePlacement(qv, apepChain[i]->ep_qvPlacement);
  return qv;
}

void CEntityProperties::HoldClassReference(CEntityClass *pec) {
  // Raising the new count before releasing the old keeps the class alive when both are the same.
  CSmartObject::AddRef(pec);
  CSmartObject::Release(ep_pecCounted);
  ep_pecCounted = pec;
}

void CEntityProperties::CreateEntity(void) {
  CAnimTimeScope ats;
  try {
    if (ep_pecClass != nullptr && (ep_pecClass->so_ulFlags & RSF_RESOLVE)) {
      CEntityClass *pecResolved = dynamic_cast<CEntityClass *>(ep_pecClass->Resolve());
      // If resolving yields nothing or another type, the unresolved pointer is kept.
      if (pecResolved != nullptr) ep_pecClass = pecResolved;
    }
    if (ep_pecClass == nullptr) {
      // A record without a class falls back to the one that defines its own script type. The
      // lookup can also fail, which the next check catches.
      ep_pecClass = entGetTypeEntityClass(mdGetDataType());
      conWarning("Invaild ep_pecClass pointer saved. Please report.\n");
    }
    if (ep_pecClass == nullptr || ep_pecClass->ec_pdtEntityType == nullptr) {
      excThrowF("Entity %1 has no entity class.", ep_strName);
    }
    ep_penEntity =
        static_cast<CEntity *>(static_cast<CObject *>(mdCreateObject(ep_pecClass->ec_pdtEntityType).mp_pvObject));
    wldAddEntity(ep_penEntity);
    wldAddProperties(this, TRUE);
    // Both calls run before the ID and class are copied to the entity below, so overrides should
    // read those from the record.
    ep_penEntity->AttachProperties(this);
    ep_penEntity->InitializeFromProperties(this);
    ep_penEntity->en_ulEntityID = ep_ulEntityID;
    ep_penEntity->OnSetEntityID(ep_ulEntityID);
    ep_penEntity->en_pecClass = ep_pecClass;
    // The counted class comes from the record's type and may differ from ep_pecClass, so the
    // entity remembers which one to release.
    CEntityClass *pecType = entGetTypeEntityClass(mdGetDataType());
    if (pecType != nullptr && ep_penEntity->en_pecCounted == nullptr) {
      CSmartObject::AddRef(pecType);
      ep_penEntity->en_pecCounted = pecType;
    }
    // Reached only when every step above succeeded; a creation that throws adds no pairs.
    AddReferencePairs(this, CurrentPairTable());
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
}

void CEntityProperties::Delete(void) {
  CWorld *pwo = wldGetCurrentWorld();
  // Script properties classes cannot take themselves out of the world's lists.
  if (pwo != nullptr) pwo->ForgetProperties(this);
  CEntityPairTable *pept = CurrentPairTable();
  if (pept != nullptr) {
    // Pairs are dropped in both directions, or the table would keep pointers to the freed record
    // and hand them out as referrers.
    pept->RemoveReferenced(this);
    pept->RemoveReferrer(this);
  }
  if (ep_penEntity != nullptr) {
    ep_penEntity->Delete();
    ep_penEntity = nullptr;
  }
  CSmartObject::Release(ep_pecCounted);
  ep_pecCounted = nullptr;
  // No record may keep a link to a freed one: the children become roots
  // where they are.
  if (ep_pepParent != nullptr) SetParentLinks(nullptr);
  // The record is a root by now, with its placement already in world space, so the children can be
  // composed against it directly.
  const QuatVect qvAbs = GetAbsPlacement();
  for (CEntityProperties *pep = ep_pepFirstChild; pep != nullptr;) {
    // The sibling link is cleared below, so the next child is fetched first.
    CEntityProperties *pepNext = pep->ep_pepNextSibling;
    // Without rotation, a child at x = 2 under a record at x = 10 becomes a root at x = 12.
    pep->ep_qvPlacement = aspComposePlacement(qvAbs, pep->ep_qvPlacement);
    pep->ep_pepParent = nullptr;
    pep->ep_pepNextSibling = nullptr;
    pep = pepNext;
  }
  ep_pepFirstChild = nullptr;
  // Must stay last: no member may be touched after this.
  memDeleteObject(this);
}

// The search starts at the parent, so a record does not count as its own descendant.
BOOL CEntityProperties::IsDescendantOf(const CEntityProperties *pep) const {
  for (const CEntityProperties *pepUp = ep_pepParent; pepUp != nullptr; pepUp = pepUp->ep_pepParent) {
    if (pepUp == pep) return TRUE;
  }
  return FALSE;
}

// Works in two halves, detaching to a root and then attaching, with the placement in world space
// in between. Without rotation, a record at x = 2 under a parent at 10 becomes 12, and under a new
// parent at 5 is stored as 7.
void CEntityProperties::SetParentLinks(CEntityProperties *pepNewParent) {
  if (ep_pepParent != nullptr) {
    // Needs the old parent link, so it comes before the unlinking.
    ep_qvPlacement = aspComposePlacement(ep_pepParent->GetAbsPlacement(), ep_qvPlacement);
    if (ep_pepParent->ep_pepFirstChild == this) {
      ep_pepParent->ep_pepFirstChild = ep_pepNextSibling;
    } else {
      // Siblings are linked one way only, so the predecessor has to be searched for from the first
      // child.
      for (CEntityProperties *pep = ep_pepParent->ep_pepFirstChild; pep != nullptr; pep = pep->ep_pepNextSibling) {
        if (pep->ep_pepNextSibling == this) {
          pep->ep_pepNextSibling = ep_pepNextSibling;
          break;
        }
      }
    }
    ep_pepParent = nullptr;
    ep_pepNextSibling = nullptr;
  }
  // Tested after detaching, so a refused parent leaves the record a root at its world placement.
  if (pepNewParent == nullptr || pepNewParent == this || pepNewParent->ep_pepParent == this ||
      pepNewParent->IsDescendantOf(this)) {
    return;
  }
  // A new child goes to the front of the list.
  ep_pepNextSibling = pepNewParent->ep_pepFirstChild;
  pepNewParent->ep_pepFirstChild = this;
  ep_pepParent = pepNewParent;
  ep_qvPlacement = aspRelativePlacement(pepNewParent->GetAbsPlacement(), ep_qvPlacement);
}

void CEntityProperties::SetParent(CEntityProperties *pepNewParent) {
  SetParentLinks(pepNewParent);
  if (ep_penEntity == nullptr) return;
  CEntityPairTable *pept = CurrentPairTable();
  // Only the pairs in which this record is the referrer go, because CreateEntity adds them again
  // and the table keeps duplicates. Pairs that point to this record stay, since
  // ReinitializeReferrers needs them.
  if (pept != nullptr) pept->RemoveReferrer(this);
  ep_penEntity->Delete();
  ep_penEntity = nullptr;
  CreateEntity();
  ReinitializeReferrers();
}

void CEntityProperties::ReinitializeReferrers(void) {
  CEntityPairTable *pept = CurrentPairTable();
  if (pept == nullptr) return;
  CDynamicContainer<CEntityProperties> cepReferrers;
  // The referrers are copied out first, so the loop does not walk the pair table while entities
  // initialise.
  pept->GetReferrers(this, cepReferrers);
  for (INDEX i = 0; i < cepReferrers.Count(); i++) {
    CEntityProperties *pep = cepReferrers[i];
    if (pep->ep_penEntity != nullptr) pep->ep_penEntity->InitializeFromProperties(pep);
  }
}

namespace {
CEntityProperties *PropertiesOf(void *pv) { return static_cast<CEntityProperties *>(static_cast<CObject *>(pv)); }
void PropertiesAfterCopy(CDataType *, void *pv) { PropertiesOf(pv)->OnPostCopy(); }
void PropertiesAfterRead(CDataType *, void *pv) { PropertiesOf(pv)->OnPostRead(); }
CString DescribeProperties(CDataType *, void *pv) { return pv != nullptr ? PropertiesOf(pv)->GetName() : CString(); }
}  // namespace

MD_DECLARATIONS(Engine) {
  // ep_pecCounted is not registered, so code working through the metadata does not see it.
  MD_CLASS(CEntityProperties, CObject, 4)
    MD_MEMBER(Ptr<CEntityClass>, ep_pecClass, 1, 0)
    MD_MEMBER(CEntity *, ep_penEntity, 2, SMF_DONTCOPY)
    MD_MEMBER(QuatVect, ep_qvPlacement, 3, SMF_DONTCOPY)
    MD_MEMBER(CString, ep_strName, 4, 0, "Name")
    MD_MEMBER(CEntityProperties *, ep_pepParent, 5, SMF_NONE, "Parent")
    MD_MEMBER(EPlatform, ep_ulPlatforms, 9, 0, "Platforms")
    MD_MEMBER(CEntityProperties *, ep_pepFirstChild, 6, 0)
    MD_MEMBER(CEntityProperties *, ep_pepNextSibling, 7, 0)
    MD_MEMBER(ULONG, ep_ulEntityID, 8, 0)
    MD_OPERATION(MDF_AFTERCOPY, &PropertiesAfterCopy)
    MD_OPERATION(MDF_AFTERREAD, &PropertiesAfterRead)
    MD_OPERATION(MDF_DESCRIBE, &DescribeProperties)
  MD_END_CLASS()
}
