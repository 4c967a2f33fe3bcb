/*
 * Draws a unit quad through two shaders that run on the CPU, one painting the mesh in the space of
 * its UV map and one writing depths as seen from a light, and reads the 8 x 8 targets back. A test
 * prepares the global rasterizer state for one of the two bakes, sets the quad's input streams,
 * installs the shader as the override and starts a draw. Because streams, matrices, override and
 * rasterizer are global, the override is taken off after the draws and the fixture restores the
 * rest. The depth buffer's own resizing and clearing are checked as well.
 */
#include "platform/gfx/software_shaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/shader_execution.h"
#include "platform/gfx/shader_streams.h"
#include "platform/gfx/shadow_depth_buffer.h"
#include "platform/swr/rasterizer.h"
#include "platform/textures/base_texture.h"
#include "tests/platform/gfx/shader_test_shader.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/console_capture.h"
#include "tests/support/ident_text.h"

namespace {
// A unit quad in two triangles, its corners (0,0) to (1,1) in both the
// positions (at depth z) and the UVs.
struct QuadMesh {
  // These handles belong to the mesh and are released with it, so streams set from it can be drawn
  // only while it lives.
  ULONG qm_ulPositions = 0, qm_ulNormals = 0, qm_ulUVs = 0, qm_ulIndices = 0;

  // fUVMax is the far edge of the UV square and moves three of the four corners; 1.0005 or a
  // negative value puts them outside the 0..1 range. The positions do not change with it.
  QuadMesh(FLOAT z, FLOAT fUVMax) {
    const FLOAT afPositions[12] = {0, 0, z, 1, 0, z, 1, 1, z, 0, 1, z};
    const FLOAT afNormals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const FLOAT afUVs[8] = {0, 0, fUVMax, 0, fUVMax, fUVMax, 0, fUVMax};
    const UWORD auwIndices[6] = {0, 1, 2, 0, 2, 3};
    qm_ulPositions = gfxCreateBuffer(sizeof(afPositions), GFX_SYSTEM, afPositions);
    qm_ulNormals = gfxCreateBuffer(sizeof(afNormals), GFX_SYSTEM, afNormals);
    qm_ulUVs = gfxCreateBuffer(sizeof(afUVs), GFX_SYSTEM, afUVs);
    qm_ulIndices = gfxCreateIndexBuffer(sizeof(auwIndices), GFX_SYSTEM, GFX_UWORD, auwIndices);
  }
  ~QuadMesh() {
    for (ULONG ul : {qm_ulPositions, qm_ulNormals, qm_ulUVs, qm_ulIndices}) gfxReleaseBuffer(ul);
  }
  void SetStreams(BOOL bNormals, IDENT idUVMap) const {
    // Clearing first makes a stream that is left out, such as the normals, really absent instead
    // of left from an earlier call. The sizes are in bytes: 4 vertices of 12 give 48, 4 UV pairs
    // of 8 give 32 and 6 indices of 2 give 12.
    shaClearInputStreams();
    shaSetInputStream(SHA_POSITION, qm_ulPositions, GFX_FLOAT3, 0, 48, 12, IDENT());
    if (bNormals) shaSetInputStream(SHA_NORMAL, qm_ulNormals, GFX_FLOAT3, 0, 48, 12, IDENT());
    shaSetInputStream(SHA_TEXCOORD2, qm_ulUVs, GFX_FLOAT2, 0, 32, 8, idUVMap);
    shaSetInputStream(SHA_INDEX, qm_ulIndices, GFX_UWORD, 0, 12, 2, IDENT());
    shaSetPrimitive(GFX_TRIANGLES, 2);
  }
};

constexpr PIX SIZE = 8;

// Called by the rasterizer for a pixel it covers. The value written must not be zero, because
// PaintedPixels counts nonzero entries.
void PaintWhite(void) { ras_rs.rs_pulColorView[ras_rs.rs_iPixelIndex] = 0xFFFFFFFF; }

class SoftwareShaderTest : public ::testing::Test {
protected:
  ScopedShaderLayer sst_layer;
  // The globals are copied when the fixture is constructed, which happens before SetUp starts
  // either kind of rendering, so TearDown can put back what was there before the test.
  CRasterizerState sst_rsSaved = ras_rs;
  Matrix34f sst_mKeptView = swr_mLightView;
  Matrix44f sst_mKeptProjection = swr_mLightProjection;
  Matrix34f sst_mKeptModel = gfx_mModel;
  std::vector<ULONG> sst_aulColor = std::vector<ULONG>(SIZE * SIZE, 0);

