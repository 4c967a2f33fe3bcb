/*
 * Holds the default shader's pointer and argument block, and sets and copies the block's values.
 * The two globals start empty and are filled and cleared by the default shader's service.
 */
#include "engine/render/default_shader_args.h"

#include "core/meta/types/declare.h"

Ptr<CShader> sha_pshDefaultShader;
CDefaultShaderArgs *sha_pdsaDefaultArgs = nullptr;

CDefaultShaderArgs::CDefaultShaderArgs(void) {
  // Out of the box a surface is unlit and gets two passes, a grey front fill under lighter front
  // lines; both back colours have alpha 0 and are skipped.
  dsa_savcFrontWire.value = 0xFFEEEEEE;
  dsa_savcFrontFill.value = 0xFFAAAAAA;
  dsa_savcBackWire.value = 0;
  dsa_savcBackFill.value = 0;
  dsa_savbUnlit.value = 1;
  dsa_savfStretchU.value = 1.0f;
  dsa_savfStretchV.value = 1.0f;
  dsa_savfOffset.value = 0.0f;
  dsa_savfExtra.value = 0.0f;
}

void CDefaultShaderArgs::CopyFrom(const CShaderArgs &sa) {
  // The cast is unchecked, so the source must be a CDefaultShaderArgs.
  const CDefaultShaderArgs &dsa = static_cast<const CDefaultShaderArgs &>(sa);
  dsa_savcFrontWire.CopyFrom(dsa.dsa_savcFrontWire);
  dsa_savcFrontFill.CopyFrom(dsa.dsa_savcFrontFill);
  dsa_savcBackWire.CopyFrom(dsa.dsa_savcBackWire);
  dsa_savcBackFill.CopyFrom(dsa.dsa_savcBackFill);
  dsa_savbUnlit.CopyFrom(dsa.dsa_savbUnlit);
  dsa_savColorMap.CopyFrom(dsa.dsa_savColorMap);
  dsa_savTexture.CopyFrom(dsa.dsa_savTexture);
  dsa_savUVMap.CopyFrom(dsa.dsa_savUVMap);
  dsa_savfStretchU.CopyFrom(dsa.dsa_savfStretchU);
  dsa_savfStretchV.CopyFrom(dsa.dsa_savfStretchV);
  dsa_savfOffset.CopyFrom(dsa.dsa_savfOffset);
  dsa_savfExtra.CopyFrom(dsa.dsa_savfExtra);
}

// No members are registered, so modifiers find no argument by name here.
MD_DECLARATIONS(Engine) {
  MD_CLASS(CDefaultShaderArgs, CShaderArgs, 1)
  MD_END_CLASS()
}
