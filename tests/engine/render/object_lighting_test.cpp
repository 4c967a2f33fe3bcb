/*
 * Checks how lights are gathered for one object and reduced to a dominant light plus spherical
 * harmonics for the rest. The fixture places an object with a box of half size 1 at the origin,
 * and its Gather helper installs a collecting callback, runs the gathering and reads back the
 * results. Light functions report through their return value whether a light was added at all,
 * which is separate from whether it has any effect. The harmonics tests work on the shared
 * accumulator directly, clearing it first and copying it out to compare.
 */
#include "engine/render/object_lighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "platform/textures/base_texture.h"
#include "tests/engine/render/render_test_support.h"
#include "tests/support/code_guard_counter.h"

namespace {
constexpr FLOAT FULL_CIRCLE = 6.2831855f;

// The engine's hook takes a plain function, which cannot carry captures, so the function to run is
// passed to it through this global.
std::function<void()> g_fnAddLights;
// Clears first, so that the lights added by the test's function are the only ones gathered.
void CollectTestLights(void) {
  renClearObjectLights();
  g_fnAddLights();
}

// One gathering's results: the dominant light with its direction, and the harmonics both without
// that light and with everything.
struct Gathered {
  COLOR colDominant;
  Vector3f vDominant;
  FLOAT afWithout[REN_SH_FLOATS];
  FLOAT afAll[REN_SH_FLOATS];
};

class ObjectLightingTest : public ::testing::Test {
protected:
  void SetUp(void) override {
    RegisterRenderTestTypes();
    renSetLightingObject(MTH_IDENTITY34, {-1, -1, -1, 1, 1, 1});
  }
  // The hook is global; left set, it would collect this test's lights in the next one.
  void TearDown(void) override { ren_pfCollectObjectLights = nullptr; }

  // Gathers the lights the function adds, or the default light for none.
  static Gathered Gather(const std::function<void()> &fnAdd = nullptr) {
    ren_pfCollectObjectLights = fnAdd ? &CollectTestLights : nullptr;
    g_fnAddLights = fnAdd;
    Gathered g;
    // Gathering comes before the three reads, which return what it has worked out.
    renGatherObjectLights();
    g.colDominant = renGetDominantLight(g.vDominant);
    renGetObjectSH(g.afWithout, TRUE);
    renGetObjectSH(g.afAll, FALSE);
    return g;
  }
  static void ExpectSameSH(const FLOAT *a, const FLOAT *b) {
    for (INDEX i = 0; i < REN_SH_FLOATS; i++) EXPECT_NEAR(a[i], b[i], 1e-5f) << i;
  }
};

class SphericalHarmonicsTest : public ObjectLightingTest {};
}  // namespace

