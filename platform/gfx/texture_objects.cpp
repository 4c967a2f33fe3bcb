/*
 * Keeps textures as 32-bit texel blocks in memory and implements the software back end's texture
 * calls on them. Creating one fills a record in a shared table and returns its index plus one;
 * uploading copies or decodes source levels into the record's chain; binding stores the handle and
 * gives the rasterizer the bare texel pointer. Because of that pointer, freeing a texture must
 * also detach it from the units. Zeroing of new texels is put off until a lookup or a partial
 * upload needs it. Sampler settings belong to the units, not to the textures.
 */
#include "platform/gfx/texture_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/memory/memory.h"
#include "engine/sound/yuv_convert.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/swr/rasterizer.h"
#include "platform/textures/dxt_decode.h"
#include "platform/textures/image_processing.h"

CStaticStackArray<GfxTextureRecord> &gfx_atrTextures = [] () -> CStaticStackArray<GfxTextureRecord> & {
  auto *pa = new (std::malloc(sizeof(CStaticStackArray<GfxTextureRecord>))) CStaticStackArray<GfxTextureRecord>;
  pa->SetGrowStep(16);
  return *pa;
}();
GfxTextureRecord gfx_atrUnits[GFX_TEXTURE_UNITS];
ULONG gfx_aulBoundTextures[16] = {};
FLOAT gfx_afUnitLODBias[GFX_TEXTURE_UNITS] = {};

namespace {
// A new texture's texels are cleared only when something looks at them
// before an upload has written them all: most textures are uploaded whole
// right after they are made.
constexpr UBYTE GFX_TF_UNCLEARED = 0x80;

// Finds a record without zeroing its texels, for callers that will overwrite or free them. Handle
// 1 is index 0, and a slot without texels counts as free.
GfxTextureRecord *UnclearedRecord(ULONG ulHandle) {
  if (ulHandle < 1 || ulHandle > ULONG(gfx_atrTextures.Count())) return nullptr;
  GfxTextureRecord &tr = gfx_atrTextures[INDEX(ulHandle - 1)];
  return tr.tr_pulTexels != nullptr ? &tr : nullptr;
}

void Clear(GfxTextureRecord *ptr) {
  if (!(ptr->tr_ubFlags & GFX_TF_UNCLEARED)) return;
  std::memset(ptr->tr_pulTexels, 0, ptr->tr_ulBytes);
  ptr->tr_ubFlags &= UBYTE(~GFX_TF_UNCLEARED);
}

// The lookup for everyone who may read the texels. Even a query for size or format goes through
// here, so asking between creation and the first upload costs the zeroing that upload might have
// spared.
GfxTextureRecord *Record(ULONG ulHandle) {
  GfxTextureRecord *ptr = UnclearedRecord(ulHandle);
  if (ptr != nullptr) Clear(ptr);
  return ptr;
}

BOOL IsPow2(SLONG sl) { return sl > 0 && (sl & (sl - 1)) == 0; }

// Gives -1 for 0 and 8 for 256.
INDEX HighestBit(ULONG ul) {
  INDEX i = -1;
  for (; ul != 0; ul >>= 1) i++;
  return i;
}

// Texels of levels 0 .. before the level, each max(w, 1) x max(h, 1),
// halving until both sides are 0.
SQUAD TexelsBefore(SLONG slWidth, SLONG slHeight, INDEX iLevel) {
  SQUAD ct = 0;
  for (INDEX i = 0; i < iLevel && (slWidth > 0 || slHeight > 0); i++) {
    ct += SQUAD(std::max<SLONG>(slWidth, 1)) * std::max<SLONG>(slHeight, 1);
    slWidth >>= 1;
    slHeight >>= 1;
  }
  return ct;
}

// Only units 0 and 1 reach the rasterizer. It is given the address of the texels, so this must run
// again whenever the bound handle changes or its texture goes away.
void ShowOnRasterizer(INDEX iUnit) {
  if (iUnit > 1) return;
  const GfxTextureRecord *ptr = Record(gfx_aulBoundTextures[iUnit]);
  if (ptr == nullptr) {
    rasSetTexture(iUnit, nullptr, 0, 0);
    return;
  }
  rasSetTexture(iUnit, ptr->tr_pulTexels, ptr->tr_uwWidth, ptr->tr_uwHeight);
}

// Handles are positions in the table, so only free records at the end can be dropped; those in the
// middle wait for AddRecord to reuse them. One record is kept even when it is free.
void ShrinkTable(void) {
  CStaticStackArray<GfxTextureRecord> &atr = gfx_atrTextures;
  while (atr.Count() > 1 && atr[atr.Count() - 1].tr_pulTexels == nullptr) atr.RemoveAt(atr.Count() - 1);
}
}  // namespace

