#pragma once
// Oriented boxes against planes, points and each other.

#include <cmath>

#include "core/math/matrix.h"
#include "core/math/plane.h"

// A box placed by a matrix: columns 0 to 2 are the box's axes, the translation
// its centre; the half sizes are measured along those axes.
struct OrientedBox3f {
  Matrix34f ob_mPlacement;
  Vector3f ob_vHalfSize;
  Vector3f Axis(INDEX i) const { return ob_mPlacement.Column(i); }
  Vector3f Centre(void) const { return ob_mPlacement.Column(3); }
};

// −1 when the box lies wholly behind the plane, 1 when wholly in front of it,
// 0 when it crosses or touches it. Inline: the render view's culling runs it
// six times per renderable.
inline __attribute__((always_inline)) INDEX mthClassifyBoxToPlane(const Plane4f &pl, const OrientedBox3f &box) {
  const Vector3f n = pl.Normal();
  const FLOAT d = pl.Distance(box.Centre());
  FLOAT r = 0.0f;
  for (INDEX i = 0; i < 3; i++) r += std::fabs(mthDot(n, box.Axis(i))) * box.ob_vHalfSize[i];
  if (d < -r) return -1;
  if (d > r) return 1;
  return 0;
}

BOOL mthIsPointInOrientedBox(const OrientedBox3f &box, const Vector3f &p);
// The same with the box grown by a margin on every side.
BOOL mthIsPointInOrientedBoxEx(const OrientedBox3f &box, const Vector3f &p, FLOAT fMargin);

// FALSE when one of a's three axes (a grown by the margin) separates the boxes.
// b's axes and the cross axes are not tried, so TRUE only means "may overlap".
BOOL mthOrientedBoxesMayOverlap(const OrientedBox3f &a, const OrientedBox3f &b, FLOAT fMargin);

// TRUE when b, projected on each of a's axes, stays within a grown by the
// tolerance.
BOOL mthIsOrientedBoxInside(const OrientedBox3f &a, const OrientedBox3f &b, FLOAT fTolerance);
