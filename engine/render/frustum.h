#pragma once
// The clip planes of the view being collected, the test of an oriented box
// against them, and the pass that draws a world into a light's view for
// shadows and light maps.

#include "core/math/matrix.h"
#include "core/math/oriented_box.h"
#include "core/math/plane.h"

// Stores the six planes of the projection (view space), in the order near,
// left, right, far, top, bottom, each of unit normal.
void renSetFrustumPlanes(const Matrix44f &mProjection);
const Plane4f *renGetFrustumPlanes(void);
// -1 outside a plane (at the first such plane), 1 inside all, 0 crossing.
INDEX renTestBoxInFrustum(const OrientedBox3f &box);

// Draws every renderable of the current world whose box may lie in the light
// view (the software renderer's light matrices) with the depth shader.
void renRenderWorldForLightView(void);