SLONG gfxGetFormatSize(PIX pixWidth, PIX pixHeight, PIX pixDepth, GfxColorFormat eFormat) {
  const SLONG slPixels = pixWidth * pixHeight * pixDepth;
  // Block formats store whole 4 x 4 blocks, so shorter sides count as 4. A 2 x 2 level thus has 16
  // block texels: 8 bytes as GFX_RGBc, 16 in the other block formats.
  const SLONG slBlocks = std::max<PIX>(pixWidth, 4) * std::max<PIX>(pixHeight, 4) * pixDepth;
  switch (eFormat) {
    case GFX_RGB8:
    case GFX_RGBA8:
    case GFX_D32:
    case GFX_D24S8: return 4 * slPixels;
    case GFX_RGB5:
    case GFX_RGB5A1:
    case GFX_RGBA4:
    case GFX_LA8:
    case GFX_YUV:
    case GFX_D16: return 2 * slPixels;
    case GFX_L8:
    case GFX_A8: return slPixels;
    case GFX_RGBA16:
    case GFX_RGBA16F: return 8 * slPixels;
    case GFX_YV12: return 3 * slPixels / 2;
    case GFX_RGBc: return slBlocks / 2;
    case GFX_RGBcA:
    case GFX_RGBAc:
    case GFX_DMAIN: break;
  }
  return slBlocks;
}

ULONG gfxGetBoundTexture(INDEX iUnit) { return iUnit >= 0 && iUnit < 16 ? gfx_aulBoundTextures[iUnit] : 0; }

const GfxTextureRecord *gfxGetTextureRecord(ULONG ulHandle) { return Record(ulHandle); }

UBYTE gfxGetTextureFormat(ULONG ulHandle) {
  const GfxTextureRecord *ptr = Record(ulHandle);
  return ptr != nullptr ? ptr->tr_ubFormat : 0;
}

void gfxGetTextureSize(ULONG ulHandle, PIX &pixWidth, PIX &pixHeight, PIX &pixDepth) {
  const GfxTextureRecord *ptr = Record(ulHandle);
  pixWidth = ptr != nullptr ? ptr->tr_uwWidth : 0;
  pixHeight = ptr != nullptr ? ptr->tr_uwHeight : 0;
  pixDepth = ptr != nullptr ? ptr->tr_uwDepth : 0;
}

void gfxGetTextureWrap(ULONG ulHandle, GfxTexWrap &eU, GfxTexWrap &eV, GfxTexWrap &eW) {
  const GfxTextureRecord *ptr = Record(ulHandle);
  eU = GfxTexWrap(ptr != nullptr ? ptr->tr_aubWrap[0] : 0);
  eV = GfxTexWrap(ptr != nullptr ? ptr->tr_aubWrap[1] : 0);
  eW = GfxTexWrap(ptr != nullptr ? ptr->tr_aubWrap[2] : 0);
}

BOOL gfxIsTextureNonPow2(ULONG ulHandle) {
  const GfxTextureRecord *ptr = Record(ulHandle);
  if (ptr == nullptr) return FALSE;
  return !IsPow2(ptr->tr_uwWidth) || !IsPow2(ptr->tr_uwHeight) || !IsPow2(ptr->tr_uwDepth);
}

BOOL gfxTextureHasMipmaps(ULONG ulHandle) {
  const GfxTextureRecord *ptr = Record(ulHandle);
  return ptr != nullptr && (ptr->tr_ubFlags & GFX_TF_MIPMAPS) != 0;
}

