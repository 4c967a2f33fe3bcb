#pragma once
// The shared random-noise texture and sampling the alpha of a texture.

#include "platform/textures/texture.h"

// The noise texture's file.
extern const char *const tex_strRandomNoiseFile;

// Loads the noise texture once; a failure is a warning and leaves none.
void texLoadRandomNoise(void);
// Lets go of the noise texture; the "Texture" service's stop.
void texReleaseRandomNoise(void);
// The noise texture, or null.
CTexture *texGetRandomNoise(void);
// The alpha (0..1) of the texel under (x, y) x scale, wrapped into the
// texture; the noise texture when none is given, 0 without pixels.
FLOAT texSampleNoise(FLOAT fX, FLOAT fY, INDEX iIgnored, FLOAT fScale, CTexture *ptex);
