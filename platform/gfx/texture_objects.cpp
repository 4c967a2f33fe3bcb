#include "platform/gfx/texture_objects.h"

// Neutral until the texture objects exist.
ULONG gfxMakeNormalizationCubeMap(INDEX) { return 0; }

// Neutral until the texture objects exist.
void gfxFreeTextureTable(void) {}

// Neutral until the texture objects exist.
void gfxUploadCompressed(const ULONG *, void *, PIX, PIX, GfxColorFormat) {}
