#include "platform/gfx/texture_objects.h"

#include <vector>

#include "core/memory/memory.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/swr/rasterizer.h"
#include "tests/platform/gfx/fake_gfx_table.h"

#include <gtest/gtest.h>

namespace {
class TextureObjectTest : public ::testing::Test {
protected:
  ScopedFakeGfxTable tot_sft;
  void TearDown(void) override { gfxFreeTextureTable(); }
};
}  // namespace

TEST(TextureObjectFormats, Sizes) {
  EXPECT_EQ(gfxGetFormatSize(2, 2, 1, GFX_RGBc), 8);
  EXPECT_EQ(gfxGetFormatSize(8, 8, 1, GFX_RGBcA), 64);
  EXPECT_EQ(gfxGetFormatSize(3, 3, 1, GFX_YV12), 13);
  EXPECT_EQ(gfxGetFormatSize(3, 5, 2, GFX_RGBA8), 120);
  EXPECT_EQ(gfxGetFormatSize(3, 5, 1, GFX_L8), 15);
}

TEST_F(TextureObjectTest, CreatingAndFreeingRecords) {
  const ULONG ulA = swrCreateTexture(256, 1, 1, TRUE, GFX_RGB5);
  ASSERT_NE(ulA, 0u);
  EXPECT_EQ(gfxGetTextureRecord(ulA)->tr_ulBytes, 511u * 4);
  EXPECT_EQ(gfxGetTextureFormat(ulA), GFX_RGBA8);
  EXPECT_TRUE(gfxTextureHasMipmaps(ulA));
  EXPECT_EQ(swrCreateTexture(100, 64, 1, FALSE, GFX_RGBA8), 0u);
  EXPECT_EQ(swrCreateTexture(64, 0, 1, FALSE, GFX_RGBA8), 0u);
  gfx_ftAPI.CreateTexture = &swrCreateTexture;
  EXPECT_EQ(gfxMakeNormalizationCubeMap(64), 0u);
  const ULONG ulB = swrCreateTexture(4, 4, 1, FALSE, GFX_RGBA8);
  const ULONG ulC = swrCreateTexture(4, 4, 1, FALSE, GFX_RGBA8);
  swrDeleteTexture(ulB);
  EXPECT_EQ(gfxGetTextureFormat(ulB), 0);
  EXPECT_EQ(swrCreateTexture(8, 8, 1, FALSE, GFX_RGBA8), ulB);
  swrDeleteTexture(ulC);
  EXPECT_EQ(gfx_atrTextures.Count(), 2);
  PIX w, h, d;
  gfxGetTextureSize(ulB, w, h, d);
  EXPECT_EQ(w, 8);
  gfxGetTextureSize(99, w, h, d);
  EXPECT_EQ(w, 0);
  EXPECT_FALSE(gfxIsTextureNonPow2(ulB));
  EXPECT_FALSE(gfxIsTextureNonPow2(0));
}

TEST_F(TextureObjectTest, UploadFillsTheLevelsThatExist) {
  const ULONG ul = swrCreateTexture(4, 4, 1, TRUE, GFX_RGBA8);
  std::vector<ULONG> aulSource(64);
  for (size_t i = 0; i < aulSource.size(); i++) aulSource[i] = ULONG(i + 1);
  swrUploadTexture(ul, aulSource.data(), GFX_RGBA8, 0, 15, 0, 0);
  const ULONG *pul = gfxGetTextureRecord(ul)->tr_pulTexels;
  // Levels 0, 1 and 2: 16 + 4 + 1 texels, taken one after the other.
  for (INDEX i = 0; i < 21; i++) EXPECT_EQ(pul[i], ULONG(i + 1)) << i;
  // Level 1 alone.
  swrUploadTexture(ul, aulSource.data() + 40, GFX_RGBA8, 1, 1, 0, 0);
  EXPECT_EQ(pul[16], 41u);
  EXPECT_EQ(pul[20], 21u);
  // Without mipmaps only level 0.
  const ULONG ulFlat = swrCreateTexture(2, 2, 1, FALSE, GFX_RGBA8);
  swrUploadTexture(ulFlat, aulSource.data(), GFX_RGBA8, 1, 15, 0, 0);
  EXPECT_EQ(gfxGetTextureRecord(ulFlat)->tr_pulTexels[0], 0u);
}

