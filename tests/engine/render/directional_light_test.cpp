/*
 * Checks directional lights and their shadow buffers: what a light adds to an object, how a buffer
 * is baked from the casters around it, and how buffers are shrunk, saved and loaded. Lighting
 * results come from LightAt, which makes one light the only source for a small object and reads
 * back its dominant colour and harmonics. Shadows come either from a buffer filled by hand or from
 * a CShadowBufferBaker parented to the light, whose UpdateShaderModifiers does the baking. The
 * depth buffer, size limit and editor flag are globals that the tests put back or free.
 */
#include "engine/render/directional_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/meta_pointer.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "engine/render/cube_gi.h"
#include "engine/render/object_lighting.h"
#include "engine/render/shadow_buffer.h"
#include "engine/render/texture_baker_light_map.h"
#include "platform/gfx/shadow_depth_buffer.h"
#include "platform/textures/base_texture.h"
#include "tests/engine/render/renderer_core_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/scoped_hook.h"
#include "tests/support/temp_tree.h"

namespace {
template <class T> T *NewResource(void) { return new (mdGetType<T>()) T; }

// The collect hook takes no arguments, so the light reaches it through this pointer. LightAt sets
// it before each gather; it has no meaning outside that call, as tests delete their lights
// afterwards.
CLightSource *g_plsGathered = nullptr;
void CollectOneLight(void) {
  // Drops what an earlier gather or a direct AddToObjectLighting call left, so that the light
  // counts once.
  renClearObjectLights();
  g_plsGathered->AddToObjectLighting();
}

// The dominant light's colour, the remaining light packed as a colour, and the harmonics with
// everything included.
struct Lit {
  COLOR colDiffuse;
  COLOR colAmbient;
  FLOAT afAll[REN_SH_FLOATS];
};

// The light alone lights a small object whose reference point is at the
// position.
Lit LightAt(CLightSource &ls, const Vector3f &vPosition) {
  CScopedHook shCollect(ren_pfCollectObjectLights, &CollectOneLight);
  g_plsGathered = &ls;
  Matrix34f m = MTH_IDENTITY34;
  m.SetColumn(3, vPosition);
  // The object has to be set before gathering, because a light decides its contribution from the
  // object's place.
  renSetLightingObject(m, {-0.01f, -0.01f, -0.01f, 0.01f, 0.01f, 0.01f});
  renGatherObjectLights();
  Lit lit;
  Vector3f vDominant;
  lit.colDiffuse = renGetDominantLight(vDominant);
  FLOAT afWithout[REN_SH_FLOATS];
  // TRUE leaves the dominant light out, which separates the ambient part from the diffuse one;
  // FALSE below takes both.
  renGetObjectSH(afWithout, TRUE);
  renGetObjectSH(lit.afAll, FALSE);
  // Rounds to the nearest byte, so a float slightly under 100 / 255 still reads as 100 and not 99.
  const auto Byte = [&](INDEX c) { return SLONG(std::lround(afWithout[c] * 255.0f)); };
  lit.colAmbient = colPack(Byte(0), Byte(1), Byte(2), 0);
  return lit;
}

// A 4 x 4 buffer over clip space (identity projection): the second column
// open, the third shadowed, the rest as given.
Ptr<CShadowBuffer> NewTestBuffer(UWORD uwRest) {
  Ptr<CShadowBuffer> psb = NewResource<CShadowBuffer>();
  psb->sb_pixWidth = 4;
  psb->sb_pixHeight = 4;
  psb->sb_auwContent.New(16);
  // Depth 65535 is open, as nothing lies nearer to the light, and 0 shadows everything. Columns 0
  // and 3 take uwRest.
  for (INDEX i = 0; i < 16; i++) psb->sb_auwContent[i] = i % 4 == 1 ? 65535 : i % 4 == 2 ? 0 : uwRest;
  return psb;
}

class DirectionalLightTest : public RendererWorldTest {
protected:
  CDirectionalLightSource *NewSun(const QuatVect &qv) {
    CDirectionalLightSource *pdl = NewPlaced<CDirectionalLightSource>(qv);
    // A new light has an empty box that reaches no object, so the sun gets one of 20 units a side
    // that extends from it down -z.
    pdl->ls_boxInfluence = {-10, -10, -20, 10, 10, 0};
    return pdl;
  }
};

class ShadowBufferTest : public DirectionalLightTest {
protected:
  void TearDown(void) override {
    // The software depth buffer is global and would outlive a test that stopped halfway.
    swrFreeDepthBuffer();
    DirectionalLightTest::TearDown();
  }
  // A sun at the origin shining down -z over the influence box, with a
  // shadow buffer of the width and its baker.
  CDirectionalLightSource *NewSunWithBuffer(INDEX iWidth, const Box3f &boxInfluence) {
    CDirectionalLightSource *pdl = NewSun(At(0, 0, 0));
    pdl->ls_boxInfluence = boxInfluence;
    pdl->ls_psbDepth = NewResource<CShadowBuffer>();
    pdl->ls_psbDepth->sb_pixWidth = iWidth;
    CShadowBufferBaker *psbb = NewPlaced<CShadowBufferBaker>(At(0, 0, 0));
    // The baker finds its light through the parent link, and BakerOf finds the baker as the
    // light's first child.
    psbb->SetParent(pdl);
    return pdl;
  }
  // The cast is unchecked, so this suits only lights made by NewSunWithBuffer whose baker is still
  // there.
  static CShadowBufferBaker *BakerOf(CDirectionalLightSource *pdl) {
    return static_cast<CShadowBufferBaker *>(pdl->as_pasFirstChild);
  }
};
}  // namespace

