#pragma once
// The software graphics back end (API 3): a built-in module whose start-up
// fills the graphics API table with slots that keep the render state, hold
// textures and canvases in engine memory, draw through the software
// rasterizer and present each frame into its window.

#include "core/types.h"

class CDynamicModuleFile;

// Fills the whole graphics API table; found as the static symbol
// "gfxStartupAPI" once "Bin/GfxSWR.module" is loaded.
void gfxStartupAPI(void);
// The module's start-up (puts its beacon into the module file) and clean-up.
void GfxSWR_Startup_t(CDynamicModuleFile *pdmf);
void GfxSWR_Cleanup(CDynamicModuleFile *pdmf);

// Render states with these set are never switched on.
extern BOOL gfx_bNoAlphaTesting;
extern BOOL gfx_bNoAlphaBlending;

// The two index tables of a context: the sequence 0, 1, 2, ... and two
// triangles per quad; 65532 entries each, null without a context.
extern UWORD *swr_puwSequence;
extern UWORD *swr_puwQuads;
constexpr INDEX SWR_INDEX_TABLE_SIZE = 65532;
