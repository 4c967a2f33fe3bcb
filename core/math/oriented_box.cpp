/*
 * Tests points and boxes against an oriented box by projecting offsets onto its axes. Both
 * box-to-box tests share ProjectOnAxis and try only a's axes, so swapping a and b can change the
 * answer. The axes must have unit length, because half sizes and margins are compared with the
 * projections unscaled.
 */
#include "core/math/oriented_box.h"

#include <cmath>

BOOL mthIsPointInOrientedBoxEx(const OrientedBox3f &box, const Vector3f &p, FLOAT fMargin) {
  const Vector3f vOffset = p - box.Centre();
  for (INDEX i = 0; i < 3; i++) {
    // Written as !(x <= y) so that a NaN coordinate counts as outside.
    if (!(std::fabs(mthDot(box.Axis(i), vOffset)) <= box.ob_vHalfSize[i] + fMargin)) return FALSE;
  }
  return TRUE;
}

BOOL mthIsPointInOrientedBox(const OrientedBox3f &box, const Vector3f &p) {
  return mthIsPointInOrientedBoxEx(box, p, 0.0f);
}

// On a's axis i: the half size of a grown by the margin, how far b's centre
// lies from a's, and b's half extent.
struct AxisProjection {
  FLOAT fHalfA, fOffset, fHalfB;
};

static AxisProjection ProjectOnAxis(const OrientedBox3f &a, const OrientedBox3f &b, INDEX i, FLOAT fMargin) {
  const Vector3f vAxis = a.Axis(i);
  FLOAT fHalfB = 0.0f;
  // b's reach along the axis: with half sizes of 1 and a 45° turn about Z, it is 0.707 + 0.707 + 0
  // = 1.414 along X.
  for (INDEX j = 0; j < 3; j++) fHalfB += std::fabs(mthDot(vAxis, b.Axis(j))) * b.ob_vHalfSize[j];
  return {a.ob_vHalfSize[i] + fMargin, std::fabs(mthDot(vAxis, b.Centre() - a.Centre())), fHalfB};
}

BOOL mthOrientedBoxesMayOverlap(const OrientedBox3f &a, const OrientedBox3f &b, FLOAT fMargin) {
  for (INDEX i = 0; i < 3; i++) {
    const AxisProjection pr = ProjectOnAxis(a, b, i, fMargin);
    // Strict, so boxes that just touch still count as overlapping.
    if (pr.fHalfA + pr.fHalfB < pr.fOffset) return FALSE;
  }
  return TRUE;
}

BOOL mthIsOrientedBoxInside(const OrientedBox3f &a, const OrientedBox3f &b, FLOAT fTolerance) {
  for (INDEX i = 0; i < 3; i++) {
    const AxisProjection pr = ProjectOnAxis(a, b, i, fTolerance);
    if (pr.fHalfA < pr.fHalfB + pr.fOffset) return FALSE;
  }
  return TRUE;
}
