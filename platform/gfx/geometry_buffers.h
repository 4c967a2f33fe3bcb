#pragma once
// Geometry buffers addressed by 1-based handles (0 = none): vertex and
// index data either held by the graphics API or kept in system memory.

#include "platform/gfx/gfx_types.h"

// A buffer of the type byte's kind holding a copy of the data; 0 when the
// length is 0 or less.
ULONG gfxCreateBuffer(SLONG slLength, UBYTE ubType, const void *pvData);
// The same with the index bit of 16-bit (GFX_UWORD) or 32-bit indices.
ULONG gfxCreateIndexBuffer(SLONG slLength, GfxBufferType eType, GfxUsageType eIndexType, const void *pvData);
void gfxReleaseBuffer(ULONG ulHandle);
// Frees the table's storage; at graphics shut-down.
void gfxFreeBufferTable(void);
