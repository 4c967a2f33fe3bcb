/*
 * Plays small generated waves through sound feeders and compares what reaches a recording back end
 * byte for byte. Each stream is written to a temporary file, loaded, given a feeder and started;
 * Start and Update then push packets, which the test takes out of the back end's shared list.
 * rbe_ctWantedPackets sets how many packets the back end asks for, so a test sets it before the
 * Start or Update it is meant to steer. Static feeders, refused sounds and a packet size changed
 * during play are covered too.
 */
#include <cstring>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/memory/memory.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_feeder.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/temp_tree.h"

using QuorvelEngine::CException;

namespace {
// Streams of 1 KB packets, four to a buffer, over the recording back end.
class SoundFeeder : public SoundTest {
protected:
  CTempTree sf_tt;
  void SetUp() override {
    SoundTest::SetUp();
    // The base SetUp has to come first: it resets the back end and starts the silent library,
    // which this start then replaces. The packet settings last for one test, as TearDown puts both
    // back to 8.
    sfxStartup(SFX_API_SWM);
    sfx_iStreamingPacketSize = 1;
    sfx_ctStreamingPackets = 4;
  }

  // The caller deletes the sound. Its file stays on disk until the fixture goes, since a feeder
  // reads samples from it long after Load.
  CWAVStreamingSound *NewStream(const std::string &strName, const WaveSpec &ws) {
    sf_tt.WriteFile(strName, MakeWave(ws));
    CWAVStreamingSound *psm = new (mdGetType<CWAVStreamingSound>()) CWAVStreamingSound;
    psm->Load(("$" + sf_tt.Path(strName)).c_str());
    return psm;
  }

  // Swapping empties the back end's list, so each call returns only the packets queued since the
  // one before.
  static std::vector<std::vector<UBYTE>> TakePackets(void) {
    std::vector<std::vector<UBYTE>> aaub;
    aaub.swap(sfxRecordingBackEnd().rbe_aaubPackets);
    return aaub;
  }
  static std::vector<UBYTE> Bytes(const std::string &str) { return std::vector<UBYTE>(str.begin(), str.end()); }
};
}  // namespace

TEST_F(SoundFeeder, StreamEndingInsideAPacketQueuesSilenceThenFinishes) {
  WaveSpec ws;
  ws.ws_strData = CountingBytes(1536);
  CWAVStreamingSound *psm = NewStream("Music.wav", ws);
  EXPECT_EQ(psm->sm_slHeaderSize, 44);
  EXPECT_EQ(psm->sm_slDataSize, 1536);
  EXPECT_FLOAT_EQ(psm->bs_tmLength, 1536.0f / 44100.0f);

  CSoundFeeder *psf = psm->CreateFeeder();
  CWAVSoundFeeder *pwsf = static_cast<CWAVSoundFeeder *>(psf);
  // Far more than the data can fill, so the end of the sound stops the queueing, not the back end.
  sfxRecordingBackEnd().rbe_ctWantedPackets = 100;
  const INDEX iVoice = psf->Start(-1, 0);
  ASSERT_EQ(iVoice, 0);
  // The first packet is whole; the second ends early and is not queued.
  std::vector<std::vector<UBYTE>> aaub = TakePackets();
  ASSERT_EQ(aaub.size(), 1u);
  EXPECT_EQ(aaub[0], Bytes(ws.ws_strData.substr(0, 1024)));
  EXPECT_EQ(pwsf->sf_ctEnd, 1);

  // Then n - 1 silent packets, and the feeder is done.
  EXPECT_FALSE(psf->Update());
  // With four packets to a buffer that makes three of silence, 1024 zero bytes each.
  aaub = TakePackets();
  ASSERT_EQ(aaub.size(), 3u);
  for (const std::vector<UBYTE> &aub : aaub) EXPECT_EQ(aub, std::vector<UBYTE>(1024, 0));
  memDeleteObject(psf);
  memDeleteObject(psm);
}

