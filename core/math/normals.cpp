/*
 * Finds the surface direction at a point for each primitive shape. mthPrimitiveNormal picks the
 * routine by type and halves the X extent into a radius, while the box routine takes full extents
 * and halves them itself. The round shapes use the distance from the Y axis to tell caps from
 * side.
 */
#include "core/math/normals.h"

#include <cmath>

Vector3f mthBoxNormal(const Vector3f &p, const Vector3f &vSizes) {
  INDEX iAxis = 0;
  FLOAT fBest = MTH_INFINITY;
  for (INDEX i = 0; i < 3; i++) {
    const FLOAT fDistance = std::fabs(std::fabs(p[i]) - vSizes[i] * 0.5f);
    // The <= gives ties to the later axis: on a cube's corner all three distances are 0 and Z
    // wins.
    if (fDistance <= fBest) {
      fBest = fDistance;
      iAxis = i;
    }
  }
  Vector3f n = {0.0f, 0.0f, 0.0f};
  n[iAxis] = p[iAxis] > 0.0f ? 1.0f : (p[iAxis] < 0.0f ? -1.0f : 0.0f);
  return n;
}

// A point on the Y axis gives the zero vector, since mthNormalize keeps zero.
static Vector3f Radial(const Vector3f &p) { return mthNormalize({p.x, 0.0f, p.z}); }

static bool InsideRadius(const Vector3f &p, FLOAT fRadius) { return p.x * p.x + p.z * p.z <= fRadius * fRadius; }

Vector3f mthCylinderNormal(const Vector3f &p, FLOAT fRadius, FLOAT fHeight) {
  if (InsideRadius(p, fRadius)) {
    const FLOAT fHalf = fHeight * 0.5f;
    if (p.y > 0.0f && std::fabs(p.y - fHalf) < MTH_EPSILON) return {0.0f, 1.0f, 0.0f};
    if (p.y < 0.0f && std::fabs(p.y + fHalf) < MTH_EPSILON) return {0.0f, -1.0f, 0.0f};
  }
  return Radial(p);
}

Vector3f mthCapsuleNormal(const Vector3f &p, FLOAT fRadius, FLOAT fHeight) {
  if (InsideRadius(p, fRadius)) {
    // Height of the upper half sphere's centre: radius 1 and height 4 give 1, so (0, 2, 0) yields
    // (0, 1, 0).
    const FLOAT fCap = fHeight * 0.5f - fRadius;
    if (p.y > fCap) return mthNormalize(p - Vector3f{0.0f, fCap, 0.0f});
    if (p.y < -fCap) return mthNormalize(p + Vector3f{0.0f, fCap, 0.0f});
  }
  return Radial(p);
}

Vector3f mthPrimitiveNormal(const Vector3f &p, const CPrimitiveDesc &pd) {
  switch (pd.pd_prtType) {
    case PRT_SPHERE: return mthNormalize(p);
    case PRT_BOX: return mthBoxNormal(p, {pd.pd_fSizeX, pd.pd_fSizeY, pd.pd_fSizeZ});
    case PRT_CAPSULE: return mthCapsuleNormal(p, pd.pd_fSizeX * 0.5f, pd.pd_fSizeY);
    case PRT_CYLINDER: return mthCylinderNormal(p, pd.pd_fSizeX * 0.5f, pd.pd_fSizeY);
    default: return {0.0f, 1.0f, 0.0f};
  }
}
