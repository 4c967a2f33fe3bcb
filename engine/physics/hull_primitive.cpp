/*
 * Implements hulls made of one sized primitive: the template holds the sizes, and CreateHull turns
 * them into a live hull, multiplied per axis by the scale. The live hull answers boxes, rays and
 * drawing from its own copy of the primitive, so later changes to the template do not reach it.
 * Live ray tests read the shared current ray query, while PropagatePlacementLerp resets and
 * refills that query, so it must not run in the middle of another one.
 */
#include <cmath>

#include "core/math/normals.h"
#include "core/math/ray_shapes.h"
#include "core/meta/types/declare.h"
#include "engine/physics/body.h"
#include "engine/physics/hull_kinds.h"
#include "engine/physics/hull_shared.h"
#include "engine/physics/inertia.h"
#include "engine/physics/joint.h"
#include "engine/physics/ray_query.h"
#include "engine/render/material_attributes.h"
#include "engine/render/shape_drawing.h"
#include "platform/gfx/gfx_state.h"

CPrimitiveHull::~CPrimitiveHull() = default;

void CPrimitiveHull::SetMaterialAndMass(CMaterialAttributes *pma, FLOAT fMass) {
  // A material that lives in a file is shared as it is; any other is cloned, so the hull refers to
  // its own copy. A null pma leaves the present material in place.
  if (pma != nullptr) {
    if (pma->IsInFile()) {
      hu_pmaMaterial = pma;
    } else {
      Ptr<CResource> presCopy = resCloneResource(pma);
      hu_pmaMaterial = dynamic_cast<CMaterialAttributes *>(presCopy.Get());
    }
  }
  const FLOAT fDensity = hu_pmaMaterial.Get() != nullptr ? hu_pmaMaterial->ma_fBuoyancyDensity : 10000.0f;
  // An empty shape (a size of 0) displaces nothing and floats on nothing.
  const FLOAT fVolume = hu_pdPrimitive.GetVolume();
  // The ratio of the hull's mean density to the material's buoyancy density. A mass of 2000 in a
  // volume of 2 with a density of 500 gives 2000 / 2 / 500 = 2.
  hu_fBuoyancyAdjustment = fVolume != 0.0f ? fMass / fVolume / fDensity : 0.0f;
}

Box3f CPrimitiveHull::GetLocalBox(void) { return hu_pdPrimitive.GetBox(); }

Box3f CPrimitiveHull::GetAbsoluteBox(void) {
  return mthTransformBox(phyPlacementMatrix(as_qvAbsPlacement), GetLocalBox());
}

BOOL CPrimitiveHull::CheckRay(void) {
  return phyCheckRayOnPrimitive(as_qvAbsPlacement, hu_pdPrimitive, cldGetRayCurrentThickness());
}

void CPrimitiveHull::RenderDebug(void) {
  gfxSetModelMatrix(phyPlacementMatrix(as_qvAbsPlacement));
  gfuDrawPrimitive(hu_pdPrimitive, phyHullDebugColour(this, 0xC0000000u), FALSE);
  gfxSetModelMatrix(MTH_IDENTITY34);
}

// Sweeps the hull along a straight move by casting one ray from its start position; the rotations
// are not read. Moves shorter than 0.9 of the smallest half size are skipped. The fraction is only
// ever lowered, so one variable can be passed through several hulls to keep the earliest hit.
void CPrimitiveHull::PropagatePlacementLerp(const QuatVect &qvStart, const QuatVect &qvEnd, FLOAT *pfHitFraction,
                                            void *pvHit) {
  const Vector3f d = qvEnd.v - qvStart.v;
  const FLOAT m = 0.9f * hu_pdPrimitive.GetMinHalfSize();
  const FLOAT fLenSq = mthDot(d, d);
  if (fLenSq < m * m) return;
  const FLOAT fLen = std::sqrt(fLenSq);
  cldResetRayQuery();
  cldSetRay({qvStart.v, d * (1.0f / fLen)});
  cldSetRayMaxDistance(fLen + m);
  cldSetRayIgnoredEntity(as_penOwner);
  cldSetRayIgnoredMechanism(hu_pmchMechanism);
  cldSetRayCategory(hu_idCategory);
  if (cldCheckRay()) {
    // The ray runs m further than the move, and m is taken off the hit again so that the hull
    // stops short of the surface. With m = 0.45 and a move of 2, a hit at 1.45 gives (1.45 - 0.45)
    // / 2 = 0.5; a hit nearer than m gives 0.
    const FLOAT fFraction = std::max(0.0f, cldGetRayHitDistance() - m) / fLen;
    if (fFraction < *pfHitFraction) {
      *pfHitFraction = fFraction;
      if (pvHit != nullptr) *static_cast<CObject **>(pvHit) = cldGetRayHitHull();
    }
  }
  cldSetRayIgnoredEntity(nullptr);
  cldSetRayIgnoredMechanism(nullptr);
}

