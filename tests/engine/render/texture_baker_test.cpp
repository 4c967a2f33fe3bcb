/*
 * Bakes small textures on the CPU and compares the texels with colours worked out by hand. A test
 * builds a baker or a tree of them, points a target at the fixture's texel buffer, calls Bake and
 * reads the buffer. Bakers put into a mixer or an array belong to it, so only the root is deleted.
 * Further tests cover cloning and copying, height maps without a world, and the registered type
 * information and console variables that go with the bakers.
 */
#include "engine/render/texture_baker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_operations.h"
#include "core/meta/types/type_registry.h"
#include "engine/render/modifier_stack.h"
#include "engine/render/shader_modifier.h"
#include "engine/render/texture_oven.h"
#include "engine/world/height_map.h"
#include "platform/textures/base_texture.h"
#include "tests/engine/render/render_test_support.h"

namespace {
// The types are registered before each test, because New and the lookups by name go through the
// type registry.
class TextureBakerTest : public ::testing::Test {
protected:
  std::vector<COLOR> tbt_acol;
  void SetUp(void) override { RegisterRenderTestTypes(); }

  // The target only points into tbt_acol, and the next call refills that buffer, so just one
  // target is usable at a time. The non-zero default fill makes texels that a bake skips stand
  // out.
  CBakeTarget Target(INDEX w, INDEX h, COLOR colFill = 0x01020304) {
    tbt_acol.assign(size_t(w) * size_t(h), colFill);
    CBakeTarget bt;
    bt.bt_pixWidth = w;
    bt.bt_pixHeight = h;
    bt.bt_pcolTexels = tbt_acol.data();
    return bt;
  }

  template <class T> static T *New(void) { return new (mdGetType<T>()) T; }

  // The result is on the heap and belongs to whichever mixer or array it is put into.
  static CTextureBaker *Color(COLOR col) {
    CTextureBakerSimpleColor *ptb = New<CTextureBakerSimpleColor>();
    ptb->tb_colColor = col;
    return ptb;
  }

  // A 2 x 2 texture of these texels, as its content.
  static Ptr<CBaseTexture> Texture(const COLOR (&acol)[4]) {
    // The parameter is a reference to exactly four colours, so a list of another length does not
    // compile.
    Ptr<CBaseTexture> ptex = New<CBaseTexture>();
    ptex->Create(2, 2, TXF_RGBA8, 0);
    ptex->SetPixels(acol);
    return ptex;
  }
};

// No baker: the second of a pair is null.
constexpr COLOR NONE = 0;
}  // namespace

using MixBakerTest = TextureBakerTest;

