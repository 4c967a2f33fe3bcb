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

// At graphics start-up and shut-down.
void gfxCreateSimpleShaders(void);
void gfxDeleteSimpleShaders(void);
