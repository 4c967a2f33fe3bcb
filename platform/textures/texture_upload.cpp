#include "platform/textures/texture_upload.h"

#include <algorithm>

#include "core/meta/types/declare.h"
#include "platform/gfx/gfx_api.h"

GfxTexFilter tex_eCurrentFilter = GFX_BILINEAR_BILINEAR_NEAREST;
INDEX tex_iFiltering = 22;
INDEX tex_iAnisotropy = 1;
FLOAT tex_fLODBias = 0.0f;

// Neutral until texture upload exists.
void texUploadAllTextures(void) {}

// Neutral until texture upload exists.
void texReleaseAllTextures(void) {}

INDEX texNormalizeFiltering(void) {
  const INDEX iFirst = std::clamp<INDEX>(tex_iFiltering / 100, 0, 2);
  const INDEX iSecond = std::clamp<INDEX>((tex_iFiltering / 10) % 10, 1, 2);
  const INDEX iMip = std::clamp<INDEX>(tex_iFiltering % 10, 0, 2);
  tex_iFiltering = iFirst * 100 + iSecond * 10 + iMip;
  const BOOL bFirstBilinear = (iFirst == 0 ? iSecond : iFirst) == 2;
  const BOOL bSecondBilinear = iSecond == 2;
  tex_eCurrentFilter = GfxTexFilter(GFX_NEAREST_NEAREST_NONE + (bFirstBilinear ? 1 : 0) + (bSecondBilinear ? 2 : 0) +
                                    4 * iMip);
  const INDEX iMaxAnisotropy = std::min<INDEX>(std::max<INDEX>(gfx_gcCapabilities.gc_iMaxAnisotropy, 1), 255);
  tex_iAnisotropy = std::clamp<INDEX>(tex_iAnisotropy, 1, iMaxAnisotropy);
  const FLOAT fRange = gfx_gcCapabilities.gc_fLODBiasRange;
  tex_fLODBias = tex_fLODBias >= -fRange ? std::min(tex_fLODBias, fRange) : -fRange;
  return INDEX(tex_eCurrentFilter) - 200;
}

MD_DECLARATIONS(Engine) {
  MD_VARIABLE(INDEX, tex_iFiltering, 0)
  MD_VARIABLE(INDEX, tex_iAnisotropy, 0)
  MD_VARIABLE(FLOAT, tex_fLODBias, 0)
}
