/*
 * Follows sound channels, sources and environments as they join and leave the sound list of their
 * world. A source owns a channel, passes its placement on to it, and lists it when it loops and
 * has a sound. Channels find their list through a handle that turns null when the list is gone, so
 * either side may be destroyed first. The tests set channel fields directly and then call
 * Initialize or change the placement, because those are the moments at which listing happens.
 */
#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "engine/sound/sound_channel.h"
#include "engine/sound/sound_feeder.h"
#include "engine/world/world.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/code_guard_counter.h"

namespace {
// A current world over the recording back end.
class SoundChannelTest : public SoundTest {
protected:
  Ptr<CWorld> sct_pwo;
  void SetUp() override {
    SoundTest::SetUp();
    sfxStartup(SFX_API_SWM);
    sct_pwo = new (mdGetType<CWorld>()) CWorld;
    wldSetCurrentWorld(sct_pwo);
  }
  void TearDown() override {
    // The world stops being the current one before its Ptr is dropped. Both steps are harmless
    // when a test has done them already.
    wldSetCurrentWorld(nullptr);
    sct_pwo.Reset();
    SoundTest::TearDown();
  }
  CSoundSyncList *List(void) { return sct_pwo->wo_psslSoundList; }

  static CSoundSource *NewSource(void) { return new (mdGetType<CSoundSource>()) CSoundSource; }
  static CBaseSound *NewSound(void) {
    // The result has no owner yet, so callers store it in a Ptr or in a channel's sound field
    // straight away.
    return static_cast<CBaseSound *>(sndCreateDefaultSound(IDENT::FromText("CStaticSound")));
  }
  static QuatVect At(FLOAT x, FLOAT y, FLOAT z) {
    QuatVect qv;
    // The identity rotation, so just the position differs between placements.
    qv.q = Quaternion4f{0.0f, 0.0f, 0.0f, 1.0f};
    qv.v = Vector3f{x, y, z};
    return qv;
  }
};

class SoundChannel : public SoundChannelTest {};
class SoundSource : public SoundChannelTest {};
}  // namespace

TEST_F(SoundChannel, NewChannelHasItsDefaults) {
  CSoundChannel *psc = new (mdGetType<CSoundChannel>()) CSoundChannel;
  EXPECT_EQ(psc->sc_ulFlags, 0u);
  EXPECT_EQ(psc->sc_pbsPlaying, nullptr);
  EXPECT_EQ(psc->sc_psfFeeder, nullptr);
  EXPECT_TRUE(psc->sc_hsslList.IsNull());
  EXPECT_EQ(psc->sc_fVolume, 1.0f);
  EXPECT_EQ(psc->sc_fPitch, 1.0f);
  EXPECT_EQ(psc->sc_fConeVolume, 1.0f);
  EXPECT_EQ(psc->sc_fHotSpot, 0.0f);
  EXPECT_EQ(psc->sc_fFallOff, 0.0f);
  // Full circles, so a new channel sounds the same in every direction.
  EXPECT_EQ(psc->sc_slInnerConeAngle, 360);
  EXPECT_EQ(psc->sc_slOuterConeAngle, 360);
  EXPECT_EQ(psc->sc_qvPlacement, QuatVect{});
  EXPECT_EQ(psc->sc_vVelocity, (Vector3f{0.0f, 0.0f, 0.0f}));
  // No voice. 0 could not say this, as it is a valid voice index.
  EXPECT_EQ(psc->sc_iVoice, -1);
  memDeleteObject(psc);
}

