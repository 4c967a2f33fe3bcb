#pragma once
// Shader presets: the materials of surfaces. A preset lists per platform a
// shader with its own argument block, and refers to the physical material
// attributes.

#include "core/containers/static_array.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "engine/render/material_attributes.h"
#include "engine/render/shader.h"

class CShaderConfig {
public:
  Ptr<CShader> sc_pshShader;
  CShaderArgs *sc_pspParams = nullptr;                      // owned
  EPlatform sc_plaPlatform = EPlatform(PLA_PC | PLA_XBOX);  // every platform

  CShaderConfig(void) = default;
  // A copy has an argument block of its own.
  CShaderConfig(const CShaderConfig &sc);
  CShaderConfig(CShaderConfig &&sc) noexcept;
  CShaderConfig &operator=(const CShaderConfig &sc);
  CShaderConfig &operator=(CShaderConfig &&sc) noexcept;
  ~CShaderConfig();
};

class CShaderPreset : public CResource {
public:
  MD_DECLARE_TYPE()
  CStaticArray<CShaderConfig> sc_ascShaderConfigs;
  Ptr<CMaterialAttributes> mtr_pmaAttributes;
  INDEX mtr_iMaxBoneMatrices = 0;

  // Removes, keeping the order, every configuration made for none of the
  // platforms of the mask.
  void PrepareForPlatforms(INDEX iPlatformMask);
  void Finalize(INDEX iPlatformMask, const CString &strFileName) override;
};

// A new block of the same class holding a copy of the values; null for null.
CShaderArgs *shaCloneArgs(const CShaderArgs *psa);
