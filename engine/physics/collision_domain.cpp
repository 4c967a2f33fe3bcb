/*
 * Keeps a world's hulls in two lists, the registered ones and the active ones, and passes
 * registrations, moves and removals on to the grid it owns. A flag on the hull, not a list search,
 * tells whether it is registered, so repeating a call does nothing. The free functions reach the
 * domain through the current world and cope with there being none.
 */
#include "engine/physics/collision_domain.h"

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "engine/physics/hull.h"
#include "engine/world/world.h"

BOOL cld_bUseCollisionGrid = TRUE;

CCollisionDomain::CCollisionDomain(void) {
  cd_chuHulls.SetGrowStep(16);
  cd_chuActiveHulls.SetGrowStep(16);
  // The new grid has no nodes and ignores hulls until it is initialized. It is created through the
  // type system because the destructor deletes it there.
  cd_pcgCollisionGrid = static_cast<CCollisionGrid *>(mdCreateObject(mdGetType<CCollisionGrid>()).mp_pvObject);
}

CCollisionDomain::~CCollisionDomain() {
  // Hulls that outlive their world no longer name its domain.
  for (CDynamicContainer<CHull> *pchu : {&cd_chuHulls, &cd_chuActiveHulls}) {
    for (INDEX i = 0; i < pchu->Count(); i++) {
      CHull *phu = (*pchu)[i];
      // The active list can hold nulls left by removals during a walk, and a hull that has since
      // joined another domain must keep that pointer.
      if (phu != nullptr && phu->hu_pcdDomain == this) phu->hu_pcdDomain = nullptr;
    }
  }
  mdDeleteObject(mdGetType<CCollisionGrid>(), cd_pcgCollisionGrid);
  cd_pcgCollisionGrid = nullptr;
}

void CCollisionDomain::RegisterHull(CHull *phu) {
  if (phu->HasFlags(ASF_ADDEDTODOMAIN)) return;
  cd_chuHulls.Add(phu);
  if (cd_pcgCollisionGrid != nullptr) cd_pcgCollisionGrid->AddHull(phu);
  phu->SetFlags(ASF_ADDEDTODOMAIN);
}

void CCollisionDomain::RemoveHull(CHull *phu) {
  if (!phu->HasFlags(ASF_ADDEDTODOMAIN)) return;
  if (cd_chuHulls.Find(phu) >= 0) cd_chuHulls.Remove(phu);
  if (cd_pcgCollisionGrid != nullptr) cd_pcgCollisionGrid->RemoveHull(phu);
  phu->ClearFlags(ASF_ADDEDTODOMAIN);
}

void CCollisionDomain::UpdateHull(CHull *phu) {
  if (cd_pcgCollisionGrid != nullptr) cd_pcgCollisionGrid->UpdateHull(phu);
}

void CCollisionDomain::AddActiveHull(CHull *phu) {
  if (cd_chuActiveHulls.Find(phu) < 0) cd_chuActiveHulls.Add(phu);
}

void CCollisionDomain::RemoveActiveHull(CHull *phu) {
  const INDEX i = cd_chuActiveHulls.Find(phu);
  if (i < 0) return;
  if (cd_bProcessingCollisions) {
    // Removing the entry could move others under the walk's index, so the slot stays and walks
    // must skip nulls.
    cd_chuActiveHulls[i] = nullptr;
  } else {
    cd_chuActiveHulls.Remove(phu);
  }
}

CCollisionDomain *cldGetCurrentDomain(void) {
  CWorld *pwo = wldGetCurrentWorld();
  return pwo == nullptr ? nullptr : pwo->wo_pcdCollision;
}

void cldGetHullsNearBox(CDynamicContainer<CHull> &chu, const Box3f &box) {
  CCollisionDomain *pcd = cldGetCurrentDomain();
  // Without a world or a grid the container comes back as it was passed.
  if (pcd == nullptr || pcd->cd_pcgCollisionGrid == nullptr) return;
  pcd->cd_pcgCollisionGrid->GetCollisionHullsNearBox(chu, box);
}

// A class's collision record holds nothing of its own yet: the class only
// owns one and deletes it with itself.
CCollisionRecord::CCollisionRecord(void) {}

CCollisionRecord::~CCollisionRecord() {}

MD_DECLARATIONS(Engine) {
  // The hulls belong to their entities: the lists only name them (a hull
  // owned twice could not be read back).
  MD_STRUCT(CCollisionDomain, 4)
    MD_MEMBER(CDynamicContainer<CHull>, cd_chuHulls, 1, SMF_DONTCOPY)
    MD_MEMBER(CCollisionGrid *, cd_pcgCollisionGrid, 2, SMF_OWNED | SMF_DONTCOPY)
    MD_MEMBER(CDynamicContainer<CHull>, cd_chuActiveHulls, 3, SMF_DONTCOPY)
    MD_MEMBER(BOOL, cd_bProcessingCollisions, 4, 0)
  MD_END_CLASS()
  MD_STRUCT(CCollisionRecord, 1)
  MD_END_CLASS()
  MD_VARIABLE(BOOL, cld_bUseCollisionGrid, MGF_COMPLETION)
}
