/*
 * Checks the closest point on an axis-aligned ellipse centred at the origin, for each way the
 * function can finish. Points on an axis have a direct formula and report 0 iterations, a circle
 * leaves the count unwritten, and other points are iterated. Where the answer is known it is
 * compared with numbers; the iterated points are checked by the geometry a closest point must
 * satisfy. Running out of iterations has a result of its own.
 */
#include "core/math/ellipse.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/math/vector.h"

namespace {
const FLOAT TOLERANCE = 1e-6f;
const INDEX LIMIT = 50;
}  // namespace

TEST(GeometryEllipse, ClosedForms) {
  const struct {
    FLOAT x, y, a, b;
    FLOAT fPointX, fPointY, fDistance;
  } aCases[] = {
      {3, 0, 2, 1, 2, 0, 1},
      {0.5f, 0, 2, 1, 0.6666667f, 0.9428090f, 0.9574271f},  // inside the evolute: off the axis
      {0, -3, 2, 1, 0, -1, 2},
      {-3, 0, 2, 1, -2, 0, 1},
      {-0.5f, -0.000001f, 2, 1, -0.6666667f, 0.9428090f, 0.9574271f},  // y within the tolerance counts as 0
      {0, 3, 1, 2, 0, 2, 1},                                           // the long axis along Y
      {3, 0, 1, 2, 1, 0, 2},
  };
  // The second case by hand: x = 0.5 lies inside (a² - b²) / a = 1.5, so the point is x = 4 * 0.5
  // / 3 = 0.6667 and y = sqrt(1 - 0.3333²) = 0.9428. Its mirror image at -y is just as near; the
  // positive one is expected, even for the case with a tiny negative y.
  for (const auto &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " on " << c.a << ", " << c.b);
    INDEX ctIterations = 99;
    FLOAT fPointX = 99, fPointY = 99;
    const FLOAT fDistance =
        mthClosestPointOnEllipse(c.x, c.y, c.a, c.b, TOLERANCE, LIMIT, ctIterations, fPointX, fPointY);
    EXPECT_NEAR(fDistance, c.fDistance, 1e-6f);
    EXPECT_NEAR(fPointX, c.fPointX, 1e-6f);
    EXPECT_NEAR(fPointY, c.fPointY, 1e-6f);
    EXPECT_EQ(ctIterations, 0);
  }
}

TEST(GeometryEllipse, Circle) {
  const struct {
    FLOAT x, y, fPointX, fPointY, fDistance;
  } aCases[] = {{3, 4, 0.6f, 0.8f, 4}, {0.3f, -0.4f, 0.6f, -0.8f, 0.5f}, {0, 0, 1, 0, 1}};
  // The point is scaled onto the radius, and the distance is positive inside as well: (0.3, -0.4)
  // has length 0.5 and gives 1 - 0.5. The centre has no direction, and +X is expected for it.
  for (const auto &c : aCases) {
    INDEX ctIterations = 99;  // not written for a circle
    FLOAT fPointX, fPointY;
    EXPECT_FLOAT_EQ(mthClosestPointOnEllipse(c.x, c.y, 1, 1, TOLERANCE, LIMIT, ctIterations, fPointX, fPointY),
                    c.fDistance);
    EXPECT_FLOAT_EQ(fPointX, c.fPointX);
    EXPECT_FLOAT_EQ(fPointY, c.fPointY);
    EXPECT_EQ(ctIterations, 99);
  }
}

TEST(GeometryEllipse, Newton) {
  const struct {
    FLOAT x, y, a, b;
  } aCases[] = {{2, 2, 2, 1}, {-2, 2, 2, 1}, {0.5f, -0.3f, 2, 1}, {1, 5, 1, 3}, {-10, -10, 3, 2}};
  for (const auto &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " on " << c.a << ", " << c.b);
    INDEX ctIterations = 99;
    FLOAT px = 99, py = 99;
    const FLOAT fDistance = mthClosestPointOnEllipse(c.x, c.y, c.a, c.b, TOLERANCE, LIMIT, ctIterations, px, py);
    EXPECT_GT(ctIterations, 0);
    EXPECT_LT(ctIterations, LIMIT);
    // On the ellipse, in the point's quadrant, and along the ellipse's normal there.
    EXPECT_NEAR(px * px / (c.a * c.a) + py * py / (c.b * c.b), 1.0f, 1e-5f);
    // A product that is not negative means the signs agree.
    EXPECT_GE(px * c.x, 0.0f);
    EXPECT_GE(py * c.y, 0.0f);
    // The gradient of x²/a² + y²/b² gives the normal. The cross product vanishes for parallel and
    // opposite vectors alike, so the check also serves the point inside the ellipse.
    const Vector3f vToPoint = {c.x - px, c.y - py, 0}, vNormal = {px / (c.a * c.a), py / (c.b * c.b), 0};
    EXPECT_NEAR(mthCross(mthNormalize(vToPoint), mthNormalize(vNormal)).z, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(fDistance, mthLength(vToPoint));
  }
}

// A limit too small for the point gives -MTH_INFINITY and a count of -1, and leaves the point
// unwritten, so a caller must test the result before using px and py.
TEST(GeometryEllipse, IterationLimit) {
  for (const INDEX ctLimit : {1, 0, -5}) {
    INDEX ctIterations = 99;
    FLOAT px = 99, py = 99;
    EXPECT_EQ(mthClosestPointOnEllipse(2, 2, 2, 1, TOLERANCE, ctLimit, ctIterations, px, py), -MTH_INFINITY);
    EXPECT_EQ(ctIterations, -1);
    EXPECT_EQ(px, 99.0f);
    EXPECT_EQ(py, 99.0f);
  }
}
