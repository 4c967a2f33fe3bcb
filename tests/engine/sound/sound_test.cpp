/*
 * Follows static sounds from their samples to a buffer in the sound library and back to its
 * release. The recording back end writes each buffer call down as text, and taking those calls
 * also empties the list, so every comparison covers just the steps since the last one. Tests that
 * look at these calls start the SWM interface first, because the fixture leaves the silent library
 * running. The statistics row and the registration of the sound service are checked without it.
 */
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_name.h"
#include "core/modules/random.h"
#include "core/resources/browse_info.h"
#include "core/resources/resource.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_feeder.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/temp_tree.h"

using QuorvelEngine::CException;

namespace {
using Sound = SoundTest;

// Allocates with the type's metadata; the tests free the sound with memDeleteObject, which also
// gives up its buffer unless that was acquired.
CStaticSound *NewStaticSound(void) { return new (mdGetType<CStaticSound>()) CStaticSound; }
}  // namespace

TEST_F(Sound, DefaultSoundIsAQuarterSecondOfNoise) {
  ULONG ulA = 0, ulB = 0;
  // Copied before the sound is made, so the test can replay the same steps on its own copy of the
  // state.
  rndGetState(ulA, ulB);
  sfxStartup(SFX_API_SWM);
  CResource *pres = sndCreateDefaultSound(IDENT::FromText("CStaticSound"));
  CStaticSound *pss = dynamic_cast<CStaticSound *>(pres);
  ASSERT_NE(pss, nullptr);
  EXPECT_EQ(pss->bs_slDataSize, 22050);
  EXPECT_EQ(pss->bs_iFrequency, 44100);
  EXPECT_EQ(pss->bs_ctChannels, 1);
  EXPECT_EQ(pss->bs_eFormat, SFX_PCM);
  // Uploaded on the main thread right away: 11,025 samples at 44,100 Hz.
  EXPECT_EQ(sfxTakeRecordedCalls(), std::vector<std::string>{"CreateStaticBuffer 22050 44100 1 1"});
  EXPECT_FLOAT_EQ(pss->bs_tmLength, 0.25f);
  EXPECT_NE(pss->ss_hBuffer, 0u);
  EXPECT_EQ(pss->ss_pvPendingSamples, nullptr);

  // Each sample is the low half of one step of the shared generator.
  const std::vector<UBYTE> &aub = sfxRecordingBackEnd().rbe_aubStaticData;
  ASSERT_EQ(aub.size(), 22050u);
  for (INDEX i = 0; i < SND_DEFAULT_SAMPLES; i++) {
    const ULONG ulExpected = rndStepState(ulA, ulB) & 0xFFFF;
    // Samples are stored low byte first: 0x1234 would appear as 0x34, then 0x12.
    if (aub[2 * i] != (ulExpected & 0xFF) || aub[2 * i + 1] != (ulExpected >> 8)) {
      ADD_FAILURE() << "sample " << i;
      break;
    }
  }
  ULONG ulAfterA = 0, ulAfterB = 0;
  rndGetState(ulAfterA, ulAfterB);
  // Equal states prove that making the sound took exactly one step for each of its 11,025 samples;
  // one extra step anywhere would show here.
  EXPECT_EQ(ulAfterA, ulA);
  EXPECT_EQ(ulAfterB, ulB);
  memDeleteObject(pss);
  EXPECT_EQ(sfxTakeRecordedCalls(), std::vector<std::string>{"ReleaseBuffer 100"});
}

TEST_F(Sound, StatisticsRow) {
  CStaticSound *pss = NewStaticSound();
  CResourceUsageInfo rui;
  // A size of -1 is printed as it is, not divided into kilobytes, and the bitrate is then -1 as
  // well.
  pss->bs_slDataSize = -1;
  pss->GetUsageInfo(rui);
  EXPECT_EQ(rui.rui_strCSVFile, CString("SoundRelated.csv"));
  EXPECT_STREQ(rui.rui_strHeader.Text(), "Size [KB], Freq [KHz], Bitrate [Kbps], Channels,   Played");
  EXPECT_STREQ(rui.rui_strValues.Text(), "       -1,       0.00,             -1,       0,       0");

  pss->bs_slDataSize = 88200;
  pss->bs_iFrequency = 22050;
  pss->bs_ctChannels = 2;
  pss->bs_tmLength = 1.0f;
  pss->bs_ctPlayed = 3;
  pss->GetUsageInfo(rui);
  // 88200 / 1024 gives 86.13 KB, and 88200 * 8 bits over one second gives 705.6, shown as 706
  // Kbps. Channel counts of 1 and 2 are printed as words, while 0 stays a number.
  EXPECT_STREQ(rui.rui_strValues.Text(), "    86.13,      22.05,            706,   stereo,       3");
  pss->bs_ctChannels = 1;
  // Without a length there is nothing to divide by, so the bitrate falls back to -1.
  pss->bs_tmLength = 0.0f;
  pss->GetUsageInfo(rui);
  EXPECT_STREQ(rui.rui_strValues.Text(), "    86.13,      22.05,             -1,     mono,       3");
  memDeleteObject(pss);
}

