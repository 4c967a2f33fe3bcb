/*
 * Checks how presets of shader configurations are executed, replaced by debug views and merged
 * into one state. Presets are built from recording shaders that append their executions to one
 * list, so a test can read which shader ran, in which order, with which argument block and
 * colours. Globals for rendering mode, overlay, default shader and override steer the path taken.
 * The fixture's layer object restores them after each test.
 */
#include "platform/gfx/shader_execution.h"

#include <gtest/gtest.h>

#include "core/color/color.h"
#include "core/hooks.h"
#include "engine/render/modifier_stack.h"
#include "engine/render/shader_arg_values.h"
#include "platform/gfx/shader_streams.h"
#include "platform/gfx/simple_shaders.h"
#include "tests/platform/gfx/shader_test_shader.h"

namespace {
class ShaderExecTest : public ::testing::Test {
protected:
  // As a fixture member it is destroyed even when a failed ASSERT leaves the test early, so
  // changed globals do not reach the next test.
  ScopedShaderLayer set_layer;
  std::vector<ShaderRun> &Runs(void) { return set_layer.ssl_aRuns; }

  // A preset of configurations whose shaders report the given states and
  // answer the given execute results.
  Ptr<CShaderPreset> Preset(const std::vector<GfxShaderState> &ass, SLONG slResult = 1) {
    Ptr<CShaderPreset> psp = new (mdGetType<CShaderPreset>()) CShaderPreset;
    // An empty list gives a preset with no configurations, which PresetStateMerges relies on.
    psp->sc_ascShaderConfigs.New(INDEX(ass.size()));
    for (size_t i = 0; i < ass.size(); i++) {
      CRecordingShader *psh = NewRecordingShader(&Runs(), slResult);
      psh->rs_ssState = ass[i];
      CShaderConfig &sc = psp->sc_ascShaderConfigs[INDEX(i)];
      sc.sc_pshShader = psh;
      // Each configuration carries its own cloned block, so the pointer recorded in a run can be
      // matched to the configuration it came from.
      sc.sc_pspParams = shaCloneArgs(psh->sh_psaDefault);
    }
    return psp;
  }
  static GfxShaderState State(BOOL bOpaque, BOOL bOneSided = FALSE) {
    GfxShaderState ss;
    ss.gss_bOpaque = bOpaque;
    ss.gss_bOneSided = bOneSided;
    return ss;
  }
};
}  // namespace

TEST_F(ShaderExecTest, NullShaderRunsTheDefaultShaderAndTheOverrideWins) {
  // With both arguments null, the run has to show the layer's default shader together with the
  // layer's default arguments.
  EXPECT_EQ(PrepareShaderParams(nullptr, nullptr), 1);
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0].sr_psh, set_layer.ssl_pshDefault);
  EXPECT_EQ(Runs()[0].sr_psa, &set_layer.ssl_dsaDefault);
  EXPECT_EQ(gfx_colCurrent, 0xFFFFFFFFu);

  // The result 7 differs from the count expected below, so the 1 from shaRenderPreset cannot be
  // this shader's own result.
  Ptr<CShader> pshOverride = NewRecordingShader(&Runs(), 7);
  CDefaultShaderArgs dsaOverride;
  shaSetOverrideShader(pshOverride, &dsaOverride);
  EXPECT_EQ(shaGetOverrideShader(), pshOverride.Get());
  EXPECT_EQ(shaGetOverrideShaderArgs(), &dsaOverride);
  Ptr<CShaderPreset> psp = Preset({State(TRUE)});
  EXPECT_EQ(shaRenderPreset(psp), 1);
  ASSERT_EQ(Runs().size(), 2u);
  EXPECT_EQ(Runs()[1].sr_psh, pshOverride.Get());
  EXPECT_EQ(Runs()[1].sr_psa, &dsaOverride);
  // The override can still see which preset it stands in for while it runs; the pointer is null
  // again once rendering returns.
  EXPECT_EQ(Runs()[1].sr_pspRendered, psp.Get());
  EXPECT_EQ(shaGetRenderedPreset(), nullptr);
  // The override refers to dsaOverride in this stack frame, so it is cleared before that block
  // goes out of scope. The fixture's destructor would come too late for that.
  shaSetOverrideShader(nullptr, nullptr);
}

