#pragma once
// The lock of the process-wide list of live textures (texGetTextureList).
// Textures are made and ended on the loader thread as well: the list is read
// and changed under this mutex only, and a walk of the list takes one entry
// at a time, working on the texture with the mutex let go.

#include <mutex>

#include "core/types.h"

class CTexture;

std::mutex &texGetTextureListMutex(void);
// The listed texture at the index, taken under the mutex; null past the end.
CTexture *texGetListedTexture(INDEX i);
