/*
 * Implements the recording shader and the scope that puts it in place for the shader-layer tests.
 * Each execution stores its argument block, the colours in it and the preset being rendered in a
 * list owned by the test, then returns a preset result. The scope saves the layer's globals,
 * registers the types, installs a recording shader as the default, and restores everything on
 * destruction. Types must be registered before a shader is created, because creation looks its
 * type up.
 */
#include "tests/platform/gfx/shader_test_shader.h"

#include "core/memory/memory.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "engine/render/view_settings.h"
#include "platform/gfx/shader_execution.h"
#include "platform/gfx/shader_streams.h"
#include "tests/platform/gfx/gfx_test_types.h"

// The shader owns both blocks and its destructor frees them. They are separate objects, so a test
// can tell by address which one was used.
CRecordingShader::CRecordingShader(void) {
  sh_psaDefault = new (mdGetType<CDefaultShaderArgs>()) CDefaultShaderArgs;
  sh_psaScratch = new (mdGetType<CDefaultShaderArgs>()) CDefaultShaderArgs;
}

CRecordingShader::~CRecordingShader() {
  memDeleteObject(sh_psaDefault);
  memDeleteObject(sh_psaScratch);
}

SLONG CRecordingShader::Execute(CShaderArgs *psa) {
  // The values follow the field order of ShaderRun. Colours stay 0 unless the arguments turn out
  // to be a CDefaultShaderArgs.
  ShaderRun sr = {this, psa, 0, 0, 0, 0, FALSE, shaGetRenderedPreset()};
  // Gives null both for null arguments and for blocks of another type, so such runs are still
  // recorded.
  CDefaultShaderArgs *pdsa = dynamic_cast<CDefaultShaderArgs *>(psa);
  if (pdsa != nullptr) {
    sr.sr_colFrontWire = pdsa->dsa_savcFrontWire.value;
    sr.sr_colFrontFill = pdsa->dsa_savcFrontFill.value;
    sr.sr_colBackWire = pdsa->dsa_savcBackWire.value;
    sr.sr_colBackFill = pdsa->dsa_savcBackFill.value;
    sr.sr_bUnlit = pdsa->dsa_savbUnlit.value;
  }
  // The list is optional; without one the shader just returns its result.
  if (rs_paRuns != nullptr) rs_paRuns->push_back(sr);
  return rs_slResult;
}

void CRecordingShader::CreatePrograms(void) { rs_ctCreated++; }
void CRecordingShader::DeletePrograms(void) { rs_ctDeleted++; }

void CRecordingShader::FillShaderState(CShaderArgs *psa, GfxShaderState *pss) {
  rs_psaLastState = psa;
  *pss = rs_ssState;
}

MD_DECLARATIONS(GfxShaderTest) {
  MD_CLASS(CRecordingShader, CShader, 1)
  MD_END_CLASS()
}

void RegisterShaderLayerTestTypes(void) {
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  // The types this module builds on come first, then its own declarations, and the last call links
  // the new ones in.
  RegisterGfxTestTypes();
  mdProcessModuleDeclarations("GfxShaderTest");
  mdUpdateDataTypes();
}

CRecordingShader *NewRecordingShader(std::vector<ShaderRun> *paRuns, SLONG slResult) {
  CRecordingShader *psh = new (mdGetType<CRecordingShader>()) CRecordingShader;
  psh->rs_paRuns = paRuns;
  psh->rs_slResult = slResult;
  return psh;
}

ScopedShaderLayer::ScopedShaderLayer(void)
    : ssl_pshKeptDefault(sha_pshDefaultShader),
      ssl_pdsaKeptDefault(sha_pdsaDefaultArgs),
      ssl_gsKept(gfx_gsStatus),
      ssl_iKeptMode(sha_iRenderingMode),
      ssl_bKeptOverlay(sha_bWireOverlay),
      ssl_ctKeptMax(sha_ctMaxPrimitives),
      ssl_bKeptFog(efx_bFog) {
  // The initialisers above have saved the globals by now; from here on they are changed.
  // Registration comes first because NewRecordingShader needs the type.
  RegisterShaderLayerTestTypes();
  ssl_pshDefault = NewRecordingShader(&ssl_aRuns);
  sha_pshDefaultShader = ssl_pshDefault;
  sha_pdsaDefaultArgs = &ssl_dsaDefault;
  shaClearInputStreams();
}

// Runs before the members are destroyed, so the globals let go of ssl_dsaDefault while it still
// exists, and the fake API is still in place for the calls made here.
ScopedShaderLayer::~ScopedShaderLayer(void) {
  shaSetOverrideShader(nullptr, nullptr);
  shaClearInputStreams();
  shaSetBoneMatrices(nullptr, 0, 2);
  sha_ctMeshSurfaces = 1;
  // The range must not be all zero, because shaSetFog would then keep the one a test left behind.
  shaSetFog(0, 88888.0f, 99999.0f);
  shaDisableFog();
  sha_pshDefaultShader = ssl_pshKeptDefault;
  sha_pdsaDefaultArgs = ssl_pdsaKeptDefault;
  gfx_gsStatus = ssl_gsKept;
  sha_iRenderingMode = ssl_iKeptMode;
  sha_bWireOverlay = ssl_bKeptOverlay;
  sha_ctMaxPrimitives = ssl_ctKeptMax;
  efx_bFog = ssl_bKeptFog;
}
