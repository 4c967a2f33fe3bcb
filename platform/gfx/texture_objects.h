#pragma once
// The graphics API's texture objects in memory: formats, the texture table
// and the texture units.

#include "platform/gfx/gfx_types.h"

// A cube texture of the given size whose texels hold the direction they
// face; 0 when the API makes no cube textures.
ULONG gfxMakeNormalizationCubeMap(INDEX iSize);
// Builds the mip chain of the top level (at least 4 x 4) and has the API
// compress it into the destination.
void gfxUploadCompressed(const ULONG *pulPixels, void *pvDestination, PIX pixWidth, PIX pixHeight,
                         GfxColorFormat eFormat);
// Frees the texture table; at graphics shut-down.
void gfxFreeTextureTable(void);
