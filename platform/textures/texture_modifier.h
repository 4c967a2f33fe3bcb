#pragma once
// A texture shown with addressing of its own: everything but the wrapping
// and the border colour is the modified texture's.

#include "core/objects/ptr.h"
#include "platform/textures/texture.h"

class CTextureModifier : public CTexture {
public:
  MD_DECLARE_TYPE()
  Ptr<CTexture> txm_ptxTexture;
  GfxTexWrap txm_eWrapU = GFX_REPEAT;
  GfxTexWrap txm_eWrapV = GFX_REPEAT;
  COLOR txm_colBorder = 0;

  // The modified texture, a resolved proxy replaced by its target; null
  // when there is none.
  CTexture *Modified(void);

  ~CTextureModifier() override;

  PIX GetWidth(void) override;
  PIX GetHeight(void) override;
  BOOL HasMipmaps(void) override;
  BOOL HasAlpha(void) override;
  BOOL IsCubeMap(void) override;
  BOOL IsLightMap(void) override;
  BOOL IsNonPowerOf2(void) override;
  BOOL IsConstant(void) override;
  BOOL IsResident(void) override;
  SQUAD GetUsedMemory(void) override;
  ULONG GetFlags(void) override;
  TexFormat GetFormat(void) override;
  GfxTexWrap GetWrapU(void) override { return txm_eWrapU; }
  GfxTexWrap GetWrapV(void) override { return txm_eWrapV; }
  void GetWrapping(GfxTexWrap &eU, GfxTexWrap &eV) override;
  COLOR GetBorderColor(void) override { return txm_colBorder; }
  void SetBorderColor(COLOR col) override { txm_colBorder = col; }
  void SetWrapU(GfxTexWrap eWrap) override { txm_eWrapU = eWrap; }
  void SetWrapV(GfxTexWrap eWrap) override { txm_eWrapV = eWrap; }
  void SetWrapping(GfxTexWrap eU, GfxTexWrap eV) override;
  ULONG GetAPITexture(void) override;
  ULONG *GetPixels(BOOL bReadOnly) override;
};
