#pragma once
// The built-in shader's argument block, and the shader and arguments the
// graphics library draws with when a draw comes without a shader of its own.

#include "core/objects/ptr.h"
#include "engine/render/shader.h"
#include "engine/render/shader_arg_values.h"

// Up to four passes (solid and wireframe, front and back faces), each drawn
// when its colour's alpha is not 0. The values are plain members on purpose:
// no shader modifier can reach them.
class CDefaultShaderArgs : public CShaderArgs {
public:
  MD_DECLARE_TYPE()
  CShaderArgValCOLOR dsa_savcFrontWire;
  CShaderArgValCOLOR dsa_savcFrontFill;
  CShaderArgValCOLOR dsa_savcBackWire;
  CShaderArgValCOLOR dsa_savcBackFill;
  CShaderArgValBOOL dsa_savbUnlit;  // 0: the surface is lit
  CShaderArgValColorMap dsa_savColorMap;
  CShaderArgValTexture dsa_savTexture;
  CShaderArgValUVMap dsa_savUVMap;
  CShaderArgValFLOAT dsa_savfStretchU;
  CShaderArgValFLOAT dsa_savfStretchV;
  CShaderArgValFLOAT dsa_savfOffset;
  CShaderArgValFLOAT dsa_savfExtra;  // stored and copied, never read

  CDefaultShaderArgs(void);
  void CopyFrom(const CShaderArgs &sa) override;
};

// Empty until the default shader's service starts; the module resource keeps
// the shader alive while it runs.
extern Ptr<CShader> sha_pshDefaultShader;
extern CDefaultShaderArgs *sha_pdsaDefaultArgs;