BOOL gfxTextureFlag4(ULONG ulHandle) {
  const GfxTextureRecord *ptr = Record(ulHandle);
  return ptr != nullptr && (ptr->tr_ubFlags & GFX_TF_FLAG4) != 0;
}

namespace {
// Texels of a texture of that size and chain, 0 for a size the back end
// refuses.
SQUAD TexelsOf(PIX pixWidth, PIX pixHeight, BOOL bMipmaps) {
  // The record stores sides as 16-bit values, hence the limit of 0xFFFF. A height of 0 is no power
  // of two and fails here too.
  if (!IsPow2(pixWidth) || !IsPow2(pixHeight) || pixWidth > 0xFFFF || pixHeight > 0xFFFF) return 0;
  // 64 is more levels than such sides can have, so the sum covers the whole chain.
  const SQUAD ctTexels = bMipmaps ? TexelsBefore(pixWidth, pixHeight, 64) : SQUAD(pixWidth) * pixHeight;
  return ctTexels * 4 > 0x7FFFFFFF ? 0 : ctTexels;
}

ULONG AddRecord(PIX pixWidth, PIX pixHeight, BOOL bMipmaps, ULONG *pulTexels, SQUAD ctTexels, UBYTE ubFlags) {
  GfxTextureRecord tr;
  tr.tr_pulTexels = pulTexels;
  tr.tr_ulBytes = ULONG(ctTexels * 4);
  tr.tr_uwWidth = UWORD(pixWidth);
  tr.tr_uwHeight = UWORD(pixHeight);
  tr.tr_uwDepth = 1;
  std::fill(tr.tr_aubWrap, tr.tr_aubWrap + 3, UBYTE(GFX_REPEAT));
  tr.tr_ubFormat = UBYTE(GFX_RGBA8);
  tr.tr_ubFilter = UBYTE(gfx_eCurrentAPI == GFX_API_OGL ? GFX_BILINEAR_NEAREST_LINEAR : GFX_BILINEAR_BILINEAR_NEAREST);
  tr.tr_ubAnisotropy = 1;
  tr.tr_ubFlags = UBYTE((bMipmaps ? GFX_TF_MIPMAPS : 0) | ubFlags);
  CStaticStackArray<GfxTextureRecord> &atr = gfx_atrTextures;
  // The first free slot is taken, so a new texture can get the handle of a deleted one. Handles
  // kept after deletion may then name a different texture.
  for (INDEX i = 0; i < atr.Count(); i++) {
    if (atr[i].tr_pulTexels == nullptr) {
      atr[i] = tr;
      return ULONG(i + 1);
    }
  }
  atr.Push(tr);
  return ULONG(atr.Count());
}

// Texels are freed as memFreeArray frees: that takes the plain blocks made
// here as well as the array storage that a texture may have been handed.
void FreeTexels(ULONG *pulTexels) { memFreeArray(pulTexels); }
}  // namespace

ULONG swrCreateTexture(PIX pixWidth, PIX pixHeight, PIX, BOOL bMipmaps, GfxColorFormat) {
  const SQUAD ctTexels = TexelsOf(pixWidth, pixHeight, bMipmaps);
  if (ctTexels == 0) return 0;
  ULONG *pulTexels = static_cast<ULONG *>(memAllocate(size_t(ctTexels) * 4, nullptr));
  return AddRecord(pixWidth, pixHeight, bMipmaps, pulTexels, ctTexels, GFX_TF_UNCLEARED);
}

ULONG gfxCreateTextureAround(PIX pixWidth, PIX pixHeight, BOOL bMipmaps, ULONG *pulTexels, SQUAD sqBytes) {
  // Only the software back end's textures are texels of the engine heap.
  if (gfx_ftAPI.CreateTexture != &swrCreateTexture || pulTexels == nullptr) return 0;
  const SQUAD ctTexels = TexelsOf(pixWidth, pixHeight, bMipmaps);
  if (ctTexels == 0 || ctTexels * 4 > sqBytes) return 0;
  // No uncleared flag here: the texels handed over are already the picture, and zeroing them would
  // destroy it.
  return AddRecord(pixWidth, pixHeight, bMipmaps, pulTexels, ctTexels, 0);
}

