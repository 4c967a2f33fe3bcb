#pragma once
// Rays against solid shapes. Each result is the interval of ray parameters
// {entry, exit} inside the shape (parameters may be negative, behind the
// origin); a miss is MTH_EMPTYINTERVAL.

#include "core/math/box.h"
#include "core/math/primitive.h"
#include "core/math/ray.h"

// The sphere of the radius about the origin.
Box1f mthIntersectRaySphere(const Ray3f &ray, FLOAT fRadius);
// The box, by the slab method; touching counts as a hit.
Box1f mthIntersectRayBox(const Ray3f &ray, const Box3f &box);
// The infinite cylinder of the radius about the Y axis.
Box1f mthIntersectRayCylinderY(const Ray3f &ray, FLOAT fRadius);
// The slab |y| ≤ fHalfHeight.
Box1f mthIntersectRaySlabY(const Ray3f &ray, FLOAT fHalfHeight);
// The cylinder about the Y axis, of the given total height, centred on the origin.
Box1f mthIntersectRayFiniteCylinderY(const Ray3f &ray, FLOAT fRadius, FLOAT fHeight);
// The capsule about the Y axis: total height fHeight, the caps included.
Box1f mthIntersectRayCapsuleY(const Ray3f &ray, FLOAT fRadius, FLOAT fHeight);

// The primitive's shape; cones count as cylinders, and any other type gives [0, 0].
Box1f mthIntersectRayPrimitive(const Ray3f &ray, const CPrimitiveDesc &pd);
// The primitive's shape grown by the margin on every side.
Box1f mthIntersectRayInflatedPrimitive(const Ray3f &ray, const CPrimitiveDesc &pd, FLOAT fMargin);

// The slab between the planes through a and b perpendicular to b − a.
Box1f mthIntersectRaySlabBetween(const Vector3f &a, const Vector3f &b, const Ray3f &ray);
// The infinite cylinder of the radius about the line through a and b (a unit dir).
Box1f mthIntersectRayCylinderBetween(const Ray3f &ray, FLOAT fRadius, const Vector3f &a, const Vector3f &b);
// The cylinder of the radius from a to b.
Box1f mthIntersectRayFiniteCylinderBetween(const Ray3f &ray, FLOAT fRadius, const Vector3f &a, const Vector3f &b);
