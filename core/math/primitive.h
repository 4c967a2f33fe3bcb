#pragma once
// A simple solid centred on its origin, Y up. Sizes are full extents: the
// radius of a sphere, capsule, cylinder or cone is pd_fSizeX/2, and the total
// height of a capsule, cylinder or cone is pd_fSizeY.

#include "core/math/box.h"
#include "core/types.h"

enum PrimitiveType : SLONG {
  PRT_SPHERE = 0,
  PRT_BOX = 1,
  PRT_CAPSULE = 2,
  PRT_CYLINDER = 3,
  PRT_CONE = 4,
  PRT_ELLIPSOID = 5,
};

class CPrimitiveDesc {
public:
  PrimitiveType pd_prtType = PRT_SPHERE;
  FLOAT pd_fSizeX = 1.0f;
  FLOAT pd_fSizeY = 1.0f;
  FLOAT pd_fSizeZ = 1.0f;

  // Brings the sizes into the form that the type allows (negative sizes
  // become 0); an unknown type becomes the unit sphere. Always returns 0.
  ULONG Normalize(void);
  // The solid's volume; cones and ellipsoids count as 0.
  FLOAT GetVolume(void) const;
  // The local bounding box.
  Box3f GetBox(void) const;
  // Half of the smallest extent that matters for the type (0.5 for the
  // types without a meaningful one).
  FLOAT GetMinHalfSize(void) const;
};
