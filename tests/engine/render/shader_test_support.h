#pragma once
// Argument blocks and a shader for the shader and modifier-stack tests.

#include "engine/render/shader.h"

class CTestShaderArgs : public CShaderArgs {
public:
  MD_DECLARE_TYPE()
  CShaderArgValFLOAT tsa_savfAlpha;
  CShaderArgValCOLOR tsa_savcTint;
  void CopyFrom(const CShaderArgs &sa) override;
};

// Its arguments are reached through both classes.
class CTestDerivedShaderArgs : public CTestShaderArgs {
public:
  MD_DECLARE_TYPE()
  CShaderArgValSLONG tdsa_savslPasses;
  void CopyFrom(const CShaderArgs &sa) override;
};

class CTestForeignShaderArgs : public CShaderArgs {
public:
  MD_DECLARE_TYPE()
  CShaderArgValFLOAT tsa_savfAlpha;
};

class CTestShader : public CShader {
public:
  MD_DECLARE_TYPE()
  CTestShader(void);
  ~CTestShader() override;
  SLONG Execute(CShaderArgs *) override { return 1; }
  void CreatePrograms(void) override {}
  void DeletePrograms(void) override {}
  void FillShaderState(CShaderArgs *, GfxShaderState *) override {}
};

void RegisterShaderTestTypes(void);
