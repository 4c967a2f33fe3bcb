#include "platform/gfx/simple_shaders.h"

GfuSimpleShader gfx_eSimpleShader = GFU_SHD_POS;
COLOR gfx_colCurrent = 0;

// Neutral until the simple shaders exist.
void gfxCreateSimpleShaders(void) {}

// Neutral until the simple shaders exist.
void gfxDeleteSimpleShaders(void) {}
