#pragma once
// Checks that values coming from outside (files, scripts, physics) hold only
// finite numbers.

#include "core/math/quaternion.h"

// Neither infinite nor NaN.
BOOL mthIsFiniteF(FLOAT f);
BOOL mthIsValidVector3f(const Vector3f &v);
BOOL mthIsValidQuatVect(const QuatVect &qv);
