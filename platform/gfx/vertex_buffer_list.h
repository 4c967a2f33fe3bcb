#pragma once
// The lock of the process-wide list of live vertex buffers
// (gfxGetVertexBufferList). Buffers are made and ended on the loader thread
// as well: the list is read and changed under this mutex only. The walks of
// the list work on one buffer at a time with the mutex let go and the buffer
// pinned; a buffer leaves the list first thing in its destructor, waiting
// there while a walk works on it (platform/gfx/listed_walk.h).

#include <mutex>

#include "core/types.h"

class CVertexBuffer;

std::mutex &gfxGetVertexBufferListMutex(void);
// The listed buffer at the index, taken under the mutex; null past the end.
CVertexBuffer *gfxGetListedVertexBuffer(INDEX i);
