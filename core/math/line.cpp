#include "core/math/line.h"

#include <cmath>

// How far ahead a line counts for a plane crossing, in units of its direction.
static constexpr FLOAT LINE_REACH = 1000000.0f;

FLOAT mthPointToLine(const Vector3f &p, const Ray3f &line, Vector3f &vOffset) {
  const Vector3f vClosest = line.pos + line.dir * mthDot(p - line.pos, line.dir);
  vOffset = p - vClosest;
  return mthLength(vOffset);
}

BOOL mthIntersectLinePlane(const Ray3f &ray, const Plane4f &pl, Vector3f &vPoint) {
  const FLOAT fDot = mthDot(pl.Normal(), ray.dir);
  if (std::fabs(fDot) <= MTH_EPSILON) return FALSE;
  const FLOAT d0 = pl.Distance(ray.pos);
  const FLOAT d1 = pl.Distance(ray.At(LINE_REACH));
  if (!((d0 < 0.0f && d1 > 0.0f) || (d0 > 0.0f && d1 < 0.0f))) return FALSE;
  vPoint = ray.At(-d0 / fDot);
  return TRUE;
}
