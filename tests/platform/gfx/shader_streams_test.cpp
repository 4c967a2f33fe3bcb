/*
 * Checks the layer that feeds shaders with their inputs: vertex and index streams, primitive
 * draws, bone matrices, fog and the shaders' programs. The tests set records through the layer's
 * functions, trigger a bind, draw or fog preparation, and read the calls that reached the fake
 * API. The records are global, so the fixture's layer object clears the streams before and after
 * each test.
 */
#include "platform/gfx/shader_streams.h"

#include <gtest/gtest.h>

#include "engine/render/shader.h"
#include "engine/render/view_settings.h"
#include "tests/platform/gfx/shader_test_shader.h"
#include "tests/support/ident_text.h"

namespace {
class ShaderStreamTest : public ::testing::Test {
protected:
  ScopedShaderLayer sst_layer;
};
}  // namespace

TEST_F(ShaderStreamTest, PositionStreamSetsTheVertexCountAndClearingEmptiesTheRecords) {
  shaSetInputStream(SHA_POSITION, 3, GFX_FLOAT3, 16, 1200, 12, IDENT());
  // The count is size over stride: 1200 / 12 = 100. The normals set next would give 200, but the
  // position stream alone decides.
  EXPECT_EQ(shaGetVertexCount(), 100);
  shaSetInputStream(SHA_NORMAL, 3, GFX_FLOAT3, 0, 2400, 12, IDENT());
  EXPECT_EQ(shaGetVertexCount(), 100);
  EXPECT_TRUE(shaIsInputStreamSet(SHA_NORMAL));
  // A stream needs both a size and a type to count as set: this one has no size, and the weights
  // below have no type.
  shaSetInputStream(SHA_TANGENT, 3, GFX_FLOAT3, 0, 0, 12, IDENT());
  EXPECT_FALSE(shaIsInputStreamSet(SHA_TANGENT));
  shaSetInputStream(SHA_WEIGHTS, 3, GfxUsageType(0), 0, 64, 12, IDENT());
  EXPECT_FALSE(shaIsInputStreamSet(SHA_WEIGHTS));

  SLONG slOffset = 0, slSize = 0, slStride = 0;
  GfxUsageType eUsage = GfxUsageType(0);
  // The buffer is the return value; the other properties come back through the reference
  // arguments.
  EXPECT_EQ(shaGetInputStream(SHA_POSITION, slOffset, slSize, eUsage, slStride), 3u);
  EXPECT_EQ(slOffset, 16);
  EXPECT_EQ(slSize, 1200);
  EXPECT_EQ(eUsage, GFX_FLOAT3);
  EXPECT_EQ(slStride, 12);

  // A count other than zero, so that the 0 after clearing has to come from the clearing.
  shaSetPrimitive(GFX_TRIANGLES, 40);
  shaClearInputStreams();
  EXPECT_FALSE(shaIsInputStreamSet(SHA_POSITION));
  EXPECT_EQ(shaGetVertexCount(), 0);
  EXPECT_EQ(shaGetPrimitiveCount(), 0);
  // Buffer, offset and stride stay as they were.
  EXPECT_EQ(shaGetInputStream(SHA_POSITION, slOffset, slSize, eUsage, slStride), 3u);
  EXPECT_EQ(slOffset, 16);
  EXPECT_EQ(slSize, 0);
  EXPECT_EQ(eUsage, GfxUsageType(0));
  EXPECT_EQ(slStride, 12);
}

TEST_F(ShaderStreamTest, FindingAStreamByName) {
  EXPECT_EQ(shaFindInputStream(IDENT()), ShaChannel(0));
  // The name matches but the size is 0, so the search passes over this channel.
  shaSetInputStream(SHA_TEXCOORD1, 1, GFX_FLOAT2, 0, 0, 8, Id("Light map"));
  EXPECT_EQ(shaFindInputStream(Id("Light map")), ShaChannel(0));
  shaSetInputStream(SHA_TEXCOORD1, 1, GFX_FLOAT2, 0, 64, 8, Id("Light map"));
  EXPECT_EQ(shaFindInputStream(Id("Light map")), SHA_TEXCOORD1);
  shaSetInputStream(SHA_TEXCOORD0, 1, GFX_FLOAT2, 0, 64, 8, Id("Light map"));
  shaSetInputStream(SHA_TEXCOORD3, 1, GFX_FLOAT2, 0, 64, 8, Id("Light map"));
  // Three channels carry the name now, and SHA_TEXCOORD0 is found although SHA_TEXCOORD1 was set
  // first.
  EXPECT_EQ(shaFindInputStream(Id("Light map")), SHA_TEXCOORD0);
  EXPECT_EQ(shaFindInputStream(Id("Unknown")), ShaChannel(0));
}