// Runs each mix mode on constant colours, so the result can be worked out per channel. Sums are
// clamped: 0xF0 + 0x20 is 0x110 and becomes 0xFF. Mask letters stand for red, green, blue and
// alpha in that order, and "+" switches a channel on just as "1" does: "1+00" takes red and green
// from the second side.
TEST_F(MixBakerTest, Table) {
  struct Case {
    MixTexturesMode eMode;
    FLOAT fOpacity;
    const char *strSwizzle1;
    const char *strSwizzle2;
    const char *strMask;
    COLOR col1, col2;  // the two bakers' colours, NONE without
    COLOR colExpected;
  };
  // The eight bytes all differ, so an expected value shows which baker and which channel each byte
  // came from.
  const COLOR A = 0x11223344, B = 0x99AABBCC;
  // clang-format off
  const Case acases[] = {
    // Without bakers both sides are 0xFFFF0000.
    {MTM_BLEND,     0.5f, "RGBA", "RGBA", "1111", NONE, NONE, 0xFFFF0000},
    {MTM_TEXTURE_1, 0.5f, "RGBA", "RGBA", "1111", NONE, NONE, 0xFFFF0000},
    {MTM_TEXTURE_2, 0.5f, "RGBA", "RGBA", "1111", NONE, NONE, 0xFFFF0000},
    // 255 x 255 >> 8 in alpha and red, nothing in green and blue.
    {MTM_MULTIPLY,  0.5f, "RGBA", "RGBA", "1111", NONE, NONE, 0xFEFE0000},
    // The swizzle B, G, R, A exchanges red and blue.
    {MTM_TEXTURE_1, 0.5f, "BGRA", "RGBA", "1111", A, B, 0x11443322},
    // A mask without its fourth letter keeps baker 1's alpha.
    {MTM_TEXTURE_2, 0.5f, "RGBA", "RGBA", "1110", A, B, 0x11AABBCC},
    {MTM_TEXTURE_2, 0.5f, "RGBA", "RGBA", "1+00", A, B, 0x11AABB44},
    // Opacity 0 is swizzle 1 of baker 1, 1 swizzle 2 of baker 2, 2 as 1.
    {MTM_BLEND,     0.0f, "BGRA", "RGBA", "1111", A, B, 0x11443322},
    {MTM_BLEND,     1.0f, "RGBA", "BGRA", "1111", A, B, 0x99CCBBAA},
    {MTM_BLEND,     2.0f, "RGBA", "BGRA", "1111", A, B, 0x99CCBBAA},
    // A swizzle of three letters reads as "RGBA"; letters in either case.
    {MTM_TEXTURE_1, 0.5f, "BGR",  "RGBA", "1111", A, B, A},
    {MTM_TEXTURE_1, 0.5f, "bgra", "RGBA", "1111", A, B, 0x11443322},
    // A channel that no letter names is 0.
    {MTM_TEXTURE_1, 0.5f, "RRRA", "RGBA", "1111", A, B, 0x11220000},
    {MTM_ADD,       1.0f, "RGBA", "RGBA", "1111", 0x10203040, 0x01010101, 0x11213141},
    {MTM_ADD,       1.0f, "RGBA", "RGBA", "1111", 0xF0203040, 0x20010101, 0xFF213141},
    {MTM_GRAYFADE,  1.0f, "RGBA", "RGBA", "1111", 0x00FF00FF, 0xFFFFFFFF, 0x7F807F80},
    {MTM_SHADE,     1.0f, "RGBA", "RGBA", "1111", 0x40404040, 0x80808080, 0x40404040},
    {MTM_SHADE,     0.0f, "RGBA", "RGBA", "1111", 0x40404040, 0xFFFFFFFF, 0x7F3F3F3F},
    // A mode no value names mixes as texture 1.
    {MixTexturesMode(9), 0.5f, "RGBA", "RGBA", "1111", A, B, A},
  };
  // clang-format on
  for (const Case &c : acases) {
    CTextureBakerMixTextures *ptb = New<CTextureBakerMixTextures>();
    ptb->tb_mtmMixMode = c.eMode;
    ptb->tb_fOpacity = c.fOpacity;
    ptb->tb_strSwizzle1 = c.strSwizzle1;
    ptb->tb_strSwizzle2 = c.strSwizzle2;
    ptb->tb_strMask = c.strMask;
    // For NONE the member is not set, and the mixer has to fall back to its own colour for that
    // side.
    if (c.col1 != NONE) ptb->tb_ptbTextureBaker1 = Color(c.col1);
    if (c.col2 != NONE) ptb->tb_ptbTextureBaker2 = Color(c.col2);
    CBakeTarget bt = Target(3, 2);
    ptb->Bake(bt);
    // Both inputs are constant, so the six texels must agree.
    for (COLOR col : tbt_acol) {
      EXPECT_EQ(col, c.colExpected) << std::hex << "mode " << c.eMode << " opacity " << c.fOpacity << " "
                                    << c.strSwizzle1 << " " << c.strSwizzle2 << " " << c.strMask;
    }
    // Deletes the mixer together with the colours it owns; they are not released separately.
    bkrDeleteBaker(ptb);
  }
}

