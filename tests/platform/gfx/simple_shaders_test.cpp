/*
 * Checks the built-in simple shaders: the program texts handed to the API, the choice of a program
 * pair for the bound texture, and the current colour. Programs are created in pairs of vertex and
 * pixel shader, so pair n sits at 2n and 2n + 1 in the fake's list. The fixture creates them
 * before each test and afterwards deletes them and resets the texture table, colour and shader
 * choice.
 */
#include "platform/gfx/simple_shaders.h"

#include "platform/gfx/texture_objects.h"
#include "tests/platform/gfx/fake_gfx_table.h"

#include <gtest/gtest.h>

namespace {
class SimpleShaderTest : public ::testing::Test {
protected:
  ScopedFakeGfxTable sst_sft;
  void SetUp(void) override { gfxCreateSimpleShaders(); }
  void TearDown(void) override {
    gfxDeleteSimpleShaders();
    gfxFreeTextureTable();
    gfx_colCurrent = 0;
    gfx_eSimpleShader = GFU_SHD_POS;
  }
};
}  // namespace

TEST_F(SimpleShaderTest, ProgramTextsReachTheApiAsWritten) {
  // Six pairs of vertex and pixel program.
  ASSERT_EQ(Fake().fgc_astrPrograms.size(), 12u);
  EXPECT_EQ(Fake().fgc_astrPrograms[0],
            "ZVvs.1.1 \ndef  c0,   0.0, 0.5, 1.0, 0.25 \nm4x4 oPos, v0, c1 \nmov  oFog, c0.x \n");
  EXPECT_EQ(Fake().fgc_astrPrograms[1], "ZVps.1.1! \nmov  r0, c0 \n");
  EXPECT_EQ(Fake().fgc_astrPrograms[7], "ZVps.1.1! \ntex  t0  \nmul  r0, t0, v0 \n");
  // Pair 4 shares the vertex text of pair 2.
  EXPECT_EQ(Fake().fgc_astrPrograms[8], Fake().fgc_astrPrograms[4]);
  EXPECT_EQ(Fake().fgc_astrPrograms[11], "ZVps.1.1! \ntex  t0, rect   \nmul  r0, t0, v0 \n");
  gfxDeleteSimpleShaders();
  // Deleting also zeroes the stored handles; this is the pixel program of the last pair.
  EXPECT_EQ(gfx_aaiSimpleShaderPrograms[5][1], 0);
}

TEST_F(SimpleShaderTest, RectangleTexturesTakeTheirOwnPair) {
  // A 100 x 60 texture on unit 0.
  static ULONG aulTexels[1];
  GfxTextureRecord tr;
  tr.tr_pulTexels = aulTexels;
  tr.tr_uwWidth = 100;
  tr.tr_uwHeight = 60;
  tr.tr_uwDepth = 1;
  gfx_atrTextures.Push(tr);
  // Bound textures are numbered from 1, so the count right after the push names the new record,
  // and 0 means none.
  gfx_aulBoundTextures[0] = ULONG(gfx_atrTextures.Count());
  gfx_ulCapabilities &= ~0x8u;
  gfx_eCurrentAPI = GFX_API_OGL;
  gfuSetSimpleShader(GFU_SHD_POS_TEX);
  EXPECT_EQ(gfx_eSimpleShader, GFU_SHD_POS_TEX);
  // Programs 8 and 9 form pair 4, which is chosen here because of the bound texture's size.
  EXPECT_EQ(Fake().fgc_pvVertexProgram, FakeProgram(2 * 4));
  EXPECT_EQ(Fake().fgc_pvPixelProgram, FakeProgram(2 * 4 + 1));
  ASSERT_FALSE(Fake().fgc_aafConstants.empty());
  // Skips the first 16 floats, the size of a 4x4 matrix. The remaining four are the texture scale:
  // width and height under OpenGL, all ones under the other API.
  const std::vector<FLOAT> afScale(Fake().fgc_aafConstants.back().begin() + 16, Fake().fgc_aafConstants.back().end());
  EXPECT_EQ(afScale, (std::vector<FLOAT>{100, 60, 1, 1}));
  gfx_eCurrentAPI = GFX_API_SWR;
  gfuSetSimpleShader(GFU_SHD_POS_TEX);
  const std::vector<FLOAT> afUnit(Fake().fgc_aafConstants.back().begin() + 16, Fake().fgc_aafConstants.back().end());
  EXPECT_EQ(afUnit, (std::vector<FLOAT>{1, 1, 1, 1}));
  // The texels are a static array, so the record is taken out before TearDown calls
  // gfxFreeTextureTable.
  gfx_aulBoundTextures[0] = 0;
  gfx_atrTextures.Clear();
}

TEST_F(SimpleShaderTest, ColorIsTheCurrentColourAndPixelConstant) {
  // The packed order is alpha, red, green, blue, while the constant starts with red: 0xFF gives
  // 1.0 first, and alpha 0x80 gives 128 / 255 last.
  gfuSetColor(0x80FF0000);
  EXPECT_EQ(gfx_colCurrent, 0x80FF0000u);
  ASSERT_EQ(Fake().fgc_afPixelConstants.size(), 4u);
  EXPECT_EQ(Fake().fgc_afPixelConstants[0], 1.0f);
  EXPECT_EQ(Fake().fgc_afPixelConstants[1], 0.0f);
  EXPECT_FLOAT_EQ(Fake().fgc_afPixelConstants[3], 128.0f / 255.0f);
}
