#pragma once
// Vertex buffer resources and their API copies.

// After the graphics API started: every listed buffer gets its API copy.
void gfxUploadAllVertexBuffers(void);
// Before the graphics API stops: every listed buffer reads its API copy
// back and releases it.
void gfxReleaseAllVertexBuffers(void);