TEST_F(SoundFeeder, LoopingStreamGoesOnFromTheFirstSample) {
  WaveSpec ws;
  ws.ws_strData = CountingBytes(1536);
  // The body has one byte, so a pad byte follows. The chunk takes 10 bytes and moves the samples
  // from offset 44 to 54; a wrap back to a fixed 44 would show up in the second packet.
  ws.ws_astrExtra = {MakeChunk("LIST", "x") + std::string(1, '\0')};
  CWAVStreamingSound *psm = NewStream("Loop.wav", ws);
  CSoundFeeder *psf = psm->CreateFeeder();
  sfxRecordingBackEnd().rbe_ctWantedPackets = 3;
  psf->Start(-1, SCF_LOOPING);
  const std::vector<std::vector<UBYTE>> aaub = TakePackets();
  ASSERT_EQ(aaub.size(), 3u);
  EXPECT_EQ(aaub[0], Bytes(ws.ws_strData.substr(0, 1024)));
  // The 512 bytes left at the end are joined by the first 512 of the sound, so the third packet
  // starts at 512 and ends exactly at 1536.
  EXPECT_EQ(aaub[1], Bytes(ws.ws_strData.substr(1024) + ws.ws_strData.substr(0, 512)));
  EXPECT_EQ(aaub[2], Bytes(ws.ws_strData.substr(512, 1024)));

  // A sound shorter than a packet fills it by wrapping as often as needed.
  WaveSpec wsShort;
  wsShort.ws_strData = CountingBytes(300);
  CWAVStreamingSound *psmShort = NewStream("Short.wav", wsShort);
  CSoundFeeder *psfShort = psmShort->CreateFeeder();
  sfxRecordingBackEnd().rbe_ctWantedPackets = 1;
  psfShort->Start(-1, SCF_LOOPING);
  const std::vector<std::vector<UBYTE>> aaubShort = TakePackets();
  ASSERT_EQ(aaubShort.size(), 1u);
  const std::string strData = wsShort.ws_strData;
  // Three whole rounds give 900 bytes, and 124 more fill the packet of 1024.
  EXPECT_EQ(aaubShort[0], Bytes(strData + strData + strData + strData.substr(0, 124)));
  memDeleteObject(psfShort);
  memDeleteObject(psmShort);
  memDeleteObject(psf);
  memDeleteObject(psm);
}

TEST_F(SoundFeeder, VoicesArePositionalOnlyForMonoSounds) {
  WaveSpec wsStereo;
  wsStereo.ws_uwChannels = 2;
  wsStereo.ws_strData = CountingBytes(4096);
  CWAVStreamingSound *psmStereo = NewStream("Stereo.wav", wsStereo);
  CWAVStreamingSound *psmMono = NewStream("Mono.wav", WaveSpec());
  struct Case {
    CWAVStreamingSound *psm;
    ULONG ulFlags;
    ULONG ulVoiceBits;
  };
  // The stereo sound asks for 3D and gets 0x109 in the low bits. The mono one gets 0x10B, so bit
  // 0x2 marks the positional voice; voice and music flags add 0x4 instead.
  for (const Case &c : {Case{psmStereo, SCF_3D, 0x78100109u}, Case{psmMono, SCF_3D, 0x7810010Bu},
                        Case{psmMono, SCF_VOICE | SCF_MUSIC, 0x7810010Du}}) {
    CSoundFeeder *psf = c.psm->CreateFeeder();
    const INDEX iVoice = psf->Start(-1, c.ulFlags);
    ASSERT_GE(iVoice, 0);
    EXPECT_EQ(sfxGetVoice(iVoice)->sv_ulFlags, c.ulVoiceBits);
    sfxStopVoice(iVoice);
    memDeleteObject(psf);
  }
  memDeleteObject(psmStereo);
  memDeleteObject(psmMono);
}

TEST_F(SoundFeeder, StaticFeederStartsAVoiceOnTheBuffer) {
  CStaticSound *pss = static_cast<CStaticSound *>(sndCreateDefaultSound(IDENT::FromText("CStaticSound")));
  CSoundFeeder *psf = pss->CreateFeeder();
  const INDEX iVoice = psf->Start(-1, SCF_LOOPING | SCF_3D | SCF_VOICE | SCF_MUSIC);
  ASSERT_GE(iVoice, 0);
  EXPECT_EQ(sfxGetVoice(iVoice)->sv_hBuffer, pss->ss_hBuffer);
  // Both bits from the streaming cases, 0x2 and 0x4, are set here, as the default sound is mono.
  EXPECT_EQ(sfxGetVoice(iVoice)->sv_ulFlags, 0x7810010Fu);
  EXPECT_TRUE(psf->Update());
  memDeleteObject(psf);
  memDeleteObject(pss);
}