void swrDeleteTexture(ULONG ulHandle) {
  // Looked up without clearing, since zeroing texels just before freeing them would be wasted
  // work.
  GfxTextureRecord *ptr = UnclearedRecord(ulHandle);
  if (ptr == nullptr) return;
  FreeTexels(ptr->tr_pulTexels);
  ptr->tr_pulTexels = nullptr;
  for (INDEX iUnit = 0; iUnit < GFX_TEXTURE_UNITS; iUnit++) {
    if (gfx_aulBoundTextures[iUnit] != ulHandle) continue;
    // The handle is zeroed first, so that ShowOnRasterizer finds no record and takes the freed
    // pointer away from the rasterizer. It also keeps the unit from picking up a later texture
    // that reuses the handle.
    gfx_aulBoundTextures[iUnit] = 0;
    ShowOnRasterizer(iUnit);
  }
  ShrinkTable();
}

void swrBindTexture(INDEX iUnit, ULONG ulHandle) {
  if (iUnit < 0 || iUnit >= 16) return;
  // The handle is stored unchecked; a bad or free one simply leaves the rasterizer's unit without
  // a texture. Binding a new texture to unit 0 or 1 before its upload zeroes its texels.
  gfx_aulBoundTextures[iUnit] = ulHandle;
  ShowOnRasterizer(iUnit);
}

void swrUploadTexture(ULONG ulHandle, const void *pvSource, GfxColorFormat eFormat, INDEX iFirstLevel, INDEX iLastLevel,
                      INDEX, INDEX) {
  GfxTextureRecord *ptr = UnclearedRecord(ulHandle);
  if (ptr == nullptr || pvSource == nullptr || iFirstLevel < 0) return;
  // Only a copy of 32-bit texels from the top level to the last one writes
  // every texel; anything else needs the cleared ones around it.
  if (ptr->tr_ubFlags & GFX_TF_UNCLEARED) {
    const BOOL bCopies = eFormat == GFX_RGB8 || eFormat == GFX_RGBA8;
    // The longer side decides the length of the chain: 256 x 64 with mipmaps has 8 + 1 = 9 levels.
    const INDEX ctLevels =
        (ptr->tr_ubFlags & GFX_TF_MIPMAPS) ? HighestBit(std::max(ptr->tr_uwWidth, ptr->tr_uwHeight)) + 1 : 1;
    if (bCopies && iFirstLevel == 0 && iLastLevel >= ctLevels - 1) {
      ptr->tr_ubFlags &= UBYTE(~GFX_TF_UNCLEARED);
    } else {
      Clear(ptr);
    }
  }
  const UBYTE *pubSource = static_cast<const UBYTE *>(pvSource);
  // The shift is capped at 31 because shifting a 32-bit value by its full width or more is
  // undefined.
  SLONG slW = SLONG(ptr->tr_uwWidth) >> std::min(iFirstLevel, 31);
  SLONG slH = SLONG(ptr->tr_uwHeight) >> std::min(iFirstLevel, 31);
  // Only the destination is moved to the first level; the source pointer already stands at that
  // level's data.
  ULONG *pulLevel = ptr->tr_pulTexels + TexelsBefore(ptr->tr_uwWidth, ptr->tr_uwHeight, iFirstLevel);
  for (INDEX iLevel = iFirstLevel; iLevel <= iLastLevel; iLevel++) {
    if (iLevel > 0 && !(ptr->tr_ubFlags & GFX_TF_MIPMAPS)) return;
    // Both sides have reached 0, so the chain is complete and a larger iLastLevel is harmless.
    // While one side is still above 0, the other counts as 1.
    if (slW == 0 && slH == 0) return;
    const SLONG w = std::max<SLONG>(slW, 1), h = std::max<SLONG>(slH, 1);
    switch (eFormat) {
      case GFX_RGB8:
      // GFX_RGB8 takes four bytes per pixel here as well, so both formats are plain copies.
      case GFX_RGBA8: std::memcpy(pulLevel, pubSource, size_t(w) * h * 4); break;
      case GFX_RGBc:
      case GFX_RGBcA:
      case GFX_RGBAc: imgDecodeDXT(pubSource, pulLevel, w, h, eFormat); break;
      case GFX_RGB5:
      case GFX_RGB5A1:
      case GFX_RGBA4:
      case GFX_LA8:
      case GFX_L8:
      case GFX_A8:
      case GFX_RGBA16:
      case GFX_RGBA16F:
      case GFX_YUV:
      case GFX_D16:
      case GFX_D32:
      case GFX_D24S8:
      case GFX_DMAIN:
        // Other sources leave the level as it was.
        break;
      case GFX_YV12: {
        // A stored YV12 level is the luma plane followed by the V and U
        // planes at half resolution in both directions. An odd-sized level
        // is stored smaller than its planes would need, so it is left as it
        // was rather than read past its end.
        const SLONG slChromaPitch = (w + 1) / 2;
        const SLONG slChromaSize = slChromaPitch * ((h + 1) / 2);
        // A 2 x 2 level needs 4 + 2 = 6 bytes and has 6. A 1 x 1 level would need 1 + 2 = 3 but
        // has only 3 / 2 = 1.
        if (SLONG(w) * h + 2 * slChromaSize > gfxGetFormatSize(w, h, 1, GFX_YV12)) break;
        MovieFramePlanes mfp;
        mfp.mfp_pubY = pubSource;
        mfp.mfp_pubV = pubSource + SLONG(w) * h;
        mfp.mfp_pubU = mfp.mfp_pubV + slChromaSize;
        mfp.mfp_slPitchY = w;
        mfp.mfp_slPitchChroma = slChromaPitch;
        movConvertYUVFrame(&mfp, pulLevel, w, h, GFX_YV12, GFX_RGB8);
        break;
      }
    }
    // The source moves on even when the format was not decoded, which keeps later levels lined up
    // with their data.
    pubSource += gfxGetFormatSize(w, h, 1, eFormat);
    pulLevel += SQUAD(w) * h;
    slW >>= 1;
    slH >>= 1;
  }
}