CHull *CPrimitiveHullTemplate::CreateHull(CMaterialAttributes *pma, FLOAT fMass, const Vector3f &vScale) {
  CPrimitiveHull *phu = new (mdGetType<CPrimitiveHull>()) CPrimitiveHull;
  phu->hu_pdPrimitive.pd_prtType = pht_pdPrimitive.pd_prtType;
  phu->hu_pdPrimitive.pd_fSizeX = pht_pdPrimitive.pd_fSizeX * vScale.x;
  phu->hu_pdPrimitive.pd_fSizeY = pht_pdPrimitive.pd_fSizeY * vScale.y;
  phu->hu_pdPrimitive.pd_fSizeZ = pht_pdPrimitive.pd_fSizeZ * vScale.z;
  // Must follow the sizes above, because the buoyancy adjustment is worked out from the
  // primitive's volume.
  phu->SetMaterialAndMass(pma, fMass);
  phu->hu_iPartIndex = hut_iPartIndex;
  phu->hu_bUseRollingFriction = pht_bUseRollingFriction;
  return phu;
}

void CPrimitiveHullTemplate::Scale(const Vector3f &vFactors) {
  pht_pdPrimitive.pd_fSizeX *= vFactors.x;
  pht_pdPrimitive.pd_fSizeY *= vFactors.y;
  pht_pdPrimitive.pd_fSizeZ *= vFactors.z;
}

void CPrimitiveHullTemplate::GetMassAndInertia(FLOAT fDensity, FLOAT &fMass, Vector3f &vInertia) {
  const CPrimitiveDesc &pd = pht_pdPrimitive;
  const FLOAT m = pd.GetVolume() * fDensity;
  fMass = m;
  switch (pd.pd_prtType) {
    case PRT_SPHERE: vInertia = phyGetSphereInertia(m, pd.pd_fSizeX / 2.0f); return;
    case PRT_BOX: vInertia = phyGetBoxInertia(m, pd.pd_fSizeX, pd.pd_fSizeY, pd.pd_fSizeZ); return;
    // A capsule takes the cylinder's moments, with its X size as the diameter and its Y size as
    // the length.
    case PRT_CAPSULE:
    case PRT_CYLINDER: vInertia = phyGetCylinderInertia(m, pd.pd_fSizeX / 2.0f, pd.pd_fSizeY); return;
    case PRT_CONE:
    case PRT_ELLIPSOID: return;
  }
}

void CPrimitiveHullTemplate::RenderDebug(const QuatVect &qvPlacement, COLOR col) {
  gfxSetModelMatrix(phyPlacementMatrix(qvPlacement));
  gfuDrawPrimitive(pht_pdPrimitive, col, FALSE);
  gfxSetModelMatrix(MTH_IDENTITY34);
}

BOOL CPrimitiveHullTemplate::CheckRay(const QuatVect &qvPlacement, const Ray3f &ray) {
  const Box1f bx = mthIntersectRayPrimitive(phyRayIntoPlacement(qvPlacement, ray), pht_pdPrimitive);
  // An empty interval means a miss and has no entry distance to offer, so it must be ruled out
  // first.
  return !bx.IsEmpty() && cldTakeRayHitDistance(bx.x0);
}

Box3f CPrimitiveHullTemplate::GetBox(void) { return pht_pdPrimitive.GetBox(); }

MD_DECLARATIONS(Engine) {
  MD_CLASS(CPrimitiveHull, CHull, 4)
    MD_CAPTION("Primitive hull")
    MD_MEMBER(CPrimitiveDesc, hu_pdPrimitive, 1, 0)
    MD_MEMBER(Ptr<CMaterialAttributes>, hu_pmaMaterial, 2, 0)
    MD_MEMBER(FLOAT, hu_fBuoyancyAdjustment, 3, 0)
    MD_MEMBER(BOOL, hu_bUseRollingFriction, 4, 0)
  MD_END_CLASS()

  MD_CLASS(CPrimitiveHullTemplate, CHullTemplate, 2)
    MD_CAPTION("Primitive hull")
    MD_MEMBER(CPrimitiveDesc, pht_pdPrimitive, 1, 0, "Primitive")
    MD_MEMBER(BOOL, pht_bUseRollingFriction, 2, 0, "Rolling friction")
  MD_END_CLASS()
}