// With a hot spot of 3 and a fall-off of 1, lights at 3 and 3.009 are taken and one at 3.02 is
// refused, so the reach follows the hot spot and ends just past it. A light exactly at its
// fall-off, or a spot that misses the object, is still added but contributes nothing.
TEST_F(ObjectLightingTest, GatheringEdgeCases) {
  struct Case {
    const char *strName;
    std::function<void()> fnAdd;
    COLOR colDominant;
    BOOL bNoEffect;  // both blocks equal, dominant (0, 0, -1)
  };
  const Case acase[] = {
      {"default light", nullptr, 0x9F9F9F, FALSE},
      {"fall-off below hot spot",
       [] {
         EXPECT_TRUE(renAddPointLight(0xFF8040, 0, {0, 0, 3}, 3, 1, FALSE));
         EXPECT_TRUE(renAddPointLight(0x000000, 0, {0, 0, 3.009f}, 3, 1, FALSE));
         EXPECT_FALSE(renAddPointLight(0xFFFFFF, 0, {0, 0, 3.02f}, 3, 1, FALSE));
       },
       0xFF8040, FALSE},
      {"at fall-off: added, no effect",
       [] {
         EXPECT_TRUE(renAddPointLight(0xFFFFFF, 0, {0, 0, 5}, 1, 5, FALSE));
       },
       0, TRUE},
      {"beyond fall-off: not added",
       [] {
         EXPECT_FALSE(renAddPointLight(0xFFFFFF, 0, {0, 0, 5.1f}, 1, 5, FALSE));
       },
       0, TRUE},
      {"dark white and black lights",
       [] {
         renAddDirectionalLight(0xFFFFFF, 0, {0, 0, -1}, TRUE);
         renAddDirectionalLight(0x000000, 0, {0, -1, 0}, FALSE);
       },
       0, TRUE},
      {"spot outside its cone",
       [] {
         EXPECT_TRUE(renAddSpotLight(0xFFFFFF, 0, {0, 0, 2}, {0, 0, 1}, 3, 4, 0.2f, 0.4f, FALSE));
       },
       0, TRUE},
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strName);
    const Gathered g = Gather(c.fnAdd);
    EXPECT_EQ(g.colDominant, c.colDominant);
    if (c.bNoEffect) {
      EXPECT_EQ(g.vDominant, (Vector3f{0, 0, -1}));
      ExpectSameSH(g.afWithout, g.afAll);
    }
  }

  // The default light alone leaves only the ambient without it.
  const Gathered g = Gather();
  for (INDEX c = 0; c < 3; c++) EXPECT_FLOAT_EQ(g.afWithout[c], 31.0f / 255.0f);
  // Starts at 4 because the first four floats are the constant term, three colours and a filler;
  // the rest carry direction and must vanish for pure ambient light.
  for (INDEX i = 4; i < REN_SH_FLOATS; i++) EXPECT_NEAR(g.afWithout[i], 0.0f, 1e-3f) << i;
  EXPECT_NEAR(g.vDominant.x, 0.57735f, 1e-3f);
  EXPECT_NEAR(g.vDominant.z, 0.57735f, 1e-3f);
  EXPECT_GT(g.afAll[0], g.afWithout[0]);
}

// A full-circle cone must make the spot's own direction irrelevant. The light is 2 units away with
// a hot spot of 3, so its colour is undimmed, and the ambient 0x20 is halved to 16.
TEST_F(ObjectLightingTest, SpotOfAFullCircleIsAPointLight) {
  const Gathered gPoint = Gather([] { renAddPointLight(0x806040, 0x202020, {0, 2, 0}, 3, 4, FALSE); });
  const Gathered gSpot = Gather([] {
    renAddSpotLight(0x806040, 0x202020, {0, 2, 0}, {0, 0, 1}, 3, 4, FULL_CIRCLE, 1.0f, FALSE);
  });
  EXPECT_EQ(gPoint.colDominant, gSpot.colDominant);
  EXPECT_EQ(gPoint.vDominant, gSpot.vDominant);
  ExpectSameSH(gPoint.afAll, gSpot.afAll);
  EXPECT_NEAR(gPoint.vDominant.y, 1.0f, 3e-3f);
  // Inside its hot spot the light is whole; the ambient came in halved.
  EXPECT_EQ(gPoint.colDominant, 0x806040u);
  EXPECT_FLOAT_EQ(gPoint.afWithout[0], 16.0f / 255.0f);
}

TEST_F(ObjectLightingTest, BoxedDirectionalLightReach) {
  // The object's radius is sqrt(3); a box far away leaves it out.
  EXPECT_FALSE(renAddBoxedDirectionalLight(0xFFFFFF, 0, {0, 0, -1}, {10, 0, 0}, {-1, -1, -1, 1, 1, 1}, FALSE));
  // The light travels along -z, yet the dominant direction checked below is +z: it points towards
  // the light.
  const Gathered gInside = Gather([] {
    EXPECT_TRUE(renAddBoxedDirectionalLight(0xFFFFFF, 0, {0, 0, -1}, {0, 0, 0}, {-5, -5, -5, 5, 5, 5}, FALSE));
  });
  EXPECT_EQ(gInside.colDominant, 0xFFFFFFu);
  EXPECT_NEAR(gInside.vDominant.z, 1.0f, 3e-3f);  // one Newton step
  // Partly out of reach: dimmed.
  const Gathered gEdge = Gather([] {
    EXPECT_TRUE(renAddBoxedDirectionalLight(0xFFFFFF, 0, {0, 0, -1}, {0, 0, 0}, {1, -5, -5, 5, 5, 5}, FALSE));
  });
  // This box begins at x = 1, so the object's centre lies outside it, but by less than the radius
  // of about 1.73. The light is therefore accepted and dimmed, neither full nor black.
  EXPECT_LT(gEdge.colDominant & 0xFF, 0xFFu);
  EXPECT_GT(gEdge.colDominant & 0xFF, 0u);
}

