// Force-field, fluid and dummy hulls: boxes and a small sphere that answer
// rays and draw themselves but push nothing.

#include <algorithm>

#include "core/math/normals.h"
#include "core/math/ray_shapes.h"
#include "core/meta/types/declare.h"
#include "engine/physics/hull_kinds.h"
#include "engine/physics/hull_shared.h"
#include "engine/physics/joint.h"
#include "engine/physics/ray_query.h"
#include "engine/render/shape_drawing.h"
#include "platform/gfx/gfx_state.h"

namespace {
constexpr Box3f HUL_DUMMY_BOX = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

// Sizes are full widths, so a size of 1 is a sphere of radius 0.5 about the placement.
CPrimitiveDesc UnitSphere(void) {
  CPrimitiveDesc pd;
  pd.pd_prtType = PRT_SPHERE;
  pd.pd_fSizeX = pd.pd_fSizeY = pd.pd_fSizeZ = 1.0f;
  return pd;
}

Vector3f Extents(const Box3f &box) { return box.Max() - box.Min(); }

// A box of the region's extents centred on the placement.
void DrawRegion(const QuatVect &qv, const Box3f &box, BOOL bActive) {
  CPrimitiveDesc pd;
  pd.pd_prtType = PRT_BOX;
  // Just the extents reach the primitive: a box from (-1, -2, -3) to (1, 2, 3) is drawn as 2 by 4
  // by 6.
  const Vector3f v = Extents(box);
  pd.pd_fSizeX = v.x;
  pd.pd_fSizeY = v.y;
  pd.pd_fSizeZ = v.z;
  gfxSetModelMatrix(phyPlacementMatrix(qv));
  gfuDrawPrimitive(pd, bActive ? 0x80FFFF00u : 0x803F3F3Fu, FALSE);
  // The model matrix is global drawing state; without the reset, whatever is drawn next would
  // inherit this placement.
  gfxSetModelMatrix(MTH_IDENTITY34);
}

void DrawSphere(const QuatVect &qv, COLOR col) {
  gfxSetModelMatrix(phyPlacementMatrix(qv));
  gfuDrawPrimitive(UnitSphere(), col, FALSE);
  gfxSetModelMatrix(MTH_IDENTITY34);
}
}  // namespace

Box3f CForceFieldHull::GetLocalBox(void) { return hu_boxField; }

Box3f CForceFieldHull::GetAbsoluteBox(void) {
  return mthTransformBox(phyPlacementMatrix(as_qvAbsPlacement), GetLocalBox());
}

// Rays pass straight through a force field, whatever the query asks for.
BOOL CForceFieldHull::CheckRay(void) { return FALSE; }

void CForceFieldHull::RenderDebug(void) { DrawRegion(as_qvAbsPlacement, hu_boxField, HasFlags(ASF_ACTIVE)); }

Box3f CFluidHull::GetLocalBox(void) { return hu_boxFluid; }

Box3f CFluidHull::GetAbsoluteBox(void) { return mthTransformBox(phyPlacementMatrix(as_qvAbsPlacement), GetLocalBox()); }

// Tests the ray in the fluid's own frame, where the box is aligned with the axes, and turns the
// resulting normal back to world space. Distances need no conversion, since a placement only
// rotates and moves.
BOOL CFluidHull::CheckRay(void) {
  // Fluids are invisible to a query unless it asks for them.
  if (!cldIsRayTestingFluids()) return FALSE;
  const Ray3f rayLocal = phyRayIntoPlacement(as_qvAbsPlacement, cldGetRay());
  const FLOAT r = cldGetRayCurrentThickness();
  Box3f box = hu_boxFluid;
  if (r > 0.0f) {
    const Vector3f h = Extents(hu_boxFluid) * 0.5f;
    // A thick ray is tested as a thin one against a box grown by r on each side. A centred fluid
    // box of 4 by 2 by 4 with r = 0.5 has half sizes 2, 1 and 2, and becomes 5 by 3 by 5.
    box = {-h.x - r, -h.y - r, -h.z - r, h.x + r, h.y + r, h.z + r};
  }
  const Box1f bx = mthIntersectRayBox(rayLocal, box);
  if (bx.IsEmpty()) return FALSE;
  const Vector3f vCentre = (box.Min() + box.Max()) * 0.5f;
  // The normal is chosen from the entry point relative to the centre of the box that was tested,
  // so the grown box must supply both the centre and the extents here.
  const Vector3f vNormal = mthBoxNormal(rayLocal.At(bx.x0) - vCentre, Extents(box));
  // A normal is a direction, so it takes the rotation and not the position.
  return cldTakeRayHit(bx.x0, mthQuatToMatrix(as_qvAbsPlacement.q) * vNormal);
}

