#pragma once
// The lock of the process-wide list of live vertex buffers
// (gfxGetVertexBufferList). Buffers are made and ended on the loader thread
// as well: the list is read and changed under this mutex only, and a walk of
// the list takes one entry at a time, working on the buffer with the mutex
// let go.

#include <mutex>

#include "core/types.h"

class CVertexBuffer;

std::mutex &gfxGetVertexBufferListMutex(void);
// The listed buffer at the index, taken under the mutex; null past the end.
CVertexBuffer *gfxGetListedVertexBuffer(INDEX i);
