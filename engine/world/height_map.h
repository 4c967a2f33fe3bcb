#pragma once
// The world's height under a box, seen from straight above: what terrain
// texturing and height gradients are laid over.

#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/types.h"

// Renders the current world's depth from above the box (given in the space
// of the placement, y up) looking straight down, orthographic over the box's
// horizontal extent and with its depth range from the box's top to its
// bottom, into width x height values in [0, 1] row by row (0 at the top, 1
// at the bottom or where nothing is). Rows run along z, columns along x.
void terBakeHeightMap(const Matrix34f &mPlacement, PIX pixWidth, PIX pixHeight, const Box3f &box, FLOAT *pfDepths);