// A tint of 0x80 counts as 1, so 0xFF nearly doubles a channel: 100 x 255 >> 7 is 199, and 200
// would pass 255 and is clamped. A tint byte of 0 clears its channel, alpha included.
TEST_F(TextureBakerTest, SimpleTextureTintsTheResampledTexture) {
  const COLOR acol[4] = {0x64C86432, 0xC8643200, 0x80808080, 0xFF000001};
  Ptr<CBaseTexture> ptex = Texture(acol);
  struct Case {
    COLOR colTint;
    COLOR acolExpected[4];
  };
  const Case acases[] = {
      // 0x80 leaves every channel as it was.
      {0x80808080, {0x64C86432, 0xC8643200, 0x80808080, 0xFF000001}},
      // Twice as bright, clamped: 100 to 199 and 200 to 255.
      {0xFFFFFFFF, {0xC7FFC763, 0xFFC76300, 0xFFFFFFFF, 0xFF000001}},
      {0x00800080, {0x00C80032, 0x00640000, 0x00800080, 0x00000001}},
  };
  CTextureBakerSimpleTexture *ptb = New<CTextureBakerSimpleTexture>();
  ptb->tb_ptxTexture = ptex.Get();
  for (const Case &c : acases) {
    ptb->tb_colColor = c.colTint;
    CBakeTarget bt = Target(2, 2);
    ptb->Bake(bt);
    // The target has the texture's own size, so texels correspond one to one.
    for (INDEX i = 0; i < 4; i++)
      EXPECT_EQ(tbt_acol[size_t(i)], c.acolExpected[i]) << std::hex << c.colTint << " " << i;
  }
  // A larger target is resampled from the tiled texture.
  ptb->tb_colColor = 0x80808080;
  CBakeTarget bt = Target(4, 4);
  ptb->Bake(bt);
  EXPECT_EQ(tbt_acol[0], acol[0]);

  // Without a texture, or one the resampler cannot stretch, the colour.
  ptb->tb_fStretchU = 0.0f;
  // A stretch of 0 cannot be resampled, so the bake fills the target with the tint itself instead
  // of failing.
  bt = Target(4, 4);
  ptb->Bake(bt);
  EXPECT_EQ(tbt_acol[5], 0x80808080u);
  ptb->tb_ptxTexture.Reset();
  // The stretch is valid again, which leaves the missing texture as the only reason for the
  // fallback. The new tint tells this result from the previous one.
  ptb->tb_fStretchU = 1.0f;
  ptb->tb_colColor = 0xFF7F7F7F;
  bt = Target(4, 4);
  ptb->Bake(bt);
  EXPECT_EQ(tbt_acol[15], 0xFF7F7F7Fu);
  bkrDeleteBaker(ptb);
}

TEST_F(TextureBakerTest, ArraysBakeInOrderAndCopiesOwnTheirBakers) {
  CArrayBaker *ptba = New<CArrayBaker>();
  CTextureBakerMixTextures *ptbm = New<CTextureBakerMixTextures>();
  ptbm->tb_mtmMixMode = MTM_TEXTURE_2;
  ptbm->tb_strMask = "0001";  // only the alpha from baker 2
  ptbm->tb_ptbTextureBaker1 = Color(0x11223344);
  ptbm->tb_ptbTextureBaker2 = Color(0x99AABBCC);
  // Order matters: the plain colour fills the target, then the mixer overwrites it. The other way
  // round the result would be 0xFF000000.
  ptba->tb_ctbBakers.Add(Color(0xFF000000));
  ptba->tb_ctbBakers.Add(ptbm);
  // An empty entry is allowed and is passed over when baking.
  ptba->tb_ctbBakers.Add(nullptr);

  CBakeTarget bt = Target(2, 2);
  ptba->Bake(bt);
  // Alpha 0x99 comes from the second baker, the remaining 0x223344 from the first.
  EXPECT_EQ(tbt_acol[3], 0x99223344u);

  // A clone is whole and apart: changing the original leaves it.
  CArrayBaker *ptbaCopy = static_cast<CArrayBaker *>(ptba->Clone());
  // The clone keeps the empty entry and has a mixer of its own at index 1.
  ASSERT_EQ(ptbaCopy->tb_ctbBakers.Count(), 3);
  EXPECT_NE(ptbaCopy->tb_ctbBakers[1], ptbm);
  EXPECT_EQ(ptbaCopy->tb_ctbBakers[2], nullptr);
  // Changes a colour two levels down in the original. A clone that shared the inner bakers would
  // now give alpha 0x55 instead of 0x99.
  static_cast<CTextureBakerSimpleColor *>(ptbm->tb_ptbTextureBaker2)->tb_colColor = 0x55AABBCC;
  bt = Target(2, 2);
  ptbaCopy->Bake(bt);
  EXPECT_EQ(tbt_acol[0], 0x99223344u);
  // Copying over a baker replaces what it owned.
  ptbaCopy->CopyFrom(*ptba);
  // After CopyFrom the changed alpha 0x55 arrives in the copy as well.
  bt = Target(2, 2);
  ptbaCopy->Bake(bt);
  EXPECT_EQ(tbt_acol[0], 0x55223344u);
  // Each tree is deleted by itself, which works only because the two share no baker.
  bkrDeleteBaker(ptba);
  bkrDeleteBaker(ptbaCopy);
}