TEST_F(ShaderStreamTest, BindingHandsTheRangeAsElementsToTheAPI) {
  shaSetInputStream(SHA_NORMAL, 7, GFX_FLOAT3, 48, 1200, 12, IDENT());
  shaBindInputStream(1, SHA_NORMAL);
  shaSetInputStream(SHA_TANGENT, 7, GFX_FLOAT3, 48, 0, 12, IDENT());
  shaBindInputStream(2, SHA_TANGENT);
  // A stride of 0 must not be divided by. The stream is still bound, with an element count of 0.
  shaSetInputStream(SHA_COLOR0, 7, GFX_COLOR, 48, 64, 0, IDENT());
  shaBindInputStream(3, SHA_COLOR0);
  // Three bind calls lead to two binds, because the tangent stream has no size and does not reach
  // the API.
  ASSERT_EQ(Fake().fgc_aArrayBinds.size(), 2u);
  const FakeArrayBind &fab = Fake().fgc_aArrayBinds[0];
  EXPECT_EQ(fab.fab_iSlot, 1);
  EXPECT_EQ(fab.fab_ulBuffer, 7u);
  EXPECT_EQ(fab.fab_eType, GFX_FLOAT3);
  // The offset stays in bytes, while the size is turned into elements: 1200 / 12 = 100.
  EXPECT_EQ(fab.fab_sizeOffset, 48u);
  EXPECT_EQ(fab.fab_ctElements, 100);
  EXPECT_EQ(fab.fab_slStride, 12);
  // A stream without a stride has no elements to count.
  EXPECT_EQ(Fake().fgc_aArrayBinds[1].fab_ctElements, 0);
}

TEST_F(ShaderStreamTest, PrimitiveBoundByTheConsoleVariable) {
  struct Case {
    INDEX iBound;
    size_t ctDraws;
    INDEX ctDrawn;
  };
  // The columns are the bound, the expected number of draw calls and the primitives drawn. A bound
  // of 0 suppresses the draw altogether, -1 means no bound, and one above 500 changes nothing.
  const Case acase[] = {{100, 1, 100}, {0, 0, 0}, {600, 1, 500}, {-1, 1, 500}, {500, 1, 500}};
  for (const Case &c : acase) {
    SCOPED_TRACE(c.iBound);
    Fake().fgc_aDraws.clear();
    sha_ctMaxPrimitives = c.iBound;
    shaSetPrimitive(GFX_TRIANGLES, 500);
    shaDrawPrimitives();
    ASSERT_EQ(Fake().fgc_aDraws.size(), c.ctDraws);
    if (c.ctDraws == 0) continue;
    EXPECT_EQ(Fake().fgc_aDraws[0].first, GFX_TRIANGLES);
    EXPECT_EQ(Fake().fgc_aDraws[0].second, c.ctDrawn);
  }
}

