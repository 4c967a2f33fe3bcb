#pragma once
// What light-map bakes share on the software rasterizer: drawing a model
// instance in the space of its light-map UVs (the inverse shader as the
// override, a pixel routine of the baker's per texel), and views from a
// light onto the world's depth.

#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/types.h"
#include "platform/swr/rasterizer.h"

struct CBakeTarget;

// Draws the target's instance into a texel buffer of that size at its UVs:
// texel (0, 0) is the map's top-left corner. mModelInLight is the instance's
// placement in the light view, whose projection is swr_mLightProjection (the
// pixel routine receives light-space positions through it). Culling is off
// while drawing and back faces are culled again afterwards; the override
// shader is removed and its UV map emptied on every way out.
void bkrDrawInUVSpace(CBakeTarget &bt, ULONG *pulTexels, PIX pixWidth, PIX pixHeight, const Matrix34f &mModelInLight,
                      RasPixelFunction pfnPixel);

// Resizes and clears the software depth buffer to that size and draws the
// current world's renderables that the light view (swr_mLightView,
// swr_mLightProjection) sees into it.
void bkrRenderWorldDepth(PIX pixWidth, PIX pixHeight);

// A size computed in float (a box extent of 0 divides to infinity) and
// clamped to [min, max] before it becomes an integer; not a number gives
// the minimum.
PIX bkrClampSize(FLOAT fSize, PIX pixMin, PIX pixMax);

// An orthographic projection enclosing a view-space box: its x and y
// extents, near 0 and far at its far side.
Matrix44f bkrOrthoEnclosing(const Box3f &boxInView);

// Frees the software depth buffer however a bake ends.
class CBakeDepthBufferScope {
public:
  CBakeDepthBufferScope(void) = default;
  ~CBakeDepthBufferScope();
  CBakeDepthBufferScope(const CBakeDepthBufferScope &) = delete;
  CBakeDepthBufferScope &operator=(const CBakeDepthBufferScope &) = delete;
};
