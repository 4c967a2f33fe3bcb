/*
 * Implements the argument blocks and the shader for the shader tests, and registers their types.
 * Each block copies its own members after those of its base, and the shader owns a default and a
 * scratch block of the derived class.
 */
#include "tests/engine/render/shader_test_support.h"

#include "core/memory/memory.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "tests/engine/render/render_test_support.h"

// The cast is unchecked, so sa must be a CTestShaderArgs or derived from it.
void CTestShaderArgs::CopyFrom(const CShaderArgs &sa) {
  const CTestShaderArgs &tsa = static_cast<const CTestShaderArgs &>(sa);
  tsa_savfAlpha.CopyFrom(tsa.tsa_savfAlpha);
  tsa_savcTint.CopyFrom(tsa.tsa_savcTint);
}

void CTestDerivedShaderArgs::CopyFrom(const CShaderArgs &sa) {
  CTestShaderArgs::CopyFrom(sa);
  tdsa_savslPasses.CopyFrom(static_cast<const CTestDerivedShaderArgs &>(sa).tdsa_savslPasses);
}

CTestShader::CTestShader(void) {
  // Both blocks share one class, so defaults can be copied into scratch member by member.
  sh_psaDefault = new (mdGetType<CTestDerivedShaderArgs>()) CTestDerivedShaderArgs;
  sh_psaScratch = new (mdGetType<CTestDerivedShaderArgs>()) CTestDerivedShaderArgs;
}

CTestShader::~CTestShader() {
  memDeleteObject(sh_psaDefault);
  memDeleteObject(sh_psaScratch);
}

// The name must match the string given to mdProcessModuleDeclarations below.
MD_DECLARATIONS(RenderTest) {
  MD_CLASS(CTestShaderArgs, CShaderArgs, 1)
    MD_MEMBER(CShaderArgValFLOAT, tsa_savfAlpha, 1, 0)
    MD_MEMBER(CShaderArgValCOLOR, tsa_savcTint, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CTestDerivedShaderArgs, CTestShaderArgs, 1)
    MD_MEMBER(CShaderArgValSLONG, tdsa_savslPasses, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CTestForeignShaderArgs, CShaderArgs, 1)
    MD_MEMBER(CShaderArgValFLOAT, tsa_savfAlpha, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CTestShader, CShader, 1)
  MD_END_CLASS()
}

void RegisterShaderTestTypes(void) {
  static bool bDone = false;
  if (bDone) return;
  // Makes later calls return early, so each fixture set-up may call this.
  bDone = true;
  RegisterRenderTestTypes();
  mdProcessModuleDeclarations("RenderTest");
  mdUpdateDataTypes();
}