TEST_F(TextureObjectTest, TexelsThatNoUploadWroteAreZero) {
  // A 4 x 4 chain: 16 + 4 + 1 texels. Each case writes the texels from the
  // first to the last written one from the source, in order.
  const struct {
    BOOL bMipmaps;
    GfxColorFormat eFormat;
    INDEX iFirstLevel, iLastLevel;
    INDEX iFirstWritten, ctWritten;
  } acase[] = {
      {TRUE, GFX_RGBA8, 0, 15, 0, 21}, {TRUE, GFX_RGB8, 0, 1, 0, 20}, {TRUE, GFX_RGBA8, 1, 15, 16, 5},
      {FALSE, GFX_RGBA8, 0, 0, 0, 16}, {TRUE, GFX_RGB5, 0, 15, 0, 0},
  };
  std::vector<ULONG> aulSource(64);
  for (size_t i = 0; i < aulSource.size(); i++) aulSource[i] = ULONG(i + 1);
  const std::vector<ULONG> aulOld(64, 0xDEADBEEF);
  for (const auto &c : acase) {
    // The memory of a texture that was just freed is likely to be reused.
    const ULONG ulOld = swrCreateTexture(4, 4, 1, c.bMipmaps, GFX_RGBA8);
    swrUploadTexture(ulOld, aulOld.data(), GFX_RGBA8, 0, 15, 0, 0);
    swrDeleteTexture(ulOld);
    const ULONG ul = swrCreateTexture(4, 4, 1, c.bMipmaps, GFX_RGBA8);
    swrUploadTexture(ul, aulSource.data(), c.eFormat, c.iFirstLevel, c.iLastLevel, 0, 0);
    const GfxTextureRecord *ptr = gfxGetTextureRecord(ul);
    ASSERT_NE(ptr, nullptr);
    for (INDEX i = 0; i < INDEX(ptr->tr_ulBytes / 4); i++) {
      const BOOL bWritten = i >= c.iFirstWritten && i < c.iFirstWritten + c.ctWritten;
      EXPECT_EQ(ptr->tr_pulTexels[i], bWritten ? aulSource[size_t(i - c.iFirstWritten)] : 0u)
          << c.eFormat << " levels " << c.iFirstLevel << ".." << c.iLastLevel << " texel " << i;
    }
    swrDeleteTexture(ul);
  }
}

TEST_F(TextureObjectTest, BindingShowsTheTextureToTheRasterizer) {
  const ULONG ul = swrCreateTexture(2, 2, 1, FALSE, GFX_RGBA8);
  swrBindTexture(0, ul);
  swrBindTexture(2, ul);
  EXPECT_EQ(ras_rs.rs_atuUnits[0].tu_pulTexels, gfxGetTextureRecord(ul)->tr_pulTexels);
  EXPECT_EQ(ras_rs.rs_atuUnits[0].tu_slWidth, 2);
  swrDeleteTexture(ul);
  EXPECT_EQ(gfxGetBoundTexture(0), 0u);
  EXPECT_EQ(gfxGetBoundTexture(2), 0u);
  EXPECT_EQ(ras_rs.rs_atuUnits[0].tu_pulTexels, &ras_rs.rs_ulWhiteTexel);
}