TEST_F(ShaderStreamTest, IndexStreamIsBoundOncePerMesh) {
  shaSetInputStream(SHA_POSITION, 2, GFX_FLOAT3, 0, 1200, 12, IDENT());
  // 16-bit indices: the byte offset 64 becomes first index 64 / 2 = 32.
  shaSetInputStream(SHA_INDEX, 5, GFX_UWORD, 64, 600, 2, IDENT());
  shaSetPrimitive(GFX_TRIANGLES, 100);
  shaDrawPrimitives();
  shaDrawPrimitives();
  // The second draw reuses the bound index buffer, so two draws leave a single bind.
  ASSERT_EQ(Fake().fgc_aIndexBuffers.size(), 1u);
  EXPECT_EQ(Fake().fgc_aIndexBuffers[0].first, 5u);
  EXPECT_EQ(Fake().fgc_aIndexBuffers[0].second, 32);
  ASSERT_EQ(Fake().fgc_aElementDraws.size(), 2u);
  for (const FakeElementDraw &fed : Fake().fgc_aElementDraws) {
    EXPECT_EQ(fed.fed_ePrimitive, GFX_TRIANGLES);
    EXPECT_EQ(fed.fed_ctPrimitives, 100);
    // The vertex count comes from the position stream, 1200 / 12, and not from the number of
    // indices.
    EXPECT_EQ(fed.fed_ctVertices, 100);
    EXPECT_EQ(fed.fed_iFirstVertex, 0);
  }
  // With an index stream set, draws go through the indexed call alone.
  EXPECT_TRUE(Fake().fgc_aDraws.empty());

  // 32-bit indices start at offset / 4; a new index stream binds again.
  shaSetInputStream(SHA_INDEX, 6, GFX_ULONG, 64, 1200, 4, IDENT());
  shaDrawPrimitives();
  ASSERT_EQ(Fake().fgc_aIndexBuffers.size(), 2u);
  EXPECT_EQ(Fake().fgc_aIndexBuffers[1].first, 6u);
  EXPECT_EQ(Fake().fgc_aIndexBuffers[1].second, 16);
}

TEST_F(ShaderStreamTest, BonesAreUploadedAsThreeRowsEach) {
  EXPECT_EQ(shaGetWeightsPerVertex(), 0);
  // Two matrices of three rows with four floats each make 24. Each value equals its index, so the
  // last one uploaded must be 23.
  FLOAT afMatrices[24];
  for (INDEX i = 0; i < 24; i++) afMatrices[i] = FLOAT(i);
  shaSetBoneMatrices(afMatrices, 2, 3);
  EXPECT_EQ(shaGetWeightsPerVertex(), 3);
  shaUploadBoneMatrices(17);
  ASSERT_EQ(Fake().fgc_aafConstants.size(), 1u);
  ASSERT_EQ(Fake().fgc_aafConstants[0].size(), 24u);
  EXPECT_EQ(Fake().fgc_aafConstants[0][23], 23.0f);
  // Without matrices the weight count reads as 0, even though 3 is passed again.
  shaSetBoneMatrices(afMatrices, 0, 3);
  EXPECT_EQ(shaGetWeightsPerVertex(), 0);
}

TEST_F(ShaderStreamTest, FogRangeKeepsItsEndBeyondTheStartAndFollowsTheSwitch) {
  efx_bFog = TRUE;
  // The end lies before the start, so it is moved to 0.01 past it, which keeps the range from
  // being empty or negative.
  shaSetFog(0x123456, 100.0f, 50.0f);
  EXPECT_EQ(shaGetFogColor(), 0x123456u);
  EXPECT_EQ(shaGetFogStart(), 100.0f);
  EXPECT_EQ(shaGetFogEnd(), 100.01f);
  EXPECT_TRUE(shaIsFogEnabled());
  // All zero keeps the range; the switch is still copied.
  efx_bFog = FALSE;
  shaSetFog(0, 0.0f, 0.0f);
  EXPECT_EQ(shaGetFogColor(), 0x123456u);
  EXPECT_EQ(shaGetFogEnd(), 100.01f);
  EXPECT_FALSE(shaIsFogEnabled());
  // The switch is copied when shaSetFog is called, so it has to be changed before the call to have
  // an effect.
  efx_bFog = TRUE;
  shaSetFog(0, 10.0f, 110.0f);
  EXPECT_TRUE(shaIsFogEnabled());
  shaDisableFog();
  EXPECT_FALSE(shaIsFogEnabled());
  EXPECT_EQ(Fake().fgc_ctDisableFog, 1);
}

