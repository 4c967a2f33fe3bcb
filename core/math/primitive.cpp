/*
 * Brings a primitive's sizes into a consistent form and derives its volume, local box and smallest
 * half size from them. Every method switches on pd_prtType. The three queries do not call
 * Normalize, so they work with the sizes as they stand, negative ones included.
 */
#include "core/math/primitive.h"

#include <algorithm>

namespace {
// NaN fails the comparison and passes through unchanged.
FLOAT Clamped(FLOAT f) { return f < 0.0f ? 0.0f : f; }
constexpr FLOAT PI = 3.1415927f;
constexpr FLOAT FOUR_THIRDS_PI = 4.1887903f;
}  // namespace

ULONG CPrimitiveDesc::Normalize(void) {
  switch (pd_prtType) {
    case PRT_SPHERE:
      pd_fSizeX = Clamped(pd_fSizeX);
      pd_fSizeY = pd_fSizeX;
      pd_fSizeZ = pd_fSizeX;
      break;
    case PRT_BOX:
      pd_fSizeX = Clamped(pd_fSizeX);
      pd_fSizeY = Clamped(pd_fSizeY);
      pd_fSizeZ = Clamped(pd_fSizeZ);
      break;
    case PRT_CAPSULE:
      pd_fSizeX = Clamped(pd_fSizeX);
      // The two caps alone take up one diameter, so X = 2, Y = 1 becomes Y = 2, a sphere. X has to
      // be clamped before this comparison.
      if (pd_fSizeY < pd_fSizeX) pd_fSizeY = pd_fSizeX;
      pd_fSizeZ = pd_fSizeX;
      break;
    case PRT_CYLINDER:
    case PRT_CONE:
      pd_fSizeX = Clamped(pd_fSizeX);
      pd_fSizeY = Clamped(pd_fSizeY);
      pd_fSizeZ = pd_fSizeX;
      break;
    default:
      // Anything else, ellipsoids included, falls back to the unit sphere.
      pd_prtType = PRT_SPHERE;
      pd_fSizeX = pd_fSizeY = pd_fSizeZ = 1.0f;
      break;
  }
  return 0;
}

FLOAT CPrimitiveDesc::GetVolume(void) const {
  const FLOAT x = pd_fSizeX, y = pd_fSizeY, z = pd_fSizeZ;
  const FLOAT r = x / 2;
  switch (pd_prtType) {
    case PRT_SPHERE: return FOUR_THIRDS_PI * r * r * r;
    case PRT_BOX: return x * y * z;
    case PRT_CAPSULE:
      // The middle cylinder of length y and the two half spheres.
      return r * (r * (y * PI + r * FOUR_THIRDS_PI));
    case PRT_CYLINDER: return r * (y * r) * PI;
    case PRT_CONE:
    case PRT_ELLIPSOID: return 0.0f;
  }
  return 0.0f;
}

Box3f CPrimitiveDesc::GetBox(void) const {
  const FLOAT hx = pd_fSizeX / 2, hy = pd_fSizeY / 2, hz = pd_fSizeZ / 2;
  switch (pd_prtType) {
    // Uses X alone, so stale Y and Z sizes do not matter for a sphere.
    case PRT_SPHERE: return {-hx, -hx, -hx, hx, hx, hx};
    case PRT_CAPSULE:
    case PRT_CYLINDER:
    case PRT_CONE: return {-hx, -hy, -hx, hx, hy, hx};
    case PRT_BOX:
    case PRT_ELLIPSOID: break;
  }
  // Boxes and ellipsoids leave the switch to get here, as does a type outside the enumeration.
  return {-hx, -hy, -hz, hx, hy, hz};
}

FLOAT CPrimitiveDesc::GetMinHalfSize(void) const {
  const FLOAT x = pd_fSizeX, y = pd_fSizeY, z = pd_fSizeZ;
  switch (pd_prtType) {
    case PRT_SPHERE:
    // For a capsule this relies on the height being at least the diameter, which Normalize
    // ensures.
    case PRT_CAPSULE: return x / 2;
    case PRT_BOX: return std::min(x, std::min(y, z)) / 2;
    // A flat disc is limited by its height: X = 4, Y = 1 gives 0.5.
    case PRT_CYLINDER: return std::min(x, y) / 2;
    case PRT_CONE:
    case PRT_ELLIPSOID: return 0.5f;
  }
  return 0.5f;
}
