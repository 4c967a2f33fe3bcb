#include "core/math/frame.h"

#include <cmath>

// Reference axes are switched before they come too close to the direction.
static constexpr FLOAT REFERENCE_SWITCH = 0.5f;
// |n.z| beyond cos 45° builds the basis in the YZ plane.
static constexpr FLOAT BASIS_SWITCH = 0.70710677f;

// A frame whose column iAxis is d; the next column (cyclically) is
// normalise(vRef × d) and the one after that completes the right-handed set.
static Matrix33f FrameAround(const Vector3f &d, const Vector3f &vRef, INDEX iAxis) {
  const Vector3f u = mthNormalize(mthCross(vRef, d));
  const Vector3f v = mthNormalize(mthCross(d, u));
  Matrix33f m;
  m.SetColumn(iAxis, d);
  m.SetColumn((iAxis + 1) % 3, u);
  m.SetColumn((iAxis + 2) % 3, v);
  return m;
}

Matrix33f mthMatrixFromAxisZ(const Vector3f &d) {
  return FrameAround(d, std::fabs(d.y) < REFERENCE_SWITCH ? Vector3f{0, 1, 0} : Vector3f{1, 0, 0}, 2);
}

Matrix33f mthMatrixFromAxisY(const Vector3f &d) {
  return FrameAround(d, std::fabs(d.x) < REFERENCE_SWITCH ? Vector3f{1, 0, 0} : Vector3f{0, 0, 1}, 1);
}

void mthMakePerpendicularBasis(const Vector3f &n, Vector3f &p, Vector3f &q) {
  if (std::fabs(n.z) > BASIS_SWITCH) {
    const FLOAT a = n.y * n.y + n.z * n.z;
    const FLOAT k = mthClampedReciprocal(std::sqrt(a));
    p = {0.0f, -n.z * k, n.y * k};
    q = {a * k, -n.x * p.z, n.x * p.y};
  } else {
    const FLOAT a = n.x * n.x + n.y * n.y;
    const FLOAT k = mthClampedReciprocal(std::sqrt(a));
    p = {-n.y * k, n.x * k, 0.0f};
    q = {-n.z * p.y, n.z * p.x, a * k};
  }
}
