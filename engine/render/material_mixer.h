#pragma once
// Material components and mixers: the materials a surface may gather, by
// priority, into one result preset.

#include "core/containers/static_stack_array.h"
#include "core/objects/ptr.h"
#include "core/types.h"
#include "engine/render/shader_preset.h"

class CMaterialComponent {
public:
  BOOL mc_bResetMixer = TRUE;
  INDEX mc_iPriority = 100;
  INDEX mc_iUniqueID;  // tells components apart; taken from the clock
  Ptr<CShaderPreset> mc_pspMaterial;

  CMaterialComponent(void);
};

// Components are kept as data; nothing combines them yet.
class CMaterialMixer {
public:
  BOOL mm_bCached = FALSE;
  BOOL mm_bCombineResult = FALSE;
  BOOL mm_bOpaqueMaterial = TRUE;
  Ptr<CShaderPreset> mm_pspResult;
  CStaticStackArray<CMaterialComponent> mm_amcComponents;

  CMaterialMixer(void);
};