  void SetUp(void) override {
    swrStartInverseRendering();
    swrStartDepthRendering();
  }
  void TearDown(void) override {
    swrStopDepthRendering();
    swrStopInverseRendering();
    swrFreeDepthBuffer();
    swr_mLightView = sst_mKeptView;
    swr_mLightProjection = sst_mKeptProjection;
    gfx_mModel = sst_mKeptModel;
    // The rasterizer has held pointers to sst_aulColor and to the depth values, neither of which
    // outlives the test; restoring the whole state drops them.
    ras_rs = sst_rsSaved;
  }

  INDEX PaintedPixels(void) const {
    INDEX ct = 0;
    for (ULONG ul : sst_aulColor) ct += ul != 0;
    return ct;
  }

  // The inverse shader's set-up as the baker makes it: the UVs, orthographic
  // over 0..1, cover the viewport.
  void PrepareInverseBake(void) {
    rasSetColorBuffer(sst_aulColor.data(), nullptr, SIZE, SIZE);
    rasSetViewport(0, 0, SIZE, SIZE);
    ras_rs.rs_mModel = MTH_IDENTITY34;
    ras_rs.rs_mView = MTH_IDENTITY34;
    // Maps 0..1 to the clip range: x becomes 2x - 1, so 0 goes to -1, 0.5 to 0 and 1 to 1, and y
    // does the same. Depth passes through unchanged.
    ras_rs.rs_mProjection = {{2, 0, 0, -1, 0, 2, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1}};
    ras_rs.rs_eCullFace = GFX_NONE;
    rasSetPixelFunction(&PaintWhite);
  }

  // Returns the draw's result: 1 when the draw counts as done, -1 when it was refused. The UV
  // map's name goes into the argument block that the override is given.
  SLONG RunInverse(IDENT idUVMap) {
    swr_pisaInverseArgs->sp_idUVMap.value = idUVMap;
    shaSetOverrideShader(swr_pshInverseShader, swr_pisaInverseArgs);
    const SLONG slResult = PrepareShaderParams(nullptr, nullptr);
    shaSetOverrideShader(nullptr, nullptr);
    return slResult;
  }

  // The depth buffer, 8 x 8, as the rasterizer's depth values.
  void PrepareDepthBake(void) {
    // The resize has to come before the rasterizer is given the pointer below, since it may
    // allocate the storage.
    swrResizeDepthBuffer(SIZE, SIZE, 1);
    swrClearDepthBuffer();
    // The depth values are floats but the parameter takes ULONG pointers, hence the cast. With no
    // color target, a draw shows up in the depths alone.
    rasSetColorBuffer(nullptr, reinterpret_cast<ULONG *>(swr_dbDepthBuffer.db_pfValues), SIZE, SIZE);
    rasSetViewport(0, 0, SIZE, SIZE);
    // Light space: the quad's 0..1 fills the view.
    swr_mLightView = MTH_IDENTITY34;
    swr_mLightProjection = {{2, 0, 0, -1, 0, 2, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1}};
    gfx_mModel = MTH_IDENTITY34;
  }

  FLOAT Depth(INDEX x, INDEX y) const { return swr_dbDepthBuffer.db_pfValues[y * SIZE + x]; }
};
}  // namespace

TEST_F(SoftwareShaderTest, StatesOfBothShaders) {
  GfxShaderState ss;
  // A value other than the expected 0, so that the check below proves the shader writes this field
  // and does not leave it alone.
  ss.gss_ctMaxBoneMatrices = 7;
  swr_pshInverseShader->FillShaderState(nullptr, &ss);
  EXPECT_TRUE(ss.gss_bOpaque);
  EXPECT_FALSE(ss.gss_bOneSided);
  EXPECT_TRUE(ss.gss_bUnlit);
  EXPECT_EQ(ss.gss_fAlphaRef, 0.0f);
  EXPECT_EQ(ss.gss_eBlendType, GFU_BT_OPAQUE);
  EXPECT_EQ(ss.gss_eDepthFunc, GFX_LESS_EQUAL);
  EXPECT_EQ(ss.gss_ptexTexture, nullptr);
  EXPECT_EQ(ss.gss_fScaleU, 1.0f);
  EXPECT_EQ(ss.gss_ctMaxBoneMatrices, 0);
  swr_pshDepthShader->FillShaderState(nullptr, &ss);
  EXPECT_EQ(ss.gss_fAlphaRef, 0.5f);
  EXPECT_TRUE(ss.gss_bUnlit);
  // Their argument blocks are shared by every instance.
  CInverseShaderSWR *pshOther = new (mdGetType<CInverseShaderSWR>()) CInverseShaderSWR;
  Ptr<CShader> pHold = pshOther;
  EXPECT_EQ(pshOther->sh_psaDefault, swr_pshInverseShader->sh_psaDefault);
  EXPECT_EQ(pshOther->sh_psaDefault->mdGetDataType(), mdGetType<CInverseShaderArgsSWR>());
  EXPECT_EQ(swr_pshDepthShader->sh_psaScratch->mdGetDataType(), mdGetType<CDefaultShaderArgs>());
}

