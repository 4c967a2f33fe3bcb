/*
 * Finds the nearest ellipse point by reducing the problem to the first quadrant with the longer
 * semi-axis along X. Near-circles are answered at once, points on an axis in closed form, and the
 * rest by iteration. The swap and the signs are then undone on the result.
 */
#include "core/math/ellipse.h"

#include <cmath>
#include <utility>

#include "core/math/vector.h"

// Folds a coordinate into the first quadrant: -1 when it was negated, and
// coordinates within the tolerance of 0 become 0.
static FLOAT Reflect(FLOAT &f, FLOAT fTolerance) {
  if (f > fTolerance) return 1.0f;
  if (f < -fTolerance) {
    f = -f;
    return -1.0f;
  }
  f = 0.0f;
  return 1.0f;
}

static FLOAT Distance(FLOAT x0, FLOAT y0, FLOAT x1, FLOAT y1) {
  return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
}

FLOAT mthClosestPointOnEllipse(FLOAT x, FLOAT y, FLOAT a, FLOAT b, FLOAT fTolerance, INDEX ctMaxIterations,
                               INDEX &ctIterations, FLOAT &fPointX, FLOAT &fPointY) {
  if (std::fabs(a - b) < fTolerance) {
    const FLOAT u = std::sqrt(x * x + y * y);
    if (u == 0.0f) {
      // From the centre every point of the circle is nearest; take one on it.
      fPointX = a;
      fPointY = 0.0f;
    } else {
      fPointX = a * x / u;
      fPointY = b * y / u;
    }
    return std::fabs(u - a);
  }

  const FLOAT fSignX = Reflect(x, fTolerance), fSignY = Reflect(y, fTolerance);
  const bool bSwapped = a < b;
  if (bSwapped) {
    std::swap(x, y);
    std::swap(a, b);
  }

  FLOAT fCloseX, fCloseY, fResult;
  // On the shorter axis the nearest point is that axis's end, because a is not less than b here.
  if (x <= MTH_EPSILON) {
    fCloseX = 0.0f;
    fCloseY = b;
    fResult = std::fabs(y - b);
    ctIterations = 0;
  } else if (y <= MTH_EPSILON) {
    // Near the middle of the longer axis the nearest point leaves the axis end. With a = 2 and b =
    // 1 the limit is 1.5, so x = 1 gives xe = 4/3 and fCloseY about 0.745.
    if (x >= a - b * b / a) {
      fCloseX = a;
      fCloseY = 0.0f;
      fResult = std::fabs(x - a);
    } else {
      const FLOAT xe = a * a * x / (a * a - b * b);
      const FLOAT fRatio = xe / a;
      fCloseX = xe;
      fCloseY = b * std::sqrt(std::fabs(1.0f - fRatio * fRatio));
      fResult = Distance(x, 0.0f, xe, fCloseY);
    }
    ctIterations = 0;
  } else {
    const FLOAT a2 = a * a, b2 = b * b;
    // This start makes ry exactly 1, so f begins at rx * rx, not below zero. Steps then raise t
    // towards the root from below, which is why the tests on f and d need no absolute value.
    FLOAT t = b * (y - b);
    INDEX ctSteps = 0;
    bool bConverged = false;
    FLOAT rx = 0.0f, ry = 0.0f;
    for (INDEX i = 0; i < ctMaxIterations; i++) {
      rx = a * x / (t + a2);
      ry = b * y / (t + b2);
      const FLOAT f = rx * rx + ry * ry - 1.0f;
      if (f < fTolerance) {
        bConverged = true;
        break;
      }
      const FLOAT d = f / (2.0f * (rx * rx / (t + a2) + ry * ry / (t + b2)));
      if (d < fTolerance) {
        bConverged = true;
        break;
      }
      t += d;
      ctSteps++;
    }
    if (!bConverged) {
      ctIterations = -1;
      return -MTH_INFINITY;
    }
    ctIterations = ctSteps;
    fCloseX = a * rx;
    fCloseY = b * ry;
    fResult = Distance(x, y, fCloseX, fCloseY);
  }

  // The signs belong to the caller's axes, so the swap has to be undone before they are applied.
  if (bSwapped) std::swap(fCloseX, fCloseY);
  fPointX = fCloseX * fSignX;
  fPointY = fCloseY * fSignY;
  return fResult;
}
