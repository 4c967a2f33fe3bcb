/*
 * Builds projection matrices and reads frustum planes and depth distances back out of them.
 * Matrices act on column vectors, and a point's depth is its z divided by w after the product. The
 * builders divide by r - l, t - b and f - n, so the two values of each pair must differ.
 */
#include "core/math/projection.h"

#include <cmath>

Matrix44f mthOrthoProjection(FLOAT l, FLOAT r, FLOAT t, FLOAT b, FLOAT n, FLOAT f) {
  Matrix44f m = {};
  m(0, 0) = 2.0f / (r - l);
  m(0, 3) = -(r + l) / (r - l);
  m(1, 1) = 2.0f / (t - b);
  m(1, 3) = -(t + b) / (t - b);
  m(2, 2) = -2.0f / (f - n);
  m(2, 3) = -(f + n) / (f - n);
  m(3, 3) = 1.0f;
  return m;
}

Matrix44f mthFrustumProjection(FLOAT l, FLOAT r, FLOAT t, FLOAT b, FLOAT n, FLOAT f) {
  Matrix44f m = {};
  m(0, 0) = 2.0f * n / (r - l);
  m(0, 2) = (r + l) / (r - l);
  m(1, 1) = 2.0f * n / (t - b);
  m(1, 2) = (t + b) / (t - b);
  m(2, 2) = -(f + n) / (f - n);
  m(2, 3) = -2.0f * f * n / (f - n);
  // Makes w = -z. With n = 1, f = 3 the depth row is z·(-2) - 3, so z = -1 gives -1/1 and z = -3
  // gives 3/3.
  m(3, 2) = -1.0f;
  return m;
}

Matrix44f mthSetProjectionDepthRange(const Matrix44f &m, FLOAT n, FLOAT f) {
  const FLOAT e = m(3, 2), g = m(3, 3);
  // a and b are w at depths -f and -n, scaled by 2 / (f - n); the new row then equals -w at -n and
  // +w at -f. For e = -1, g = 0, n = 1, f = 3: a = 3, b = 1, and the row becomes -2, -3, as
  // mthFrustumProjection gives.
  const FLOAT a = 2.0f * (g - f * e) / (f - n);
  const FLOAT b = 2.0f * (g - n * e) / (f - n);
  Matrix44f r = m;
  r(2, 0) = 0.0f;
  r(2, 1) = 0.0f;
  r(2, 2) = -(a + b) / 2.0f;
  r(2, 3) = -(n * a + f * b) / 2.0f;
  return r;
}

// row3 + fSign·row, normalised by the length of its normal part.
static Plane4f FrustumPlane(const Matrix44f &m, INDEX iRow, FLOAT fSign) {
  // Inside the frustum each clip coordinate lies between -w and w, so w plus or minus that
  // coordinate is not negative there.
  const Vector4f a = m.Row(3), b = m.Row(iRow);
  const Plane4f pl = {a.x + fSign * b.x, a.y + fSign * b.y, a.z + fSign * b.z, a.w + fSign * b.w};
  const FLOAT k = mthClampedReciprocal(mthLength(pl.Normal()));
  return {pl.x * k, pl.y * k, pl.z * k, pl.w * k};
}

Plane4f mthFrustumNearPlane(const Matrix44f &m) { return FrustumPlane(m, 2, +1.0f); }
Plane4f mthFrustumFarPlane(const Matrix44f &m) { return FrustumPlane(m, 2, -1.0f); }
Plane4f mthFrustumLeftPlane(const Matrix44f &m) { return FrustumPlane(m, 0, +1.0f); }
Plane4f mthFrustumRightPlane(const Matrix44f &m) { return FrustumPlane(m, 0, -1.0f); }
Plane4f mthFrustumTopPlane(const Matrix44f &m) { return FrustumPlane(m, 1, -1.0f); }
Plane4f mthFrustumBottomPlane(const Matrix44f &m) { return FrustumPlane(m, 1, +1.0f); }

// The near plane faces -Z, away from the eye, so its offset is the negated distance.
FLOAT mthGetNearDistance(const Matrix44f &m) { return -mthFrustumNearPlane(m).w; }
FLOAT mthGetFarDistance(const Matrix44f &m) { return mthFrustumFarPlane(m).w; }
