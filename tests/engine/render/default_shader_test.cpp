/*
 * Runs CDefaultShader against a recording graphics table and reads back the draws, constants,
 * textures and programs it issued. The fixture describes a cube through the global input streams;
 * a test then calls CreatePrograms, fills a CDefaultShaderArgs and calls Execute, whose result is
 * the number of passes drawn, 0 without programs, or -1 when there is nothing to draw. Streams,
 * bone matrices and the constant limit are global state, so TearDown puts them back. The recorder
 * accumulates, so tests clear its lists between runs where they need the results of one Execute
 * alone.
 */
#include "engine/render/default_shader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/objects/ptr.h"
#include "engine/render/object_lighting.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/shader_state.h"
#include "platform/gfx/shader_streams.h"
#include "platform/textures/base_texture.h"
#include "tests/engine/render/recording_gfx_table.h"
#include "tests/engine/render/render_test_support.h"

namespace {
class DefaultShaderTest : public ::testing::Test {
protected:
  // Members are destroyed after TearDown has run, so the table is still there when DeletePrograms
  // is called.
  ScopedRecordingGfxTable dst_table;
  // Holds the reference that keeps the shader alive; dst_pds is the same object under its own
  // type.
  Ptr<CShader> dst_psh;
  CDefaultShader *dst_pds = nullptr;
  INDEX dst_ctKeptConstants = 0;

  void SetUp(void) override {
    RegisterRenderTestTypes();
    dst_ctKeptConstants = gfx_gcCapabilities.gc_ctVertexConstants;
    // A fixed limit makes the bone count predictable. Bones start at c17 and take three registers
    // each, so (96 - 17) / 3 gives the 26 matrices expected of FillShaderState.
    gfx_gcCapabilities.gc_ctVertexConstants = 96;
    dst_pds = new (mdGetType<CDefaultShader>()) CDefaultShader;
    dst_psh = dst_pds;
    // A cube: 24 corners, 12 triangles.
    shaClearInputStreams();
    // A corner is three floats or 12 bytes, which gives the stride of 12 and the size of 24 * 12 =
    // 288 bytes.
    shaSetInputStream(SHA_POSITION, 1, GFX_FLOAT3, 0, 24 * 12, 12, IDENT());
    shaSetPrimitive(GFX_TRIANGLES, 12);
  }
  void TearDown(void) override {
    // The programs go before the reference is dropped, since dst_pds may dangle after that. The
    // null check covers a SetUp that stopped early.
    if (dst_pds != nullptr) dst_pds->DeletePrograms();
    dst_psh.Reset();
    shaClearInputStreams();
    // The skinned case passes an array on its own stack, so the count returns to 0 before another
    // test executes a shader.
    shaSetBoneMatrices(nullptr, 0, 2);
    gfx_gcCapabilities.gc_ctVertexConstants = dst_ctKeptConstants;
  }
  std::vector<RecordedDraw> &Draws(void) { return Recorded().rgt_aDraws; }
  // Asks a separate shader object for the state, so the answer depends on the arguments and needs
  // no programs or recorded draws.
  static GfxShaderState State(CDefaultShaderArgs &dsa) {
    GfxShaderState ss;
    CDefaultShader ds;
    ds.FillShaderState(&dsa, &ss);
    return ss;
  }
  static std::vector<FLOAT> Row(FLOAT x, FLOAT y, FLOAT z, FLOAT w) { return {x, y, z, w}; }
};
}  // namespace

