/*
 * Checks conversions between Euler angles, matrices and quaternions. Angles are radians in a
 * vector: x is heading, y pitch and z banking. The matrix is first checked by hand, then serves as
 * the reference for the quaternions.
 */
#include "core/math/euler.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/core/math/expect_near.h"

TEST(MathEuler, EulerToMatrix) {
  EXPECT_EQ(mthEulerToMatrix({0, 0, 0}), MTH_IDENTITY33);
  const Matrix33f m = mthEulerToMatrix({PI_F / 2, 0, 0});
  ExpectNear(m.Column(0), {0, 0, -1}, 1e-6f);
  ExpectNear(m.Column(2), {1, 0, 0}, 1e-6f);
  const FLOAT p = 0.4f, b = -1.3f;
  // The middle row holds no heading, since heading turns about Y and is applied last.
  ExpectNear(mthEulerToMatrix({0.7f, p, b}).Row(1),
             {std::sin(b) * std::cos(p), std::cos(b) * std::cos(p), -std::sin(p)}, 1e-6f);
}

// Heading and banking in (−180°, 180°], pitch in (−90°, 90°).
TEST(MathEuler, RoundTrips) {
  const Vector3f aAngles[] = {
      {0, 0, 0}, {0.3f, -0.7f, 1.2f}, {-2.5f, 1.2f, -3.0f}, {3.14159f, 0.5f, 0.1f}, {1.0f, -1.5f, 2.0f},
  };
  for (const Vector3f &v : aAngles) {
    SCOPED_TRACE(testing::Message() << v.x << ", " << v.y << ", " << v.z);
    const Quaternion4f q = mthEulerToQuat(v);
    ExpectNear(mthQuatToMatrix(q), mthEulerToMatrix(v), 1e-5f);
    // Looser than the matrix check, because angles are less well determined as pitch nears 90
    // degrees.
    ExpectNear(mthQuatToEuler(q), v, 2e-4f);
  }
}

TEST(MathEuler, PitchAtNinetyDegrees) {
  // Through the singular branch: all of the turn goes to the heading.
  const Vector3f vX90 = mthQuatToEuler(mthAxisAngleToQuat({1, 0, 0, PI_F / 2}));
  ExpectNear(vX90, {0, PI_F / 2, 0}, 1e-3f);
  EXPECT_EQ(vX90.z, 0.0f);
  const Quaternion4f q = mthEulerToQuat({0.5f, -PI_F / 2, 0.25f});
  const Vector3f v = mthQuatToEuler(q);
  EXPECT_EQ(v.z, 0.0f);
  // At this pitch heading and banking turn about one axis, so 0.5 and 0.25 come back as a single
  // heading of 0.75. Only the rotations can be compared, not the angles.
  ExpectNear(mthEulerToMatrix(v), mthQuatToMatrix(q), 2e-3f);
}
