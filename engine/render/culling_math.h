#pragma once
// The placement, view-box and frustum arithmetic that culling does for every
// renderable of every view, RENDER_INLINE where it runs: out of line it is a dozen
// calls per renderable, each passing its matrices through memory. Term for
// term the arithmetic of the shared matrix and box functions (contraction
// of floating-point operations is off), so the results are the same.

#include <cmath>

#include "core/math/matrix.h"
#include "core/math/oriented_box.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"

// Inline even where the compiler would weigh the matrix code too large.
#define RENDER_INLINE inline __attribute__((always_inline))

// The placement's rotation with its position as translation.
RENDER_INLINE Matrix34f renInlinePlacementMatrix(const QuatVect &qv) {
  const FLOAT x = qv.q.x, y = qv.q.y, z = qv.q.z, w = qv.q.w;
  const FLOAT xx = 2.0f * x * x, yy = 2.0f * y * y, zz = 2.0f * z * z;
  const FLOAT xy = 2.0f * x * y, xz = 2.0f * x * z, yz = 2.0f * y * z;
  const FLOAT wx = 2.0f * w * x, wy = 2.0f * w * y, wz = 2.0f * w * z;
  return {{
      1.0f - yy - zz, xy - wz,        xz + wy,        qv.v.x,  //
      xy + wz,        1.0f - xx - zz, yz - wx,        qv.v.y,  //
      xz - wy,        yz + wx,        1.0f - xx - yy, qv.v.z,
  }};
}

// a * b.
RENDER_INLINE Matrix34f renInlineProduct(const Matrix34f &a, const Matrix34f &b) {
  Matrix34f r;
  for (INDEX i = 0; i < 3; i++) {
    const FLOAT *pfRow = a.m + 4 * i;
    for (INDEX j = 0; j < 4; j++) r.m[4 * i + j] = pfRow[0] * b.m[j] + pfRow[1] * b.m[4 + j] + pfRow[2] * b.m[8 + j];
    r.m[4 * i + 3] = r.m[4 * i + 3] + pfRow[3];
  }
  return r;
}

// The local box under the placement, in the space mSpace maps world space to.
RENDER_INLINE OrientedBox3f renInlineViewBox(const Matrix34f &mSpace, const Matrix34f &mPlacement, const Box3f &boxLocal) {
  OrientedBox3f ob;
  ob.ob_mPlacement = renInlineProduct(mSpace, mPlacement);
  const Vector3f vCentre = (boxLocal.Min() + boxLocal.Max()) * 0.5f;
  ob.ob_mPlacement.SetColumn(3, ob.ob_mPlacement * vCentre);
  ob.ob_vHalfSize = (boxLocal.Max() - boxLocal.Min()) * 0.5f;
  return ob;
}

// -1 outside a plane (at the first such plane), 1 inside all six, 0 crossing.
RENDER_INLINE INDEX renInlineBoxInFrustum(const Plane4f *apl, const OrientedBox3f &box) {
  INDEX iResult = 1;
  for (INDEX i = 0; i < 6; i++) {
    const INDEX iSide = mthClassifyBoxToPlane(apl[i], box);
    if (iSide < 0) return -1;
    iResult &= iSide;
  }
  return iResult;
}
