/*
 * Checks how placed point and directional lights end up as the lighting of one small object: a
 * dominant light with its direction, plus spherical harmonics. GatherAt sets the object, runs the
 * gathering and reads the results back from the renderer's shared state, so that order has to
 * stay. What gets gathered depends on the callback in ren_pfCollectObjectLights: GatherOne
 * installs one that adds a single chosen light, while the collection tests install the world's own
 * collector or none. CScopedHook limits each replacement to a scope.
 */
#include "engine/render/light_source.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/directional_light.h"
#include "engine/render/light_collection.h"
#include "engine/render/object_lighting.h"
#include "tests/engine/render/renderer_core_support.h"
#include "tests/support/scoped_hook.h"

namespace {
struct Gathered {
  COLOR colDominant;
  // Points from the object towards the light: a light at x = 3 and an object at the origin give x
  // near 1.
  Vector3f vDominant;
  // Leaves the dominant light's diffuse colour out, which is why AmbientOf can read the ambient
  // from it; afAll includes that light.
  FLOAT afWithout[REN_SH_FLOATS];
  FLOAT afAll[REN_SH_FLOATS];
};

// Carries the light into the callback, which takes no arguments. GatherOne sets it anew before
// each gathering, so a pointer left over from a deleted light is not read.
CLightSource *g_plsGathered = nullptr;
void CollectOneLight(void) {
  renClearObjectLights();
  g_plsGathered->AddToObjectLighting();
}

// Gathers the lights of an object (a 0.2 cube at the placement) through the
// collection callback that is installed.
Gathered GatherAt(const Vector3f &vPosition) {
  Matrix34f m = MTH_IDENTITY34;
  m.SetColumn(3, vPosition);
  renSetLightingObject(m, {-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f});
  Gathered g;
  renGatherObjectLights();
  g.colDominant = renGetDominantLight(g.vDominant);
  renGetObjectSH(g.afWithout, TRUE);
  renGetObjectSH(g.afAll, FALSE);
  return g;
}

// The light alone lights the object.
Gathered GatherOne(CLightSource &ls, const Vector3f &vPosition = {0, 0, 0}) {
  CScopedHook shCollect(ren_pfCollectObjectLights, &CollectOneLight);
  g_plsGathered = &ls;
  return GatherAt(vPosition);
}

// The ambient that reached the object, per channel, as the harmonics keep it.
COLOR AmbientOf(const Gathered &g) {
  // Elements 0 to 2 are the red, green and blue terms in the range 0 to 1. Rounding matters: 0x20
  // is kept as about 32/255, and truncating the product could yield 31.
  const auto Byte = [&](INDEX c) { return SLONG(std::lround(g.afWithout[c] * 255.0f)); };
  return colPack(Byte(0), Byte(1), Byte(2), 0);
}

class PointLightTest : public RendererWorldTest {
protected:
  CPointLightSource *NewPointLight(const QuatVect &qv) { return NewPlaced<CPointLightSource>(qv); }
};
class LightCollectionTest : public RendererWorldTest {};
}  // namespace

TEST_F(PointLightTest, DefaultsAndReach) {
  CPointLightSource *ppl = NewPointLight(At(0, 0, 0));
  EXPECT_EQ(ppl->ls_colDiffuse, 0x007F7F7Fu);
  EXPECT_EQ(ppl->ls_colAmbient, 0u);
  EXPECT_EQ(ppl->ls_fFallOff, 10.0f);
  EXPECT_EQ(ppl->ls_fConeAngle, REN_FULL_CIRCLE);
  EXPECT_EQ(ppl->ls_fNearClipPlane, 0.1f);
  EXPECT_TRUE(ppl->ls_bLightMap);
  ppl->ls_fFallOff = 4.0f;
  EXPECT_EQ(ppl->GetLocalBox(), (Box3f{-4, -4, -4, 4, 4, 4}));
  EXPECT_GE(ppl->ls_iEntry, 0) << "placed lights join the world's light grid";
}

TEST_F(PointLightTest, DynamicFactorScalesBothColours) {
  struct Case {
    FLOAT fDynamic;
    COLOR colDominant;
    COLOR colAmbient;  // the ambient half that a point light within its hot spot adds
  };
  // clang-format off
  const Case acase[] = {
    {1.0f,  0xC04020, 0x201008},
    {0.5f,  0x602010, 0x100804},
    {2.0f,  0xFF8040, 0x402010},  // red saturates
    {-1.0f, 0x000000, 0x000000},  // black, never a wrapped factor
  };
  // clang-format on
  for (const Case &c : acase) {
    CPointLightSource *ppl = NewPointLight(At(0, 0, 2));
    ppl->ls_colDiffuse = 0x80C04020;
    ppl->ls_colAmbient = 0x80402010;
    // The object is 2 away, well inside the hot spot, so distance does not dim the expected
    // colours.
    ppl->ls_fHotSpot = 10.0f;
    ppl->ls_fFallOff = 20.0f;
    ppl->ls_fDynamic = c.fDynamic;
    const Gathered g = GatherOne(*ppl);
    EXPECT_EQ(g.colDominant, c.colDominant) << c.fDynamic;
    EXPECT_EQ(AmbientOf(g), c.colAmbient) << c.fDynamic;
    Delete(ppl);
  }
}

