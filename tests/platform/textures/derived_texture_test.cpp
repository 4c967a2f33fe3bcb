/*
 * Checks three kinds of texture that hold no fixed image of their own: one that forwards to a
 * source texture, one that makes an edited copy of its source, and one that creates its API
 * textures once it has a size. The tests write members directly; for the edited copy, Changed must
 * follow to report the edit, and GetPixels then does the pending work. The movie test swaps in a
 * recording graphics layer and counts the textures created and deleted.
 */
#include <vector>

#include "core/color/color.h"
#include "core/meta/types/type_operations.h"
#include "platform/textures/color_texture.h"
#include "platform/textures/image_processing.h"
#include "platform/textures/movie_texture.h"
#include "platform/textures/texture_content.h"
#include "platform/textures/texture_modifier.h"
#include "tests/platform/textures/texture_test_support.h"

#include <gtest/gtest.h>

namespace {
class DerivedTexture : public ::testing::Test {
protected:
  // The types must be registered before New looks them up.
  void SetUp() override { RegisterTextureTestTypes(); }
  template <class T> static Ptr<T> New(void) { return Ptr<T>(new (mdGetType<T>()) T); }
  // Writing a member does not tell the texture about it; this notification does, with the member's
  // address naming what was edited.
  static void Changed(CColorTexture *ptxc, void *pvMember) {
    mdNotifyChange(mdGetType<CColorTexture>(), static_cast<CObject *>(ptxc), nullptr, pvMember);
  }
};

std::vector<ULONG> Ramp(INDEX ct) {
  std::vector<ULONG> aul(static_cast<size_t>(ct));
  // Gives each pixel its own opaque colour. For the sizes used here no channel carries into the
  // next: at i = 31 they are 93, 155 and 217.
  for (INDEX i = 0; i < ct; i++) aul[size_t(i)] = 0xFF000000 | ULONG(i) * 0x030507;
  return aul;
}
}  // namespace

TEST_F(DerivedTexture, ModifierForwardsAndKeepsItsOwnAddressing) {
  Ptr<CTextureModifier> ptxm = New<CTextureModifier>();
  // Without a source the modifier answers with zeros and null.
  EXPECT_EQ(ptxm->GetWidth(), 0);
  EXPECT_EQ(ptxm->GetAPITexture(), 0u);
  EXPECT_EQ(ptxm->GetPixels(TRUE), nullptr);
  ptxm->SetWrapping(GFX_CLAMP, GfxTexWrap(0));
  EXPECT_EQ(ptxm->GetWrapU(), GFX_CLAMP);
  EXPECT_EQ(ptxm->GetWrapV(), GFX_CLAMP);
  Ptr<CStaticTexture> ptex = NewTexture(8, 4, TXF_RGBA4, TXF_MIPMAPS, Ramp(32));
  ptxm->txm_ptxTexture = ptex.Get();
  EXPECT_EQ(ptxm->GetWidth(), 8);
  EXPECT_EQ(ptxm->GetFormat(), TXF_RGBA4);
  EXPECT_TRUE(ptxm->HasMipmaps());
  // The same pointer, so the pixels are forwarded and not copied.
  EXPECT_EQ(ptxm->GetPixels(TRUE), ptex->GetPixels(TRUE));
  EXPECT_EQ(ptxm->GetWrapU(), GFX_CLAMP);  // not the texture's
}

TEST_F(DerivedTexture, ColorTextureAppliesItsParametersLazily) {
  Ptr<CColorTexture> ptxc = New<CColorTexture>();
  EXPECT_EQ(ptxc->GetFormat(), TXF_RGB8);
  const std::vector<ULONG> aul = Ramp(16);
  Ptr<CStaticTexture> ptex = NewTexture(4, 4, TXF_RGBA8, TXF_MIPMAPS, aul);
  ptxc->txc_ptxTexture = ptex.Get();
  Changed(ptxc, &ptxc->txc_ptxTexture);
  // Defaults copy the top level and rebuild the lower levels.
  const ULONG *pul = ptxc->GetPixels(TRUE);
  ASSERT_NE(pul, nullptr);
  EXPECT_EQ(std::vector<ULONG>(pul, pul + 16), aul);
  std::vector<ULONG> aulHalf(4);
  imgHalveImage(aul.data(), aulHalf.data(), 4, 4);
  // The 4 x 4 top level takes pixels 0 to 15, and the 2 x 2 level follows directly at 16 to 19.
  EXPECT_EQ(std::vector<ULONG>(pul + 16, pul + 20), aulHalf);
  EXPECT_EQ(ptxc->GetWidth(), 4);
  EXPECT_TRUE(ptxc->GetFlags() & TXF_MODIFIED);
  // Parameters are brought into range when edited.
  ptxc->txc_iHueShift = 300;
  ptxc->txc_iLevels = 1;
  ptxc->txc_fContrast = 0.0f;
  Changed(ptxc, &ptxc->txc_iHueShift);
  // Hue wraps at 256, so 300 becomes 44, while levels and contrast are raised to their minimum.
  // All three are corrected although the notification named only the hue.
  EXPECT_EQ(ptxc->txc_iHueShift, 44);
  EXPECT_EQ(ptxc->txc_iLevels, 2);
  EXPECT_EQ(ptxc->txc_fContrast, 0.1f);
  // The edit is only marked as pending here.
  EXPECT_EQ(ptxc->txc_eUpdate, TXC_PARAMETERS);
  // Back to neutral values, so that saturation alone changes the pixels.
  ptxc->txc_iHueShift = 0;
  ptxc->txc_iLevels = 256;
  ptxc->txc_fContrast = 1.0f;
  ptxc->txc_fSaturation = 0.0f;  // gray
  Changed(ptxc, &ptxc->txc_fSaturation);
  pul = ptxc->GetPixels(TRUE);
  EXPECT_EQ(pul[5], colAdjustSaturationHue(aul[5], 0, 0));
  // Block sources are edited in the nearest plain format.
  Ptr<CStaticTexture> ptexBlock = NewTexture();
  ptexBlock->Create(8, 8, TXF_RGBcA, 0);
  ptxc->txc_ptxTexture = ptexBlock.Get();
  Changed(ptxc, &ptxc->txc_ptxTexture);
  // Called for its effect: the new source has to be processed before the format is read.
  ptxc->GetPixels(TRUE);
  EXPECT_EQ(ptxc->GetFormat(), TXF_RGBA4);
}

TEST_F(DerivedTexture, MovieTextureMakesItsTexturesOnlyWithASize) {
  ScopedRecordingGfx srg;
  Ptr<CMovieTexture> pmt = New<CMovieTexture>();
  pmt->Upload();
  EXPECT_TRUE(srg.Calls().rtc_aCreates.empty());
  EXPECT_EQ(pmt->GetFormat(), TXF_YV12);
  pmt->mt_pixWidth = 64;
  pmt->mt_pixHeight = 32;
  pmt->Upload();
  ASSERT_EQ(srg.Calls().rtc_aCreates.size(), 2u);
  EXPECT_EQ(srg.Calls().rtc_aCreates[0].rc_eFormat, GFX_YUV);
  // Counted as 4 bytes a pixel, 8192 in all.
  EXPECT_EQ(pmt->GetUsedMemory(), 64 * 32 * 4);
  movResetTexture(pmt);
  EXPECT_EQ(srg.Calls().rtc_aulDeleted.size(), 2u);
  EXPECT_EQ(pmt->GetWidth(), 0);
  EXPECT_EQ(pmt->GetAPITexture(), 0u);
}