TEST_F(DefaultShaderTest, ProgramsAreThePartsTextsAndTheirSkinnedVariants) {
  dst_pds->CreatePrograms();
  const std::vector<std::string> &astr = Recorded().rgt_astrPrograms;
  // The order matters to the other tests, which pick programs by index: 0 unlit, 1 lit, 2 and 3
  // their skinned variants, 4 the pixel program.
  ASSERT_EQ(astr.size(), 5u);
  EXPECT_EQ(astr[0], sha_strDefaultVertexProgram);
  EXPECT_EQ(astr[1], sha_strDefaultLitVertexProgram);
  EXPECT_EQ(astr[0].rfind("ZVvs.1.1", 0), 0u);
  EXPECT_EQ(astr[4], sha_strDefaultPixelProgram);
  EXPECT_EQ(astr[4].rfind("ZVps.1.1!", 0), 0u);
  for (INDEX i : {2, 3}) {
    EXPECT_NE(astr[i].find("c[a0.x +17]"), std::string::npos) << astr[i];
    EXPECT_NE(astr[i].find("v4.x"), std::string::npos) << astr[i];
  }
  EXPECT_NE(astr[3].find("rsq"), std::string::npos) << "the lit variant skins its normal";
  // Making them again deletes the old ones first.
  dst_pds->CreatePrograms();
  // The recorder keeps the texts of deleted programs too, so the second round makes 5 + 5 = 10.
  EXPECT_EQ(Recorded().rgt_astrPrograms.size(), 10u);
}

TEST_F(DefaultShaderTest, DefaultArgumentsDrawTheFrontSolidAndWireframe) {
  dst_pds->CreatePrograms();
  CDefaultShaderArgs dsa;
  EXPECT_EQ(dst_pds->Execute(&dsa), 2);
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[0].rd_colCurrent, 0xFFAAAAAAu);
  EXPECT_EQ(Draws()[0].rd_ePolygonMode, GFX_FILL);
  EXPECT_EQ(Draws()[0].rd_eCull, GFX_BACK);
  EXPECT_FALSE(Draws()[0].rd_bBlend);
  EXPECT_TRUE(Draws()[0].rd_bDepthWrite);
  EXPECT_EQ(Draws()[1].rd_colCurrent, 0xFFEEEEEEu);
  EXPECT_EQ(Draws()[1].rd_ePolygonMode, GFX_LINE);
  for (const RecordedDraw &rd : Draws()) {
    EXPECT_EQ(rd.rd_ePrimitive, GFX_TRIANGLES);
    EXPECT_EQ(rd.rd_ctPrimitives, 12);
    EXPECT_EQ(rd.rd_pvVertexProgram, Recorded().rgt_apvPrograms[0]) << "the unlit program";
  }
  // The bias is raised once and then returned to 0, so none is left on for later draws.
  ASSERT_EQ(Recorded().rgt_aDepthBias.size(), 2u);
  EXPECT_EQ(Recorded().rgt_aDepthBias[0].first, 1.0f);
  EXPECT_EQ(Recorded().rgt_aDepthBias[1].first, 0.0f);
  // The constant keeps the colour of the last pass, the wireframe: 0xEE / 255 for each channel and
  // 0xFF / 255 = 1 for alpha.
  EXPECT_EQ(RecordedConstant(5), Row(0xEE / 255.0f, 0xEE / 255.0f, 0xEE / 255.0f, 1.0f));
  // This row means no colour stream is used; with a matching one it becomes (1, 0, 0, 0).
  EXPECT_EQ(RecordedConstant(6), Row(0, 1, 0, 0));
  EXPECT_EQ(RecordedConstant(1).size(), 4u) << "the model-view-projection matrix";
  ASSERT_FALSE(Recorded().rgt_aiArraySlots.empty());
  EXPECT_EQ(Recorded().rgt_aiArraySlots[0], 0);
  ASSERT_FALSE(Recorded().rgt_aulTextures.empty());
  EXPECT_EQ(Recorded().rgt_aulTextures.back(), 0u) << "no texture";

  const GfxShaderState ss = State(dsa);
  EXPECT_TRUE(ss.gss_bOpaque);
  EXPECT_TRUE(ss.gss_bOneSided);
  EXPECT_TRUE(ss.gss_bUnlit);
  EXPECT_EQ(ss.gss_eBlendType, GFU_BT_OPAQUE);
  EXPECT_EQ(ss.gss_ctMaxBoneMatrices, 26);
}