TEST_F(TextureObjectTest, YV12LevelsAreConvertedAndOddLevelsLeftAlone) {
  // A 2 x 2 level with mipmaps: Y plane (4), V (1), U (1), then the 1 x 1
  // level, whose one byte cannot hold its chroma planes.
  const ULONG ul = swrCreateTexture(2, 2, 1, TRUE, GFX_RGBA8);
  const UBYTE aubSource[] = {255, 255, 255, 255, 128, 128, 0};
  ULONG *pul = gfxGetTextureRecord(ul)->tr_pulTexels;
  pul[4] = 0x12345678;
  swrUploadTexture(ul, aubSource, GFX_YV12, 0, 1, 0, 0);
  // Full luma with neutral chroma is opaque white.
  for (INDEX i = 0; i < 4; i++) EXPECT_EQ(pul[i] | 0x00030303u, 0xFFFFFFFFu) << i;
  EXPECT_EQ(pul[4], 0x12345678u);
}

TEST_F(TextureObjectTest, ATextureMadeAroundTexelsTakesTheirBlockOver) {
  // Only the software back end's table makes one, for a size it takes and
  // texels enough for it; the texture then holds that very block, untouched,
  // and frees it with itself, whether a plain block or array storage.
  const struct {
    PIX pixW, pixH;
    BOOL bMipmaps;
    INDEX ctTexels;  // in the block
    bool bSoftware, bArray, bMade;
  } acase[] = {
      {4, 4, TRUE, 21, true, false, true},   {4, 2, FALSE, 8, true, true, true},
      {8, 4, FALSE, 43, true, true, true},    // more room than the level needs
      {4, 4, TRUE, 20, true, false, false},   // one texel short of the chain
      {6, 4, FALSE, 24, true, false, false},  // not a power of two
      {4, 4, FALSE, 16, false, true, false},  // another API's table
  };
  gfx_ftAPI.CreateTexture = &swrCreateTexture;
  // Keeps the table's storage, so that only the texels come and go below.
  const ULONG ulKept = swrCreateTexture(1, 1, 1, FALSE, GFX_RGBA8);
  const auto pfOther = +[](PIX, PIX, PIX, BOOL, GfxColorFormat) -> ULONG { return 0; };
  for (const auto &c : acase) {
    gfx_ftAPI.CreateTexture = c.bSoftware ? &swrCreateTexture : pfOther;
    const SQUAD sqBefore = memGetTallies().mt_slAllocated;
    const size_t size = size_t(c.ctTexels) * 4;
    ULONG *pul = static_cast<ULONG *>(c.bArray ? memAllocateArray(size, INDEX(size), nullptr) : memAllocateRaw(size));
    if (c.bArray) memAccountFreeArray(pul, nullptr);
    for (INDEX i = 0; i < c.ctTexels; i++) pul[i] = ULONG(i + 1);
    const ULONG ul = gfxCreateTextureAround(c.pixW, c.pixH, c.bMipmaps, pul, SQUAD(size));
    EXPECT_EQ(ul != 0, c.bMade) << c.pixW << "x" << c.pixH << " in " << c.ctTexels;
    if (ul == 0) {
      memFreeArray(pul);
    } else {
      const GfxTextureRecord *ptr = gfxGetTextureRecord(ul);
      ASSERT_NE(ptr, nullptr);
      EXPECT_EQ(ptr->tr_pulTexels, pul);
      const INDEX ctHeld = c.bMipmaps ? 21 : c.pixW * c.pixH;
      EXPECT_EQ(ptr->tr_ulBytes, ULONG(ctHeld) * 4);
      EXPECT_EQ(gfxTextureHasMipmaps(ul), c.bMipmaps);
      for (INDEX i = 0; i < ctHeld; i++) EXPECT_EQ(ptr->tr_pulTexels[i], ULONG(i + 1)) << i;
      swrBindTexture(0, ul);
      EXPECT_EQ(ras_rs.rs_atuUnits[0].tu_pulTexels, pul);
      swrDeleteTexture(ul);
    }
    EXPECT_EQ(memGetTallies().mt_slAllocated, sqBefore) << c.pixW << "x" << c.pixH << " in " << c.ctTexels;
  }
  swrDeleteTexture(ulKept);
}
