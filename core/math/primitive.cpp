#include "core/math/primitive.h"

namespace {
FLOAT Clamped(FLOAT f) { return f < 0.0f ? 0.0f : f; }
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
