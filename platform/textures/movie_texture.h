#pragma once
// A texture whose two graphics-API textures receive the frames of a playing
// movie: one is drawn while the other is filled.

#include "platform/textures/texture.h"

class CMovieTexture : public CTexture {
public:
  MD_DECLARE_TYPE()
  PIX mt_pixWidth = 0;
  PIX mt_pixHeight = 0;
  ULONG mt_aulAPITextures[2] = {0, 0};
  INDEX mt_iCurrent = 0;  // the handle drawn

  CMovieTexture(void) = default;
  // Its API textures go with it.
  ~CMovieTexture() override;

  PIX GetWidth(void) override { return mt_pixWidth; }
  PIX GetHeight(void) override { return mt_pixHeight; }
  BOOL HasMipmaps(void) override { return FALSE; }
  BOOL HasAlpha(void) override { return FALSE; }
  BOOL IsCubeMap(void) override { return FALSE; }
  BOOL IsLightMap(void) override { return FALSE; }
  BOOL IsNonPowerOf2(void) override;
  BOOL IsConstant(void) override { return FALSE; }
  BOOL IsResident(void) override { return FALSE; }
  SQUAD GetUsedMemory(void) override { return SQUAD(mt_pixWidth) * mt_pixHeight * 4; }
  ULONG GetFlags(void) override { return 0; }
  TexFormat GetFormat(void) override { return TXF_YV12; }
  GfxTexWrap GetWrapU(void) override { return GFX_CLAMP; }
  GfxTexWrap GetWrapV(void) override { return GFX_CLAMP; }
  void GetWrapping(GfxTexWrap &eU, GfxTexWrap &eV) override;
  COLOR GetBorderColor(void) override { return 0; }
  void SetBorderColor(COLOR) override {}
  void SetWrapU(GfxTexWrap) override {}
  void SetWrapV(GfxTexWrap) override {}
  void SetWrapping(GfxTexWrap, GfxTexWrap) override {}
  ULONG GetAPITexture(void) override { return mt_aulAPITextures[mt_iCurrent & 1]; }
  ULONG *GetPixels(BOOL) override { return nullptr; }
  // Creates both API textures once the size is known.
  void Upload(void) override;
  void ReleaseAPITexture(void) override;
};

// Deletes the API textures and forgets the size; the movie channel calls it
// as it goes.
void movResetTexture(CMovieTexture *pmt);
