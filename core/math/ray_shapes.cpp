/*
 * Intersects rays with solids by combining intervals of the ray parameter. Two helpers do the
 * solving: QuadraticInterval for spheres and cylinders, SlabInterval for pairs of parallel planes.
 * Finite cylinders intersect the two results, and capsules unite a cylinder piece with two
 * spheres. PrimitiveInterval selects the shape by type, with the margin already added to its
 * sizes.
 */
#include "core/math/ray_shapes.h"

#include <algorithm>
#include <cmath>

// Both intervals at once; an empty result is the canonical empty interval.
static Box1f Intersection(const Box1f &a, const Box1f &b) {
  const Box1f r = {std::max(a.x0, b.x0), std::min(a.x1, b.x1)};
  // Callers take the minimum of x0 over several shapes, so a miss must carry the canonical bounds,
  // not whatever max and min left behind.
  return r.IsEmpty() ? MTH_EMPTYINTERVAL : r;
}

// The parameters where pos + t·dir has length fRadius, given g = pos·dir,
// |dir|² and |pos|²: the roots of |dir|²t² + 2gt + |pos|² − r² = 0. bTouch
// says whether a double root (a tangent ray) still counts as a hit.
static Box1f QuadraticInterval(FLOAT g, FLOAT fDirSq, FLOAT fPosSq, FLOAT fRadius, bool bTouch) {
  const FLOAT k = mthClampedReciprocal(fDirSq);
  // d is r² minus the squared distance from the centre to the ray's line. For pos (-5, 0, 0), dir
  // (2, 0, 0) and radius 1: k = 0.25, d = 25 - 24 = 1, the middle is 2.5 and the half width 0.5,
  // giving {2, 3}.
  const FLOAT d = g * g * k - (fPosSq - fRadius * fRadius);
  // NaN fails both comparisons, so it needs its own test to end as a miss.
  if (d < 0.0f || (d == 0.0f && !bTouch) || std::isnan(d)) return MTH_EMPTYINTERVAL;
  const FLOAT fMid = -g * k, fHalf = std::sqrt(k * d);
  return {fMid - fHalf, fMid + fHalf};
}

// The parameters where the coordinate pos + t·dir lies within ±fHalf; a
// parallel ray is inside everywhere or nowhere.
static Box1f SlabInterval(FLOAT fPos, FLOAT fDir, FLOAT fHalf) {
  if (std::fabs(fDir) < MTH_EPSILON) {
    return std::fabs(fPos) <= fHalf ? MTH_FULLINTERVAL : MTH_EMPTYINTERVAL;
  }
  // A negative fDir swaps entry and exit, hence the min and max: pos 3, dir -1, half 1 gives 4 and
  // 2, returned as {2, 4}. They would also sort an inverted slab, so fHalf must not be negative.
  const FLOAT t0 = (-fHalf - fPos) / fDir, t1 = (fHalf - fPos) / fDir;
  return {std::min(t0, t1), std::max(t0, t1)};
}

Box1f mthIntersectRaySphere(const Ray3f &ray, FLOAT fRadius) {
  return QuadraticInterval(mthDot(ray.pos, ray.dir), mthLengthSq(ray.dir), mthLengthSq(ray.pos), fRadius, true);
}

Box1f mthIntersectRayBox(const Ray3f &ray, const Box3f &box) {
  const Vector3f vMin = box.Min(), vMax = box.Max();
  Box1f r = MTH_FULLINTERVAL;
  for (INDEX i = 0; i < 3; i++) {
    const FLOAT fCentre = (vMin[i] + vMax[i]) * 0.5f, fHalf = (vMax[i] - vMin[i]) * 0.5f;
    const FLOAT fPos = ray.pos[i] - fCentre, fDir = ray.dir[i];
    // A ray parallel to this pair of faces either misses the box or is not limited by them, so r
    // stays as it is.
    if (std::fabs(fDir) < MTH_EPSILON) {
      if (std::fabs(fPos) > fHalf) return MTH_EMPTYINTERVAL;
      continue;
    }
    const Box1f s = SlabInterval(fPos, fDir, fHalf);
    // Strict comparisons keep a ray that meets an edge or corner at a single parameter.
    if (r.x1 < s.x0 || r.x0 > s.x1) return MTH_EMPTYINTERVAL;
    r = {std::max(r.x0, s.x0), std::min(r.x1, s.x1)};
  }
  return r;
}

Box1f mthIntersectRayCylinderY(const Ray3f &ray, FLOAT fRadius) {
  const FLOAT fDirSq = ray.dir.x * ray.dir.x + ray.dir.z * ray.dir.z;
  const FLOAT fPosSq = ray.pos.x * ray.pos.x + ray.pos.z * ray.pos.z;
  // Nearly parallel to the axis, the quadratic's divisor approaches 0; only the distance from the
  // axis decides, and the surface itself counts as inside.
  if (std::sqrt(fDirSq) < MTH_EPSILON) {
    return fPosSq <= fRadius * fRadius ? MTH_FULLINTERVAL : MTH_EMPTYINTERVAL;
  }
  const FLOAT g = ray.pos.x * ray.dir.x + ray.pos.z * ray.dir.z;
  // Here a tangent ray is a miss, unlike for the sphere.
  return QuadraticInterval(g, fDirSq, fPosSq, fRadius, false);
}

Box1f mthIntersectRaySlabY(const Ray3f &ray, FLOAT fHalfHeight) {
  return SlabInterval(ray.pos.y, ray.dir.y, fHalfHeight);
}