void CFluidHull::RenderDebug(void) { DrawRegion(as_qvAbsPlacement, hu_boxFluid, HasFlags(ASF_ACTIVE)); }

Box3f CDummyHull::GetLocalBox(void) { return HUL_DUMMY_BOX; }

Box3f CDummyHull::GetAbsoluteBox(void) { return HUL_DUMMY_BOX; }

// A thickness of 0 selects the plain test, so the sphere is not grown by the query's thickness.
BOOL CDummyHull::CheckRay(void) { return phyCheckRayOnPrimitive(as_qvAbsPlacement, UnitSphere(), 0.0f); }

void CDummyHull::RenderDebug(void) { DrawSphere(as_qvAbsPlacement, 0xC0FF00FFu); }

// All arguments are ignored, and the field box, force and direction keep the values a new hull
// starts with; whoever creates the hull has to fill them in.
CHull *CForceFieldHullTemplate::CreateHull(CMaterialAttributes *, FLOAT, const Vector3f &) {
  return new (mdGetType<CForceFieldHull>()) CForceFieldHull;
}

// As with the force field, the fluid box and density are not set here.
CHull *CFluidHullTemplate::CreateHull(CMaterialAttributes *, FLOAT, const Vector3f &) {
  return new (mdGetType<CFluidHull>()) CFluidHull;
}

CHull *CDummyHullTemplate::CreateHull(CMaterialAttributes *, FLOAT, const Vector3f &) {
  CDummyHull *phu = new (mdGetType<CDummyHull>()) CDummyHull;
  phu->hu_iPartIndex = hut_iPartIndex;
  return phu;
}

// A dummy weighs nothing at any density. Both outputs are written, so the caller's earlier values
// do not survive.
void CDummyHullTemplate::GetMassAndInertia(FLOAT, FLOAT &fMass, Vector3f &vInertia) {
  fMass = 0.0f;
  vInertia = {0.0f, 0.0f, 0.0f};
}

void CDummyHullTemplate::RenderDebug(const QuatVect &qvPlacement, COLOR col) { DrawSphere(qvPlacement, col); }

// Tests the ray passed in, but takes the radius from the current query and offers the hit distance
// to it. That query must therefore be set up for the same ray before the call.
BOOL CDummyHullTemplate::CheckRay(const QuatVect &qvPlacement, const Ray3f &ray) {
  const Ray3f rayLocal = phyRayIntoPlacement(qvPlacement, ray);
  const FLOAT r = cldGetRayRadius();
  const Box1f bx = r > 0.0f ? mthIntersectRayInflatedPrimitive(rayLocal, UnitSphere(), r)
                            : mthIntersectRayPrimitive(rayLocal, UnitSphere());
  return !bx.IsEmpty() && cldTakeRayHitDistance(bx.x0);
}

Box3f CDummyHullTemplate::GetBox(void) { return HUL_DUMMY_BOX; }

MD_DECLARATIONS(Engine) {
  MD_CLASS(CForceFieldHull, CHull, 2)
    MD_CAPTION("Force field hull")
    MD_MEMBER(FLOAT, hu_fForce, 4, 0)
    MD_MEMBER(FLOAT, hu_fVelocity, 5, 0)
    MD_MEMBER(Vector3f, hu_vDirection, 6, 0)
    MD_MEMBER(FLOAT, hu_fDampingFactor, 2, 0)
    MD_MEMBER(Box3f, hu_boxField, 3, 0)
  MD_END_CLASS()

  MD_CLASS(CFluidHull, CHull, 2)
    MD_CAPTION("Fluid hull")
    MD_MEMBER(FLOAT, hu_fFluidDensity, 1, 0)
    MD_MEMBER(FLOAT, hu_fDampingFactor, 2, 0)
    MD_MEMBER(Box3f, hu_boxFluid, 3, 0)
  MD_END_CLASS()

  MD_CLASS(CDummyHull, CHull, 4)
    MD_CAPTION("Dummy hull")
  MD_END_CLASS()

  MD_CLASS(CForceFieldHullTemplate, CHullTemplate, 1)
    MD_CAPTION("Force field hull")
  MD_END_CLASS()

  MD_CLASS(CFluidHullTemplate, CHullTemplate, 1)
    MD_CAPTION("Fluid hull")
  MD_END_CLASS()

  MD_CLASS(CDummyHullTemplate, CHullTemplate, 2)
    MD_CAPTION("Dummy hull")
  MD_END_CLASS()
}
