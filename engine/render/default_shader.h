#pragma once
// The engine's built-in shader: up to four passes (solid and wireframe on
// front and back faces), each in a colour of its own, optionally textured
// through a UV map, coloured by a vertex-colour stream and lit by the current
// object's spherical harmonics. One instance lives as resource 1001
// "Default" of the engine module while the "DefaultShader" service runs.

#include "engine/render/default_shader_args.h"
#include "engine/render/shader.h"

class CDefaultShader : public CShader {
public:
  MD_DECLARE_TYPE()
  // Every default shader shares one default and one scratch block.
  CDefaultShader(void);
  // The passes drawn; -1 when no colour has alpha, or for a block of another
  // class; 0 when the API has no programs for it.
  SLONG Execute(CShaderArgs *psa) override;
  void CreatePrograms(void) override;
  void DeletePrograms(void) override;
  void FillShaderState(CShaderArgs *psa, GfxShaderState *pss) override;
};

// The program texts: vertex programs unlit and lit, and the pixel program.
extern const char *const sha_strDefaultVertexProgram;
extern const char *const sha_strDefaultLitVertexProgram;
extern const char *const sha_strDefaultPixelProgram;

// Start and stop of the "DefaultShader" service.
void shaStartDefaultShader(void);
void shaStopDefaultShader(void);