TEST_F(ShaderExecTest, WithoutADefaultShaderNothingIsDrawn) {
  sha_pshDefaultShader.Reset();
  EXPECT_EQ(PrepareShaderParams(nullptr, nullptr), -1);
  // The pink replacement has no shader either.
  Ptr<CShaderPreset> psp = Preset({State(TRUE)}, 0);
  // Result 0 marks the configuration as failed, and with no default shader its replacement cannot
  // run either. The configuration is still counted, and the one run in the list is the failed
  // attempt itself.
  EXPECT_EQ(shaRenderPreset(psp), 1);
  EXPECT_EQ(Runs().size(), 1u);
  EXPECT_EQ(shaRenderPreset(nullptr), 1);
}

TEST_F(ShaderExecTest, NormalRenderingRunsEveryConfigurationAndReplacesFailuresInPink) {
  Ptr<CShaderPreset> psp = Preset({State(TRUE), State(FALSE)});
  EXPECT_EQ(shaRenderPreset(psp), 2);
  ASSERT_EQ(Runs().size(), 2u);
  EXPECT_EQ(Runs()[0].sr_psh, psp->sc_ascShaderConfigs[0].sc_pshShader.Get());
  EXPECT_EQ(Runs()[0].sr_psa, psp->sc_ascShaderConfigs[0].sc_pspParams);
  EXPECT_EQ(Runs()[1].sr_psh, psp->sc_ascShaderConfigs[1].sc_pshShader.Get());

  Runs().clear();
  Ptr<CShaderPreset> pspFailing = Preset({State(TRUE), State(FALSE)}, 0);
  EXPECT_EQ(shaRenderPreset(pspFailing), 2);
  // Each failure is followed at once by its replacement, so two configurations give four runs,
  // with the failed attempts at 0 and 2 and the pink ones at 1 and 3.
  ASSERT_EQ(Runs().size(), 4u);
  EXPECT_EQ(Runs()[1].sr_psh, set_layer.ssl_pshDefault);
  EXPECT_EQ(Runs()[1].sr_colFrontFill, 0xFFFF7FFFu);
  EXPECT_EQ(Runs()[1].sr_colFrontWire, 0u);
  EXPECT_EQ(Runs()[3].sr_psh, set_layer.ssl_pshDefault);
  // Same pink as above, but with alpha 0x80 because the second configuration is not opaque.
  EXPECT_EQ(Runs()[3].sr_colFrontFill, 0x80FF7FFFu);
}

TEST_F(ShaderExecTest, DebugViewsAndTheWireOverlay) {
  Ptr<CShaderPreset> psp = Preset({State(TRUE), State(TRUE)});
  sha_iRenderingMode = 0;
  // Mode 0 draws none of the configurations, which leaves the overlay below as the sole source of
  // runs.
  EXPECT_EQ(shaRenderPreset(psp), 0);
  EXPECT_TRUE(Runs().empty());

  sha_bWireOverlay = TRUE;
  // The overlay is drawn once for the whole preset, so two configurations still give one run and a
  // return of 1.
  EXPECT_EQ(shaRenderPreset(psp), 1);
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0].sr_colFrontWire, 0xFFDFDFDFu);
  EXPECT_EQ(Runs()[0].sr_colFrontFill, 0u);
  EXPECT_EQ(Runs()[0].sr_colBackFill, 0u);
  ASSERT_EQ(Fake().fgc_aPolygonOffsets.size(), 2u);
  // The offset is set to 1.0 for the overlay and put back to 0.0 after it, so later draws are not
  // shifted.
  EXPECT_EQ(Fake().fgc_aPolygonOffsets[0].first, 1.0f);
  EXPECT_EQ(Fake().fgc_aPolygonOffsets[1].first, 0.0f);

  // The wireframe view adds no overlay.
  Runs().clear();
  sha_iRenderingMode = 1;
  EXPECT_EQ(shaRenderPreset(psp), 1);
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0].sr_colFrontWire, 0xFFFFFFFFu);
  EXPECT_EQ(Runs()[0].sr_colBackWire, 0xFF9F9F9Fu);
  // The fake's record was not cleared, so a count still at 2 means that no further offset was set.
  EXPECT_EQ(Fake().fgc_aPolygonOffsets.size(), 2u);

  struct Case {
    INDEX iMode;
    COLOR colFill;
    BOOL bUnlit;
  };
  sha_bWireOverlay = FALSE;
  // Both modes fill once with the default shader and no wire: mode 2 in unlit grey, mode 3 in lit
  // white.
  for (const Case &c : {Case{2, 0xFF9F9F9F, TRUE}, Case{3, 0xFFFFFFFF, FALSE}}) {
    Runs().clear();
    sha_iRenderingMode = c.iMode;
    EXPECT_EQ(shaRenderPreset(psp), 1);
    ASSERT_EQ(Runs().size(), 1u);
    EXPECT_EQ(Runs()[0].sr_psh, set_layer.ssl_pshDefault);
    EXPECT_EQ(Runs()[0].sr_colFrontFill, c.colFill);
    EXPECT_EQ(Runs()[0].sr_colFrontWire, 0u);
    EXPECT_EQ(Runs()[0].sr_bUnlit, c.bUnlit);
  }

  // Any other mode runs the configurations without replacement.
  Runs().clear();
  sha_iRenderingMode = 99;
  Ptr<CShaderPreset> pspFailing = Preset({State(TRUE), State(TRUE)}, 0);
  // The shaders fail with 0, yet there are two runs and not four, so no pink pass follows.
  EXPECT_EQ(shaRenderPreset(pspFailing), 2);
  EXPECT_EQ(Runs().size(), 2u);
}

