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

// The six planes brought into world space under the current view matrix,
// for a quick rejection before a box is brought into view space: the signed
// distance of a world point p from plane k is wf_avNormal[k] · p + wf_afD[k].
// wf_afNormalLength is the normal's length; wf_afSpread and wf_afOffset
// bound the sizes of the terms the view-space test adds up (per unit of a
// world coordinate, and for the view's own translation), so that a caller
// can keep a margin well beyond their rounding.
struct CWorldFrustum {
  Vector3f wf_avNormal[6];
  FLOAT wf_afD[6];
  FLOAT wf_afNormalLength[6];
  FLOAT wf_afSpread[6];
  FLOAT wf_afOffset[6];
};
const CWorldFrustum &renGetWorldFrustum(void);
// The view matrix changed: the world planes are made again when next asked.
void renForgetWorldFrustum(void);

// Draws every renderable of the current world whose box may lie in the light
// view (the software renderer's light matrices) with the depth shader.
void renRenderWorldForLightView(void);
