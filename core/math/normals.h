#pragma once
// Surface normals of the primitive shapes at a point on or near the surface,
// in the shape's own space (centred on the origin, Y up).

#include "core/math/primitive.h"
#include "core/math/vector.h"

// The normal of the face nearest to p; on a tie the later axis wins.
Vector3f mthBoxNormal(const Vector3f &p, const Vector3f &vSizes);
Vector3f mthCylinderNormal(const Vector3f &p, FLOAT fRadius, FLOAT fHeight);
Vector3f mthCapsuleNormal(const Vector3f &p, FLOAT fRadius, FLOAT fHeight);
// By the primitive's type; types without a normal of their own give +Y.
Vector3f mthPrimitiveNormal(const Vector3f &p, const CPrimitiveDesc &pd);