TEST_F(DirectionalLightTest, Defaults) {
  CDirectionalLightSource *pdl = NewPlaced<CDirectionalLightSource>(At(0, 0, 0));
  EXPECT_EQ(pdl->ls_colDiffuse, 0x007F7F7Fu);
  EXPECT_EQ(pdl->ls_colAmbient, 0x003F3F3Fu);
  // -1 stands for harmonics never computed, so the first update does not mistake them for current.
  EXPECT_EQ(pdl->ls_sqCubeChanges, -1);
  EXPECT_GT(pdl->ls_boxInfluence.x0, pdl->ls_boxInfluence.x1) << "empty";
  EXPECT_EQ(pdl->GetLocalBox(), pdl->ls_boxInfluence);
  EXPECT_EQ(pdl->GetDirection(), (Vector3f{0, 0, -1}));
}

TEST_F(DirectionalLightTest, ShadowAndDynamicFactorScaleTheColours) {
  struct Case {
    const char *strName;
    BOOL bBuffer;
    UWORD uwRest;  // depth of the buffer's other columns
    // Under the identity projection x maps to column (x + 1) / 2 * 4. x = 0 gives column 2, in
    // shadow; x = 0.5 gives column 3; x = -0.25 gives 1.5, halfway between the open column 1 and
    // the shadowed column 2, so K = (1 + 0.1) / 2 = 0.55. x = 3 lies beyond the buffer and stays
    // lit.
    Vector3f vObject;
    FLOAT fDynamic;
    COLOR colDiffuse;
    COLOR colAmbient;
  };
  // Diffuse 200 and ambient 100 a channel. In full shadow K = 0.1: diffuse
  // times 0.1 x dynamic, ambient factor 0.1 + dynamic - 0.2; half shadowed
  // K = 0.55 keeps the ambient.
  // clang-format off
  const Case acase[] = {
    {"full shadow",             TRUE,  0, {0, 0, 0},     1.0f, 0x131313, 0x595959},
    {"full shadow, dynamic .5", TRUE,  0, {0, 0, 0},     0.5f, 0x090909, 0x272727},
    {"half shadowed",           TRUE,  0, {-0.25f, 0, 0}, 1.0f, 0x6D6D6D, 0x646464},
    {"outside the projection",  TRUE,  0, {3, 0, 0},     1.0f, 0xC8C8C8, 0x646464},
    {"no shadow buffer",        FALSE, 0, {0, 0, 0},     1.0f, 0xC8C8C8, 0x646464},
    {"open",                    TRUE,  65535, {0.5f, 0, 0}, 1.0f, 0xC8C8C8, 0x646464},
  };
  // clang-format on
  for (const Case &c : acase) {
    CDirectionalLightSource *pdl = NewSun(At(0, 0, 5));
    // The top byte of 0x80 must not reach the results, which are compared with a zero top byte.
    pdl->ls_colDiffuse = 0x80C8C8C8;
    pdl->ls_colAmbient = 0x80646464;
    pdl->ls_fDynamic = c.fDynamic;
    if (c.bBuffer) pdl->ls_psbDepth = NewTestBuffer(c.uwRest);
    const Lit lit = LightAt(*pdl, c.vObject);
    // Exact products would be 20, 10 and 110, but the scaled bytes come out one lower: 19, 9 and
    // 109, or 0x13, 0x09 and 0x6D. Unshadowed light keeps exactly 200, or 0xC8.
    EXPECT_EQ(lit.colDiffuse, c.colDiffuse) << c.strName;
    // The same step down applies here: 100 * (0.1 + 1 - 0.2) = 90 gives 0x59 = 89, and with
    // dynamic 0.5 the factor 0.4 gives 0x27 = 39.
    EXPECT_EQ(lit.colAmbient, c.colAmbient) << c.strName;
    Delete(pdl);
  }
}