TEST_F(SoftwareShaderTest, InverseShaderDrawsTheMeshInUVSpace) {
  QuadMesh qm(0.0f, 1.0f);
  PrepareInverseBake();
  // The offset of 5, 6 and 7 would push the quad out of view if positions decided where it lands.
  // The target is still filled, as the UVs decide, and the offset shows up in constants 8 and 10,
  // which hold the first and third matrix rows.
  gfx_mModel = {{1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7}};
  qm.SetStreams(TRUE, Id("Light map"));
  EXPECT_EQ(RunInverse(Id("Light map")), 1);
  EXPECT_EQ(PaintedPixels(), SIZE * SIZE);
  EXPECT_EQ(ras_rs.rs_avConstants[8].w, 5.0f);
  EXPECT_EQ(ras_rs.rs_avConstants[10].w, 7.0f);
  EXPECT_EQ(ras_rs.rs_astStreams[1].st_eType, GFX_FLOAT3);
  // A stride of 8 marks the two-float UVs; positions and normals have 12.
  EXPECT_EQ(ras_rs.rs_astStreams[0].st_slStride, 8);

  // Without normals nothing is drawn, and it still counts as drawn.
  std::fill(sst_aulColor.begin(), sst_aulColor.end(), 0);
  qm.SetStreams(FALSE, Id("Light map"));
  // A result of 1 therefore does not tell a caller that something was painted.
  EXPECT_EQ(RunInverse(Id("Light map")), 1);
  EXPECT_EQ(PaintedPixels(), 0);
  // Every stream it locked is free again.
  EXPECT_NE(gfxLockBuffer(qm.qm_ulUVs, GFX_WRITEONLY, 0, 0), nullptr);
  gfxUnlockBuffer(qm.qm_ulUVs);
}

TEST_F(SoftwareShaderTest, InverseShaderWarnings) {
  struct Case {
    FLOAT fUVMax;
    size_t ctOutside;
  };
  // The tolerance lies between 0.0004 and 0.0005 on either side of the 0..1 range. Although up to
  // three corners lie outside, the warning is printed once per draw, and the draw still returns 1.
  for (const Case &c : {Case{1.0f, 0}, Case{1.0004f, 0}, Case{1.0005f, 1}, Case{-0.0004f, 0}, Case{-0.0005f, 1}}) {
    SCOPED_TRACE(c.fUVMax);
    QuadMesh qm(0.0f, c.fUVMax);
    PrepareInverseBake();
    qm.SetStreams(TRUE, Id("Light map"));
    CConsoleCapture cc;
    EXPECT_EQ(RunInverse(Id("Light map")), 1);
    EXPECT_EQ(cc.Count("Warning! \"Light map\" UV-map has some vertices outside lightmap texture edges.(Unknown)"),
              c.ctOutside);
  }
  QuadMesh qm(0.0f, 1.0f);
  PrepareInverseBake();
  qm.SetStreams(TRUE, Id("Light map"));
  std::fill(sst_aulColor.begin(), sst_aulColor.end(), 0);
  CConsoleCapture cc;
  // The map is looked up by name: the stream is there, but under another name, so the draw is
  // refused. The check for painted pixels further down covers this draw and the next one.
  EXPECT_EQ(RunInverse(Id("Other")), -1);
  EXPECT_EQ(cc.Count("Warning! \"Other\" UV-map doesn't exist.(Unknown)"), 1u);
  // A name on a stream that is not a UV stream is missing too.
  shaSetInputStream(SHA_NORMAL, qm.qm_ulNormals, GFX_FLOAT3, 0, 48, 12, Id("Normals"));
  EXPECT_EQ(RunInverse(Id("Normals")), -1);
  EXPECT_EQ(PaintedPixels(), 0);

  CCodeGuardCounter cgc;
  // Running without arguments is answered with -1 and one reported guard, not with a crash.
  EXPECT_EQ(swr_pshInverseShader->Execute(nullptr), -1);
  EXPECT_EQ(cgc.Count(), 1);
}

