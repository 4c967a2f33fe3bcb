#pragma once
// The lock of the process-wide list of live textures (texGetTextureList).
// Textures are made and ended on the loader thread as well: the list is read
// and changed under this mutex only. A walk of the list (texWalkTextures)
// works on one texture at a time with the mutex let go and the texture
// pinned; a texture leaves the list first thing in the destructor of its own
// class (texUnlistTexture), waiting there while a walk works on it.

#include <mutex>

#include "core/types.h"

class CTexture;

std::mutex &texGetTextureListMutex(void);
// The listed texture at the index, taken under the mutex; null past the end.
CTexture *texGetListedTexture(INDEX i);
// Calls pfVisit with every texture listed when the walk starts and still
// listed at its turn, with the count visited before it and the count listed
// at the start; the texture is kept alive through the call, which runs under
// the resource stock's and the type registry's mutexes (taken first, in that
// order) and not under the list's. pfBetween (when not null) runs before
// each texture with no lock held.
void texWalkTextures(void (*pfVisit)(CTexture *ptex, INDEX iVisited, INDEX ctListed, void *pvData),
                     void (*pfBetween)(void *pvData), void *pvData);
// Takes the texture off the list, waiting while a walk works on it; first
// thing in the destructor of every texture class, so that no walk calls a
// texture whose destruction began. Does nothing for a texture not listed.
void texUnlistTexture(const CTexture *ptex);
