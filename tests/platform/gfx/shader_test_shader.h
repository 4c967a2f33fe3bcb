#pragma once
// A shader for the shader-layer tests that records every execution with the
// colours it was given and reports a state the test sets; and a scope that
// installs one as the default shader with its own default arguments and
// puts every setting of the shader layer back afterwards.

#include <vector>

#include "engine/render/default_shader_args.h"
#include "engine/render/shader.h"
#include "engine/render/shader_preset.h"
#include "platform/gfx/shader_state.h"
#include "tests/platform/gfx/fake_gfx_table.h"

struct ShaderRun {
  CShader *sr_psh;
  CShaderArgs *sr_psa;
  COLOR sr_colFrontWire;
  COLOR sr_colFrontFill;
  COLOR sr_colBackWire;
  COLOR sr_colBackFill;
  BOOL sr_bUnlit;
  CShaderPreset *sr_pspRendered;
};

class CRecordingShader : public CShader {
public:
  MD_DECLARE_TYPE()
  SLONG rs_slResult = 1;
  GfxShaderState rs_ssState;
  std::vector<ShaderRun> *rs_paRuns = nullptr;
  CShaderArgs *rs_psaLastState = nullptr;  // the block the last state came from

  CRecordingShader(void);
  ~CRecordingShader() override;
  SLONG Execute(CShaderArgs *psa) override;
  void CreatePrograms(void) override;
  void DeletePrograms(void) override;
  void FillShaderState(CShaderArgs *psa, GfxShaderState *pss) override;
  INDEX rs_ctCreated = 0;
  INDEX rs_ctDeleted = 0;
};

void RegisterShaderLayerTestTypes(void);

// A new recording shader (one reference held by the caller's pointer).
CRecordingShader *NewRecordingShader(std::vector<ShaderRun> *paRuns, SLONG slResult = 1);

class ScopedShaderLayer {
public:
  std::vector<ShaderRun> ssl_aRuns;
  CRecordingShader *ssl_pshDefault = nullptr;  // installed as the default shader
  CDefaultShaderArgs ssl_dsaDefault;

  ScopedShaderLayer(void);
  ~ScopedShaderLayer(void);
  ScopedShaderLayer(const ScopedShaderLayer &) = delete;
  ScopedShaderLayer &operator=(const ScopedShaderLayer &) = delete;

private:
  ScopedFakeGfxTable ssl_fake;
  Ptr<CShader> ssl_pshKeptDefault;
  CDefaultShaderArgs *ssl_pdsaKeptDefault;
  GfxStatusRecord ssl_gsKept;
  INDEX ssl_iKeptMode;
  BOOL ssl_bKeptOverlay;
  INDEX ssl_ctKeptMax;
  BOOL ssl_bKeptFog;
};