TEST_F(DirectionalLightTest, CachedHarmonicsAddEvenOutsideTheInfluenceBox) {
  CDirectionalLightSource *pdl = NewSun(At(0, 0, 5));
  pdl->ls_pcgiSHC = NewResource<CCubeGISHC>();
  pdl->ls_pcgiSHC->gi_avSHC[0] = {0.5f, 0.25f, 0.125f, 0.0f};
  Matrix34f m = MTH_IDENTITY34;
  m.SetColumn(3, {100, 0, 0});
  renSetLightingObject(m, {-0.01f, -0.01f, -0.01f, 0.01f, 0.01f, 0.01f});
  renClearObjectLights();
  // FALSE reports that the object at x = 100 is outside the box, which ends at 10, yet the
  // harmonics are still added.
  EXPECT_FALSE(pdl->AddToObjectLighting());
  const Lit lit = LightAt(*pdl, {100, 0, 0});
  EXPECT_EQ(lit.colDiffuse, 0u);
  // Exactly the stored value and not twice it, because LightAt clears the contribution of the
  // direct call above.
  EXPECT_FLOAT_EQ(lit.afAll[0], 0.5f);
  EXPECT_FLOAT_EQ(lit.afAll[1], 0.25f);
  EXPECT_FLOAT_EQ(lit.afAll[2], 0.125f);
}

TEST_F(DirectionalLightTest, GIHarmonicsRecomputedOnlyWhenTheCubeChanges) {
  CStaticTexture *ptexCube = NewResource<CStaticTexture>();
  // Keeps the cube alive for the whole test, whatever the light does with its own reference.
  Ptr<CResource> pHoldCube = ptexCube;
  ptexCube->Create(4, 4, TXF_RGBA8, TXF_CUBEMAP);
  // Six faces of 4 x 4 pixels, 96 in all, in an even grey.
  std::vector<ULONG> aulGrey(6 * 16, 0xFF808080);
  ptexCube->SetPixels(aulGrey.data());
  CDirectionalLightSource *pdl = NewSun(At(0, 0, 0));
  pdl->ls_ptxGICube = ptexCube;
  pdl->ls_pcgiSHC = NewResource<CCubeGISHC>();
  Vector4f &v0 = pdl->ls_pcgiSHC->gi_avSHC[0];

  pdl->UpdateGIHarmonics();
  EXPECT_GT(v0.x, 0.1f) << "never computed before";
  EXPECT_EQ(pdl->ls_sqCubeChanges, ptexCube->GetChangeCount());
  // Zeros serve as a marker: they survive if the update skips the work and are overwritten if it
  // recomputes.
  v0 = {0, 0, 0, 0};
  pdl->UpdateGIHarmonics();
  EXPECT_EQ(v0.x, 0.0f) << "the cube did not change";
  // Only the count moves while the pixels stay the same, so it is the count that triggers the
  // recomputation.
  ptexCube->AddChangeCount(1);
  pdl->UpdateGIHarmonics();
  EXPECT_GT(v0.x, 0.1f);
  EXPECT_EQ(pdl->ls_sqCubeChanges, ptexCube->GetChangeCount());
}