TEST_F(SoundChannel, ResetStopsTheVoiceDropsFeederAndSoundAndLeavesTheList) {
  CSoundSource *pss = NewSource();
  // The channel belongs to the source and goes with it, which is why the test deletes just pss.
  CSoundChannel *psc = pss->ss_pscChannel;
  // This reference keeps the sound alive through Reset, so the count of 1 at the end proves that
  // the channel and the feeder have given up theirs.
  Ptr<CBaseSound> pbs = NewSound();
  psc->sc_pbsPlaying = pbs;
  psc->sc_ulFlags = SCF_LOOPING;
  psc->sc_psfFeeder = pbs->CreateFeeder();
  psc->sc_iVoice = psc->sc_psfFeeder->Start(-1, SCF_LOOPING);
  ASSERT_GE(psc->sc_iVoice, 0);
  // Has to come after the flags and the sound are set, since a channel is listed only if it loops
  // and has a sound.
  pss->Initialize();
  psc->sc_vVelocity = Vector3f{1.0f, 2.0f, 3.0f};
  ASSERT_TRUE(List()->HasChannel(psc));
  // Saved because Reset sets the channel's own index to -1.
  const INDEX iVoice = psc->sc_iVoice;
  ASSERT_TRUE(sfxGetVoice(iVoice)->sv_ulFlags & SVF_ACTIVE);

  psc->Reset();
  // The voice's record may be gone or merely inactive; either means that it was stopped.
  EXPECT_TRUE(sfxGetVoice(iVoice) == nullptr || !(sfxGetVoice(iVoice)->sv_ulFlags & SVF_ACTIVE));
  EXPECT_EQ(psc->sc_iVoice, -1);
  EXPECT_EQ(psc->sc_psfFeeder, nullptr);
  EXPECT_EQ(psc->sc_pbsPlaying, nullptr);
  EXPECT_EQ(psc->sc_vVelocity, (Vector3f{0.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(List()->HasChannel(psc));
  EXPECT_EQ(pbs->GetRefCount(), 1);
  memDeleteObject(pss);
}

TEST_F(SoundChannel, SyncListStartsSuspendedAndRemovesWhatItHoldsInOrder) {
  CSoundSyncList *pssl = List();
  EXPECT_TRUE(pssl->ssl_bSuspended);
  EXPECT_FALSE(pssl->ssl_bMustInitialize);
  EXPECT_EQ(pssl->ssl_tmListTime.value, 0);
  EXPECT_EQ(pssl->ssl_cscChannels.Count(), 0);
  EXPECT_EQ(pssl->ssl_aslListeners.Count(), 0);
  EXPECT_EQ(pssl->ssl_aseEnvironments.Count(), 0);

  CSoundChannel *apsc[3];
  for (CSoundChannel *&psc : apsc) {
    psc = new (mdGetType<CSoundChannel>()) CSoundChannel;
    pssl->AddChannel(psc);
  }
  // Taking out the middle channel closes the gap and keeps the order: 0, 1, 2 becomes 0, 2.
  pssl->RemoveChannel(apsc[1]);
  ASSERT_EQ(pssl->ssl_cscChannels.Count(), 2);
  EXPECT_EQ(pssl->ssl_cscChannels[0], apsc[0]);
  EXPECT_EQ(pssl->ssl_cscChannels[1], apsc[2]);
  // What the list does not hold is reported and changes nothing.
  CCodeGuardCounter cgc;
  pssl->RemoveChannel(apsc[1]);
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(pssl->ssl_cscChannels.Count(), 2);
  for (CSoundChannel *psc : apsc) {
    // Channels that are listed leave the list as they go.
    psc->sc_hsslList = pssl;
    // The destructor finds the list through the handle set above. The middle channel gets a handle
    // too although it is no longer listed, so its removal must do no harm to the others.
    memDeleteObject(psc);
  }
  EXPECT_EQ(pssl->ssl_cscChannels.Count(), 0);
}

TEST_F(SoundSource, OnlyALoopingChannelWithASoundIsListedAndOnlyOnce) {
  struct Case {
    ULONG ulFlags;
    bool bSound;
    INDEX ctListed;
  };
  // Just the first case meets both conditions; the other two lack the loop flag or the sound.
  for (const Case &c : {Case{SCF_LOOPING, true, 1}, Case{0, true, 0}, Case{SCF_LOOPING, false, 0}}) {
    CSoundSource *pss = NewSource();
    CSoundChannel *psc = pss->ss_pscChannel;
    psc->sc_ulFlags = SndFlags(c.ulFlags);
    if (c.bSound) psc->sc_pbsPlaying = NewSound();
    pss->Initialize();
    // A second chance to list the channel, which must not enter it twice.
    pss->OnPlacementChanged();
    INDEX ctListed = 0;
    // Counts every entry that is this channel, where a plain lookup would miss a duplicate.
    for (INDEX i = 0; i < List()->ssl_cscChannels.Count(); i++) ctListed += List()->ssl_cscChannels[i] == psc;
    EXPECT_EQ(ctListed, c.ctListed) << c.ulFlags << " " << c.bSound;
    // The handle is set in each case, so a set handle does not mean that the channel is listed.
    EXPECT_EQ(psc->sc_hsslList.Get(), List());
    // The source takes its channel along when it goes.
    memDeleteObject(pss);
    EXPECT_EQ(List()->ssl_cscChannels.Count(), 0);
  }
}

TEST_F(SoundSource, ChannelFollowsTheSourcesPlacementAndVelocity) {
  CSoundSource *pss = NewSource();
  // Set before Initialize, which has to copy it to the channel. The later change must arrive
  // without a further call.
  pss->SetRelPlacement(At(1.0f, 2.0f, 3.0f));
  pss->Initialize();
  EXPECT_EQ(pss->ss_pscChannel->sc_qvPlacement, At(1.0f, 2.0f, 3.0f));
  pss->SetRelPlacement(At(4.0f, 5.0f, 6.0f));
  EXPECT_EQ(pss->ss_pscChannel->sc_qvPlacement, At(4.0f, 5.0f, 6.0f));
  // Jumping from one placement to another does not make a velocity.
  EXPECT_EQ(pss->ss_pscChannel->sc_vVelocity, (Vector3f{0.0f, 0.0f, 0.0f}));
  memDeleteObject(pss);
}

TEST_F(SoundSource, EnvironmentJoinsItsWorldsListOnceAndLeavesIt) {
  CSoundEnvironment *pse = new (mdGetType<CSoundEnvironment>()) CSoundEnvironment;
  pse->Initialize();
  // As with sources, a placement change after Initialize must not add the environment again.
  pse->OnPlacementChanged();
  ASSERT_EQ(List()->ssl_aseEnvironments.Count(), 1);
  EXPECT_EQ(List()->ssl_aseEnvironments[0], pse);
  EXPECT_EQ(pse->se_hsslList.Get(), List());
  memDeleteObject(pse);
  EXPECT_EQ(List()->ssl_aseEnvironments.Count(), 0);
}

TEST_F(SoundSource, WorldOwnsItsListsAndChannelsOutliveThem) {
  ASSERT_NE(sct_pwo->wo_psslSoundList, nullptr);
  ASSERT_NE(sct_pwo->wo_pmslMovieList, nullptr);
  ASSERT_NE(sct_pwo->wo_pvslVibroList, nullptr);
  // The getters for the current lists follow the current world, which the fixture set to this one.
  EXPECT_EQ(wldGetCurrentSoundSyncList(), sct_pwo->wo_psslSoundList);
  EXPECT_EQ(wldGetCurrentVibroSyncList(), sct_pwo->wo_pvslVibroList);
  CSoundSource *pss = NewSource();
  pss->ss_pscChannel->sc_ulFlags = SCF_LOOPING;
  pss->ss_pscChannel->sc_pbsPlaying = NewSound();
  pss->Initialize();
  ASSERT_TRUE(List()->HasChannel(pss->ss_pscChannel));

  // The lists go with their world; the channel's handle then names nothing.
  wldSetCurrentWorld(nullptr);
  sct_pwo.Reset();
  // The source and its channel are still alive here. The handle reads as null instead of pointing
  // at the destroyed list.
  EXPECT_EQ(pss->ss_pscChannel->sc_hsslList.Get(), nullptr);
  // With no current world there is no list to join, so the change must pass quietly and leave the
  // handle null. Deleting the source afterwards must work without a list too.
  pss->OnPlacementChanged();
  EXPECT_TRUE(pss->ss_pscChannel->sc_hsslList.IsNull());
  memDeleteObject(pss);
}