TEST_F(DefaultShaderTest, PassesByColour) {
  dst_pds->CreatePrograms();
  CDefaultShaderArgs dsa;
  // White with zero alpha: it is the alpha byte that decides whether a pass is drawn, not the
  // colour channels.
  dsa.dsa_savcFrontWire.value = 0x00FFFFFF;
  dsa.dsa_savcFrontFill.value = 0x00FFFFFF;
  // Starts from foreign state, to show that Execute leaves back-face culling set even when it
  // returns -1.
  gfx_ftAPI.CullFace(GFX_NONE);
  gfx_ftAPI.PolygonMode(GFX_LINE);
  EXPECT_EQ(dst_pds->Execute(&dsa), -1);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(Recorded().rgt_aeCull.back(), GFX_BACK);

  // Half transparent: blended, no depth writes, and not opaque.
  dsa.dsa_savcFrontFill.value = 0x80FF0000;
  // The wireframe still has zero alpha, so the fill is the only pass.
  EXPECT_EQ(dst_pds->Execute(&dsa), 1);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_TRUE(Draws()[0].rd_bBlend);
  EXPECT_FALSE(Draws()[0].rd_bDepthWrite);
  EXPECT_EQ(Draws()[0].rd_ePolygonMode, GFX_FILL);
  GfxShaderState ss = State(dsa);
  EXPECT_FALSE(ss.gss_bOpaque);
  EXPECT_EQ(ss.gss_eBlendType, GFU_BT_TRANSLUCENT);

  // All four, back faces first.
  Draws().clear();
  // The low bytes number the colours in the expected drawing order, so draw i must carry
  // 0xFF000001 + i: back fill, back wire, front fill, front wire.
  dsa.dsa_savcBackFill.value = 0xFF000001;
  dsa.dsa_savcBackWire.value = 0xFF000002;
  dsa.dsa_savcFrontFill.value = 0xFF000003;
  dsa.dsa_savcFrontWire.value = 0xFF000004;
  EXPECT_EQ(dst_pds->Execute(&dsa), 4);
  ASSERT_EQ(Draws().size(), 4u);
  // Back faces are drawn by culling the front ones, and the other way round.
  const GfxPolyFace aeCull[4] = {GFX_FRONT, GFX_FRONT, GFX_BACK, GFX_BACK};
  for (INDEX i = 0; i < 4; i++) {
    EXPECT_EQ(Draws()[i].rd_colCurrent, 0xFF000001u + ULONG(i));
    EXPECT_EQ(Draws()[i].rd_eCull, aeCull[i]);
  }
  ss = State(dsa);
  EXPECT_FALSE(ss.gss_bOneSided);
  EXPECT_EQ(dst_pds->Execute(nullptr), -1);
}

