/*
 * Keeps a hull's membership of a collision domain, its active state and its link to a body in step
 * with the placement tree. Domain picks the domain for nearly every operation: the remembered one
 * first, else the current world's. Initialize, OnPlacementChanged and Activate store what it
 * found, so later calls reach the same domain. The base shape, box and ray methods here are
 * defaults for derived classes to replace.
 */
#include "engine/physics/hull.h"

#include "core/meta/types/declare.h"
#include "engine/physics/body.h"
#include "engine/physics/collision_domain.h"
#include "engine/physics/mechanism.h"

CHull::CHull(void) { ClearFlags(ASF_WASTESTED); }

CHull::~CHull() {
  CCollisionDomain *pcd = Domain();
  // The flag keeps a hull that was not added from being removed.
  if (pcd != nullptr && HasFlags(ASF_ADDEDTODOMAIN)) pcd->RemoveHull(this);
  CHull::Deactivate();
}

CCollisionDomain *CHull::Domain(void) const {
  return hu_pcdDomain != nullptr ? hu_pcdDomain : cldGetCurrentDomain();
}

void CHull::Initialize(void) {
  CCollisionDomain *pcd = Domain();
  if (pcd == nullptr) {
    // The flag is cleared directly and the base class is not initialized, as there is no domain to
    // be active in.
    ClearFlags(ASF_ACTIVE);
    return;
  }
  CAspect::Initialize();
  if (HasFlags(ASF_ACTIVE)) {
    pcd->AddActiveHull(this);
    hu_pcdDomain = pcd;
  }
}

void CHull::OnPlacementChanged(void) {
  CAspect::OnPlacementChanged();
  if (CCollisionDomain *pcd = Domain()) {
    pcd->RegisterHull(this);
    hu_pcdDomain = pcd;
  }
}

void CHull::OnParentChanged(CAspect *pasOldParent, CAspect *pasNewParent) {
  // A first attachment has no old parent and leaves the body link alone.
  if (pasOldParent == nullptr || pasOldParent == pasNewParent) return;
  const BOOL bFromBody = hu_pboBody != nullptr && pasOldParent == static_cast<CAspect *>(hu_pboBody);
  // A sibling here is a hull that belongs to the same body as this one.
  const BOOL bFromSibling = hulIsHull(pasOldParent) && static_cast<CHull *>(pasOldParent)->hu_pboBody == hu_pboBody;
  if (bFromBody || bFromSibling) hu_pboBody = nullptr;
}

void CHull::PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) {
  if (CCollisionDomain *pcd = Domain()) {
    if (HasFlags(ASF_ADDEDTODOMAIN)) pcd->UpdateHull(this);
  }
  CAspect::PropagatePlacement(qvPrevious, qvNew);
}

void CHull::Activate(void) {
  if (HasFlags(ASF_ACTIVE)) return;
  // Set before the calls below, so that a repeated call returns at once; Deactivate mirrors this.
  SetFlags(ASF_ACTIVE);
  if (CCollisionDomain *pcd = Domain()) {
    pcd->AddActiveHull(this);
    hu_pcdDomain = pcd;
  }
  CAspect::Activate();
}

void CHull::Deactivate(void) {
  if (!HasFlags(ASF_ACTIVE)) return;
  ClearFlags(ASF_ACTIVE);
  if (CCollisionDomain *pcd = Domain()) pcd->RemoveActiveHull(this);
  CAspect::Deactivate();
}

void CHull::Refresh(void) {
  // Asks for the current world's domain, not the remembered one, and without it even the base
  // refresh is skipped.
  CCollisionDomain *pcd = cldGetCurrentDomain();
  if (pcd == nullptr) return;
  const Box3f box = GetAbsoluteBox();
  CDynamicContainer<CHull> chu;
  cldGetHullsNearBox(chu, box);
  for (INDEX i = 0; i < chu.Count(); i++) {
    CHull *phu = chu[i];
    if (phu->hu_pboBody == nullptr) continue;
    const Box3f boxOther = phu->GetAbsoluteBox();
    // The search returns hulls near the box, so overlap is tested here on all three axes. Faces
    // that just meet count: 0 to 1 touches 1 to 2.
    const BOOL bTouch = box.x0 <= boxOther.x1 && boxOther.x0 <= box.x1 && box.y0 <= boxOther.y1 &&
                        boxOther.y0 <= box.y1 && box.z0 <= boxOther.z1 && boxOther.z0 <= box.z1;
    if (bTouch) phu->hu_pboBody->Activate();
  }
  CAspect::Refresh();
}

// By default the array is left as it was.
void CHull::CollectTriangles(const Matrix34f &, const Box3f &, CStaticStackArray<Vector3f> &) {}

Box3f CHull::GetLocalBox(void) { return {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f}; }

void CHull::SetCellRange(INDEX ix0, INDEX ix1, INDEX iy0, INDEX iy1, INDEX iLevel) {
  hu_ix0 = ix0;
  hu_ix1 = ix1;
  hu_iy0 = iy0;
  hu_iy1 = iy1;
  hu_iSubLevel = iLevel;
}

void CHull::SetBody(CBody *pbo) {
  for (CAspect *pas = as_pasFirstChild; pas != nullptr; pas = pas->as_pasNextSibling) {
    // The descent goes through hulls only; a child of another kind is passed over together with
    // what hangs below it.
    if (hulIsHull(pas)) static_cast<CHull *>(pas)->SetBody(pbo);
  }
  hu_pboBody = pbo;
}

void CHullTemplate::RenderDebug(const QuatVect &, COLOR) {}

BOOL CHullTemplate::CheckRay(const QuatVect &, const Ray3f &) { return FALSE; }

Box3f CHullTemplate::GetBox(void) { return {-0.01f, -0.01f, -0.01f, 0.01f, 0.01f, 0.01f}; }

BOOL hulIsHull(const CAspect *pas) {
  // Null gives FALSE, and the casts to CHull in this code rely on this test.
  return pas != nullptr && CDataType::IsDerivedFrom(pas->mdGetDataType(), mdGetType<CHull>());
}

MD_DECLARATIONS(Engine) {
  MD_ENUM(HullAspectFlags, 1)
    MD_VALUE(ASF_WASTESTED, "Was tested")
  MD_END_ENUM()
  MD_CLASS(CHull, CAspect, 7)
    MD_MEMBER(CBody *, hu_pboBody, 1, 0)
    MD_MEMBER(IDENT, hu_idCategory, 2, 0)
    MD_MEMBER(INDEX, hu_ix0, 3, 0)
    MD_MEMBER(INDEX, hu_ix1, 4, 0)
    MD_MEMBER(INDEX, hu_iy0, 5, 0)
    MD_MEMBER(INDEX, hu_iy1, 6, 0)
    MD_MEMBER(INDEX, hu_iSubLevel, 7, 0)
    MD_MEMBER(BOOL, hu_bHullTested, 8, 0)
    MD_MEMBER(CMechanism *, hu_pmchMechanism, 9, 0)
    MD_MEMBER(INDEX, hu_iPartIndex, 10, 0)
  MD_END_CLASS()
  MD_STRUCT(CHullTemplate, 3)
    MD_MEMBER(QuatVect, hut_qvRelPlacement, 1, 0, "Rel. placement")
    MD_MEMBER(INDEX, hut_iPartIndex, 2, 0)
  MD_END_CLASS()
}
