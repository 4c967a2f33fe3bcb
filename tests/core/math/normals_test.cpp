/*
 * Checks the surface normal functions for boxes, cylinders, capsules and primitives against a
 * table of points with known answers. A row wraps one call in a lambda, and the loop runs the rows
 * in turn and compares the results. Points are relative to the shape's centre and Y is the long
 * axis of cylinders and capsules.
 */
#include "core/math/normals.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/core/math/expect_near.h"

TEST(GeometryNormal, Shapes) {
  // Full edge lengths, so the faces lie at ±1 and (1, 1, 1) is a corner. The box lambdas capture
  // this by reference, so they must run before the test returns.
  const Vector3f vCube = {2, 2, 2};
  // clang-format off
  const struct {
    const char *strName;
    // Takes no arguments, so functions with different parameters fit one table.
    std::function<Vector3f()> fnNormal;
    // Zero at the centre of a box or sphere, where no direction stands out. For the capsule cap,
    // the cap's centre is (0, 1, 0), and (0.6, 1.8, 0) minus that is already the unit vector (0.6,
    // 0.8, 0).
    Vector3f vExpected;
  } aCases[] = {
      {"box corner: the later axis wins", [&] { return mthBoxNormal({1, 1, 1}, vCube); }, {0, 0, 1}},
      {"box face", [&] { return mthBoxNormal({1, 0.2f, 0.3f}, vCube); }, {1, 0, 0}},
      {"box face below", [&] { return mthBoxNormal({-0.1f, -1, 0.5f}, vCube); }, {0, -1, 0}},
      {"box centre", [&] { return mthBoxNormal({0, 0, 0}, vCube); }, {0, 0, 0}},
      {"cylinder top", [] { return mthCylinderNormal({0.5f, 1, 0}, 1, 2); }, {0, 1, 0}},
      {"cylinder bottom", [] { return mthCylinderNormal({0.5f, -1, 0}, 1, 2); }, {0, -1, 0}},
      {"cylinder rim", [] { return mthCylinderNormal({0, 1, 1}, 1, 2); }, {0, 1, 0}},
      {"cylinder side", [] { return mthCylinderNormal({0.6f, 0.5f, 0.8f}, 1, 2); }, {0.6f, 0, 0.8f}},
      {"cylinder outside", [] { return mthCylinderNormal({2, 1, 0}, 1, 2); }, {1, 0, 0}},
      {"capsule top", [] { return mthCapsuleNormal({0, 3, 0}, 1, 4); }, {0, 1, 0}},
      {"capsule cap", [] { return mthCapsuleNormal({0.6f, 1.8f, 0}, 1, 4); }, {0.6f, 0.8f, 0}},
      {"capsule bottom", [] { return mthCapsuleNormal({0, -3, 0}, 1, 4); }, {0, -1, 0}},
      {"capsule side", [] { return mthCapsuleNormal({0, 0.5f, -1}, 1, 4); }, {0, 0, -1}},
      {"primitive sphere", [] { return mthPrimitiveNormal({3, 4, 0}, {PRT_SPHERE, 10, 10, 10}); }, {0.6f, 0.8f, 0}},
      {"primitive sphere centre", [] { return mthPrimitiveNormal({0, 0, 0}, {PRT_SPHERE, 10, 10, 10}); }, {0, 0, 0}},
      {"primitive box", [] { return mthPrimitiveNormal({0.1f, 0.2f, 2.9f}, {PRT_BOX, 2, 2, 6}); }, {0, 0, 1}},
      {"primitive capsule", [] { return mthPrimitiveNormal({0, 3, 0}, {PRT_CAPSULE, 2, 4, 2}); }, {0, 1, 0}},
      {"primitive cylinder", [] { return mthPrimitiveNormal({0, -1, 0.2f}, {PRT_CYLINDER, 2, 2, 2}); }, {0, -1, 0}},
      {"primitive cone", [] { return mthPrimitiveNormal({1, 0, 0}, {PRT_CONE, 2, 2, 2}); }, {0, 1, 0}},
      {"primitive ellipsoid", [] { return mthPrimitiveNormal({1, 0, 0}, {PRT_ELLIPSOID, 2, 2, 2}); }, {0, 1, 0}},
  };
  // clang-format on
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    ExpectNear(c.fnNormal(), c.vExpected, 1e-6f);
  }
}
