#pragma once
// The graphics API's texture objects in memory: formats, the texture table
// and the texture units.

#include "platform/gfx/gfx_types.h"

// A cube texture of the given size whose texels hold the direction they
// face; 0 when the API makes no cube textures.
ULONG gfxMakeNormalizationCubeMap(INDEX iSize);
// Frees the texture table; at graphics shut-down.
void gfxFreeTextureTable(void);
