#include "platform/gfx/vertex_buffers.h"

// Neutral until the vertex buffer resources exist.
void gfxUploadAllVertexBuffers(void) {}

// Neutral until the vertex buffer resources exist.
void gfxReleaseAllVertexBuffers(void) {}