TEST_F(PointLightTest, ScaledColoursDropAlphaAndSaturate) {
  struct Case {
    FLOAT f;
    COLOR col;
  };
  // The huge factor must saturate and NaN must give black; converting either unchecked to an
  // integer would be undefined.
  const Case acase[] = {{0.5f, 0x00602010}, {2.0f, 0x00FF8040}, {-0.5f, 0}, {1e30f, 0x00FFFFFF}, {NAN, 0}};
  for (const Case &c : acase) EXPECT_EQ(renScaleLightColor(0x80C04020, c.f), c.col) << c.f;
}

TEST_F(PointLightTest, FullCircleConeIsOmniAndNarrowerConesAreSpots) {
  struct Case {
    FLOAT fCone;
    BOOL bLit;
  };
  // The object sits behind the light, so only a light without a cone limit reaches it. A cone of
  // 7.0 must act like the full circle, while 1.0 must leave the object dark.
  const Case acase[] = {{REN_FULL_CIRCLE, TRUE}, {7.0f, TRUE}, {1.0f, FALSE}};
  for (const Case &c : acase) {
    // The light points along its -z axis, away from the object behind it.
    CPointLightSource *ppl = NewPointLight(At(0, 0, -2));
    ppl->ls_colDiffuse = 0x00808080;
    ppl->ls_fConeAngle = c.fCone;
    ppl->ls_fSoftAngle = c.fCone;
    const Gathered g = GatherOne(*ppl);
    EXPECT_EQ(g.colDominant != 0, c.bLit) << c.fCone;
    if (c.bLit) {
      EXPECT_NEAR(g.vDominant.z, -1.0f, 1e-2f) << c.fCone;
    }
    Delete(ppl);
  }
}

TEST_F(LightCollectionTest, WorldLightsWithinReachLightTheObject) {
  CScopedHook shCollect(ren_pfCollectObjectLights, &renCollectWorldLights);
  struct Case {
    const char *strName;
    Vector3f vLight;
    BOOL bLit;
  };
  // The lights keep the default fall-off of 10, so 3 is inside the reach and 50 is far outside.
  const Case acase[] = {{"within reach", {3, 0, 0}, TRUE}, {"out of reach", {50, 0, 0}, FALSE}};
  for (const Case &c : acase) {
    CPointLightSource *ppl = NewPlaced<CPointLightSource>(At(c.vLight.x, c.vLight.y, c.vLight.z));
    ppl->ls_colAmbient = 0x00404040;
    const Gathered g = GatherAt({0, 0, 0});
    if (c.bLit) {
      EXPECT_NE(g.colDominant, 0u) << c.strName;
      EXPECT_NEAR(g.vDominant.x, 1.0f, 1e-2f) << c.strName;
      EXPECT_GT(g.afWithout[0], 0.0f) << c.strName;
    } else {
      // Nothing but the emptied ambient: no light, no harmonics.
      EXPECT_EQ(g.colDominant, 0u) << c.strName;
      EXPECT_EQ(g.vDominant, (Vector3f{0, 0, -1})) << c.strName;
      for (INDEX i = 0; i < REN_SH_FLOATS; i++) EXPECT_EQ(g.afAll[i], 0.0f) << c.strName << " " << i;
    }
    // The collector sees the whole world, so a light left from the first case would still light
    // the object in the second.
    Delete(ppl);
  }
}

TEST_F(LightCollectionTest, DirectionalLightsAddThemselvesAndNothingIsInstalledByDefault) {
  EXPECT_EQ(ren_pfCollectObjectLights, nullptr);
  // The grid takes the light's reach when it is placed.
  NewPlaced<CDirectionalLightSource>(At(0, 0, 10), [](CDirectionalLightSource &dl) {
    dl.ls_boxInfluence = {-20, -20, -40, 20, 20, 0};
    dl.ls_colDiffuse = 0x00C0C0C0;
  });
  {
    // The inner block ends the hook before the last gathering, which needs the callback to be null
    // again.
    CScopedHook shCollect(ren_pfCollectObjectLights, &renCollectWorldLights);
    const Gathered g = GatherAt({0, 0, 0});
    EXPECT_EQ(g.colDominant, 0x00C0C0C0u);
    EXPECT_NEAR(g.vDominant.z, 1.0f, 1e-2f);
  }
  // Without the callback the default light alone lights the object.
  const Gathered g = GatherAt({0, 0, 0});
  // The directional light is still in the world here, yet its C0C0C0 must not show up, since only
  // the callback brings world lights in.
  EXPECT_EQ(g.colDominant, 0x009F9F9Fu);
}
