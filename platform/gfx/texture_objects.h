#pragma once
// The graphics API's texture objects in memory: the size rule of every
// pixel format, the table of texture records addressed by 1-based handles
// (0 = none), the texture units, and the software back end's texture slots
// that fill and read them. Every texture here holds 32-bit texels.

#include "core/containers/static_stack_array.h"
#include "platform/gfx/gfx_types.h"

// Flags of a record.
constexpr UBYTE GFX_TF_MIPMAPS = 2;
constexpr UBYTE GFX_TF_FLAG4 = 4;

// One texture, or one unit's sampler settings. The texels pointer makes it
// pointer-sized.
struct GfxTextureRecord {
  ULONG *tr_pulTexels = nullptr;  // the mip chain, level 0 first; null = free
  ULONG tr_ulBytes = 0;           // all levels
  COLOR tr_colBorder = 0;
  UWORD tr_uwReserved = 0;
  UWORD tr_uwWidth = 0;
  UWORD tr_uwHeight = 0;
  UWORD tr_uwDepth = 0;
  UBYTE tr_aubWrap[3] = {0, 0, 0};  // GfxTexWrap u, v, w
  UBYTE tr_ubFormat = 0;            // GfxColorFormat
  UBYTE tr_ubFilter = 0;            // GfxTexFilter
  UBYTE tr_ubAnisotropy = 0;
  UBYTE tr_ubBaseMip = 0;
  UBYTE tr_ubFlags = 0;
};
// Built in place and never destroyed: records of textures that are still
// alive when the process ends stay reachable to the end.
extern CStaticStackArray<GfxTextureRecord> &gfx_atrTextures;
// The four units' sampler records and the bound handles (units 0-3 used).
constexpr INDEX GFX_TEXTURE_UNITS = 4;
extern GfxTextureRecord gfx_atrUnits[GFX_TEXTURE_UNITS];
extern ULONG gfx_aulBoundTextures[16];
extern FLOAT gfx_afUnitLODBias[GFX_TEXTURE_UNITS];

// Bytes of that many pixels of a format.
SLONG gfxGetFormatSize(PIX pixWidth, PIX pixHeight, PIX pixDepth, GfxColorFormat eFormat);
ULONG gfxGetBoundTexture(INDEX iUnit);
// Zeros for a bad or free handle.
UBYTE gfxGetTextureFormat(ULONG ulHandle);
void gfxGetTextureSize(ULONG ulHandle, PIX &pixWidth, PIX &pixHeight, PIX &pixDepth);
void gfxGetTextureWrap(ULONG ulHandle, GfxTexWrap &eU, GfxTexWrap &eV, GfxTexWrap &eW);
BOOL gfxIsTextureNonPow2(ULONG ulHandle);
BOOL gfxTextureHasMipmaps(ULONG ulHandle);
BOOL gfxTextureFlag4(ULONG ulHandle);
// The record of a handle, null for a bad or free one.
const GfxTextureRecord *gfxGetTextureRecord(ULONG ulHandle);

// The software back end's slots. Sizes must be powers of two; a height of 0
// (a cube map) makes nothing.
ULONG swrCreateTexture(PIX pixWidth, PIX pixHeight, PIX pixDepth, BOOL bMipmaps, GfxColorFormat eFormat);
void swrDeleteTexture(ULONG ulHandle);
void swrBindTexture(INDEX iUnit, ULONG ulHandle);
// Fills levels first .. last from consecutive source levels; 32-bit and
// block formats are taken, others leave the level as it was.
void swrUploadTexture(ULONG ulHandle, const void *pvSource, GfxColorFormat eFormat, INDEX iFirstLevel, INDEX iLastLevel,
                      INDEX iFace, INDEX iLastFace);
void swrSetTextureWrap(INDEX iUnit, GfxTexWrap eU, GfxTexWrap eV, GfxTexWrap eW);
void swrSetTextureFilter(INDEX iUnit, GfxTexFilter eFilter, INDEX iAnisotropy, FLOAT fLODBias);
void swrSetTextureBorderColor(INDEX iUnit, COLOR col);
void swrSetTextureBaseMip(INDEX iUnit, INDEX iLevel);
// No unit bound, and the units' samplers at their defaults.
void swrResetTextureUnits(void);

// A software back end's texture made around texels handed over instead of
// copied: an RGBA8 top level of a power-of-two size, then its lower levels
// when it has mipmaps, in a block of the engine heap of at least sqBytes
// bytes, given as memFreeArray takes it (a plain block, or array storage
// whose charge was given back). The texture frees it. 0 when the current API
// keeps no such textures or refuses the size; the texels stay the caller's.
ULONG gfxCreateTextureAround(PIX pixWidth, PIX pixHeight, BOOL bMipmaps, ULONG *pulTexels, SQUAD sqBytes);

// A cube texture of the given size whose texels hold the direction they
// face; 0 when the API makes no cube textures.
ULONG gfxMakeNormalizationCubeMap(INDEX iSize);
// Builds the mip chain of the top level (at least 4 x 4) and has the API
// compress it into the destination.
void gfxUploadCompressed(const ULONG *pulPixels, void *pvDestination, PIX pixWidth, PIX pixHeight,
                         GfxColorFormat eFormat);
// Frees every texture and the table; at graphics shut-down.
void gfxFreeTextureTable(void);
