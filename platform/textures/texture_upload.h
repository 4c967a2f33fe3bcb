#pragma once
// Texture upload and binding: the graphics API's texture of a texture
// resource, shrunk and converted by the quality, size and base-mip settings;
// uploading every texture again; binding to a texture unit.

#include "platform/gfx/gfx_types.h"
#include "platform/textures/texture.h"

// After the graphics API started: every listed texture gets its API object,
// with a progress bar when there are many.
void texUploadAllTextures(void);
// Before the graphics API stops: every texture forgets its API object.
void texReleaseAllTextures(void);
// Releases every listed texture's API object, then uploads them all again.
void texReloadTextures(void);
// Binds a texture to a unit with its wrap modes, the current filter,
// anisotropy, LOD bias and border colour; a null texture does nothing.
void gfxSetTexture(INDEX iUnit, CTexture *ptex, INDEX iHint);
// Normalises the filtering settings (after every present) and answers the
// current filter less 200.
INDEX texNormalizeFiltering(void);

// The API format by quality row (0 as stored, 1 16-bit, 2 32-bit, 3
// compressed) and storage format.
GfxColorFormat texGetUploadFormat(INDEX iQuality, TexFormat eFormat);
// The same, as a storage format.
TexFormat texGetUploadTexFormat(INDEX iQuality, TexFormat eFormat);
// The storage format of an API format; TXF_NONE for one that has none.
TexFormat texFormatOfAPIFormat(GfxColorFormat eFormat);
// Top levels to skip: up to ctBaseMip for large textures that are not
// constant, then as many as the budget of (2^iSizeExponent)² pixels and the
// largest dimension ask.
INDEX texGetDownscaleCount(CTexture *ptex, INDEX ctBaseMip, INDEX iSizeExponent, INDEX iLargest);
INDEX texCountHalvings(SQUAD sqBudget, INDEX iLargest, PIX pixWidth, PIX pixHeight, PIX pixDepth);
// Copies a chain (times 6 for a cube) tinting every level below the top by
// its level, for seeing which level is drawn.
void texColorizeMipmaps(const void *pvSource, void *pvDestination, PIX pixWidth, PIX pixHeight, BOOL bCube,
                        GfxColorFormat eFormat);
// Creates a task that uploads the texture on the main thread (at once when
// called there).
void texQueueUpload(CTexture *ptex);

// The filter texture bindings use; GFX_BILINEAR_BILINEAR_NEAREST until the
// settings are first normalised.
extern GfxTexFilter tex_eCurrentFilter;

// Filter digits: hundreds the magnification filter (0 as the tens, 1
// nearest, 2 bilinear), tens the minification filter, units the mipmap
// filter (0 none, 1 nearest, 2 linear).
extern INDEX tex_iFiltering;
extern INDEX tex_iAnisotropy;
extern FLOAT tex_fLODBias;
// Quality rows 0..3, size exponents 5..15, skipped top levels 0..4; the
// lmp_ ones apply to light maps.
extern INDEX tex_iQuality;
extern INDEX lmp_iQuality;
extern INDEX tex_iMaxSize;
extern INDEX lmp_iMaxSize;
extern INDEX tex_iBaseMip;
extern INDEX lmp_iBaseMip;
extern BOOL lmp_bAllowAnisotropy;
extern BOOL tex_bColorizeMipmaps;
extern INDEX tex_iReportAnomalies;
extern FLOAT tex_fLowCoverageThreshold;