TEST_F(ShadowBufferTest, BakedSizesFollowTheWidthAndTheInfluenceBox) {
  struct Case {
    const char *strName;
    INDEX iWidth;
    Box3f box;
    // The width is held between 64 and 2048, and the height follows the box: 512 * 10 / 20 = 256.
    // A box without a usable width gives no ratio, and the height falls to the minimum of 64.
    INDEX iBakedWidth, iBakedHeight;
  };
  // clang-format off
  const Case acase[] = {
    {"wider than the limit", 5000, {-10, -10, -20, 10, 10, 0}, 2048, 2048},
    {"twice as wide as high", 512, {-10, -5, -20, 10, 5, 0},    512, 256},
    {"below the minimum",     32,  {-10, -10, -20, 10, 10, 0},  64,  64},
    {"no width to divide by", 512, {0, -10, -20, 0, 10, 0},     512, 64},
    {"empty influence box",   128, {3e38f, 3e38f, 3e38f, -3e38f, -3e38f, -3e38f}, 128, 64},
    {"influence box of zero", 128, {0, 0, 0, 0, 0, 0},          128, 64},
  };
  // clang-format on
  // A caster in reach: a box that gives a projection through infinities
  // draws nothing with it and leaves the buffer open.
  NewCaster(At(0, 0, -5), 2.0f);
  for (const Case &c : acase) {
    CDirectionalLightSource *pdl = NewSunWithBuffer(c.iWidth, c.box);
    BakerOf(pdl)->UpdateShaderModifiers();
    const CShadowBuffer &sb = *pdl->ls_psbDepth;
    EXPECT_EQ(sb.sb_pixWidth, c.iBakedWidth) << c.strName;
    EXPECT_EQ(sb.sb_pixHeight, c.iBakedHeight) << c.strName;
    EXPECT_EQ(sb.sb_auwContent.Count(), c.iBakedWidth * c.iBakedHeight) << c.strName;
    // Picks the boxes with zero or inverted width, the last three cases. ASSERT stops at the first
    // wrong depth instead of reporting thousands.
    if (!(c.box.x0 < c.box.x1)) {
      for (INDEX i = 0; i < sb.sb_auwContent.Count(); i++) ASSERT_EQ(sb.sb_auwContent[i], 65535) << c.strName;
    }
    EXPECT_EQ(swr_dbDepthBuffer.db_pfValues, nullptr) << c.strName << ": the depth buffer is freed";
    // The baker goes first, since BakerOf reaches it through the light.
    Delete(BakerOf(pdl));
    Delete(pdl);
  }
}

TEST_F(ShadowBufferTest, CastersShadowWhatLiesBehindThem) {
  NewCaster(At(0, 0, -5), 2.0f);
  CDirectionalLightSource *pdl = NewSunWithBuffer(256, {-10, -10, -20, 10, 10, 0});
  BakerOf(pdl)->UpdateShaderModifiers();
  const CShadowBuffer &sb = *pdl->ls_psbDepth;
  struct Case {
    Vector3f vPoint;
    FLOAT fK;
  };
  // The first two points lie behind the caster at z = -5. The third is between it and the light,
  // and the last is off to the side, so both stay open.
  const Case acase[] = {{{0, 0, -10}, 0.1f}, {{1, -1, -19}, 0.1f}, {{0, 0, -2}, 1.0f}, {{8, 8, -10}, 1.0f}};
  for (const Case &c : acase) {
    // Starts outside the valid range, so a call that returns TRUE without writing the factor fails
    // the check.
    FLOAT fK = -1.0f;
    EXPECT_TRUE(sb.GetShadowFactor(c.vPoint, fK));
    EXPECT_NEAR(fK, c.fK, 1e-5f) << c.vPoint.x << " " << c.vPoint.y << " " << c.vPoint.z;
  }
  FLOAT fK;
  EXPECT_FALSE(sb.GetShadowFactor({30, 0, -10}, fK)) << "outside the projection";

  // The shadow reaches the lighting of an object under the caster.
  pdl->ls_colDiffuse = 0x00C8C8C8;
  // Full shadow again: 200 * 0.1, which comes out as 19 or 0x13.
  EXPECT_EQ(LightAt(*pdl, {0, 0, -10}).colDiffuse, 0x131313u);
  EXPECT_EQ(LightAt(*pdl, {8, 8, -10}).colDiffuse, 0xC8C8C8u);
}

TEST_F(ShadowBufferTest, LightsThatCastNoShadowFreeTheContent) {
  struct Case {
    const char *strName;
    BOOL bDontCast;
    FLOAT fDynamic;
    Box3f box;
  };
  const Box3f boxUsual = {-10, -10, -20, 10, 10, 0};
  // clang-format off
  const Case acase[] = {
    {"no shadows",            TRUE,  1.0f,  boxUsual},
    {"dynamic 0",             FALSE, 0.0f,  boxUsual},
    {"dynamic below 0",       FALSE, -1.0f, boxUsual},
  };
  // clang-format on
  for (const Case &c : acase) {
    CDirectionalLightSource *pdl = NewSunWithBuffer(128, c.box);
    // Stale content from an earlier bake: the baker has to remove it, as skipping the work would
    // leave old shadows in place.
    pdl->ls_psbDepth->sb_auwContent.New(4);
    pdl->ls_bDontCastShadows = c.bDontCast;
    pdl->ls_fDynamic = c.fDynamic;
    BakerOf(pdl)->UpdateShaderModifiers();
    EXPECT_EQ(pdl->ls_psbDepth->sb_auwContent.Count(), 0) << c.strName;
    Delete(BakerOf(pdl));
    Delete(pdl);
  }
}

