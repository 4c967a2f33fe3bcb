#include "platform/textures/texture_upload.h"

#include "platform/gfx/gfx_api.h"

#include <gtest/gtest.h>

TEST(TextureUploadFiltering, DigitsAreNormalisedIntoAFilter) {
  const INDEX iSaved = tex_iFiltering, iSavedAnisotropy = tex_iAnisotropy;
  const FLOAT fSavedBias = tex_fLODBias;
  const GfxCapabilities gcSaved = gfx_gcCapabilities;
  struct Case {
    INDEX iSetting, iNormalised;
    GfxTexFilter eFilter;
  } acase[] = {
      {22, 22, GFX_BILINEAR_BILINEAR_LINEAR},   {122, 122, GFX_NEAREST_BILINEAR_LINEAR},
      {210, 210, GFX_BILINEAR_NEAREST_NONE},    {999, 222, GFX_BILINEAR_BILINEAR_LINEAR},
      {0, 10, GFX_NEAREST_NEAREST_NONE},        {-5, 10, GFX_NEAREST_NEAREST_NONE},
  };
  for (const Case &c : acase) {
    tex_iFiltering = c.iSetting;
    EXPECT_EQ(texNormalizeFiltering(), INDEX(c.eFilter) - 200) << c.iSetting;
    EXPECT_EQ(tex_iFiltering, c.iNormalised) << c.iSetting;
    EXPECT_EQ(tex_eCurrentFilter, c.eFilter);
  }
  gfx_gcCapabilities.gc_iMaxAnisotropy = 4;
  gfx_gcCapabilities.gc_fLODBiasRange = 2.0f;
  tex_iAnisotropy = 16;
  tex_fLODBias = -3.0f;
  texNormalizeFiltering();
  EXPECT_EQ(tex_iAnisotropy, 4);
  EXPECT_EQ(tex_fLODBias, -2.0f);
  tex_iFiltering = iSaved;
  tex_iAnisotropy = iSavedAnisotropy;
  tex_fLODBias = fSavedBias;
  gfx_gcCapabilities = gcSaved;
  texNormalizeFiltering();
}