TEST_F(TextureBakerTest, GradientsAndTerrainWithoutSurface) {
  CGradientBaker *ptbg = New<CGradientBaker>();
  ptbg->tb_grGradient = CGradient(0xFF000000);
  ptbg->tb_grGradient.AddKeyFrame(1.0f, 0xFFFFFFFF);
  CBakeTarget bt = Target(2, 4);
  ptbg->Bake(bt);
  // The gradient runs down the rows: row i of 4 takes the colour at i / 4, that is 0, 0.25, 0.5
  // and 0.75, so the end colour at 1 is not reached. Both texels of a row are equal.
  for (INDEX i = 0; i < 4; i++) {
    EXPECT_EQ(tbt_acol[size_t(i) * 2], ptbg->tb_grGradient.GetColorAt(FLOAT(i) / 4.0f)) << i;
    EXPECT_EQ(tbt_acol[size_t(i) * 2 + 1], tbt_acol[size_t(i) * 2]) << i;
  }
  EXPECT_NE(tbt_acol[0], tbt_acol[6]);

  // Nothing under the instance: the height is 0 everywhere.
  CHeightGradientBaker *ptbh = New<CHeightGradientBaker>();
  ptbh->tb_grGradient = ptbg->tb_grGradient;
  bt = Target(2, 2);
  ptbh->Bake(bt);
  // Height 0 picks the start of the gradient, which is opaque black.
  for (COLOR col : tbt_acol) EXPECT_EQ(col, 0xFF000000u);

  CTextureBakerTerrainTexture *ptbt = New<CTextureBakerTerrainTexture>();
  bt = Target(2, 2, 0x12345678);
  ptbt->Bake(bt);
  for (COLOR col : tbt_acol) EXPECT_EQ(col, 0x12345678u) << "no surface leaves the texels";

  // Its name says which channels it fills.
  const char *astrNames[] = {"RGB distribution", "'R' distribution", "'G' distribution",
                             "'B' distribution", "'A' distribution", "Distribution"};
  // The description depends on the destination channel: 0 stands for RGB, 1 to 4 for the single
  // channels, and 5 gives the plain name.
  for (INDEX i = 0; i < 6; i++) {
    ptbt->tb_bdcDestination = BakeDestinationChannel(i);
    EXPECT_EQ(std::string(mdDescribeObject(mdGetType<CTextureBakerTerrainTexture>(), ptbt).Text()), astrNames[i]);
  }
  bkrDeleteBaker(ptbg);
  bkrDeleteBaker(ptbh);
  bkrDeleteBaker(ptbt);
}

TEST_F(TextureBakerTest, HeightMapWithoutWorldIsFlat) {
  // One height per sample, 4 x 3 = 12. The prefill of 0.25 differs from the expected 1, so a
  // sample that was not written would show.
  std::vector<FLOAT> af(12, 0.25f);
  terBakeHeightMap(MTH_IDENTITY34, 4, 3, {-1, -1, -1, 1, 1, 1}, af.data());
  for (FLOAT f : af) EXPECT_EQ(f, 1.0f);
}