TEST_F(ShadowBufferTest, BakersWithoutADirectionalParentOrBufferDoNothing) {
  CShadowBufferBaker *psbbAlone = NewPlaced<CShadowBufferBaker>(At(0, 0, 0));
  // The first update runs with no parent at all, the second under a sun that has no buffer;
  // neither may create one.
  psbbAlone->UpdateShaderModifiers();
  CDirectionalLightSource *pdl = NewSun(At(0, 0, 0));
  psbbAlone->SetParent(pdl);
  psbbAlone->UpdateShaderModifiers();
  EXPECT_EQ(pdl->ls_psbDepth.Get(), nullptr);
  EXPECT_EQ(psbbAlone->GetLocalBox(), (Box3f{-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f}));
}

TEST_F(ShadowBufferTest, DownsampleTakesNearestTexels) {
  Ptr<CShadowBuffer> psb = NewResource<CShadowBuffer>();
  psb->sb_pixWidth = 512;
  psb->sb_pixHeight = 256;
  psb->sb_auwContent.New(512 * 256);
  // The 131072 indices do not fit 16 bits, so the values repeat after 65536. The expected values
  // below are cut the same way.
  for (INDEX i = 0; i < 512 * 256; i++) psb->sb_auwContent[i] = UWORD(i);
  psb->Downsample(1024);
  EXPECT_EQ(psb->sb_pixWidth, 512) << "within the maximum";
  psb->Downsample(256);
  ASSERT_EQ(psb->sb_pixWidth, 256);
  ASSERT_EQ(psb->sb_pixHeight, 128);
  ASSERT_EQ(psb->sb_auwContent.Count(), 256 * 128);
  for (INDEX y = 0; y < 128; y += 37) {
    for (INDEX x = 0; x < 256; x += 41) {
      // Halving takes texel (2x, 2y) unblended. For x = 41, y = 37 that is index 74 * 512 + 82 =
      // 37970. The odd steps of 37 and 41 sample the buffer without visiting every texel.
      EXPECT_EQ(psb->sb_auwContent[y * 256 + x], UWORD(2 * y * 512 + 2 * x)) << x << " " << y;
    }
  }
}

TEST_F(ShadowBufferTest, StoredBuffersWhoseContentDoesNotMatchTheirSizeReadAsCleared) {
  CTempTree tt;
  struct Case {
    const char *strName;
    // The product alone is not enough to accept a buffer. -4 * -2 is 8 and matches 8 depths, and
    // 65536 * 65536 wraps to 0 in 32 bits and would match empty content; both must still be
    // rejected.
    INDEX iWidth, iHeight, ctContent;
    BOOL bKept;
  };
  // clang-format off
  const Case acase[] = {
    {"matching",          4, 2, 8, TRUE},
    {"too few depths",    4, 2, 7, FALSE},
    {"negative size",    -4, -2, 8, FALSE},
    {"product past 2^32", 65536, 65536, 0, FALSE},
  };
  // clang-format on
  for (const Case &c : acase) {
    CShadowBuffer *psb = NewResource<CShadowBuffer>();
    psb->sb_pixWidth = c.iWidth;
    psb->sb_pixHeight = c.iHeight;
    // Marks the projection, so a cleared buffer can be told by the 1 of an identity matrix in its
    // place.
    psb->sb_mLightProjection.m[0] = 2.0f;
    psb->sb_auwContent.New(c.ctContent);
    const std::string strPath = "$" + tt.Path("shadow.res");
    {
      CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
      prf->SetFileName(strPath.c_str());
      prf->AddResource(psb, -1);
      mdSaveObjectToFile(strPath.c_str(), CMetaPointer(mdGetType<CResourceFile>(), prf));
      // Everything after this works on the objects read from disk; psb is not used again.
      memDeleteObject(prf);
    }
    // Capturing starts after the save, so only warnings given while loading are counted.
    CConsoleCapture cc;
    CMetaPointer mp = mdLoadObjectFromFile(strPath.c_str());
    ASSERT_TRUE(mp.IsValid()) << c.strName;
    CResourceFile *prf = static_cast<CResourceFile *>(static_cast<CObject *>(mp.mp_pvObject));
    CShadowBuffer *psbRead = static_cast<CShadowBuffer *>(prf->GetDefaultResource().Get());
    if (c.bKept) {
      EXPECT_EQ(psbRead->sb_pixWidth, c.iWidth) << c.strName;
      EXPECT_EQ(psbRead->sb_auwContent.Count(), c.ctContent) << c.strName;
      EXPECT_EQ(cc.Count(CMT_WARNING, "Shadow buffer"), 0u) << c.strName;
    } else {
      EXPECT_EQ(psbRead->sb_pixWidth, 0) << c.strName;
      EXPECT_EQ(psbRead->sb_pixHeight, 0) << c.strName;
      EXPECT_EQ(psbRead->sb_auwContent.Count(), 0) << c.strName;
      EXPECT_EQ(psbRead->sb_mLightProjection.m[0], 1.0f) << c.strName;
      // One warning for each rejected buffer, naming the file it came from.
      EXPECT_EQ(cc.Count(CMT_WARNING, "shadow.res"), 1u) << c.strName;
    }
    // psbRead is a raw pointer into the loaded file, so all checks on it come before this.
    memDeleteObject(prf);
  }
}

