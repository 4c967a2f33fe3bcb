#pragma once
// A placement drawn as its three axes, for showing bones and gizmos.

#include "core/color/color.h"
#include "core/math/matrix.h"
#include "core/types.h"

// Lines of the given length from the matrix's origin along its x, y and z
// columns, in the current model space.
void gfuDrawPlacementMarker(const Matrix34f &m, FLOAT fLength, COLOR col);