void swrSetTextureWrap(INDEX iUnit, GfxTexWrap eU, GfxTexWrap eV, GfxTexWrap eW) {
  if (iUnit < 0 || iUnit >= GFX_TEXTURE_UNITS) return;
  UBYTE *pub = gfx_atrUnits[iUnit].tr_aubWrap;
  pub[0] = UBYTE(eU);
  pub[1] = UBYTE(eV);
  pub[2] = UBYTE(eW);
}

void swrSetTextureFilter(INDEX iUnit, GfxTexFilter eFilter, INDEX iAnisotropy, FLOAT fLODBias) {
  if (iUnit < 0 || iUnit >= GFX_TEXTURE_UNITS) return;
  // The inner maximum keeps the upper bound at 1 or more even if the capability is 0, as
  // std::clamp requires bounds in order.
  iAnisotropy = std::clamp<INDEX>(iAnisotropy, 1, std::max<INDEX>(gfx_gcCapabilities.gc_iMaxAnisotropy, 1));
  const FLOAT fRange = gfx_gcCapabilities.gc_fLODBiasRange;
  if (fRange > 0.0f) {
    // Bias and range are cut to whole numbers first: a bias of -3.7 with a range of 2.5 becomes -3
    // and then -2. With a range of 0 the unit keeps its earlier bias.
    gfx_afUnitLODBias[iUnit] = std::clamp(std::trunc(fLODBias), std::trunc(-fRange), std::trunc(fRange));
  }
  gfx_atrUnits[iUnit].tr_ubFilter = UBYTE(eFilter);
  gfx_atrUnits[iUnit].tr_ubAnisotropy = UBYTE(std::min<INDEX>(iAnisotropy, 255));
}

void swrSetTextureBorderColor(INDEX iUnit, COLOR col) {
  if (iUnit >= 0 && iUnit < GFX_TEXTURE_UNITS) gfx_atrUnits[iUnit].tr_colBorder = col;
}

void swrSetTextureBaseMip(INDEX iUnit, INDEX iLevel) {
  if (iUnit >= 0 && iUnit < GFX_TEXTURE_UNITS) gfx_atrUnits[iUnit].tr_ubBaseMip = UBYTE(iLevel);
}

