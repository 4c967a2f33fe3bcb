#pragma once
// The simple shaders: fixed program pairs for untextured and textured
// drawing, with the current colour. The software rasterizer reads the
// selected shader as its kind and the current colour directly.

#include "platform/gfx/gfx_types.h"

enum GfuSimpleShader : SLONG {
  GFU_SHD_POS = 0,
  GFU_SHD_POS_COL = 1,
  GFU_SHD_POS_TEX = 2,
  GFU_SHD_POS_TEX_COL = 3,
};

// As the caller selected it, before the rectangle-texture adjustment.
extern GfuSimpleShader gfx_eSimpleShader;
// 0xAARRGGBB; 0 at start.
extern COLOR gfx_colCurrent;

// Vertex array slots the simple shaders read.
enum GfuSimpleShaderInput : SLONG {
  GFU_SSI_POS = 0,
  GFU_SSI_NOR = 1,
  GFU_SSI_TEX = 2,
  GFU_SSI_COL = 3,
};

// Program-table handles of the six pairs (vertex, pixel): the four shaders,
// then the two textured ones for rectangle textures.
extern INDEX gfx_aaiSimpleShaderPrograms[6][2];

// At graphics start-up and shut-down.
void gfxCreateSimpleShaders(void);
void gfxDeleteSimpleShaders(void);
// Selects the shader (its rectangle-texture pair for a texture that is not
// a power of two where the API needs it) and loads its matrix constants.
void gfuSetSimpleShader(GfuSimpleShader eShader);
// The current colour, also as the pixel programs' c0.
void gfuSetColor(COLOR col);