TEST_F(ShaderExecTest, OneSidedView) {
  Ptr<CShaderPreset> psp = Preset({State(TRUE, TRUE), State(TRUE, FALSE)});
  sha_iRenderingMode = 4;
  // This view makes one run per configuration. The first is one-sided and gets a back fill; the
  // second is not, and its back fill stays 0.
  EXPECT_EQ(shaRenderPreset(psp), 2);
  ASSERT_EQ(Runs().size(), 2u);
  EXPECT_EQ(Runs()[0].sr_colFrontFill, 0x10FFFFFFu);
  EXPECT_EQ(Runs()[0].sr_colBackFill, 0x10FFFF7Fu);
  EXPECT_EQ(Runs()[1].sr_colBackFill, 0u);
}

TEST_F(ShaderExecTest, PassCountAndMeshSizeViews) {
  struct Case {
    INDEX iMode;
    INDEX ctConfigs;
    SLONG ctSurfaces;
    COLOR colFill;
  };
  // The columns are mode, number of configurations, mesh surfaces and the expected front fill.
  const Case acase[] = {
      {6, 2, 1, 0xFF7F7F00}, {6, 5, 1, 0xFFFF0000}, {6, 1, 1, 0xFF007F00},
      {7, 1, 1, 0xFF00FFFF}, {7, 2, 3, 0xFFFF9F5F}, {7, 9, 1, 0xFFFF0000},
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(c.iMode * 100 + c.ctConfigs);
    Runs().clear();
    Ptr<CShaderPreset> psp = Preset(std::vector<GfxShaderState>(size_t(c.ctConfigs), State(TRUE)));
    sha_iRenderingMode = c.iMode;
    // The surface count is global state of the shader layer and must be set before rendering; the
    // fixture's destructor puts it back to 1.
    sha_ctMeshSurfaces = c.ctSurfaces;
    // However many configurations the preset has, these views draw it once, in a colour that
    // stands for the count.
    EXPECT_EQ(shaRenderPreset(psp), 1);
    ASSERT_EQ(Runs().size(), 1u);
    EXPECT_EQ(Runs()[0].sr_colFrontFill, c.colFill);
    // Mode 6 derives the wire colour by shifting the whole packed fill right by one bit, so low
    // bits cross into the next channel. 0xFF7F7F00 becomes 0x7FBFBF80, and the OR brings the alpha
    // back to full: 0xFFBFBF80.
    EXPECT_EQ(Runs()[0].sr_colFrontWire, c.iMode == 6 ? ((c.colFill >> 1) | 0xFF000000) : 0u);
    EXPECT_EQ(Runs()[0].sr_colBackFill, 0u);
  }
}