TEST_F(ShaderStreamTest, PreparingFogForTheBlend) {
  struct Case {
    BOOL bFog;
    BOOL bBlend;
    GfxBlend eSrc, eDst;
    INDEX ctEnable;
    COLOR colFog;
    FLOAT af[4];
  };
  // For a blended pass, API fog must fade to the colour that leaves the target unchanged: black
  // when adding, white when multiplying. GFX_DST_COLOR with GFX_SRC_COLOR yields twice the
  // product, so mid grey is neutral there. The last case leaves API fog off and hands the fade to
  // the shader: -1 / (110 - 10) = -0.01 and 110 / 100 = 1.1, which gives 1 at distance 10 and 0 at
  // 110.
  const Case acase[] = {
      {FALSE, TRUE, GFX_ONE, GFX_ONE, 0, 0, {0.0f, 0.0f, 0.0f, 1.0f}},
      {TRUE, FALSE, GFX_ONE, GFX_ONE, 1, 0xABCDEF, {1.0f, 0.0f, 0.0f, 1.0f}},
      {TRUE, TRUE, GFX_DST_COLOR, GFX_SRC_COLOR, 1, 0x7F7F7F, {1.0f, 0.0f, 0.0f, 1.0f}},
      {TRUE, TRUE, GFX_DST_COLOR, GFX_ZERO, 1, 0xFFFFFF, {1.0f, 0.0f, 0.0f, 1.0f}},
      {TRUE, TRUE, GFX_ZERO, GFX_SRC_COLOR, 1, 0xFFFFFF, {1.0f, 0.0f, 0.0f, 1.0f}},
      {TRUE, TRUE, GFX_ONE, GFX_ONE, 1, 0, {1.0f, 0.0f, 0.0f, 1.0f}},
      {TRUE, TRUE, GFX_SRC_ALPHA, GFX_ONE, 1, 0, {1.0f, 0.0f, 0.0f, 1.0f}},
      {TRUE, TRUE, GFX_ZERO, GFX_INV_SRC_COLOR, 1, 0, {1.0f, 0.0f, 0.0f, 1.0f}},
      {TRUE, TRUE, GFX_SRC_ALPHA, GFX_INV_SRC_ALPHA, 0, 0, {0.0f, -0.01f, 0.0f, 1.1f}},
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(c.eSrc * 100 + c.eDst);
    // The calls of the previous case are dropped, so the counts below belong to this one.
    Fake() = FakeGfxCalls();
    efx_bFog = c.bFog;
    shaSetFog(0xABCDEF, 10.0f, 110.0f);
    gfx_gsStatus.gs_bAlphaBlend = c.bBlend;
    gfx_gsStatus.gs_eBlendSource = c.eSrc;
    gfx_gsStatus.gs_eBlendDestination = c.eDst;
    // Nines match no expected value, so an element left unwritten would be noticed.
    FLOAT af[4] = {9, 9, 9, 9};
    EXPECT_EQ(shaPrepareFog(af), af);
    for (INDEX i = 0; i < 4; i++) EXPECT_FLOAT_EQ(af[i], c.af[i]) << i;
    EXPECT_EQ(Fake().fgc_ctEnableFog, c.ctEnable);
    // Each preparation makes exactly one of the two calls, enable or disable.
    EXPECT_EQ(Fake().fgc_ctDisableFog, 1 - c.ctEnable);
    if (c.ctEnable == 1) {
      ASSERT_EQ(Fake().fgc_acolFog.size(), 1u);
      EXPECT_EQ(Fake().fgc_acolFog[0], c.colFog);
    }
    // The range is passed on whenever fog is on, even in the last case, where API fog is disabled.
    EXPECT_EQ(Fake().fgc_aFogRanges.size(), c.bFog ? 1u : 0u);
  }
}

TEST_F(ShaderStreamTest, PreparingAndReleasingEveryShadersPrograms) {
  // Created without a run list, as just the program counters matter here.
  Ptr<CShader> psh = NewRecordingShader(nullptr);
  CRecordingShader *prs = static_cast<CRecordingShader *>(psh.Get());
  shaPrepareAllShaders();
  EXPECT_EQ(prs->rs_ctCreated, 1);
  // The layer's default shader is reached as well, which shows that the call covers more than the
  // shader made in this test.
  EXPECT_EQ(sst_layer.ssl_pshDefault->rs_ctCreated, 1);
  shaReleaseAllShaders();
  EXPECT_EQ(prs->rs_ctDeleted, 1);
  // Reloading deletes and then creates again, which raises both counters by one.
  shaReloadShaders();
  EXPECT_EQ(prs->rs_ctDeleted, 2);
  EXPECT_EQ(prs->rs_ctCreated, 2);
}
