#pragma once
// The texture oven: a shader modifier that fills a texture procedurally for
// every model instance before it is drawn, through its baker, and binds the
// texture and the UV map it covers as shader arguments.

#include "engine/render/shader_arg_values.h"
#include "engine/render/shader_modifier.h"
#include "engine/render/texture_baker.h"

class CTextureOvenShaderModifier : public CShaderModifier {
public:
  MD_DECLARE_TYPE()
  CShaderArgValTexture sm_valTex;
  IDENT sm_idDstTex;
  CShaderArgValUVMap sm_valMap;
  IDENT sm_idDstMap;
  CTextureBaker *sm_ptbBaker = nullptr;  // owned

  CTextureOvenShaderModifier(void) = default;
  ~CTextureOvenShaderModifier() override;
  void CopyFrom(const CShaderModifier &sm) override;
  CShaderModifier *Clone(void) const override;
  void Apply(void) override;
  // Bakes the texture for the instance; nothing caches the result.
  void UpdateInstance(CModelInstance *pmi, const Matrix34f &mPlacement) override;
};
