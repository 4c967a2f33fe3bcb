#include "core/math/ray_triangle.h"

#include <algorithm>
#include <cmath>

#include "core/math/ray_shapes.h"

// A determinant this close to 0 means the ray runs along the triangle's plane.
static constexpr FLOAT DETERMINANT_EPSILON = 1e-10f;

FLOAT mthIntersectRayTriangle(const Ray3f &ray, const Vector3f &p0, const Vector3f &p1, const Vector3f &p2) {
  const Vector3f e1 = p1 - p0, e2 = p2 - p0;
  if (mthDot(mthCross(e1, e2), ray.dir) > 0.0f) return MTH_INFINITY;
  const Vector3f vP = mthCross(ray.dir, e2);
  const FLOAT fDet = mthDot(e1, vP);
  if (std::fabs(fDet) <= DETERMINANT_EPSILON) return MTH_INFINITY;
  const FLOAT fInvDet = 1.0f / fDet;
  const Vector3f vT = ray.pos - p0;
  const FLOAT u = mthDot(vT, vP) * fInvDet;
  if (u < 0.0f || u > 1.0f) return MTH_INFINITY;
  const Vector3f vQ = mthCross(vT, e1);
  const FLOAT v = mthDot(ray.dir, vQ) * fInvDet;
  if (v < 0.0f || u + v > 1.0f) return MTH_INFINITY;
  return mthDot(e2, vQ) * fInvDet;
}

FLOAT mthIntersectSweptSphereTriangle(const Ray3f &ray, const Vector3f &p0, const Vector3f &p1, const Vector3f &p2,
                                      const Vector3f &vNormal, FLOAT fRadius) {
  if (mthDot(vNormal, ray.dir) > 0.0f) return MTH_INFINITY;
  // The face, moved out to where the sphere's surface touches it.
  const Vector3f vLift = vNormal * fRadius;
  FLOAT t = mthIntersectRayTriangle(ray, p0 + vLift, p1 + vLift, p2 + vLift);
  // The edges, as cylinders of the radius.
  t = std::min(t, mthIntersectRayFiniteCylinderBetween(ray, fRadius, p0, p1).x0);
  t = std::min(t, mthIntersectRayFiniteCylinderBetween(ray, fRadius, p1, p2).x0);
  t = std::min(t, mthIntersectRayFiniteCylinderBetween(ray, fRadius, p0, p2).x0);
  // The vertices, as spheres of the radius.
  for (const Vector3f &p : {p0, p1, p2}) t = std::min(t, mthIntersectRaySphere({ray.pos - p, ray.dir}, fRadius).x0);
  return t;
}
