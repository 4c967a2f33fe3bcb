/*
 * Keeps a pair of YUV textures that are created and released together, so the upload and the
 * release test only the first handle. A release keeps the size and the pair can be created again,
 * whereas a reset also forgets the size, after which an upload does nothing until a new width is
 * set.
 */
#include "platform/textures/movie_texture.h"

#include "core/meta/types/declare.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/textures/texture_list.h"

CMovieTexture::~CMovieTexture() {
  texUnlistTexture(this);
  movResetTexture(this);
}

BOOL CMovieTexture::IsNonPowerOf2(void) {
  // A power of two has a single bit set: 256 & 255 is 0, but 320 & 319 is 256. A size of 0 does
  // not count as one.
  const auto IsPow2 = [](PIX pix) { return pix > 0 && (pix & (pix - 1)) == 0; };
  return !IsPow2(mt_pixWidth) || !IsPow2(mt_pixHeight);
}

void CMovieTexture::GetWrapping(GfxTexWrap &eU, GfxTexWrap &eV) {
  eU = GFX_CLAMP;
  eV = GFX_CLAMP;
}

void CMovieTexture::Upload(void) {
  if (mt_aulAPITextures[0] != 0 || mt_pixWidth <= 0) return;
  for (ULONG &ul : mt_aulAPITextures) ul = gfx_ftAPI.CreateTexture(mt_pixWidth, mt_pixHeight, 1, FALSE, GFX_YUV);
}

void CMovieTexture::ReleaseAPITexture(void) {
  if (mt_aulAPITextures[0] == 0) return;
  for (ULONG &ul : mt_aulAPITextures) {
    gfx_ftAPI.DeleteTexture(ul);
    ul = 0;
  }
}

void movResetTexture(CMovieTexture *pmt) {
  if (pmt == nullptr) return;
  for (ULONG &ul : pmt->mt_aulAPITextures) {
    if (ul != 0) gfx_ftAPI.DeleteTexture(ul);
    ul = 0;
  }
  pmt->mt_iCurrent = 0;
  pmt->mt_pixWidth = 0;
  pmt->mt_pixHeight = 0;
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CMovieTexture, CTexture, 1)
  MD_END_CLASS()
}
