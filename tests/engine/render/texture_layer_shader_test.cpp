/*
 * Runs the texture layer shader against a recording graphics table, so the tests can read back
 * programs, state calls, constants and stream bindings instead of pixels. The fixture sets up a
 * quad in the global input streams and owns one shader. The rendering tests call CreatePrograms
 * first, then Execute with an argument block, and compare what Recorded() gathered. The record
 * grows over a test, so a test clears the list it wants to look at before the call that matters.
 */
#include "engine/render/texture_layer_shader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objects/ptr.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/shader_state.h"
#include "platform/gfx/shader_streams.h"
#include "platform/textures/base_texture.h"
#include "tests/engine/render/recording_gfx_table.h"
#include "tests/engine/render/render_test_support.h"

namespace {
class TextureLayerShaderTest : public ::testing::Test {
protected:
  // Declared first, so it is built before the shader pointer and destroyed after it. The programs
  // made in a test are thus also deleted through this table.
  ScopedRecordingGfxTable tls_table;
  // Holds the counted reference that keeps the shader alive. tls_ptls points to the same object
  // under its own type, without a count, and is dead after the Reset in TearDown.
  Ptr<CShader> tls_psh;
  CTextureLayerShader *tls_ptls = nullptr;

  void SetUp(void) override {
    RegisterRenderTestTypes();
    tls_ptls = new (mdGetType<CTextureLayerShader>()) CTextureLayerShader;
    tls_psh = tls_ptls;
    // A quad: positions in stream 0, UVs named "Layer" in texture stream 2.
    shaClearInputStreams();
    // Buffer 1 has four vertices of three floats, 4 x 12 = 48 bytes with a stride of 12. The UVs
    // in buffer 2 take 4 x 8 = 32 bytes. WrapFilterAndUVStream tells the two streams apart by
    // these buffer numbers.
    shaSetInputStream(SHA_POSITION, 1, GFX_FLOAT3, 0, 4 * 12, 12, IDENT());
    shaSetInputStream(SHA_TEXCOORD2, 2, GFX_FLOAT2, 0, 4 * 8, 8, IDENT::FromText("Layer"));
    shaSetPrimitive(GFX_TRIANGLES, 2);
  }
  void TearDown(void) override {
    // Programs go before the reference is dropped, because tls_ptls may dangle after the Reset.
    tls_ptls->DeletePrograms();
    tls_psh.Reset();
    // The input streams are global, so they are cleared at both ends to keep one test's quad out
    // of the next.
    shaClearInputStreams();
  }
  static std::vector<FLOAT> Row(FLOAT x, FLOAT y, FLOAT z, FLOAT w) { return {x, y, z, w}; }
  // The program CreatePrograms made in that order: 0 vertex, 1 A, 2 B, 3 C,
  // 4 channel.
  static void *Program(INDEX i) { return Recorded().rgt_apvPrograms[i]; }
};
}  // namespace

