#pragma once
// The closest point on an axis-aligned ellipse.

#include "core/types.h"

// Distance from (x, y) to the ellipse of semi-axis a along X and b along Y,
// found by Newton's method on the Lagrange parameter. ctIterations gets the
// number of Newton steps taken (0 for the cases solved in closed form; left
// unchanged for a circle); fPointX and fPointY get the closest point. When the
// iteration limit is reached without convergence, ctIterations is −1, the
// result −MTH_INFINITY and the point is left unchanged.
FLOAT mthClosestPointOnEllipse(FLOAT x, FLOAT y, FLOAT a, FLOAT b, FLOAT fTolerance, INDEX ctMaxIterations,
                               INDEX &ctIterations, FLOAT &fPointX, FLOAT &fPointY);
