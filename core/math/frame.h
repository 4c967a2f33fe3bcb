#pragma once
// Orthonormal frames built around one given direction. The direction is used
// as given (callers pass a unit vector); the other axes are normalised with
// the limited reciprocal length, so a zero direction gives zero axes.

#include "core/math/matrix.h"

// A frame whose Z column is d.
Matrix33f mthMatrixFromAxisZ(const Vector3f &d);
// A frame whose Y column is d.
Matrix33f mthMatrixFromAxisY(const Vector3f &d);
// Two vectors perpendicular to n and to each other.
void mthMakePerpendicularBasis(const Vector3f &n, Vector3f &p, Vector3f &q);
