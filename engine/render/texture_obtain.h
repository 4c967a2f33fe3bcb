#pragma once
// Textures by file name, for code that names them instead of reaching them
// through metadata.

#include "core/objects/ptr.h"
#include "platform/textures/texture.h"

// The texture of the file (its resource of that name, or its default one
// when the name is empty) from the resource stock, loading the file when
// needed; a proxy is replaced by its target. Throws when the file cannot be
// loaded or holds no such texture.
Ptr<CTexture> texObtainTexture(const char *strFileName, const char *strResourceName);
