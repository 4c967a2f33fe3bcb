/*
 * Supplies default behaviour for envelope providers, plus box drawing and ray picking built on the
 * virtual GetTargetBox. A derived class that overrides just the box gets both, while the default
 * empty box turns both off. Parent lookup likewise relies on CollectTargets.
 */
#include "engine/model/envelope_provider.h"

#include "core/math/ray_shapes.h"
#include "core/meta/types/declare.h"
#include "engine/physics/ray_query.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/gfx_state.h"

namespace {
// The minima lie above the maxima, which no real box has. The test is exact equality, so a
// provider must return these very values to mean empty.
constexpr Box3f ept_boxEmpty = {3.0e38f, 3.0e38f, 3.0e38f, -3.0e38f, -3.0e38f, -3.0e38f};
constexpr COLOR ept_colTargetBox = 0x50FFFFC0;

bool IsEmptyBox(const Box3f &box) { return box == ept_boxEmpty; }
}  // namespace

void CEnvelopeProvider::NotifyEditMode(BOOL) {}
void CEnvelopeProvider::CollectTargets(CStaticStackArray<CEnvelopeTarget> &) {}
void CEnvelopeProvider::CollectChannelDefaults(IDENT, CStaticStackArray<CChannelDefault> &) {}
void CEnvelopeProvider::NotifyChanged(void) {}
// Nothing sets the module-wide matrix it answers: all zeros.
Matrix34f CEnvelopeProvider::GetTargetMatrix(IDENT) { return {}; }
Matrix34f CEnvelopeProvider::GetTargetRelativeMatrix(IDENT, const Matrix34f &m) { return m; }
Matrix34f CEnvelopeProvider::GetRootMatrix(void) { return MTH_IDENTITY34; }
Box3f CEnvelopeProvider::GetTargetBox(IDENT) { return ept_boxEmpty; }

// Collects the targets anew on each call and takes the first match; an unknown name gives a
// default identifier.
IDENT CEnvelopeProvider::GetParentTargetName(IDENT idTarget) {
  CStaticStackArray<CEnvelopeTarget> aet;
  CollectTargets(aet);
  for (INDEX i = 0; i < aet.Count(); i++) {
    if (aet[i].et_idTargetName == idTarget) return aet[i].et_idParentTargetName;
  }
  return IDENT();
}

void CEnvelopeProvider::RenderTarget(const Matrix34f &mPlacement, IDENT idTarget, BOOL bSelected, BOOL) {
  if (!bSelected) return;
  const Box3f box = GetTargetBox(idTarget);
  if (IsEmptyBox(box)) return;
  // Corners are in the target's own space, and the matrix remains set after the call.
  gfxSetModelMatrix(mPlacement);
  const FLOAT afX[2] = {box.x0, box.x1}, afY[2] = {box.y0, box.y1}, afZ[2] = {box.z0, box.z1};
  // Each corner to its neighbours in x, y and z: the twelve edges.
  for (INDEX i = 0; i < 8; i++) {
    // The bits of i choose the corner, and an edge starts where its bit is 0. Corner 5 has x = 1,
    // y = 0, z = 1, so it draws just its y edge.
    const INDEX ix = i & 1, iy = (i >> 1) & 1, iz = (i >> 2) & 1;
    const Vector3f v = {afX[ix], afY[iy], afZ[iz]};
    if (ix == 0) gfuDrawLine(v, {afX[1], afY[iy], afZ[iz]}, ept_colTargetBox, GFU_SOLID);
    if (iy == 0) gfuDrawLine(v, {afX[ix], afY[1], afZ[iz]}, ept_colTargetBox, GFU_SOLID);
    if (iz == 0) gfuDrawLine(v, {afX[ix], afY[iy], afZ[1]}, ept_colTargetBox, GFU_SOLID);
  }
}

// Picks compete with every other hit of the same ray query.
BOOL CEnvelopeProvider::IntersectTarget(const Matrix34f &mPlacement, IDENT idTarget, const Ray3f &ray) {
  const Box3f box = GetTargetBox(idTarget);
  if (IsEmptyBox(box)) return FALSE;
  // Moves the ray into the box's space. The direction is not normalised again, so a given multiple
  // of it reaches the same point in both spaces even if the placement scales.
  const Matrix33f mInverse = mthInvertMatrix33(mPlacement.Rotation());
  const Ray3f rayLocal = {mInverse * (ray.pos - mPlacement.Column(3)), mInverse * ray.dir};
  return cldTakeRayHitDistance(mthIntersectRayBox(rayLocal, box).x0);
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CEnvelopeProvider, CObject, 1)
  MD_END_CLASS()
}