// Checks the registry by name, where a renamed class or member, a changed version or a different
// flag shows up as a failure here.
TEST_F(TextureBakerTest, RegisteredNamesFlagsAndVariables) {
  struct Case {
    const char *strClass;
    const char *strCaption;
    SLONG slVersion;
  };
  const Case acases[] = {{"CTextureOvenShaderModifier", "Texture Oven", 3},
                         {"CTextureBakerTerrainTexture", "Distribution", 2},
                         {"CTextureBakerSimpleTexture", "Texture", 1},
                         {"CTextureBakerSimpleColor", "Color", 1},
                         {"CTextureBakerMixTextures", "Mix textures", 3},
                         {"CTextureBakerLightMap", "Light map", 13},
                         {"CHeightGradientBaker", "Height gradient", 1},
                         {"CGradientBaker", "Gradient", 1},
                         {"CArrayBaker", "Array", 1}};
  for (const Case &c : acases) {
    CDataType *pdt = mdFindDataTypeByName(c.strClass);
    ASSERT_NE(pdt, nullptr) << c.strClass;
    // The caption belongs to the struct type, so the general type has to be narrowed first; null
    // would mean that the name is registered as another kind.
    CDataType_Struct *pdts = dynamic_cast<CDataType_Struct *>(pdt);
    ASSERT_NE(pdts, nullptr) << c.strClass;
    EXPECT_EQ(std::string(pdts->dts_idCaption.GetText()), c.strCaption);
    EXPECT_EQ(pdt->dt_slVersion, c.slVersion) << c.strClass;
  }
  // The base class is marked abstract in the registry; the concrete bakers are the ones created.
  EXPECT_NE(mdGetType<CTextureBaker>()->dt_ulFlags & DTF_ABSTRACT, 0u);

  struct Member {
    const char *strClass;
    const char *strMember;
    const char *strCaption;
    // Compared as a whole, so an additional flag fails the test just like a missing one.
    ULONG ulFlags;
  };
  // clang-format off
  const Member amembers[] = {
    {"CTextureOvenShaderModifier", "sm_valTex", "Texture", SMF_AUTOROUTED},
    {"CTextureOvenShaderModifier", "sm_valMap", "UVmap", SMF_AUTOROUTED},
    {"CTextureOvenShaderModifier", "sm_ptbBaker", "Baker", SMF_NEW | SMF_DELETE | SMF_EDIT | SMF_OWNED},
    {"CTextureBakerMixTextures", "tb_ptbTextureBaker2", "Mix baker 2", SMF_NEW | SMF_DELETE | SMF_OWNED},
    {"CArrayBaker", "tb_ctbBakers", "Bakers", SMF_NEW | SMF_DELETE | SMF_RESIZE | SMF_REARRANGE | SMF_OWNED},
    {"CTextureBakerTerrainTexture", "tb_ptsTerrainSurface", "Terrain surface", SMF_NEW | SMF_DELETE | SMF_BROWSE},
    {"CGradientBaker", "tb_ptxNoiseTexture", "Noise texture", SMF_NEW | SMF_NONE | SMF_BROWSE},
    {"CTextureBakerLightMap", "tb_pamcDirectionalAmbientMask", "", SMF_EDIT},
    {"CTextureBakerLightMap", "tb_fOcclusionRadius", "occlusion radius [m]", 0},
  };
  // clang-format on
  for (const Member &m : amembers) {
    CDataType_Struct *pdts = dynamic_cast<CDataType_Struct *>(mdFindDataTypeByName(m.strClass));
    ASSERT_NE(pdts, nullptr) << m.strClass;
    // Stays null when no member has the name, which the assertion after the search turns into a
    // failure. The pointer refers to the type's own member list.
    const CDataType_StructMember *psm = nullptr;
    for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
      if (std::string(pdts->dts_asmMembers[i].GetName()) == m.strMember) psm = &pdts->dts_asmMembers[i];
    }
    ASSERT_NE(psm, nullptr) << m.strMember;
    EXPECT_EQ(std::string(psm->GetCaption()), m.strCaption) << m.strMember;
    EXPECT_EQ(psm->sm_ulFlags, m.ulFlags) << m.strMember;
  }

  // The baking variables are console variables with their defaults.
  CMetaGlobal *pmg = mdFindMetaGlobal("bkr_fLowLightMapCoverageReportThreshold");
  ASSERT_NE(pmg, nullptr);
  // The address is untyped, so the cast must match the variable's declared type. The current value
  // is read, so code that changes the variable earlier in the same run would make this fail.
  EXPECT_EQ(*static_cast<FLOAT *>(pmg->mg_pvAddress), 0.2f);
  pmg = mdFindMetaGlobal("bkr_iMaxOcclusionMapSize");
  ASSERT_NE(pmg, nullptr);
  EXPECT_EQ(*static_cast<INDEX *>(pmg->mg_pvAddress), 2048);
}
