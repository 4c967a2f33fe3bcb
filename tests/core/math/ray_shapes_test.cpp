/*
 * Checks where rays enter and leave spheres, boxes, cylinders, slabs, capsules and primitives.
 * Each row of the table pairs a call with the interval it must return, and a single test at the
 * end walks the table. The rows share a few basic rays, shifted where needed, so most expected
 * numbers follow from the ray's starting distance minus and plus the shape's half extent: from x =
 * -5, a unit sphere is entered at 4 and left at 6. Parameters count in units of the direction's
 * length, which need not be 1.
 */
#include "core/math/ray_shapes.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/core/math/expect_near.h"

namespace {
// The three shared rays have unit directions, so for them a parameter equals a distance. The
// origin of the world lies at parameter 5 on this one.
const Ray3f RAY_X = {{-5, 0, 0}, {1, 0, 0}};  // along +X through the origin
const Ray3f RAY_Y = {{0, -5, 0}, {0, 1, 0}};  // along +Y through the origin
// Starts at 10 rather than 5 and runs against the axis. A capsule of height 4 reaches y = ±2, so
// it is entered at 10 - 2 = 8 and left at 12.
const Ray3f RAY_DOWN = {{0, 10, 0}, {0, -1, 0}};

// Shifts only the starting point and keeps the direction, so parameters keep their scale. RAY_X
// moved by (0, 2, 0) passes a unit sphere at distance 2 and misses it.
Ray3f Moved(const Ray3f &ray, const Vector3f &v) { return {ray.pos + v, ray.dir}; }

// Sizes are full sizes, not radii or half sizes: a sphere of 2, 2, 2 has radius 1, and a capsule
// of 2, 4, 2 has radius 1 and total height 4 along Y. The type is handed on as it is, which lets
// one row pass the cast value 17 as an unknown type.
CPrimitiveDesc Primitive(PrimitiveType prt, FLOAT x, FLOAT y, FLOAT z) { return {prt, x, y, z}; }

// Rows don't depend on each other, so one can be added anywhere in the table.
struct RayCase {
  const char *strName;
  // The lambdas need no captures because the rays and helpers they use live at namespace scope.
  // The call is made only when the test runs, so a failure is reported under its row's name.
  std::function<Box1f()> fnIntersect;
  // Entry comes first, even when the ray runs against the axis: from y = 5 with a step of -2, the
  // slab of half height 1 gives (5 - 1) / 2 = 2 and (5 + 1) / 2 = 3. Nothing is cut off at the
  // ray's start, so a box behind it gives -11 and -9. A miss is MTH_EMPTYINTERVAL, and a ray
  // running parallel inside an infinite shape gives MTH_FULLINTERVAL.
  Box1f boxExpected;
};

// Half the chord cut from a unit cap by a ray passing 0.5 from its centre: √(1 - 0.25). The ray at
// y = 1.5 passes the cap centred at y = 1 this way, hence 5 ± 0.866.
const FLOAT SQRT075 = 0.8660254f;

// clang-format off
const RayCase aRayCases[] = {
    // Spheres: parameters count in units of dir.
    {"sphere", [] { return mthIntersectRaySphere(RAY_X, 1); }, {4, 6}},
    {"sphere, long dir", [] { return mthIntersectRaySphere({{-5, 0, 0}, {2, 0, 0}}, 1); }, {2, 3}},
    {"sphere, tangent", [] { return mthIntersectRaySphere(Moved(RAY_X, {0, 1, 0}), 1); }, {5, 5}},
    {"sphere, miss", [] { return mthIntersectRaySphere(Moved(RAY_X, {0, 2, 0}), 1); }, MTH_EMPTYINTERVAL},
    // Boxes.
    {"box", [] { return mthIntersectRayBox(RAY_X, {-1, -1, -1, 1, 1, 1}); }, {4, 6}},
    {"box, parallel outside", [] { return mthIntersectRayBox(Moved(RAY_X, {0, 2, 0}), {-1, -1, -1, 1, 1, 1}); },
     MTH_EMPTYINTERVAL},
    {"box, along a face", [] { return mthIntersectRayBox(Moved(RAY_X, {0, 1, 0}), {-1, -1, -1, 1, 1, 1}); }, {4, 6}},
    {"box, touching an edge", [] { return mthIntersectRayBox({{-5, -3, 0}, {1, 1, 0}}, {-1, -1, -1, 1, 1, 1}); },
     {4, 4}},
    {"box, passing an edge", [] { return mthIntersectRayBox({{-5, -2.9f, 0}, {1, 1, 0}}, {-1, -1, -1, 1, 1, 1}); },
     MTH_EMPTYINTERVAL},
    {"box, off centre", [] { return mthIntersectRayBox({{2, 3, -10}, {0, 0, 1}}, {1, 2, 3, 3, 4, 5}); }, {13, 15}},
    {"box, backwards", [] { return mthIntersectRayBox({{0, 0, 10}, {0, 0, 1}}, {-1, -1, -1, 1, 1, 1}); }, {-11, -9}},
    // Infinite cylinders and slabs about Y.
    {"cylinder", [] { return mthIntersectRayCylinderY(Moved(RAY_X, {0, 7, 0}), 1); }, {4, 6}},
    {"cylinder, along the axis inside", [] { return mthIntersectRayCylinderY(Moved(RAY_Y, {0.5f, 0, 0}), 1); },
     MTH_FULLINTERVAL},
    {"cylinder, along the axis outside", [] { return mthIntersectRayCylinderY(Moved(RAY_Y, {2, 0, 0}), 1); },
     MTH_EMPTYINTERVAL},
    {"cylinder, tangent", [] { return mthIntersectRayCylinderY(Moved(RAY_X, {0, 0, 1}), 1); }, MTH_EMPTYINTERVAL},
    {"slab", [] { return mthIntersectRaySlabY(RAY_Y, 1); }, {4, 6}},
    {"slab, downwards", [] { return mthIntersectRaySlabY({{0, 5, 0}, {0, -2, 0}}, 1); }, {2, 3}},
    {"slab, parallel inside", [] { return mthIntersectRaySlabY(Moved(RAY_X, {0, 0.5f, 0}), 1); }, MTH_FULLINTERVAL},
    {"slab, parallel outside", [] { return mthIntersectRaySlabY(Moved(RAY_X, {0, 2, 0}), 1); }, MTH_EMPTYINTERVAL},
    {"finite cylinder, side", [] { return mthIntersectRayFiniteCylinderY(RAY_X, 1, 2); }, {4, 6}},
    {"finite cylinder, ends", [] { return mthIntersectRayFiniteCylinderY(RAY_Y, 1, 2); }, {4, 6}},
    {"finite cylinder, above", [] { return mthIntersectRayFiniteCylinderY(Moved(RAY_X, {0, 2, 0}), 1, 2); },
     MTH_EMPTYINTERVAL},
    // Capsules: radius 1, height 4, so the caps' centres are at y = ±1.
    {"capsule, through both caps", [] { return mthIntersectRayCapsuleY(RAY_DOWN, 1, 4); }, {8, 12}},
    {"capsule, side", [] { return mthIntersectRayCapsuleY(RAY_X, 1, 4); }, {4, 6}},
    {"capsule, through a cap only", [] { return mthIntersectRayCapsuleY(Moved(RAY_X, {0, 1.5f, 0}), 1, 4); },
     {5 - SQRT075, 5 + SQRT075}},
    {"capsule, miss", [] { return mthIntersectRayCapsuleY(Moved(RAY_X, {0, 0, 2}), 1, 4); }, MTH_EMPTYINTERVAL},
    // Primitives, by type; sizes are full sizes.
    {"primitive sphere", [] { return mthIntersectRayPrimitive(RAY_X, Primitive(PRT_SPHERE, 2, 2, 2)); }, {4, 6}},
    {"primitive box", [] { return mthIntersectRayPrimitive(RAY_Y, Primitive(PRT_BOX, 2, 4, 6)); }, {3, 7}},
    {"primitive capsule", [] { return mthIntersectRayPrimitive(RAY_DOWN, Primitive(PRT_CAPSULE, 2, 4, 2)); }, {8, 12}},
    {"primitive cylinder", [] { return mthIntersectRayPrimitive(RAY_Y, Primitive(PRT_CYLINDER, 2, 2, 2)); }, {4, 6}},
    {"primitive cone", [] { return mthIntersectRayPrimitive(RAY_Y, Primitive(PRT_CONE, 2, 2, 2)); }, {4, 6}},
    {"primitive ellipsoid", [] { return mthIntersectRayPrimitive(RAY_X, Primitive(PRT_ELLIPSOID, 2, 2, 2)); }, {0, 0}},
    {"primitive unknown", [] { return mthIntersectRayPrimitive(RAY_X, Primitive(PrimitiveType(17), 2, 2, 2)); },
     {0, 0}},
    {"inflated sphere",
     [] { return mthIntersectRayInflatedPrimitive(RAY_X, Primitive(PRT_SPHERE, 2, 2, 2), 0.5f); }, {3.5f, 6.5f}},
    {"inflated box",
     [] { return mthIntersectRayInflatedPrimitive(RAY_Y, Primitive(PRT_BOX, 2, 4, 6), 0.5f); }, {2.5f, 7.5f}},
    {"inflated capsule",
     [] { return mthIntersectRayInflatedPrimitive(RAY_DOWN, Primitive(PRT_CAPSULE, 2, 4, 2), 0.5f); }, {7.5f, 12.5f}},
    {"inflated cylinder",
     [] { return mthIntersectRayInflatedPrimitive(RAY_X, Primitive(PRT_CYLINDER, 2, 2, 2), 0.5f); }, {3.5f, 6.5f}},
    {"inflated ellipsoid",
     [] { return mthIntersectRayInflatedPrimitive(RAY_X, Primitive(PRT_ELLIPSOID, 2, 2, 2), 0.5f); }, {0, 0}},
    // Shapes between two points.
    {"slab between", [] { return mthIntersectRaySlabBetween({0, 0, 0}, {0, 2, 0}, RAY_Y); }, {5, 7}},
    {"slab between, reversed", [] { return mthIntersectRaySlabBetween({0, 2, 0}, {0, 0, 0}, RAY_Y); }, {5, 7}},
    {"slab between, parallel inside",
     [] { return mthIntersectRaySlabBetween({0, 0, 0}, {0, 2, 0}, Moved(RAY_X, {0, 0.5f, 0})); }, MTH_FULLINTERVAL},
    {"slab between, parallel outside",
     [] { return mthIntersectRaySlabBetween({0, 0, 0}, {0, 2, 0}, Moved(RAY_X, {0, 3.5f, 0})); }, MTH_EMPTYINTERVAL},
    {"cylinder between",
     [] { return mthIntersectRayCylinderBetween(Moved(RAY_X, {0, 7, 0}), 1, {0, 0, 0}, {0, 2, 0}); }, {4, 6}},
    {"cylinder between, along X",
     [] { return mthIntersectRayCylinderBetween(Moved(RAY_Y, {1, 0, 0}), 1, {0, 0, 0}, {3, 0, 0}); }, {4, 6}},
    {"cylinder between, along the axis inside",
     [] { return mthIntersectRayCylinderBetween(Moved(RAY_Y, {0.5f, 0, 0}), 1, {0, 0, 0}, {0, 2, 0}); },
     MTH_FULLINTERVAL},
    {"cylinder between, along the axis outside",
     [] { return mthIntersectRayCylinderBetween({{2, 0, 0}, {0, -1, 0}}, 1, {0, 0, 0}, {0, 2, 0}); },
     MTH_EMPTYINTERVAL},
    {"finite cylinder between, ends",
     [] { return mthIntersectRayFiniteCylinderBetween(RAY_Y, 1, {0, -1, 0}, {0, 1, 0}); }, {4, 6}},
    {"finite cylinder between, side",
     [] { return mthIntersectRayFiniteCylinderBetween(RAY_X, 1, {0, -1, 0}, {0, 1, 0}); }, {4, 6}},
    {"finite cylinder between, beside",
     [] { return mthIntersectRayFiniteCylinderBetween(Moved(RAY_X, {0, 2, 0}), 1, {0, -1, 0}, {0, 1, 0}); },
     MTH_EMPTYINTERVAL},
};
// clang-format on
}  // namespace

// The rows also pin down what happens at the boundary, which differs by shape: a tangent to the
// sphere gives the single point 5 to 5, and a ray along a box's face counts as a hit, but a
// tangent to the infinite cylinder counts as a miss.
TEST(GeometryRay, IntersectShapes) {
  for (const RayCase &c : aRayCases) {
    SCOPED_TRACE(c.strName);
    ExpectNear(c.fnIntersect(), c.boxExpected, 1e-5f);
  }
}
