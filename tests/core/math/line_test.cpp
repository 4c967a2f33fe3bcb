/*
 * Checks the distance from a point to a line and the hit of a ray on a plane. A plane is stored as
 * its normal and an offset that add up to zero for points on it, so z = 1 has the offset -1.
 */
#include "core/math/line.h"

#include <gtest/gtest.h>

#include "tests/core/math/expect_near.h"

TEST(GeometryLine, PointToLine) {
  Vector3f vOffset;
  // The nearest point of the line is (7, 0, 0), and the offset runs from there to the point.
  EXPECT_FLOAT_EQ(mthPointToLine({7, 2, 0}, {{1, 0, 0}, {1, 0, 0}}, vOffset), 2.0f);
  EXPECT_EQ(vOffset, (Vector3f{0, 2, 0}));
  EXPECT_FLOAT_EQ(mthPointToLine({0, 3, 4}, {{0, 0, 0}, {1, 0, 0}}, vOffset), 5.0f);
}

TEST(GeometryLine, IntersectLinePlane) {
  const Plane4f plZ = {0, 0, 1, -1};  // z = 1
  const struct {
    Ray3f ray;
    BOOL bHit;
    Vector3f vPoint;
  } aCases[] = {
      {{{2, 3, -4}, {0, 0, 1}}, TRUE, {2, 3, 1}},  {{{0, 0, 5}, {1, 0, -1}}, TRUE, {4, 0, 1}},
      {{{0, 0, 5}, {1, 0, 0}}, FALSE, {}},          // parallel
      {{{0, 0, 5}, {1, 0, 0.000001f}}, FALSE, {}},  // within the parallel tolerance
      {{{0, 0, 5}, {0, 0, 1}}, FALSE, {}},          // going away
      {{{0, 0, 1}, {0, 0, 1}}, FALSE, {}},          // starting on the plane: no strict crossing
      {{{0, 0, -2000000}, {0, 0, 1}}, FALSE, {}},   // beyond the reach
  };
  for (const auto &c : aCases) {
    Vector3f vPoint = {99, 99, 99};
    EXPECT_EQ(mthIntersectLinePlane(c.ray, plZ, vPoint), c.bHit) << c.ray.pos.z;
    // The point counts only after a hit; on a miss nothing is expected of it.
    if (c.bHit) {
      ExpectNear(vPoint, c.vPoint, 1e-5f);
    }
  }
}
