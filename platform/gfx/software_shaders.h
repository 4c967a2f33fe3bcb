#pragma once
// The two shaders that run on the software rasterizer for the light and
// shadow bakers, which force them on every draw as the override shader: the
// depth shader renders shadow casters into the depth buffer seen from a
// light; the inverse shader renders a mesh into the space of its light-map
// UVs so that the baker's pixel function lights each light-map texel from
// the mesh's position and normal there.

#include "core/math/matrix.h"
#include "core/objects/ptr.h"
#include "engine/render/shader.h"
#include "engine/render/shader_arg_values.h"

class CInverseShaderArgsSWR : public CShaderArgs {
public:
  MD_DECLARE_TYPE()
  CShaderArgValUVMap sp_idUVMap;  // the stream holding the light-map UVs

  void CopyFrom(const CShaderArgs &sa) override;
};

class CInverseShaderSWR : public CShader {
public:
  MD_DECLARE_TYPE()
  CInverseShaderSWR(void);
  // 1 when drawn, -1 when there is nothing to draw.
  SLONG Execute(CShaderArgs *psa) override;
  void CreatePrograms(void) override;
  void DeletePrograms(void) override;
  void FillShaderState(CShaderArgs *psa, GfxShaderState *pss) override;
};

// Reads the preset being rendered through the override, not its arguments.
class CDepthShaderSWR : public CShader {
public:
  MD_DECLARE_TYPE()
  CDepthShaderSWR(void);
  SLONG Execute(CShaderArgs *psa) override;
  void CreatePrograms(void) override;
  void DeletePrograms(void) override;
  void FillShaderState(CShaderArgs *psa, GfxShaderState *pss) override;
};

// The light the bakers render from; both shaders read it.
extern Matrix34f swr_mLightView;
extern Matrix44f swr_mLightProjection;

// The shared shaders and the inverse shader's arguments, made while their
// services run.
extern Ptr<CInverseShaderSWR> swr_pshInverseShader;
extern CInverseShaderArgsSWR *swr_pisaInverseArgs;
extern Ptr<CDepthShaderSWR> swr_pshDepthShader;

// Draws indexed triangles into the depth buffer from the light. With a mask
// texture and UVs only texels of alpha 128 and more cast.
void swrRenderDepth(INDEX ctTriangles, INDEX ctVertices, const void *pvIndices, BOOL b16BitIndices,
                    const Matrix34f &mModel, BOOL bOneSided, const FLOAT *pfPositions, SLONG slPositionsSize,
                    const ULONG *pulMask, PIX pixMaskWidth, PIX pixMaskHeight, const FLOAT *pfMaskUVs,
                    SLONG slMaskUVsSize);

// Start and stop of the "InverseRendering" and "DepthRendering" services.
void swrStartInverseRendering(void);
void swrStopInverseRendering(void);
void swrStartDepthRendering(void);
void swrStopDepthRendering(void);