TEST_F(TextureLayerShaderTest, ArgumentDefaultsAndSharedBlocks) {
  CTextureLayerShaderArgs tlsa;
  EXPECT_EQ(tlsa.tlsa_slMode.value, 1);
  EXPECT_EQ(tlsa.tlsa_colColor.value, 0xFFFFFFFFu);
  EXPECT_FALSE(tlsa.tlsa_bWrap.value);
  EXPECT_TRUE(tlsa.tlsa_bFilter.value);
  EXPECT_EQ(tlsa.tlsa_ptoTexture.value.Get(), nullptr);
  EXPECT_TRUE(tlsa.tlsa_idUVMap.value == IDENT());

  // The cast also checks the block's class: a block of another type gives null and stops the test
  // before it is dereferenced.
  CTextureLayerShaderArgs *ptlsaDefault = dynamic_cast<CTextureLayerShaderArgs *>(tls_ptls->sh_psaDefault);
  CTextureLayerShaderArgs *ptlsaScratch = dynamic_cast<CTextureLayerShaderArgs *>(tls_ptls->sh_psaScratch);
  ASSERT_NE(ptlsaDefault, nullptr);
  ASSERT_NE(ptlsaScratch, nullptr);
  // The default block has a tint of its own. The scratch block keeps the opaque white that a
  // freshly built argument block has.
  EXPECT_EQ(ptlsaDefault->tlsa_colColor.value, 0x80FF00FFu);
  EXPECT_EQ(ptlsaScratch->tlsa_colColor.value, 0xFFFFFFFFu);
  // Every construction puts the default block back; all shaders share it.
  ptlsaDefault->tlsa_colColor.value = 0xFF123456;
  ptlsaDefault->tlsa_idUVMap.value = IDENT::FromText("Layer");
  CTextureLayerShader tlsOther;
  EXPECT_EQ(tlsOther.sh_psaDefault, ptlsaDefault);
  EXPECT_EQ(ptlsaDefault->tlsa_colColor.value, 0x80FF00FFu);
  EXPECT_TRUE(ptlsaDefault->tlsa_idUVMap.value == IDENT());

  // Copies and clones carry all six values, the texture counted.
  Ptr<CResource> ptex = new (mdGetType<CStaticTexture>()) CStaticTexture;
  // Every value here differs from the default checked at the top, so a field that Clone left out
  // would show its default and fail.
  tlsa.tlsa_slMode.value = 5;
  tlsa.tlsa_ptoTexture.value = ptex;
  tlsa.tlsa_idUVMap.value = IDENT::FromText("Layer");
  tlsa.tlsa_colColor.value = 0x11223344;
  tlsa.tlsa_bWrap.value = TRUE;
  tlsa.tlsa_bFilter.value = FALSE;
  CTextureLayerShaderArgs *ptlsaClone = tlsa.Clone();
  EXPECT_EQ(ptlsaClone->tlsa_slMode.value, 5);
  EXPECT_EQ(ptlsaClone->tlsa_ptoTexture.value.Get(), ptex.Get());
  EXPECT_TRUE(ptlsaClone->tlsa_idUVMap.value == IDENT::FromText("Layer"));
  EXPECT_EQ(ptlsaClone->tlsa_colColor.value, 0x11223344u);
  EXPECT_TRUE(ptlsaClone->tlsa_bWrap.value);
  EXPECT_FALSE(ptlsaClone->tlsa_bFilter.value);
  // The clone belongs to the caller. Deleting it also ends its hold on the texture.
  memDeleteObject(ptlsaClone);
  tlsa.tlsa_ptoTexture.value = nullptr;
}

TEST_F(TextureLayerShaderTest, ProgramsAreMadeInOrderAndReleasedOnce) {
  tls_ptls->CreatePrograms();
  const std::vector<std::string> astrExpected = {sha_strTextureLayerVertexProgram, sha_strTextureLayerPixelProgramA,
                                                 sha_strTextureLayerPixelProgramB, sha_strTextureLayerPixelProgramC,
                                                 sha_strTextureLayerChannelProgram};
  EXPECT_EQ(Recorded().rgt_astrPrograms, astrExpected);
  // rfind with position 0 can match only at the very start, so this is a prefix test: 0 on a
  // match, npos otherwise.
  EXPECT_EQ(Recorded().rgt_astrPrograms[0].rfind("ZVvs.1.1 \ndef  c0,  0.0, 0.5, 1.0, 0.25\n", 0), 0u);
  // The first match has to sit at offset 22, which also fixes the length of the text in front of
  // the instruction.
  EXPECT_EQ(Recorded().rgt_astrPrograms[4].find("dp3   r0.rgb, c0, t0"), 22u);
  // Making them again releases the five first.
  tls_ptls->CreatePrograms();
  EXPECT_EQ(Recorded().rgt_ctProgramsDeleted, 5);
  tls_ptls->DeletePrograms();
  tls_ptls->DeletePrograms();
  // Five come from the rebuild and five from the first DeletePrograms; the second finds nothing
  // left to release.
  EXPECT_EQ(Recorded().rgt_ctProgramsDeleted, 10) << "releasing twice deletes once";

  // A back end without programs has nothing to release, and nothing is
  // drawn.
  Recorded().rgt_bProgramsFail = TRUE;
  tls_ptls->CreatePrograms();
  CTextureLayerShaderArgs tlsa;
  // Execute has three results in these tests: 1 after a draw, 0 when there are no programs to draw
  // with, and -1 for null or for a block of another class.
  EXPECT_EQ(tls_ptls->Execute(&tlsa), 0);
  EXPECT_TRUE(Recorded().rgt_aDraws.empty());
  tls_ptls->DeletePrograms();
  EXPECT_EQ(Recorded().rgt_ctProgramsDeleted, 10);
}

