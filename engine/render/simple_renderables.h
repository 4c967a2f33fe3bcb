#pragma once
// The small renderables: editor and debug shapes (primitives, pie slices),
// textured rectangles, and what they share: the model matrix from a
// command's placement, the opaque and translucent states, and collection by
// colour.

#include "core/color/color.h"
#include "core/math/primitive.h"
#include "core/objects/ptr.h"
#include "engine/render/renderable.h"
#include "platform/textures/texture.h"

// The command's placement becomes the library's model matrix.
void renSetModelMatrix(const QuatVect &qvPlacement);
// Depth test and writes on, alpha test and blending off.
void renSetOpaqueStates(void);
// Depth test on, writes and alpha test off, blending source alpha over the
// inverse.
void renSetTranslucentStates(void);
// A command of no distance limit: opaque (0x30000) when the colour's alpha
// is 0xFF, else with the translucent commands, far first.
CRenderableRenCmd *renCollectByColor(CRenderable *pre, COLOR col);

class CPrimitiveRenderable : public CRenderable {
public:
  MD_DECLARE_TYPE()
  CPrimitiveDesc re_pdPrimitive;
  COLOR re_colColor = 0xFFC87878;
  BOOL re_bDoubleSided = FALSE;

  Box3f GetLocalBox(void) override;
  void Collect(void) override;
  void Render(CRenderableRenCmd *prc) override;
  BOOL TestRay(void) override;
};

// Shown only with editor models.
class CEditorPrimitiveRenderable : public CPrimitiveRenderable {
public:
  MD_DECLARE_TYPE()
  void Collect(void) override;
  BOOL TestRay(void) override;
};

// An extruded ring sector, for editors.
class CPieSliceRenderable : public CRenderable {
public:
  MD_DECLARE_TYPE()
  FLOAT re_fRMin = 0.0f;
  FLOAT re_fRMax = 1.0f;
  FLOAT re_fStartAngle = 0.0f;  // degrees
  FLOAT re_fEndAngle = 360.0f;
  FLOAT re_fHeight = 1.0f;
  COLOR re_colColor = 0x190000FF;

  Box3f GetLocalBox(void) override;
  void Collect(void) override;
  void Render(CRenderableRenCmd *prc) override;
  BOOL TestRay(void) override;
};

// A textured rectangle in the renderable's x-y plane.
class CBillboardRenderable : public CRenderable {
public:
  MD_DECLARE_TYPE()
  Ptr<CTexture> re_ptxTexture;
  COLOR re_colColor = 0x00C87878;
  FLOAT re_fSizeX = 1.0f;
  FLOAT re_fSizeY = 1.0f;

  Box3f GetLocalBox(void) override;
  void Collect(void) override;
  void Render(CRenderableRenCmd *prc) override;
  BOOL TestRay(void) override;
};
