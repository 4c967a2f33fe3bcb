/*
 * Checks quaternions built from an axis and angle, their product and their derivative under an
 * angular velocity.
 */
#include "core/math/quaternion.h"

#include <gtest/gtest.h>

#include "tests/core/math/expect_near.h"

TEST(MathQuaternion, AxisAngle) {
  // The axis is taken as given, not normalised.
  const Quaternion4f q = mthAxisAngleToQuat({0, 0, 2, PI_F});
  // The axis is scaled by sin(π/2) = 1, so its length of 2 survives into z.
  EXPECT_FLOAT_EQ(q.z, 2.0f);
  EXPECT_NEAR(q.w, 0.0f, 1e-7f);
  ExpectNear(mthAxisAngleToMatrix({0, 0, 1, PI_F / 2}), Matrix33f{{0, -1, 0, 1, 0, 0, 0, 0, 1}}, 1e-6f);
}

TEST(MathQuaternion, ProductComposesRotations) {
  const Quaternion4f a = mthAxisAngleToQuat({0, 0, 1, 0.4f}), b = mthAxisAngleToQuat({1, 0, 0, -0.9f});
  ExpectNear(mthQuatToMatrix(a * b), mthQuatToMatrix(a) * mthQuatToMatrix(b), 1e-6f);
  const Quaternion4f c = a * mthQuatConjugate(a);
  EXPECT_NEAR(c.w, 1.0f, 1e-6f);
}

TEST(MathQuaternion, Derivative) {
  EXPECT_EQ(mthQuatDerivative(MTH_IDENTITYQUAT, {0, 0, 2}), (Quaternion4f{0, 0, 1, 0}));
  // ½·(ω, 0)·q for a turned q.
  const Quaternion4f q = {0, 0, 0.6f, 0.8f};
  // The order of the product matters: ω on the left gives y = -0.6, on the right it would give
  // +0.6.
  EXPECT_EQ(mthQuatDerivative(q, {2, 0, 0}), (Quaternion4f{0.8f, -0.6f, 0, 0}));
}