TEST_F(TextureLayerShaderTest, RenderSequenceAndRenderState) {
  tls_ptls->CreatePrograms();
  // Drops the calls recorded while the programs were made, since the comparison below is exact in
  // both content and order.
  Recorded().rgt_astrCalls.clear();
  CTextureLayerShaderArgs tlsa;
  tlsa.tlsa_idUVMap.value = IDENT::FromText("Layer");
  EXPECT_EQ(tls_ptls->Execute(&tlsa), 1);
  const std::vector<std::string> astrCalls = {
      "EnableBlend",      "DisableAlphaTest", "EnableDepthTest", "DisableDepthWrite", "SetTextureWrap",
      "SetTextureFilter", "SetVertexProgram", "SetPixelProgram", "SetPixelConstants", "Draw"};
  EXPECT_EQ(Recorded().rgt_astrCalls, astrCalls);
  EXPECT_EQ(Recorded().rgt_aeWraps.back(), GFX_BORDER);
  EXPECT_EQ(Recorded().rgt_aeFilters.back(), GFX_BILINEAR_MIPMAP);
  ASSERT_EQ(Recorded().rgt_aDraws.size(), 1u);
  EXPECT_EQ(Recorded().rgt_aDraws[0].rd_pvVertexProgram, Program(0));
  EXPECT_TRUE(Recorded().rgt_aDraws[0].rd_bBlend);
  EXPECT_FALSE(Recorded().rgt_aDraws[0].rd_bDepthWrite);
  EXPECT_EQ(Recorded().rgt_apvPixelPrograms.back(), Program(1));
  // Mode 1 needs no channel, yet the constant is still uploaded, as zeros.
  EXPECT_EQ(Recorded().rgt_aPixelConstants.back().rc_afValues, Row(0, 0, 0, 0));
  EXPECT_EQ(RecordedConstant(5), Row(1, 1, 1, 1));
  EXPECT_EQ(RecordedConstant(1).size(), 4u) << "the model-view-projection matrix in c1..c4";
  // Slot 0 takes the positions and slot 1 the UVs.
  EXPECT_EQ(Recorded().rgt_aiArraySlots, (std::vector<INDEX>{0, 1}));

  GfxShaderState gss;
  // Both fields start with values that FillShaderState has to overwrite, so the checks below
  // cannot pass merely because nothing was written.
  gss.gss_bUnlit = FALSE;
  gss.gss_fScaleU = 3.0f;
  tls_ptls->FillShaderState(&tlsa, &gss);
  EXPECT_FALSE(gss.gss_bOpaque);
  EXPECT_FALSE(gss.gss_bOneSided);
  EXPECT_TRUE(gss.gss_bUnlit);
  EXPECT_EQ(gss.gss_fAlphaRef, 0.0f);
  EXPECT_EQ(gss.gss_eBlendType, GFU_BT_TRANSLUCENT);
  EXPECT_EQ(gss.gss_eDepthFunc, GFX_LESS_EQUAL);
  EXPECT_EQ(gss.gss_ptexTexture, nullptr);
  EXPECT_TRUE(gss.gss_idUVMap == IDENT());
  EXPECT_EQ(gss.gss_fScaleU, 1.0f);
  EXPECT_EQ(gss.gss_fScaleV, 1.0f);
  EXPECT_EQ(gss.gss_fOffsetU, 0.0f);
  EXPECT_EQ(gss.gss_fOffsetV, 0.0f);
  EXPECT_EQ(gss.gss_ctMaxBoneMatrices, 0);

  EXPECT_EQ(tls_ptls->Execute(nullptr), -1);
  // A plain base block is not null but lacks the layer's values, so the class has to be checked as
  // well as the pointer.
  CShaderArgs saOther;
  EXPECT_EQ(tls_ptls->Execute(&saOther), -1);
}

