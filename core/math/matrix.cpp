/*
 * Multiplies, inverts and transposes matrices and moves boxes through them. Both placement
 * inverses share one helper and differ only in how they invert the linear part.
 */
#include "core/math/matrix.h"

#include <cmath>

Matrix33f operator*(const Matrix33f &a, const Matrix33f &b) {
  Matrix33f r;
  for (INDEX i = 0; i < 3; i++) {
    for (INDEX j = 0; j < 3; j++) r(i, j) = mthDot(a.Row(i), b.Column(j));
  }
  return r;
}

Matrix34f operator*(const Matrix34f &a, const Matrix34f &b) {
  Matrix34f r;
  r.SetRotation(a.Rotation() * b.Rotation());
  // The translation of b is moved as a point, so it is turned by a and then shifted by a's own
  // translation.
  r.SetColumn(3, a * b.Column(3));
  return r;
}

Matrix33f mthSkewMatrix(const Vector3f &v) { return {{0.0f, -v.z, v.y, v.z, 0.0f, -v.x, -v.y, v.x, 0.0f}}; }

Matrix33f mthInvertMatrix33(const Matrix33f &m) {
  // Cofactors, already transposed into the adjugate.
  Matrix33f adj = {{
      m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1),
      m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2),
      m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1),
      m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2),
      m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0),
      m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2),
      m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0),
      m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1),
      m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0),
  }};
  // Expands along the first row, reusing the cofactors in the adjugate's first column.
  const FLOAT fDet = m(0, 0) * adj(0, 0) + m(0, 1) * adj(1, 0) + m(0, 2) * adj(2, 0);
  if (fDet == 0.0f) return {};
  for (FLOAT &f : adj.m) f /= fDet;
  return adj;
}

// The placement that undoes m, given the inverse of m's linear part.
static Matrix34f InverseFromLinear(const Matrix34f &m, const Matrix33f &inv) {
  Matrix34f r;
  r.SetRotation(inv);
  // Solving y = M·x + t for x gives M⁻¹·y − M⁻¹·t, hence the negated product.
  r.SetColumn(3, -(inv * m.Column(3)));
  return r;
}

Matrix34f mthInvertMatrix34(const Matrix34f &m) { return InverseFromLinear(m, mthInvertMatrix33(m.Rotation())); }

// Valid only while the linear part is orthonormal: a scale of 2 would stay 2 under the transpose
// instead of becoming 1/2.
Matrix34f mthInvertRigidMatrix34(const Matrix34f &m) {
  return InverseFromLinear(m, mthTransposeMatrix33(m.Rotation()));
}

Matrix33f mthTransposeMatrix33(const Matrix33f &m) {
  return {{m(0, 0), m(1, 0), m(2, 0), m(0, 1), m(1, 1), m(2, 1), m(0, 2), m(1, 2), m(2, 2)}};
}

Matrix34f mthTransposeMatrix34(const Matrix34f &m) {
  Matrix34f r = m;
  r.SetRotation(mthTransposeMatrix33(m.Rotation()));
  return r;
}

Box3f mthTransformBox(const Matrix34f &m, const Box3f &b) {
  const Vector3f vMin = b.Min(), vMax = b.Max();
  const Vector3f vCentre = m * ((vMin + vMax) * 0.5f);
  const Vector3f vSize = vMax - vMin;
  Vector3f vHalf;
  for (INDEX i = 0; i < 3; i++) {
    // Absolute values add up each axis's largest reach, so negative elements cannot shrink or
    // invert the box. A box of size (2, 4, 6) turned 90° about Z gets half sizes (2, 1, 3).
    vHalf[i] = 0.5f * (std::fabs(m(i, 0)) * vSize.x + std::fabs(m(i, 1)) * vSize.y + std::fabs(m(i, 2)) * vSize.z);
  }
  const Vector3f v0 = vCentre - vHalf, v1 = vCentre + vHalf;
  return {v0.x, v0.y, v0.z, v1.x, v1.y, v1.z};
}