TEST_F(Sound, StaticSoundLoadsUploadsAndReleases) {
  CTempTree tt;
  WaveSpec ws;
  ws.ws_uwChannels = 2;
  // 22,050 stereo frames of 4 bytes, which is one second at the default frequency.
  ws.ws_strData = CountingBytes(22050 * 4);
  tt.WriteFile("Stereo.wav", MakeWave(ws));
  // Forty bytes end just before the size field of the data chunk, so reading the header fails.
  tt.WriteFile("Broken.wav", MakeWave(WaveSpec()).substr(0, 40));
  sfxStartup(SFX_API_SWM);

  CStaticSound *pss = NewStaticSound();
  pss->Load(("$" + tt.Path("Stereo.wav")).c_str());
  EXPECT_EQ(sfxTakeRecordedCalls(), std::vector<std::string>{"CreateStaticBuffer 88200 22050 2 1"});
  EXPECT_FLOAT_EQ(pss->bs_tmLength, 1.0f);
  EXPECT_EQ(pss->bs_ctChannels, 2);
  const SFXHANDLE hBuffer = pss->ss_hBuffer;
  EXPECT_EQ(sfxGetBuffer(hBuffer)->sb_ulFlags, ULONG(SBF_STEREO));

  // Loading again releases the old buffer first; a failed load leaves the
  // sound released.
  EXPECT_ANY_THROW(pss->Load(("$" + tt.Path("Broken.wav")).c_str()));
  EXPECT_EQ(sfxTakeRecordedCalls(), std::vector<std::string>{"ReleaseBuffer 100"});
  EXPECT_EQ(pss->ss_hBuffer, 0u);
  EXPECT_EQ(pss->bs_tmLength, 0.0f);
  EXPECT_EQ(pss->bs_iFrequency, 0);

  // A failed buffer creation leaves no handle and no length.
  sfxRecordingBackEnd().rbe_bCreateBuffers = FALSE;
  // Load does not throw here: a missing buffer shows only in the zero handle and length.
  pss->Load(("$" + tt.Path("Stereo.wav")).c_str());
  EXPECT_EQ(pss->ss_hBuffer, 0u);
  EXPECT_EQ(pss->bs_tmLength, 0.0f);

  // An acquired buffer belongs to someone else.
  sfxRecordingBackEnd().rbe_bCreateBuffers = TRUE;
  pss->Load(("$" + tt.Path("Stereo.wav")).c_str());
  pss->ss_bAcquired = TRUE;
  // Drops the calls of the load, so that the check after the deletion sees only what the deletion
  // did.
  sfxTakeRecordedCalls();
  memDeleteObject(pss);
  EXPECT_TRUE(sfxTakeRecordedCalls().empty());
}

TEST_F(Sound, ServiceRegistersTheFileTypeAndTheDefaultSound) {
  // The browse list must exist before the service adds its file type to it, and it is stopped
  // after the service has taken the type out again.
  resStartBrowseInfo();
  sndStartSoundService();
  CResourceBrowseInfo rbi;
  ASSERT_TRUE(resFindFileType("CBaseSound", rbi, FALSE));
  EXPECT_EQ(rbi.rbi_strPatterns, CString("*.wav;*.mp3;*.ogg"));
  EXPECT_EQ(rbi.rbi_strDescription, CString("Sound"));
  EXPECT_EQ(rbi.rbi_strDisplayName, CString("Sound"));
  // Both names give a CStaticSound, and each already holds the 22,050 bytes of the default noise.
  for (const char *strType : {"CBaseSound", "CStaticSound"}) {
    CResource *pres = mdCreateObjectByTypeName(IDENT::FromText(strType));
    ASSERT_NE(dynamic_cast<CStaticSound *>(pres), nullptr) << strType;
    EXPECT_EQ(static_cast<CStaticSound *>(pres)->bs_slDataSize, 22050);
    memDeleteObject(pres);
  }
  sndStopSoundService();
  EXPECT_FALSE(resFindFileType("CBaseSound", rbi, FALSE));
  resStopBrowseInfo();
}