TEST_F(TextureLayerShaderTest, ModesPickProgramAndChannel) {
  tls_ptls->CreatePrograms();
  struct Case {
    SLONG slMode;
    INDEX iProgram;  // -1: none bound
    std::vector<FLOAT> afChannel;
  };
  // Modes 1, 2 and 6 have a program each, while 3, 4 and 5 share the channel program and differ
  // only in c0. Its dp3 of c0 and the texel copies one component: in mode 4, (0, 1, 0) with (0.2,
  // 0.6, 0.9) gives 0.6. Modes 0 and 7 lie outside the range; they bind no pixel program but still
  // return 1.
  const Case acase[] = {
      {1, 1, Row(0, 0, 0, 0)}, {2, 2, Row(0, 0, 0, 0)}, {3, 4, Row(1, 0, 0, 0)},  {4, 4, Row(0, 1, 0, 0)},
      {5, 4, Row(0, 0, 1, 0)}, {6, 3, Row(0, 0, 0, 0)}, {0, -1, Row(0, 0, 0, 0)}, {7, -1, Row(0, 0, 0, 0)},
  };
  CTextureLayerShaderArgs tlsa;
  // The bytes run alpha, red, green, blue: 0x80 is 128 / 255 = 0.502 alpha, 0xFF full red, 0x40 is
  // 64 / 255 = 0.251 green, and blue is 0.
  tlsa.tlsa_colColor.value = 0x80FF4000;
  for (const Case &c : acase) {
    SCOPED_TRACE(c.slMode);
    // Emptied for each case, so an empty list afterwards means that this very mode bound no
    // program.
    Recorded().rgt_apvPixelPrograms.clear();
    tlsa.tlsa_slMode.value = c.slMode;
    EXPECT_EQ(tls_ptls->Execute(&tlsa), 1);
    if (c.iProgram < 0) {
      EXPECT_TRUE(Recorded().rgt_apvPixelPrograms.empty());
    } else {
      ASSERT_EQ(Recorded().rgt_apvPixelPrograms.size(), 1u);
      EXPECT_EQ(Recorded().rgt_apvPixelPrograms[0], Program(c.iProgram));
    }
    EXPECT_EQ(Recorded().rgt_aPixelConstants.back().rc_iFirst, 0);
    EXPECT_EQ(Recorded().rgt_aPixelConstants.back().rc_afValues, c.afChannel);
    // The tint in c5, red, green, blue, alpha.
    EXPECT_EQ(RecordedConstant(5), Row(1.0f, 0x40 / 255.0f, 0.0f, 0x80 / 255.0f));
  }
}

TEST_F(TextureLayerShaderTest, WrapFilterAndUVStream) {
  tls_ptls->CreatePrograms();
  CStaticTexture *ptex = new (mdGetType<CStaticTexture>()) CStaticTexture;
  CTextureLayerShaderArgs tlsa;
  // The argument block takes the only counted reference, so the null assignment at the end
  // releases the texture and ptex must not be used after it.
  tlsa.tlsa_ptoTexture.value = ptex;
  tlsa.tlsa_idUVMap.value = IDENT::FromText("Layer");
  struct Case {
    BOOL bCube, bWrap, bFilter;
    GfxTexWrap eWrap;
    GfxTexFilter eFilter;
  };
  // The cube case asks for wrapping and still gets GFX_CLAMP, so the cube flag outranks bWrap. It
  // has to stay last, because the loop sets the flag on the shared texture and does not take it
  // off again.
  const Case acase[] = {
      {FALSE, FALSE, TRUE, GFX_BORDER, GFX_BILINEAR_MIPMAP},
      {FALSE, TRUE, FALSE, GFX_REPEAT, GFX_NEAREST_NEAREST_NONE},
      {TRUE, TRUE, TRUE, GFX_CLAMP, GFX_BILINEAR_MIPMAP},
  };
  for (const Case &c : acase) {
    if (c.bCube) ptex->SetFlags(TXF_CUBEMAP);
    tlsa.tlsa_bWrap.value = c.bWrap;
    tlsa.tlsa_bFilter.value = c.bFilter;
    EXPECT_EQ(tls_ptls->Execute(&tlsa), 1);
    EXPECT_EQ(Recorded().rgt_aeWraps.back(), c.eWrap);
    EXPECT_EQ(Recorded().rgt_aeFilters.back(), c.eFilter);
  }
  // The named UV stream (buffer 2) goes to input 1; an unknown name falls
  // back to the first stream (buffer 1).
  struct Bound {
    const char *strName;
    ULONG ulBuffer;
  };
  for (const Bound &b : {Bound{"Layer", 2}, Bound{"Nowhere", 1}}) {
    SCOPED_TRACE(b.strName);
    tlsa.tlsa_idUVMap.value = IDENT::FromText(b.strName);
    Recorded().rgt_aArrayBuffers.clear();
    EXPECT_EQ(tls_ptls->Execute(&tlsa), 1);
    // Each pair is an input slot and the buffer bound to it. Positions stay in slot 0 from buffer
    // 1, whatever UV name is asked for.
    const std::vector<std::pair<INDEX, ULONG>> aExpected = {{0, 1}, {1, b.ulBuffer}};
    EXPECT_EQ(Recorded().rgt_aArrayBuffers, aExpected);
  }
  tlsa.tlsa_ptoTexture.value = nullptr;
}
