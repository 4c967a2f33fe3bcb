/*
 * Checks building a frame from a single direction, as a matrix with that direction as its Z or Y
 * column, or as two vectors perpendicular to it. Directions must be unit length for this; the zero
 * vector is tested apart.
 */
#include "core/math/frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/core/math/expect_near.h"

namespace {
// The transpose product shows unit, perpendicular columns, but a mirrored matrix would pass it
// too. The cross product rules that out.
void ExpectRightHandedFrame(const Matrix33f &m) {
  ExpectNear(mthTransposeMatrix33(m) * m, MTH_IDENTITY33, 1e-6f);
  ExpectNear(mthCross(m.Column(0), m.Column(1)), m.Column(2), 1e-6f);
}

// All are unit length, and they include the coordinate axes, where a cross product with a fixed
// helper axis could vanish.
const Vector3f aDirections[] = {
    {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0.57735026f, 0.57735026f, 0.57735026f}, {0.6f, 0, -0.8f},
};
}  // namespace

TEST(MathFrame, FromAxis) {
  for (const Vector3f &d : aDirections) {
    SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
    const Matrix33f mZ = mthMatrixFromAxisZ(d), mY = mthMatrixFromAxisY(d);
    EXPECT_EQ(mZ.Column(2), d);
    EXPECT_EQ(mY.Column(1), d);
    ExpectRightHandedFrame(mZ);
    ExpectRightHandedFrame(mY);
  }
}

TEST(MathFrame, PerpendicularBasis) {
  for (const Vector3f &n : aDirections) {
    SCOPED_TRACE(testing::Message() << n.x << ", " << n.y << ", " << n.z);
    Vector3f p, q;
    mthMakePerpendicularBasis(n, p, q);
    EXPECT_NEAR(mthLength(p), 1.0f, 1e-6f);
    EXPECT_NEAR(mthLength(q), 1.0f, 1e-6f);
    EXPECT_NEAR(mthDot(p, n), 0.0f, 1e-6f);
    EXPECT_NEAR(mthDot(q, n), 0.0f, 1e-6f);
    EXPECT_NEAR(mthDot(p, q), 0.0f, 1e-6f);
  }
}

TEST(MathFrame, ZeroDirectionGivesZeroNotNaN) {
  const Vector3f vZero = {0, 0, 0};
  Vector3f p, q;
  mthMakePerpendicularBasis(vZero, p, q);
  const Matrix33f mZ = mthMatrixFromAxisZ(vZero), mY = mthMatrixFromAxisY(vZero);
  // A NaN is equal to nothing, so comparing with 0 catches it as well.
  for (const FLOAT f : {p.x, p.y, p.z, q.x, q.y, q.z}) EXPECT_EQ(f, 0.0f);
  for (INDEX i = 0; i < 9; i++) {
    EXPECT_EQ(mZ.m[i], 0.0f);
    EXPECT_EQ(mY.m[i], 0.0f);
  }
  EXPECT_EQ(mthNormalize(vZero), vZero);
}
