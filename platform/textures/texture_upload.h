#pragma once
// Texture upload and binding.

#include "platform/gfx/gfx_types.h"

// After the graphics API started: every registered texture gets its API
// object.
void texUploadAllTextures(void);
// Before the graphics API stops: every texture forgets its API object.
void texReleaseAllTextures(void);
// Normalises the filtering settings (after every present) and answers the
// current filter less 200.
INDEX texNormalizeFiltering(void);

// The filter texture bindings use; GFX_BILINEAR_BILINEAR_NEAREST until the
// settings are first normalised.
extern GfxTexFilter tex_eCurrentFilter;

// Filter digits: hundreds the magnification filter (0 as the tens, 1
// nearest, 2 bilinear), tens the minification filter, units the mipmap
// filter (0 none, 1 nearest, 2 linear).
extern INDEX tex_iFiltering;
extern INDEX tex_iAnisotropy;
extern FLOAT tex_fLODBias;
