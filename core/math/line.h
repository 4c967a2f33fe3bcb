#pragma once
// Points against lines, and lines against planes.

#include "core/math/plane.h"
#include "core/math/ray.h"

// Distance of p from the infinite line (dir of unit length); vOffset gets the
// vector from the closest point of the line to p.
FLOAT mthPointToLine(const Vector3f &p, const Ray3f &line, Vector3f &vOffset);

// Where the ray crosses the plane, looking no further than 1000000 units of
// dir ahead. FALSE when the ray runs parallel to the plane or does not cross it
// strictly within that reach.
BOOL mthIntersectLinePlane(const Ray3f &ray, const Plane4f &pl, Vector3f &vPoint);