TEST_F(SoftwareShaderTest, DepthShaderWritesNearerDepthsThroughTheMask) {
  QuadMesh qm(0.0f, 1.0f);
  PrepareDepthBake();
  // A 4 x 4 mask whose left half lets the caster through.
  CStaticTexture *ptexMask = new (mdGetType<CStaticTexture>()) CStaticTexture;
  Ptr<CResource> pHoldMask = ptexMask;
  ptexMask->Create(4, 4, TXF_RGBA8, 0);
  ULONG aulMask[16];
  // The top byte is alpha: columns 0 and 1 have 255, columns 2 and 3 have 0, and the color is
  // white in both. Thus alpha alone can tell the halves apart.
  for (INDEX i = 0; i < 16; i++) aulMask[i] = (i % 4) < 2 ? 0xFFFFFFFF : 0x00FFFFFF;
  ptexMask->SetPixels(aulMask);

  GfxShaderState ssMasked;
  ssMasked.gss_fAlphaRef = 0.5f;
  ssMasked.gss_ptexTexture = ptexMask;
  ssMasked.gss_idUVMap = Id("Mask");
  // The caster's state is what the depth shader works from: it supplies the mask, the name of the
  // mask's UV map and the alpha limit, while the override does the drawing.
  CRecordingShader *pshCaster = NewRecordingShader(nullptr);
  pshCaster->rs_ssState = ssMasked;
  Ptr<CShaderPreset> psp = new (mdGetType<CShaderPreset>()) CShaderPreset;
  psp->sc_ascShaderConfigs.New(1);
  psp->sc_ascShaderConfigs[0].sc_pshShader = pshCaster;

  qm.SetStreams(FALSE, Id("Mask"));
  // Has to follow PrepareDepthBake, whose clear would wipe it out. The caster at about 0.5 is
  // farther than 0.25, so the depth test must keep this value.
  swr_dbDepthBuffer.db_pfValues[1 * SIZE + 0] = 0.25f;  // already nearer
  shaSetOverrideShader(swr_pshDepthShader, nullptr);
  EXPECT_EQ(shaRenderPreset(psp), 1);
  for (INDEX y = 0; y < SIZE; y++) {
    for (INDEX x = 0; x < SIZE; x++) {
      SCOPED_TRACE(y * SIZE + x);
      if (x == 0 && y == 1) {
        EXPECT_EQ(Depth(x, y), 0.25f);
      } else if (x < SIZE / 2) {
        // The quad lies at depth 0.5; the caster is pushed back a little.
        EXPECT_GT(Depth(x, y), 0.5f);
        EXPECT_LT(Depth(x, y), 0.51f);
      } else {
        // The masked half keeps the cleared value, as rejected pixels write no depth.
        EXPECT_EQ(Depth(x, y), 1.0f);
      }
    }
  }
  // The routine leaves the rasterizer as the other draws expect it.
  EXPECT_EQ(ras_rs.rs_eCullFace, GFX_BACK);
  // The push away from the light must not leak into later draws.
  EXPECT_EQ(ras_rs.rs_fFrontOffsetFactor, 0.0f);
  // Unit 0 points at the built-in white texel again, so no pointer to the mask's texels is left
  // behind.
  EXPECT_EQ(ras_rs.rs_atuUnits[0].tu_pulTexels, &ras_rs.rs_ulWhiteTexel);

  // A translucent caster without a mask casts nothing.
  GfxShaderState ssGlass;
  ssGlass.gss_bOpaque = FALSE;
  ssGlass.gss_eBlendType = GFU_BT_TRANSLUCENT;
  pshCaster->rs_ssState = ssGlass;
  // The first caster's depths are still in the buffer and would hide whether this one wrote
  // anything.
  swrClearDepthBuffer();
  qm.SetStreams(FALSE, IDENT());
  EXPECT_EQ(shaRenderPreset(psp), 1);
  for (INDEX i = 0; i < SIZE * SIZE; i++) EXPECT_EQ(swr_dbDepthBuffer.db_pfValues[i], 1.0f);
  shaSetOverrideShader(nullptr, nullptr);
}