TEST_F(DefaultShaderTest, ColourStreamTextureAndLighting) {
  dst_pds->CreatePrograms();
  CDefaultShaderArgs dsa;
  // With the wireframe off, each Execute below makes a single draw.
  dsa.dsa_savcFrontWire.value = 0;
  struct Case {
    ShaChannel eChannel;
    std::vector<FLOAT> afRow;
  };
  // The stream name matches in all four cases, but only the colour channels may supply the colour;
  // a texture coordinate or offset stream of that name is ignored.
  for (const Case &c : {Case{SHA_TEXCOORD1, Row(0, 1, 0, 0)}, Case{SHA_OFFSET, Row(0, 1, 0, 0)},
                        Case{SHA_COLOR0, Row(1, 0, 0, 0)}, Case{SHA_COLOR7, Row(1, 0, 0, 0)}}) {
    SCOPED_TRACE(c.eChannel);
    shaSetInputStream(c.eChannel, 2, GFX_COLOR, 0, 96, 4, IDENT::FromText("Paint"));
    dsa.dsa_savColorMap.value = IDENT::FromText("Paint");
    // Slots recorded by an earlier Execute would otherwise count as bound in this case.
    Recorded().rgt_aiArraySlots.clear();
    EXPECT_EQ(dst_pds->Execute(&dsa), 1);
    EXPECT_EQ(RecordedConstant(6), c.afRow);
    const BOOL bBound = std::find(Recorded().rgt_aiArraySlots.begin(), Recorded().rgt_aiArraySlots.end(), 2) !=
                        Recorded().rgt_aiArraySlots.end();
    EXPECT_EQ(bBound, c.afRow[0] == 1.0f);
    // Empties the channel again, so the next case has just one stream called Paint.
    shaSetInputStream(c.eChannel, 0, GfxUsageType(0), 0, 0, 0, IDENT());
  }

  // Lit without normals stays unlit; with normals the lit program gets the
  // object's harmonics.
  dsa.dsa_savbUnlit.value = 0;
  Draws().clear();
  EXPECT_EQ(dst_pds->Execute(&dsa), 1);
  EXPECT_EQ(Draws()[0].rd_pvVertexProgram, Recorded().rgt_apvPrograms[0]);
  // The constant has not been written at all yet, so the fallback to the unlit program skips the
  // harmonics too.
  EXPECT_TRUE(RecordedConstant(8).empty());
  shaSetInputStream(SHA_NORMAL, 3, GFX_FLOAT3, 0, 24 * 12, 12, IDENT());
  renSetLightingObject(MTH_IDENTITY34, {-1, -1, -1, 1, 1, 1});
  Draws().clear();
  EXPECT_EQ(dst_pds->Execute(&dsa), 1);
  EXPECT_EQ(Draws()[0].rd_pvVertexProgram, Recorded().rgt_apvPrograms[1]);
  FLOAT afSH[REN_SH_FLOATS];
  renGetObjectSH(afSH, FALSE);
  // Register 8 + n takes floats 4n to 4n + 3, so c16 holds floats 32 to 35 and the harmonics end
  // right before the bones at c17.
  EXPECT_EQ(RecordedConstant(8), Row(afSH[0], afSH[1], afSH[2], afSH[3]));
  EXPECT_EQ(RecordedConstant(16), Row(afSH[32], afSH[33], afSH[34], afSH[35]));

  // Skinned: the skinned lit program and the bones from c17.
  FLOAT afBones[24] = {};
  shaSetBoneMatrices(afBones, 2, 1);
  Draws().clear();
  EXPECT_EQ(dst_pds->Execute(&dsa), 1);
  EXPECT_EQ(Draws()[0].rd_pvVertexProgram, Recorded().rgt_apvPrograms[3]);
  // Two bones of 12 floats fill six registers, c17 to c22, so c22 is the last row of the second
  // bone.
  EXPECT_EQ(RecordedConstant(22).size(), 4u);
}

TEST_F(DefaultShaderTest, TextureWithoutUVMapDrawsUntextured) {
  dst_pds->CreatePrograms();
  CStaticTexture *ptex = new (mdGetType<CStaticTexture>()) CStaticTexture;
  CDefaultShaderArgs dsa;
  dsa.dsa_savTexture.value = ptex;
  EXPECT_EQ(dst_pds->Execute(&dsa), 2);
  // One bind serves both passes, and it binds 0 although the arguments name a texture.
  ASSERT_EQ(Recorded().rgt_aulTextures.size(), 1u);
  EXPECT_EQ(Recorded().rgt_aulTextures[0], 0u);
  EXPECT_TRUE(RecordedConstant(7).empty());
}

TEST_F(DefaultShaderTest, WithoutProgramsNothingIsDrawn) {
  // Has to be set before CreatePrograms, the call that it makes fail.
  Recorded().rgt_bProgramsFail = TRUE;
  dst_pds->CreatePrograms();
  CDefaultShaderArgs dsa;
  // 0 rather than -1: the default colours are visible, but no pass could be drawn.
  EXPECT_EQ(dst_pds->Execute(&dsa), 0);
  EXPECT_TRUE(Draws().empty());
}
