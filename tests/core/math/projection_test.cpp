/*
 * Checks projection matrices element by element, then the near and far distances and the clipping
 * planes read back from them. Arguments run left, right, top, bottom, near, far, and the view
 * looks along -Z.
 */
#include "core/math/projection.h"

#include <gtest/gtest.h>

#include "tests/core/math/expect_near.h"

TEST(GeometryProjection, Ortho) {
  // A pixel projection: y grows downwards, depth 0 … −1.
  const Matrix44f m = mthOrthoProjection(0, 640, 0, 480, 0, -1);
  // Written row by row. x = 0 and 640 map to -1 and 1, while y = 0 and 480 map to 1 and -1.
  const Matrix44f mExpected = {{2.0f / 640, 0, 0, -1, 0, -2.0f / 480, 0, 1, 0, 0, 2, -1, 0, 0, 0, 1}};
  EXPECT_EQ(m, mExpected);
}

TEST(GeometryProjection, Frustum) {
  const Matrix44f m = mthFrustumProjection(-1, 3, 2, -2, 1, 100);
  // The window from -1 to 3 is off centre, which puts (3 - 1) / 4 = 0.5 in the third column; the y
  // row is centred and has 0 there.
  const Matrix44f mExpected = {{0.5f, 0, 0.5f, 0, 0, 0.5f, 0, 0, 0, 0, -101.0f / 99, -200.0f / 99, 0, 0, -1, 0}};
  EXPECT_EQ(m, mExpected);
}

TEST(GeometryProjection, DepthRangeAndDistances) {
  const struct {
    Matrix44f (*pfnProjection)(FLOAT, FLOAT, FLOAT, FLOAT, FLOAT, FLOAT);
  } aCases[] = {{mthFrustumProjection}, {mthOrthoProjection}};
  for (const auto &c : aCases) {
    const Matrix44f m = c.pfnProjection(-1, 1, 1, -1, 1, 100);
    const Matrix44f mDirect = c.pfnProjection(-1, 1, 1, -1, 2, 50);
    const Matrix44f mRanged = mthSetProjectionDepthRange(m, 2, 50);
    for (INDEX j = 0; j < 4; j++) {
      EXPECT_NEAR(mRanged(2, j), mDirect(2, j), 1e-5f);
      // Compared with m, not mDirect: a frustum's x scale depends on the near distance, here 1 in
      // m but 2 in mDirect, and changing the depth range must leave it alone.
      EXPECT_EQ(mRanged(0, j), m(0, j));
      EXPECT_EQ(mRanged(3, j), m(3, j));
    }
    EXPECT_NEAR(mthGetNearDistance(m), 1.0f, 1e-5f);
    EXPECT_NEAR(mthGetFarDistance(m), 100.0f, 1e-3f);
  }
}

TEST(GeometryProjection, FrustumPlanes) {
  const Matrix44f m = mthFrustumProjection(-1, 1, 1, -1, 1, 100);
  const struct {
    Plane4f (*pfnPlane)(const Matrix44f &);
    // Breaks the plane under test. At z = -10 the frustum reaches ±10, so 20 is beyond its side.
    Vector3f vOutside;
  } aCases[] = {
      {mthFrustumNearPlane, {0, 0, -0.5f}}, {mthFrustumFarPlane, {0, 0, -200}}, {mthFrustumLeftPlane, {-20, 0, -10}},
      {mthFrustumRightPlane, {20, 0, -10}}, {mthFrustumTopPlane, {0, 20, -10}}, {mthFrustumBottomPlane, {0, -20, -10}},
  };
  for (const auto &c : aCases) {
    const Plane4f pl = c.pfnPlane(m);
    EXPECT_NEAR(mthLength(pl.Normal()), 1.0f, 1e-6f);
    // Normals point into the frustum, so an inner point has a positive distance to each plane.
    EXPECT_GT(pl.Distance({0, 0, -10}), 0.0f);
    EXPECT_LT(pl.Distance(c.vOutside), 0.0f);
  }
}