TEST_F(SphericalHarmonicsTest, WhiteLightFromAbove) {
  renClearSH();
  renAddLightToSH(0xFFFFFF, {0, 0, 1}, FALSE);
  FLOAT af[REN_SH_FLOATS];
  renCopySH(af);
  // Coefficients are stored in fours, red, green, blue and a zero. Light along z leaves just the
  // constant term, the linear one in slot 3 and the quadratic one in slot 7.
  const FLOAT afExpected[9] = {REN_SH_K0, 0, 0, REN_SH_K1, 0, 0, 0, 2 * REN_SH_K3, 0};
  for (INDEX k = 0; k < 9; k++) {
    for (INDEX c = 0; c < 3; c++) EXPECT_FLOAT_EQ(af[4 * k + c], afExpected[k]) << k;
    EXPECT_EQ(af[4 * k + 3], 0.0f);
  }
  // Removing the same light must cancel the addition down to rounding, and a light with no
  // direction adds nothing.
  renRemoveLightFromSH(0xFFFFFF, {0, 0, 1});
  renAddLightToSH(0xFFFFFF, {0, 0, 0}, FALSE);
  renCopySH(af);
  for (FLOAT f : af) EXPECT_NEAR(f, 0.0f, 1e-7f);
  renAddColorToSH(0x00FF80, FALSE);
  // Green ends at 128/255 and red stays 0, so this second colour is not subtracted: 255 - 128
  // would leave 127.
  renAddColorToSH(0x808080, TRUE);
  renCopySH(af);
  EXPECT_EQ(af[0], 0.0f);
  EXPECT_FLOAT_EQ(af[1], 128.0f / 255.0f);
}

TEST_F(SphericalHarmonicsTest, CubeProjectionAndThePlainTextureRefused) {
  CStaticTexture *ptexCube = new (mdGetType<CStaticTexture>()) CStaticTexture;
  Ptr<CResource> pHoldCube = ptexCube;
  ptexCube->Create(4, 4, TXF_RGBA8, TXF_CUBEMAP);
  // Six faces of 4 * 4 texels, all the same grey. Light that is equal from all sides has no
  // direction, so everything past the constant term must be close to zero.
  std::vector<ULONG> aulGrey(6 * 16, 0xFF808080);
  ptexCube->SetPixels(aulGrey.data());
  renClearSH();
  renProjectCubeToSH(ptexCube, 1.0f);
  FLOAT af[REN_SH_FLOATS];
  renCopySH(af);
  EXPECT_GT(af[0], 0.1f);
  EXPECT_FLOAT_EQ(af[0], af[1]);
  EXPECT_FLOAT_EQ(af[0], af[2]);
  for (INDEX i = 4; i < REN_SH_FLOATS; i++) EXPECT_NEAR(af[i], 0.0f, 1e-4f * af[0]) << i;

  CStaticTexture *ptexPlain = new (mdGetType<CStaticTexture>()) CStaticTexture;
  Ptr<CResource> pHoldPlain = ptexPlain;
  ptexPlain->Create(4, 4, TXF_RGBA8, 0);
  ptexPlain->SetPixels(aulGrey.data());
  CCodeGuardCounter cgc;
  // Called twice on purpose: both calls are refused, but the counter may rise by one only.
  renProjectCubeToSH(ptexPlain, 1.0f);
  renProjectCubeToSH(ptexPlain, 1.0f);
  EXPECT_EQ(cgc.Count(), 1);
  FLOAT afAfter[REN_SH_FLOATS];
  renCopySH(afAfter);
  // Compared exactly, because a refused texture must leave the accumulated values untouched.
  for (INDEX i = 0; i < REN_SH_FLOATS; i++) EXPECT_EQ(afAfter[i], af[i]);
}
