#pragma once
// Principal moments of inertia of the simple solids (body frame, Y the axis of
// symmetry), and the inverse the solver takes of masses and moments.

#include "core/math/vector.h"
#include "core/types.h"

// 0.4 m r^2 on every axis.
Vector3f phyGetSphereInertia(FLOAT fMass, FLOAT fRadius);
// Full sizes along X, Y and Z.
Vector3f phyGetBoxInertia(FLOAT fMass, FLOAT fSizeX, FLOAT fSizeY, FLOAT fSizeZ);
// A cylinder along Y.
Vector3f phyGetCylinderInertia(FLOAT fMass, FLOAT fRadius, FLOAT fLength);

// 1 / f, or 0 when f is not above 0 or not finite: a body with no usable mass
// (or moment about an axis) is not moved (or turned about it) by forces,
// instead of filling its whole cluster with infinities and NaNs.
FLOAT phyInverseOf(FLOAT f);