TEST_F(ShadowBufferTest, LimitsKeepBuffersWithinTheOcclusionMapSize) {
  struct Case {
    const char *strName;
    // The limit itself is forced into 128 to 2048 and written back: 16 becomes 128 and 9999
    // becomes 2048.
    INDEX iMaxSize;  // bkr_iMaxOcclusionMapSize before the call
    BOOL bEditor;
    // LimitSize brings 1024 x 512 down to the limit, so 128 gives 128 x 64. Levels 0 and 2 go to
    // half the limit, 512 / 2 = 256, while level 1 under a limit of 2048 changes nothing.
    INDEX iLevel;  // -1: LimitSize, else ReduceForTarget at that level
    INDEX iWidth, iHeight;
    INDEX iMaxStored;
  };
  // A 1024 x 512 buffer.
  // clang-format off
  const Case acase[] = {
    {"limited to 512",          512,  FALSE, -1, 512,  256,  512},
    {"limit raised to 128",     16,   FALSE, -1, 128,  64,   128},
    {"limit lowered to 2048",   9999, FALSE, -1, 1024, 512,  2048},
    {"the editor keeps it",     512,  TRUE,  -1, 1024, 512,  512},
    {"reduced target, level 1", 9999, FALSE, 1,  1024, 512,  2048},
    {"reduced target, level 2", 512,  FALSE, 2,  256,  128,  512},
    {"reduced target, level 0", 512,  FALSE, 0,  256,  128,  512},
  };
  // clang-format on
  const INDEX iSavedMax = bkr_iMaxOcclusionMapSize;
  // Both globals are restored after the loop, so the loop uses only EXPECT checks: a failing
  // ASSERT would return early and leave them changed for other tests.
  const BOOL bSavedEditor = res_bEditorMode;
  for (const Case &c : acase) {
    Ptr<CShadowBuffer> psb = NewResource<CShadowBuffer>();
    psb->sb_pixWidth = 1024;
    psb->sb_pixHeight = 512;
    psb->sb_auwContent.New(1024 * 512);
    // Set again for each case, because the call under test overwrites it with the corrected limit.
    bkr_iMaxOcclusionMapSize = c.iMaxSize;
    res_bEditorMode = c.bEditor;
    if (c.iLevel < 0) {
      psb->LimitSize();
    } else {
      psb->ReduceForTarget(c.iLevel);
    }
    EXPECT_EQ(psb->sb_pixWidth, c.iWidth) << c.strName;
    EXPECT_EQ(psb->sb_pixHeight, c.iHeight) << c.strName;
    EXPECT_EQ(psb->sb_auwContent.Count(), c.iWidth * c.iHeight) << c.strName;
    EXPECT_EQ(bkr_iMaxOcclusionMapSize, c.iMaxStored) << c.strName;
  }
  bkr_iMaxOcclusionMapSize = iSavedMax;
  res_bEditorMode = bSavedEditor;
}
