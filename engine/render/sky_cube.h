#pragma once
// A six-sided sky cube around the renderable's origin: y is up, north is -z,
// west is -x. The sides may reach below the horizon by a factor of the half
// size; a cube with a ceiling but no floor leaves the floor out.

#include "core/color/color.h"
#include "core/objects/ptr.h"
#include "engine/render/renderable.h"
#include "platform/textures/texture.h"

class CCubeRenderable : public CRenderable {
public:
  MD_DECLARE_TYPE()
  FLOAT re_fSize = 1.0f;
  FLOAT re_fBelowHorizon = 1.0f;
  COLOR re_colModulate = 0x00FFFFFF;
  Ptr<CTexture> re_ptxN, re_ptxW, re_ptxS, re_ptxE, re_ptxF, re_ptxC;

  // The quads in drawing order.
  enum Face { CRF_NORTH, CRF_SOUTH, CRF_WEST, CRF_EAST, CRF_CEILING, CRF_FLOOR, CRF_COUNT };

  Box3f GetLocalBox(void) override;
  void Collect(void) override;
  void Render(CRenderableRenCmd *prc) override;
  // Where the ray leaves the cube, so that a ray from inside hits its walls.
  BOOL TestRay(void) override;

  // The texture a face is drawn with: its own, else the default texture;
  // null for a floor left out under a ceiling.
  CTexture *GetFaceTexture(Face eFace);
  // The 24 vertices: positions (three floats) and texture coordinates (two).
  void MakeVertices(FLOAT afPositions[24 * 3], FLOAT afUVs[24 * 2]);
};

// The texture drawn where one is missing, made on first use.
CTexture *renGetDefaultTexture(void);