TEST_F(ShaderExecTest, PrimitiveCountView) {
  struct Case {
    SLONG ctPrimitives;
    INDEX iHue;
    BOOL bOneSided;
  };
  // The expected hues fit a logarithmic scale from 128 primitives at hue 0 to 1024 at hue 128. 256
  // is one of the three doublings between them, and 128 / 3 cut to an integer is 42. Counts beyond
  // either end, such as 5000 and 0, take the hue of that end.
  const Case acase[] = {{1024, 128, FALSE}, {5000, 128, TRUE}, {128, 0, FALSE}, {0, 0, FALSE}, {256, 42, TRUE}};
  for (const Case &c : acase) {
    SCOPED_TRACE(c.ctPrimitives);
    Runs().clear();
    Ptr<CShaderPreset> psp = Preset({State(TRUE, c.bOneSided)});
    sha_iRenderingMode = 5;
    // The view takes its count from the primitive set here, not from the preset, so this has to
    // come before the render call.
    shaSetPrimitive(GFX_TRIANGLES, c.ctPrimitives);
    EXPECT_EQ(shaRenderPreset(psp), 1);
    ASSERT_EQ(Runs().size(), 1u);
    // Fill and wire share the hue but swap 191 and 255 between saturation and value, which keeps
    // the lines visible on the fill. The OR makes both opaque.
    const COLOR colFill = colHSVToRGB(c.iHue, 255, 191) | 0xFF000000;
    const COLOR colWire = colHSVToRGB(c.iHue, 191, 255) | 0xFF000000;
    EXPECT_EQ(Runs()[0].sr_colFrontFill, colFill);
    EXPECT_EQ(Runs()[0].sr_colFrontWire, colWire);
    // Back faces are coloured just for one-sided configurations.
    EXPECT_EQ(Runs()[0].sr_colBackFill, c.bOneSided ? colFill : 0u);
    EXPECT_EQ(Runs()[0].sr_colBackWire, c.bOneSided ? colWire : 0u);
  }
}

TEST_F(ShaderExecTest, PresetStateMerges) {
  // A made-up address that serves for comparison alone; the merge must pass it on without
  // dereferencing it.
  CTexture *ptexMask = reinterpret_cast<CTexture *>(0x1000);
  GfxShaderState ssAlpha = State(TRUE);
  ssAlpha.gss_fAlphaRef = 0.5f;
  ssAlpha.gss_ptexTexture = ptexMask;
  ssAlpha.gss_idUVMap = IDENT::FromText("Mask");
  ssAlpha.gss_fScaleU = 2.0f;
  ssAlpha.gss_ctMaxBoneMatrices = 40;
  GfxShaderState ssTranslucent = State(FALSE);
  ssTranslucent.gss_eBlendType = GFU_BT_TRANSLUCENT;
  ssTranslucent.gss_ptexTexture = ptexMask;
  ssTranslucent.gss_ctMaxBoneMatrices = 60;
  // Starts as a copy, so it also carries the mask texture and the limit of 60 bones, which the
  // merge with ssAlpha below must not let through.
  GfxShaderState ssAdd = ssTranslucent;
  ssAdd.gss_eBlendType = GFU_BT_ADD;
  ssAdd.gss_eDepthFunc = GFX_EQUAL;
  GfxShaderState ssLit = State(TRUE, TRUE);
  ssLit.gss_bUnlit = FALSE;

  GfxShaderState ss;
  // The temporary Ptr returned by Preset keeps the preset alive until the call is done.
  shaGetPresetState(Preset({ssAlpha}), &ss);
  EXPECT_TRUE(ss.gss_bOpaque);
  EXPECT_EQ(ss.gss_fAlphaRef, 0.5f);
  EXPECT_EQ(ss.gss_ptexTexture, ptexMask);
  EXPECT_TRUE(ss.gss_idUVMap == IDENT::FromText("Mask"));
  EXPECT_EQ(ss.gss_fScaleU, 2.0f);
  EXPECT_EQ(ss.gss_ctMaxBoneMatrices, 40);

  // The record is reset between cases, because values left by an earlier merge could otherwise
  // pass for results.
  ss = GfxShaderState();
  shaGetPresetState(Preset({ssTranslucent}), &ss);
  EXPECT_FALSE(ss.gss_bOpaque);
  EXPECT_EQ(ss.gss_eBlendType, GFU_BT_TRANSLUCENT);
  EXPECT_EQ(ss.gss_ptexTexture, ptexMask);
  EXPECT_EQ(ss.gss_ctMaxBoneMatrices, 60);

  // An added pass over an alpha-tested one changes nothing; bones take the
  // lower limit.
  ss = GfxShaderState();
  shaGetPresetState(Preset({ssAlpha, ssAdd}), &ss);
  EXPECT_TRUE(ss.gss_bOpaque);
  EXPECT_EQ(ss.gss_eBlendType, GFU_BT_OPAQUE);
  EXPECT_EQ(ss.gss_fAlphaRef, 0.5f);
  EXPECT_EQ(ss.gss_ctMaxBoneMatrices, 40);

  // A plain opaque configuration covers everything; one-sided is ORed and
  // unlit ANDed.
  ss = GfxShaderState();
  shaGetPresetState(Preset({ssLit, ssTranslucent}), &ss);
  EXPECT_TRUE(ss.gss_bOpaque);
  EXPECT_TRUE(ss.gss_bOneSided);
  EXPECT_FALSE(ss.gss_bUnlit);
  // The mask belongs to the translucent second configuration, so it must not show up once the
  // opaque first one covers everything.
  EXPECT_EQ(ss.gss_ptexTexture, nullptr);
  EXPECT_EQ(ss.gss_ctMaxBoneMatrices, 0);

  // No configurations: the record stays.
  ss = GfxShaderState();
  // A value no earlier case produced, so any write by the two calls below would show.
  ss.gss_fAlphaRef = 3.0f;
  shaGetPresetState(Preset({}), &ss);
  shaGetPresetState(nullptr, &ss);
  EXPECT_EQ(ss.gss_fAlphaRef, 3.0f);
}