TEST_F(SoftwareShaderTest, DepthBufferKeepsItsStorageWhenShrinking) {
  swrResizeDepthBuffer(4, 4, 2);
  // 4 x 4 pixels in 2 layers give 32 values; the later 2 x 2 in 1 layer uses just the first 4 of
  // the same storage.
  EXPECT_EQ(swr_dbDepthBuffer.db_ctValues, 32);
  FLOAT *pfStorage = swr_dbDepthBuffer.db_pfValues;
  for (INDEX i = 0; i < 32; i++) pfStorage[i] = 5.0f;
  swrResizeDepthBuffer(2, 2, 1);
  EXPECT_EQ(swr_dbDepthBuffer.db_pfValues, pfStorage);
  EXPECT_EQ(swr_dbDepthBuffer.db_pixWidth, 2);
  EXPECT_EQ(swr_dbDepthBuffer.db_pixHeight, 2);
  EXPECT_EQ(swr_dbDepthBuffer.db_ctLayers, 1);
  EXPECT_EQ(swr_dbDepthBuffer.db_ctValues, 4);
  // Clearing follows the current size and not the capacity, so the 28 values behind the first 4
  // keep the 5.0 set above.
  swrClearDepthBuffer();
  for (INDEX i = 0; i < 4; i++) EXPECT_EQ(pfStorage[i], 1.0f);
  for (INDEX i = 4; i < 32; i++) EXPECT_EQ(pfStorage[i], 5.0f);
  swrFreeDepthBuffer();
  EXPECT_EQ(swr_dbDepthBuffer.db_pfValues, nullptr);
  EXPECT_EQ(swr_dbDepthBuffer.db_ctValues, 0);
  EXPECT_EQ(swr_dbDepthBuffer.db_pixWidth, 0);
  // With no storage left, the clear has to do nothing.
  swrClearDepthBuffer();
}

TEST_F(SoftwareShaderTest, DepthShaderMaskStreamAndUVTransform) {
  CStaticTexture *ptexMask = new (mdGetType<CStaticTexture>()) CStaticTexture;
  Ptr<CResource> pHoldMask = ptexMask;
  ptexMask->Create(4, 4, TXF_RGBA8, 0);
  ULONG aulMask[16];
  for (INDEX i = 0; i < 16; i++) aulMask[i] = (i % 4) < 2 ? 0xFFFFFFFF : 0x00FFFFFF;
  ptexMask->SetPixels(aulMask);
  struct Case {
    const char *strWhat;
    BOOL bOpaque;
    SLONG slStride;  // of the UV stream
    FLOAT fScaleU;
    INDEX ctWritten;
  };
  // Of 64 pixels, the mask's left half lets 4 columns of 8 rows through, which is 32. Scaling u by
  // 0.5 keeps it within 0..0.5, inside that half, so the whole quad is written. With a stride of
  // 12 the two-float UV stream is not used: an opaque caster is then drawn unmasked, a translucent
  // one not at all.
  const Case acase[] = {
      {"masked", TRUE, 8, 1.0f, 32},
      {"transformed into the mask's left half", TRUE, 8, 0.5f, 64},
      {"unusable stream, opaque: no mask", TRUE, 12, 1.0f, 64},
      {"translucent through the mask", FALSE, 8, 1.0f, 32},
      {"unusable stream, translucent: nothing", FALSE, 12, 1.0f, 0},
  };
  QuadMesh qm(0.0f, 1.0f);
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strWhat);
    PrepareDepthBake();
    GfxShaderState ss;
    ss.gss_bOpaque = c.bOpaque;
    ss.gss_eBlendType = c.bOpaque ? GFU_BT_OPAQUE : GFU_BT_TRANSLUCENT;
    // The translucent caster brings a limit of 0, yet its texels with alpha 0 must still be
    // rejected to reach the expected 32.
    ss.gss_fAlphaRef = c.bOpaque ? 0.5f : 0.0f;
    ss.gss_ptexTexture = ptexMask;
    ss.gss_idUVMap = Id("Mask");
    ss.gss_fScaleU = c.fScaleU;
    CRecordingShader *pshCaster = NewRecordingShader(nullptr);
    pshCaster->rs_ssState = ss;
    Ptr<CShaderPreset> psp = new (mdGetType<CShaderPreset>()) CShaderPreset;
    psp->sc_ascShaderConfigs.New(1);
    psp->sc_ascShaderConfigs[0].sc_pshShader = pshCaster;
    qm.SetStreams(FALSE, Id("Mask"));
    // Replaces the UV stream that SetStreams has just set, so it must come after that call.
    shaSetInputStream(SHA_TEXCOORD2, qm.qm_ulUVs, GFX_FLOAT2, 0, 32, c.slStride, Id("Mask"));
    shaSetOverrideShader(swr_pshDepthShader, nullptr);
    shaRenderPreset(psp);
    shaSetOverrideShader(nullptr, nullptr);
    INDEX ctWritten = 0;
    for (INDEX i = 0; i < SIZE * SIZE; i++) ctWritten += swr_dbDepthBuffer.db_pfValues[i] < 1.0f;
    EXPECT_EQ(ctWritten, c.ctWritten);
  }
}
