/*
 * Checks a ray and a moving sphere against one triangle in the plane z = 0. Results are parameters
 * along the ray in units of its direction, with MTH_INFINITY for a miss.
 */
#include "core/math/ray_triangle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Counter-clockwise as seen from +Z.
const Vector3f P0 = {0, 0, 0}, P1 = {1, 0, 0}, P2 = {0, 1, 0};
const Vector3f DOWN = {0, 0, -1};
}  // namespace

TEST(GeometryTriangle, RayTriangle) {
  const struct {
    const char *strName;
    Ray3f ray;
    // Swapping these two turns the triangle clockwise as seen from +Z, and the same ray from above
    // must then miss.
    Vector3f p1, p2;
    // Negative when the triangle lies behind the start; the ray isn't cut there.
    FLOAT fExpected;
  } aCases[] = {
      {"front", {{0.25f, 0.25f, 5}, DOWN}, P1, P2, 5},
      {"long dir", {{0.25f, 0.25f, 5}, {0, 0, -2}}, P1, P2, 2.5f},
      {"behind the origin", {{0.25f, 0.25f, -5}, DOWN}, P1, P2, -5},
      {"clockwise", {{0.25f, 0.25f, 5}, DOWN}, P2, P1, MTH_INFINITY},
      {"outside", {{1, 1, 5}, DOWN}, P1, P2, MTH_INFINITY},
      {"on an edge", {{0.5f, 0, 5}, DOWN}, P1, P2, 5},
      {"parallel", {{-1, 0.25f, 0}, {1, 0, 0}}, P1, P2, MTH_INFINITY},
  };
  for (const auto &c : aCases)
    EXPECT_FLOAT_EQ(mthIntersectRayTriangle(c.ray, P0, c.p1, c.p2), c.fExpected) << c.strName;
}

TEST(GeometryTriangle, SweptSphere) {
  const Vector3f n = {0, 0, 1};
  const struct {
    const char *strName;
    Ray3f ray;
    // The sphere's radius is 0.5, so the face is met at 5 - 0.5. Passing the edge at 0.25, the
    // centre stops √(0.25 - 0.0625) ≈ 0.433 above the plane.
    FLOAT fExpected;
  } aCases[] = {
      {"face", {{0.25f, 0.25f, 5}, DOWN}, 4.5f},
      {"edge", {{0.5f, -0.25f, 5}, DOWN}, 5 - std::sqrt(0.25f - 0.0625f)},
      {"vertex", {{-0.3f, -0.3f, 5}, DOWN}, 5 - std::sqrt(0.25f - 0.18f)},
      {"far away", {{5, 5, 5}, DOWN}, MTH_INFINITY},
      {"moving away from the front", {{0.25f, 0.25f, -5}, {0, 0, 1}}, MTH_INFINITY},
  };
  for (const auto &c : aCases) {
    EXPECT_NEAR(mthIntersectSweptSphereTriangle(c.ray, P0, P1, P2, n, 0.5f), c.fExpected, 1e-5f) << c.strName;
  }
}
