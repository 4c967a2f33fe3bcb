#pragma once
// Rays and swept spheres against one-sided triangles. The triangle's front
// is where its vertices run counter-clockwise (the side of (p1 − p0) × (p2 − p0));
// a ray coming from behind misses. The result is the ray parameter of the
// hit, not limited to positive values, or MTH_INFINITY for a miss.

#include "core/math/ray.h"

FLOAT mthIntersectRayTriangle(const Ray3f &ray, const Vector3f &p0, const Vector3f &p1, const Vector3f &p2);

// Where a sphere of the radius moving along the ray first touches the
// triangle (the triangle's unit front normal is given).
FLOAT mthIntersectSweptSphereTriangle(const Ray3f &ray, const Vector3f &p0, const Vector3f &p1, const Vector3f &p2,
                                      const Vector3f &vNormal, FLOAT fRadius);