void swrResetTextureUnits(void) {
  // Must come before the loop, since ShowOnRasterizer reads these handles to detach the units.
  std::fill(gfx_aulBoundTextures, gfx_aulBoundTextures + 16, 0);
  for (INDEX iUnit = 0; iUnit < GFX_TEXTURE_UNITS; iUnit++) {
    gfx_atrUnits[iUnit].tr_ubFilter = UBYTE(GFX_BILINEAR_BILINEAR_NEAREST);
    gfx_atrUnits[iUnit].tr_ubAnisotropy = 1;
    ShowOnRasterizer(iUnit);
  }
}

ULONG gfxMakeNormalizationCubeMap(INDEX iSize) {
  // The height of 0 asks for a cube map. swrCreateTexture refuses that size, so with the software
  // back end the function ends at the next line.
  const ULONG ulHandle = gfx_ftAPI.CreateTexture(iSize, 0, 1, FALSE, GFX_RGBA8);
  if (ulHandle == 0) return 0;
  std::vector<ULONG> aulFace(size_t(iSize) * iSize);
  const FLOAT h = FLOAT(iSize / 2);
  for (INDEX iFace = 0; iFace < 6; iFace++) {
    for (INDEX r = 0; r < iSize; r++) {
      for (INDEX c = 0; c < iSize; c++) {
        // Offsets from the middle of the face run from -iSize / 2 up, so a size of 4 gives -2 to 1
        // with h = 2.
        const FLOAT s = FLOAT(c - iSize / 2), t = FLOAT(r - iSize / 2);
        const FLOAT aafDirections[6][3] = {{h, -t, -s}, {-h, -t, s}, {s, h, t}, {s, -h, -t}, {s, -t, h}, {-s, -t, -h}};
        const FLOAT *pf = aafDirections[iFace];
        const FLOAT fLength = std::sqrt(pf[0] * pf[0] + pf[1] * pf[1] + pf[2] * pf[2]);
        // The cap keeps the scale finite when the direction is zero. At size 1 all components are
        // 0, and 0 times infinity would give no number.
        const FLOAT fScale = std::min(1.0f / fLength, 3e38f);
        ULONG ul = 0;
        for (INDEX i = 0; i < 3; i++) {
          // Maps -1 to 0, 0 to 128 and 1 to 255. The x component lands in bits 16 to 23, y in 8 to
          // 15 and z in 0 to 7, while the top byte stays 0.
          const ULONG ulByte = ULONG(std::lround((pf[i] * fScale * 0.5f + 0.5f) * 255.0f));
          ul |= std::min<ULONG>(ulByte, 255) << (16 - 8 * i);
        }
        aulFace[size_t(r) * iSize + c] = ul;
      }
    }
    gfx_ftAPI.UploadTexture(ulHandle, aulFace.data(), GFX_RGBA8, 0, 15, iFace, iFace);
  }
  return ulHandle;
}

void gfxUploadCompressed(const ULONG *pulPixels, void *pvDestination, PIX pixWidth, PIX pixHeight,
                         GfxColorFormat eFormat) {
  // Smaller pictures return with the destination untouched.
  if (pixWidth < 4 || pixHeight < 4) return;
  // A working copy with room for every level, so the lower levels are never written behind the
  // caller's top level.
  std::vector<ULONG> aulChain(size_t(imgMipChainTexels(pixWidth, pixHeight)));
  std::memcpy(aulChain.data(), pulPixels, size_t(pixWidth) * pixHeight * 4);
  imgMakeMipmaps(aulChain.data(), pixWidth, pixHeight, FALSE);
  gfx_ftAPI.CompressTexture(aulChain.data(), pvDestination, pixWidth, pixHeight, 1, eFormat);
}

void gfxFreeTextureTable(void) {
  for (INDEX i = 0; i < gfx_atrTextures.Count(); i++) {
    if (gfx_atrTextures[i].tr_pulTexels != nullptr) FreeTexels(gfx_atrTextures[i].tr_pulTexels);
  }
  gfx_atrTextures.Clear();
  std::fill(gfx_aulBoundTextures, gfx_aulBoundTextures + 16, 0);
  // These two units may still hold addresses of the texels just freed.
  for (INDEX iUnit = 0; iUnit < 2; iUnit++) rasSetTexture(iUnit, nullptr, 0, 0);
}