TEST_F(SoundFeeder, StreamsOfADPCMOrWithoutDataAreRefused) {
  CTempTree &tt = sf_tt;
  WaveSpec wsADPCM;
  wsADPCM.ws_uwTag = 105;
  wsADPCM.ws_uwBits = 4;
  tt.WriteFile("Packed.wav", MakeWave(wsADPCM));
  CWAVStreamingSound *psm = new (mdGetType<CWAVStreamingSound>()) CWAVStreamingSound;
  try {
    psm->Load(("$" + tt.Path("Packed.wav")).c_str());
    ADD_FAILURE() << "loaded";
  } catch (const CException &ex) {
    EXPECT_EQ(std::string(ex.GetMessage()), "Unsupported wave format. ($" + tt.Path("Packed.wav") + ")");
  }
  // A failed Load leaves no file name behind, so the same object can be filled in by hand below.
  EXPECT_EQ(psm->sm_strFileName, CString(""));

  // A feeder refuses such a sound too, and one whose file went away.
  CWAVSoundFeeder *pwsf = new (mdGetType<CWAVSoundFeeder>()) CWAVSoundFeeder;
  // These values imitate a loaded sound, so that Open itself has to turn the format down. It does
  // so with FALSE and a log line, not an exception.
  psm->sm_strFileName = ("$" + tt.Path("Packed.wav")).c_str();
  psm->sm_slHeaderSize = 44;
  psm->sm_slDataSize = 8;
  psm->bs_eFormat = SFX_ADPCM64;
  CLogMark lm;
  EXPECT_FALSE(pwsf->Open(psm));
  EXPECT_EQ(pwsf->sf_psmSound, nullptr);
  psm->bs_eFormat = SFX_PCM;
  psm->sm_strFileName = ("$" + tt.Path("Gone.wav")).c_str();
  EXPECT_FALSE(pwsf->Open(psm));
  // Read before the third Open, so the two lines belong to the ADPCM sound and the missing file.
  const std::vector<std::string> astr = lm.Lines();
  ASSERT_EQ(astr.size(), 2u);
  EXPECT_EQ(astr[0], "Cannot create WAV streaming feeder. (Unsupported wave format. ($" + tt.Path("Packed.wav") + "))");
  EXPECT_EQ(astr[1].rfind("Cannot create WAV streaming feeder. (", 0), 0u);
  psm->sm_slDataSize = 0;
  EXPECT_FALSE(pwsf->Open(psm));
  const INDEX ctVoices = sfxGetVoiceCount();
  // With no sound open, Start returns -1 and takes no voice.
  EXPECT_EQ(pwsf->Start(-1, 0), -1);
  EXPECT_EQ(sfxGetVoiceCount(), ctVoices);
  memDeleteObject(pwsf);
  memDeleteObject(psm);
}

TEST_F(SoundFeeder, ChangedPacketSizeRecreatesTheStreamAndResizesThePacket) {
  WaveSpec ws;
  ws.ws_strData = CountingBytes(8192);
  CWAVStreamingSound *psm = NewStream("Long.wav", ws);
  CSoundFeeder *psf = psm->CreateFeeder();
  sfxRecordingBackEnd().rbe_ctWantedPackets = 1;
  const INDEX iVoice = psf->Start(-1, 0);
  ASSERT_EQ(TakePackets().size(), 1u);

  // The setting counts kilobytes, so the stream's packets grow from 1024 to 2048 bytes.
  sfx_iStreamingPacketSize = 2;
  sfxRecordingBackEnd().rbe_ctWantedPackets = 2;
  // The update that finds the new size re-creates the stream and queues nothing.
  EXPECT_TRUE(psf->Update());
  EXPECT_TRUE(TakePackets().empty());
  EXPECT_EQ(sfxGetStreamPacketSize(iVoice), 2048);
  EXPECT_TRUE(psf->Update());
  const std::vector<std::vector<UBYTE>> aaub = TakePackets();
  ASSERT_EQ(aaub.size(), 2u);
  // Re-creating the stream keeps the read position: the first packet used bytes 0 to 1023, so the
  // next starts at 1024 and the one after at 1024 + 2048 = 3072.
  EXPECT_EQ(aaub[0], Bytes(ws.ws_strData.substr(1024, 2048)));
  EXPECT_EQ(aaub[1], Bytes(ws.ws_strData.substr(3072, 2048)));
  memDeleteObject(psf);
  memDeleteObject(psm);
}
