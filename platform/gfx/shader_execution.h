#pragma once
// Running shaders: the override that the light and shadow bakers force on
// every draw, the shader state a shader reports, and rendering a mesh's
// preset (normally, or as one of the debug views of sha_iRenderingMode and
// sha_bWireOverlay).

#include "core/types.h"
#include "platform/gfx/shader_state.h"

class CShader;
class CShaderArgs;
class CShaderPreset;

// Until set to null, every execution runs this shader with these arguments.
void shaSetOverrideShader(CShader *psh, CShaderArgs *psa);
CShader *shaGetOverrideShader(void);
CShaderArgs *shaGetOverrideShaderArgs(void);
// The preset being rendered through the override; null at any other time.
CShaderPreset *shaGetRenderedPreset(void);

// Fills the record from the shader with the modifiers of the stack's top
// applied; a null shader leaves the record as the caller set it.
void GetShaderState(CShader *psh, CShaderArgs *psa, GfxShaderState *pss);
// Runs a shader (the override when one is set; the default shader for a
// null one) and answers its execute result: the passes drawn, -1 when there
// was nothing to draw, 0 when it could not draw. Without any shader to run:
// -1.
SLONG PrepareShaderParams(CShader *psh, CShaderArgs *psa);
// Renders the current streams with every configuration of the preset, or
// as the debug view; answers the executions counted as drawn.
SLONG shaRenderPreset(CShaderPreset *psp);
// Merges the states of the preset's configurations into the record.
void shaGetPresetState(CShaderPreset *psp, GfxShaderState *pss);