TEST_F(ShaderExecTest, ModifiedStateLeavesTheScratchBlockAsTheDefault) {
  CRecordingShader *psh = set_layer.ssl_pshDefault;
  CDefaultShaderArgs dsa;
  dsa.dsa_savcFrontFill.value = 0xFF123456;
  CShaderArgValFLOAT savf;
  shaPushShaderModifiers(nullptr);
  // A modifier value makes the layer work on the shader's scratch block instead of the caller's
  // arguments. The call is given the address of savf, which therefore has to live until the pop
  // below.
  shaSetModifierValue(IDENT::FromText("Alpha"), IDENT::FromText("Alpha"), &savf);
  GfxShaderState ss;
  GetShaderState(psh, &dsa, &ss);
  EXPECT_EQ(psh->rs_psaLastState, psh->sh_psaScratch);
  CDefaultShaderArgs *pdsaScratch = static_cast<CDefaultShaderArgs *>(psh->sh_psaScratch);
  // The caller's 0xFF123456 is gone from the scratch block after the call; it holds the default
  // front fill again.
  EXPECT_EQ(pdsaScratch->dsa_savcFrontFill.value, 0xFFAAAAAAu);
  // Executions also run on the scratch copy and reset it afterwards.
  EXPECT_EQ(PrepareShaderParams(psh, &dsa), 1);
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0].sr_psa, psh->sh_psaScratch);
  // The run recorded its colours during Execute, so it shows that the caller's values were in the
  // scratch block at that time, while the next check sees the block after its reset.
  EXPECT_EQ(Runs()[0].sr_colFrontFill, 0xFF123456u);
  EXPECT_EQ(pdsaScratch->dsa_savcFrontFill.value, 0xFFAAAAAAu);
  shaPopShaderModifiers();
  EXPECT_EQ(shaGetModifierStack().Count(), 0);

  // A null shader leaves the record alone.
  ss.gss_fAlphaRef = 7.0f;
  // With a null shader there is nothing to ask for a state, so the 7.0 set above must remain.
  GetShaderState(nullptr, &dsa, &ss);
  EXPECT_EQ(ss.gss_fAlphaRef, 7.0f);
}
