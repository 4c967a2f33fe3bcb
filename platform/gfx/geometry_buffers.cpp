#include "platform/gfx/geometry_buffers.h"

// Neutral until the geometry buffer handles exist.
ULONG gfxCreateBuffer(SLONG, UBYTE, const void *) { return 0; }

// Neutral until the geometry buffer handles exist.
ULONG gfxCreateIndexBuffer(SLONG, GfxBufferType, GfxUsageType, const void *) { return 0; }

// Neutral until the geometry buffer handles exist.
void gfxReleaseBuffer(ULONG) {}

// Neutral until the geometry buffer handles exist.
void gfxFreeBufferTable(void) {}