Box1f mthIntersectRayFiniteCylinderY(const Ray3f &ray, FLOAT fRadius, FLOAT fHeight) {
  return Intersection(mthIntersectRaySlabY(ray, fHeight * 0.5f), mthIntersectRayCylinderY(ray, fRadius));
}

Box1f mthIntersectRayCapsuleY(const Ray3f &ray, FLOAT fRadius, FLOAT fHeight) {
  const Box1f rCylinder = mthIntersectRayCylinderY(ray, fRadius);
  // The whole capsule lies within this infinite cylinder, so missing the cylinder settles it.
  if (rCylinder.IsEmpty()) return MTH_EMPTYINTERVAL;
  // Half the length of the straight middle part; the height must be at least twice the radius to
  // keep it from going negative.
  const FLOAT fCap = fHeight * 0.5f - fRadius;
  const Box1f rParts[3] = {
      Intersection(rCylinder, mthIntersectRaySlabY(ray, fCap)),
      mthIntersectRaySphere({ray.pos - Vector3f{0.0f, fCap, 0.0f}, ray.dir}, fRadius),
      mthIntersectRaySphere({ray.pos + Vector3f{0.0f, fCap, 0.0f}, ray.dir}, fRadius),
  };
  Box1f r = MTH_EMPTYINTERVAL;
  // A capsule is convex, so the earliest entry and latest exit bound one unbroken interval. With
  // radius 1, height 4 and a ray from (0, -5, 0) along +Y, the parts are {4, 6}, {5, 7} and {3,
  // 5}, together {3, 7}.
  for (const Box1f &part : rParts) r = {std::min(r.x0, part.x0), std::max(r.x1, part.x1)};
  return r.IsEmpty() ? MTH_EMPTYINTERVAL : r;
}

static Box1f PrimitiveInterval(const Ray3f &ray, const CPrimitiveDesc &pd, FLOAT fMargin) {
  const FLOAT fRadius = pd.pd_fSizeX * 0.5f + fMargin;
  switch (pd.pd_prtType) {
    case PRT_SPHERE: return mthIntersectRaySphere(ray, fRadius);
    case PRT_BOX: {
      const FLOAT x = pd.pd_fSizeX * 0.5f + fMargin, y = pd.pd_fSizeY * 0.5f + fMargin,
                  z = pd.pd_fSizeZ * 0.5f + fMargin;
      // The grown box keeps square corners; they are not rounded by the margin.
      return mthIntersectRayBox(ray, {-x, -y, -z, x, y, z});
    }
    // Radius and half height grow by the same margin, so the cap centres stay where they were.
    case PRT_CAPSULE: return mthIntersectRayCapsuleY(ray, fRadius, pd.pd_fSizeY + 2.0f * fMargin);
    case PRT_CYLINDER:
    case PRT_CONE: return mthIntersectRayFiniteCylinderY(ray, fRadius, pd.pd_fSizeY + 2.0f * fMargin);
    // This is not the empty interval that stands for a miss.
    default: return {0.0f, 0.0f};
  }
}

Box1f mthIntersectRayPrimitive(const Ray3f &ray, const CPrimitiveDesc &pd) { return PrimitiveInterval(ray, pd, 0.0f); }

Box1f mthIntersectRayInflatedPrimitive(const Ray3f &ray, const CPrimitiveDesc &pd, FLOAT fMargin) {
  return PrimitiveInterval(ray, pd, fMargin);
}

Box1f mthIntersectRaySlabBetween(const Vector3f &a, const Vector3f &b, const Ray3f &ray) {
  const Vector3f vAxis = b - a;
  const FLOAT fLength = mthLength(vAxis);
  // When a equals b, n is zero and SlabInterval treats the ray as parallel, giving the full
  // interval.
  const Vector3f n = vAxis * mthClampedReciprocal(fLength);
  const Vector3f vMid = (a + b) * 0.5f;
  return SlabInterval(mthDot(n, ray.pos - vMid), mthDot(n, ray.dir), fLength * 0.5f);
}

Box1f mthIntersectRayCylinderBetween(const Ray3f &ray, FLOAT fRadius, const Vector3f &a, const Vector3f &b) {
  const Vector3f n = mthNormalize(b - a);
  const Vector3f vPos = ray.pos - a;
  // Removing the part along the axis reduces the problem to a circle in the plane perpendicular to
  // it.
  const Vector3f vPosPerp = vPos - n * mthDot(vPos, n);
  const FLOAT fAlong = mthDot(ray.dir, n);
  // Only a unit direction makes |fAlong| = 1 mean parallel.
  if (std::fabs(std::fabs(fAlong) - 1.0f) <= MTH_EPSILON) {
    return mthLengthSq(vPosPerp) <= fRadius * fRadius ? MTH_FULLINTERVAL : MTH_EMPTYINTERVAL;
  }
  const Vector3f vDirPerp = ray.dir - n * fAlong;
  return QuadraticInterval(mthDot(vPosPerp, vDirPerp), mthLengthSq(vDirPerp), mthLengthSq(vPosPerp), fRadius, false);
}

Box1f mthIntersectRayFiniteCylinderBetween(const Ray3f &ray, FLOAT fRadius, const Vector3f &a, const Vector3f &b) {
  return Intersection(mthIntersectRaySlabBetween(a, b, ray), mthIntersectRayCylinderBetween(ray, fRadius, a, b));
}
