/*
 * Checks vibration channels, effects and sources as objects, without playing anything. The
 * fixture's SetUp registers the engine types, which the creation through mdGetType relies on. A
 * source creates its own channel, joins it to the current world's list when initialised and from
 * then on passes its position to it.
 */
#include "core/memory/memory.h"
#include "core/objects/ptr.h"
#include "engine/render/graph.h"
#include "engine/sound/vibration.h"
#include "engine/world/world.h"
#include "tests/engine/sound/sound_test_support.h"

namespace {
class Vibration : public SoundTest {};
}  // namespace

TEST_F(Vibration, NewChannelAndEffectHaveTheirDefaults) {
  CVibroChannel *pvc = new (mdGetType<CVibroChannel>()) CVibroChannel;
  EXPECT_TRUE(pvc->vc_hvslList.IsNull());
  EXPECT_EQ(pvc->vc_fVolume, 1.0f);
  EXPECT_EQ(pvc->vc_fHotSpot, 1.0f);
  EXPECT_EQ(pvc->vc_fFallOff, 1.0f);
  EXPECT_EQ(pvc->vc_vPlacement, (Vector3f{0.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(pvc->vc_idEffect == IDENT());
  EXPECT_FALSE(pvc->vc_bLooping);
  EXPECT_FALSE(pvc->vc_bDeployed);
  memDeleteObject(pvc);

  // An effect owns its motor graphs.
  CXboxVibroFX *pvfx = new (mdGetType<CXboxVibroFX>()) CXboxVibroFX;
  EXPECT_EQ(pvfx->xvfx_fDuration, 1.0f);
  EXPECT_EQ(pvfx->xvfx_pgMotorLow, nullptr);
  EXPECT_EQ(pvfx->xvfx_pgMotorHigh, nullptr);
  pvfx->xvfx_pgMotorLow = new (mdGetType<CLinearGraph>()) CLinearGraph;
  pvfx->xvfx_pgMotorHigh = new (mdGetType<CValueGraph>()) CValueGraph;
  // No call deletes the effect by hand: the holder does it at the end of the scope, and the two
  // graphs go with it.
  Ptr<CXboxVibroFX> pHolder = pvfx;
}

TEST_F(Vibration, MovingASourceMovesItsChannelsPositionOnly) {
  Ptr<CWorld> pwo = new (mdGetType<CWorld>()) CWorld;
  // Set before Initialize, which takes the list for the channel from the current world.
  wldSetCurrentWorld(pwo);
  CVibroSource *pvs = new (mdGetType<CVibroSource>()) CVibroSource;
  ASSERT_NE(pvs->vs_pvcChannel, nullptr);
  QuatVect qv;
  // A rotation other than identity, yet the channel's placement must equal the vector alone.
  qv.q = Quaternion4f{0.0f, 0.70710677f, 0.0f, 0.70710677f};
  qv.v = Vector3f{1.0f, 2.0f, 3.0f};
  pvs->SetRelPlacement(qv);
  pvs->Initialize();
  EXPECT_EQ(pvs->vs_pvcChannel->vc_hvslList.Get(), pwo->wo_pvslVibroList);
  EXPECT_EQ(pvs->vs_pvcChannel->vc_vPlacement, (Vector3f{1.0f, 2.0f, 3.0f}));
  qv.v = Vector3f{-4.0f, 5.0f, 0.5f};
  // Once initialised, a move reaches the channel at once, with no further call.
  pvs->SetRelPlacement(qv);
  EXPECT_EQ(pvs->vs_pvcChannel->vc_vPlacement, (Vector3f{-4.0f, 5.0f, 0.5f}));
  memDeleteObject(pvs);
  // Clears the global before pwo gives up its world at the end of the scope.
  wldSetCurrentWorld(nullptr);
}
