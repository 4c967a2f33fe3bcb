/*
 * Runs MP3 and MP2 files through the streaming sound, its feeder and the file handler, and
 * compares the packets that reach the recording back end with a plain decode of the same file.
 * DecodeWhole supplies that reference by reading straight from a feeder's decoder handle. Other
 * tests feed in damaged, empty and vanished files. The last two check the library loader by
 * itself, one of them in a separate process because the log line of the first load appears once
 * per process.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/modules/dynamic_module_loader.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_file_type.h"
#include "engine/sound/mp3_file_type.h"
#include "engine/sound/mp3_sound.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/temp_tree.h"

using QuorvelEngine::CException;

namespace {
// The name is appended without a separator, so the data path has to end with one.
std::string Fixture(const char *strName) { return std::string(QUORVEL_SOUND_DATA) + strName; }

std::string ReadFixture(const char *strName) {
  // Binary mode keeps the byte count exact, which the data size check and the cut file depend on.
  std::ifstream ifs(Fixture(strName), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(ifs), std::istreambuf_iterator<char>());
}

// Streams of 1 KB packets, four to a buffer, over the recording back end.
class MP3Decoder : public SoundTest {
protected:
  CTempTree md_tt;
  void SetUp() override {
    SoundTest::SetUp();
    sfxStartup(SFX_API_SWM);
    sfx_iStreamingPacketSize = 1;
    sfx_ctStreamingPackets = 4;
    // Its first load logs a line of its own.
    mp3LoadLibrary();
  }

  // The leading "$" marks a native path. The caller owns the sound and deletes it with
  // memDeleteObject.
  static CMP3StreamingSound *NewSound(const std::string &strNativePath) {
    CMP3StreamingSound *pmss = new (mdGetType<CMP3StreamingSound>()) CMP3StreamingSound;
    pmss->Load(("$" + strNativePath).c_str());
    return pmss;
  }

  // Everything the decoder gives for the sound, from its start.
  static std::vector<UBYTE> DecodeWhole(CMP3StreamingSound *pmss) {
    // A new feeder has a decoder handle of its own that stands at the start of the sound, so this
    // does not disturb feeders made before or after.
    CMP3SoundFeeder *pmsf = static_cast<CMP3SoundFeeder *>(pmss->CreateFeeder());
    std::vector<UBYTE> aub;
    UBYTE aubChunk[4096];
    for (;;) {
      const SLONG slGot = mp3Entry<Mp3Read>(MP3_READ)(pmsf->msf_hDecoder, aubChunk, sizeof(aubChunk));
      // The chunk is stored before the length is tested, so the short last one is kept. If the
      // sound's length is an exact multiple of 4096, one more read of 0 bytes ends the loop.
      aub.insert(aub.end(), aubChunk, aubChunk + slGot);
      if (slGot < SLONG(sizeof(aubChunk))) break;
    }
    memDeleteObject(pmsf);
    return aub;
  }

  static std::vector<std::vector<UBYTE>> TakePackets(void) {
    std::vector<std::vector<UBYTE>> aaub;
    // The swap leaves the recorder empty for the next check.
    aaub.swap(sfxRecordingBackEnd().rbe_aaubPackets);
    return aaub;
  }
};
}  // namespace

TEST_F(MP3Decoder, FixturesLoadWithTheStreamsFormatAndTheDecodersLength) {
  struct Case {
    const char *strFile;
    INDEX iFrequency;
    INDEX ctChannels;
  };
  for (const Case &c : {Case{"tone_mono_22050.mp3", 22050, 1}, Case{"tone_stereo_44100.mp3", 44100, 2},
                        Case{"tone_stereo_44100.mp2", 44100, 2}}) {
    CMP3StreamingSound *pmss = NewSound(Fixture(c.strFile));
    EXPECT_EQ(pmss->bs_iFrequency, c.iFrequency) << c.strFile;
    EXPECT_EQ(pmss->bs_ctChannels, c.ctChannels) << c.strFile;
    EXPECT_EQ(pmss->bs_eFormat, SFX_PCM) << c.strFile;
    // There is no header to skip: the whole file, tags or not, counts as data for the decoder.
    EXPECT_EQ(pmss->sm_slHeaderSize, 0) << c.strFile;
    EXPECT_EQ(pmss->sm_slDataSize, SLONG(ReadFixture(c.strFile).size())) << c.strFile;
    // The length is the decoded samples' (the tones last half a second).
    const std::vector<UBYTE> aub = DecodeWhole(pmss);
    // Decoded samples take 2 bytes per channel, so 22050 bytes of mono at 22050 Hz give 22050 / (2
    // * 1 * 22050) = 0.5 seconds.
    EXPECT_NEAR(pmss->bs_tmLength, DOUBLE(aub.size()) / (2.0 * c.ctChannels * c.iFrequency), 1e-4) << c.strFile;
    // The wide tolerance is needed because these formats code whole frames, which makes the
    // decoded sound differ a little from the half second of the tone.
    EXPECT_NEAR(pmss->bs_tmLength, 0.5, 0.1) << c.strFile;
    memDeleteObject(pmss);
  }
}

TEST_F(MP3Decoder, LoopingSoundGoesOnFromTheStartInThePacketWhereItEnds) {
  CMP3StreamingSound *pmss = NewSound(Fixture("tone_mono_22050.mp3"));
  const std::vector<UBYTE> aubWhole = DecodeWhole(pmss);
  // The sound must end inside a packet, or the seam between two passes would fall on a packet
  // border and the test would show nothing.
  ASSERT_NE(aubWhole.size() % 1024, 0u);
  // Enough packets for the whole ones, the one holding the seam, and one more out of the second
  // pass. A sound of 22500 bytes would give 21 + 2 = 23 packets, or 23552 bytes, of which 1052
  // come from the second pass.
  const size_t ctPackets = aubWhole.size() / 1024 + 2;

  CSoundFeeder *psf = pmss->CreateFeeder();
  // The recorder lowers this count as packets arrive, which is what ends the update loop below.
  sfxRecordingBackEnd().rbe_ctWantedPackets = INDEX(ctPackets);
  psf->Start(-1, SCF_LOOPING);
  while (sfxRecordingBackEnd().rbe_ctWantedPackets > 0) ASSERT_TRUE(psf->Update());
  std::vector<UBYTE> aubQueued;
  for (const std::vector<UBYTE> &aub : TakePackets()) aubQueued.insert(aubQueued.end(), aub.begin(), aub.end());
  std::vector<UBYTE> aubExpected = aubWhole;
  aubExpected.insert(aubExpected.end(), aubWhole.begin(), aubWhole.end());
  // Two passes are longer than what was queued, so this cuts the expected bytes to the same
  // length.
  aubExpected.resize(ctPackets * 1024);
  EXPECT_EQ(aubQueued, aubExpected);
  memDeleteObject(psf);
  memDeleteObject(pmss);
}

TEST_F(MP3Decoder, SoundEndingInsideAPacketIsPaddedNowhereAndFinishes) {
  CMP3StreamingSound *pmss = NewSound(Fixture("tone_mono_22050.mp3"));
  const std::vector<UBYTE> aubWhole = DecodeWhole(pmss);
  CSoundFeeder *psf = pmss->CreateFeeder();
  sfxRecordingBackEnd().rbe_ctWantedPackets = 1000;
  psf->Start(-1, 0);
  // The bound turns a feeder that does not finish into a failure instead of a hang.
  INDEX ctUpdates = 0;
  while (psf->Update()) ASSERT_LT(++ctUpdates, 100);
  const std::vector<std::vector<UBYTE>> aaub = TakePackets();
  // With four packets to a buffer, three packets of silence follow the whole ones. They are
  // entirely zero, so the bytes after the last whole packet do not show up in the queue.
  const size_t ctWhole = aubWhole.size() / 1024;
  // The whole packets, then the buffer's worth of silence less one.
  ASSERT_EQ(aaub.size(), ctWhole + 3);
  for (size_t i = 0; i < ctWhole; i++) {
    EXPECT_EQ(aaub[i], std::vector<UBYTE>(aubWhole.begin() + i * 1024, aubWhole.begin() + (i + 1) * 1024)) << i;
  }
  for (size_t i = ctWhole; i < aaub.size(); i++) EXPECT_EQ(aaub[i], std::vector<UBYTE>(1024, 0)) << i;
  memDeleteObject(psf);
  memDeleteObject(pmss);
}

TEST_F(MP3Decoder, DamagedOrForeignFilesWarnAndStreamSilence) {
  // Cut inside its first frame.
  md_tt.WriteFile("Cut.mp3", ReadFixture("tone_mono_22050.mp3").substr(0, 100));
  // Three ways to have no sound: a frame cut short, plain text under an MP3 name, and no bytes at
  // all.
  md_tt.WriteFile("Notes.mp3", "These are not the notes of a song.\n");
  md_tt.WriteFile("Empty.mp2", "");
  for (const char *strFile : {"Cut.mp3", "Notes.mp3", "Empty.mp2"}) {
    const std::string strName = "$" + md_tt.Path(strFile);
    CLogMark lm;
    CMP3StreamingSound *pmss = NewSound(md_tt.Path(strFile));
    const std::vector<std::string> astr = lm.Lines();
    if (std::string(strFile) == "Empty.mp2") {
      // Nothing to open: the decoder is not asked.
      EXPECT_TRUE(astr.empty());
    } else {
      ASSERT_EQ(astr.size(), 1u) << strFile;
      // The warning quotes the name as it was passed to Load, with the "$" in front.
      EXPECT_EQ(astr[0], "MP3 file (" + strName + ") header is of unsupported format.");
    }
    // The placeholders stay; a feeder has no sound, starts no voice and
    // reads silence.
    EXPECT_EQ(pmss->bs_iFrequency, 44100) << strFile;
    EXPECT_EQ(pmss->bs_ctChannels, 2) << strFile;
    EXPECT_FLOAT_EQ(pmss->bs_tmLength, 100.0f) << strFile;
    CMP3SoundFeeder *pmsf = static_cast<CMP3SoundFeeder *>(pmss->CreateFeeder());
    EXPECT_EQ(pmsf->sf_psmSound, nullptr);
    // Even a looping start returns -1, the value for no voice.
    EXPECT_EQ(pmsf->Start(-1, SCF_LOOPING), -1);
    // No voice was started, so the test sets up the packet itself. The 0x55 fill proves that the
    // zeros found afterwards were written by ReadPacket.
    pmsf->sf_slPacketSize = 16;
    pmsf->sf_pubPacket = static_cast<UBYTE *>(memAllocateRaw(16));
    std::memset(pmsf->sf_pubPacket, 0x55, 16);
    EXPECT_FALSE(pmsf->ReadPacket());
    EXPECT_EQ(std::vector<UBYTE>(pmsf->sf_pubPacket, pmsf->sf_pubPacket + 16), std::vector<UBYTE>(16, 0));
    memDeleteObject(pmsf);
    memDeleteObject(pmss);
  }
}

TEST_F(MP3Decoder, FileHandlerLoadsMP3AndMP2NamesAsStreamingSounds) {
  // The handler has to be registered before it can be found in the list of load types.
  sndRegisterMP3Loader();
  CMP3FileType *pmft = nullptr;
  for (INDEX i = 0; i < resGetLoadFileTypes().Count(); i++) {
    // The handler is found by its class, not by its place in the list, which depends on what else
    // is registered.
    if (CMP3FileType *p = dynamic_cast<CMP3FileType *>(resGetLoadFileTypes()[i])) pmft = p;
  }
  ASSERT_NE(pmft, nullptr);
  // Upper and lower case both match, but just the last extension counts: "Song.mp3.txt" is
  // refused.
  for (const char *strName : {"Music/Song.mp3", "Music/Song.MP2"}) EXPECT_TRUE(pmft->MatchesName(strName));
  for (const char *strName : {"Music/Song.wav", "Music/Song.mp3.txt"}) EXPECT_FALSE(pmft->MatchesName(strName));
  EXPECT_EQ(pmft->GetLoadPriority(), 0);
  EXPECT_FALSE(pmft->CanSave(nullptr));

  CStream strm;
  strm.Open(("$" + Fixture("tone_stereo_44100.mp2")).c_str(), "r");
  CResourceFile *prf = pmft->Load(strm);
  Ptr<CResource> pres = prf->GetDefaultResource();
  CMP3StreamingSound *pmss = dynamic_cast<CMP3StreamingSound *>(pres.Get());
  ASSERT_NE(pmss, nullptr);
  EXPECT_EQ(pmss->bs_iFrequency, 44100);
  // The reference to the sound is given up before the resource file object is deleted.
  pres.Reset();
  memDeleteObject(prf);

  // A file that went away is a file error, and nothing stays half-made.
  md_tt.WriteFile("Gone.mp3", ReadFixture("tone_mono_22050.mp3"));
  CStream strmGone;
  strmGone.Open(("$" + md_tt.Path("Gone.mp3")).c_str(), "r");
  // The file is deleted after the stream was opened on it, and Load must still fail with an error
  // that names the file.
  std::remove(md_tt.Path("Gone.mp3").c_str());
  try {
    pmft->Load(strmGone);
    ADD_FAILURE() << "loaded";
  } catch (const QuorvelEngine::CFileException &ex) {
    EXPECT_NE(std::string(ex.GetMessage()).find("Gone.mp3"), std::string::npos) << ex.GetMessage();
  }
}

TEST(MP3DecoderLibrary, NativeNameReachesTheBuiltInDecoderOnly) {
  // This is a plain TEST without the fixture, so it registers the types itself.
  RegisterSoundTestTypes();
  CDynamicLoader dl;
  dl.Load(MP3_LIBRARY);
  // The entries can be looked up although IsLoaded is FALSE, so that flag must not be used to tell
  // whether the decoder is there.
  EXPECT_FALSE(dl.IsLoaded());
  for (const CHAR *strEntry : mp3_astrEntries) EXPECT_NE(dl.GetSymbol(strEntry), nullptr) << strEntry;
  // A library file by a native name is no built-in module: refused.
  for (const char *strPath : {"$/usr/lib/amp12lib.dll", "$other.dll"}) {
    try {
      dl.Load(strPath);
      ADD_FAILURE() << strPath;
    } catch (const CException &ex) {
      // The message repeats the path unchanged, "$" included.
      EXPECT_EQ(std::string(ex.GetMessage()), std::string("Invalid module file name \"") + strPath + "\"!");
    }
  }
}

namespace {
// Run in a process of its own, where the library is not loaded yet.
void LoadTwiceAndCountTheLibraryLine(void) {
  RegisterSoundTestTypes();
  CLogMark lm;
  // Two loads of different files, so a line logged per file instead of per process would be
  // counted twice.
  for (const char *strFile : {"tone_mono_22050.mp3", "tone_stereo_44100.mp3"}) {
    CMP3StreamingSound *pmss = new (mdGetType<CMP3StreamingSound>()) CMP3StreamingSound;
    pmss->Load(("$" + Fixture(strFile)).c_str());
    memDeleteObject(pmss);
  }
  INDEX ct = 0;
  for (const std::string &str : lm.Lines()) ct += str == "Amp11lib loaded, MP3 playing enabled";
  // The exit code carries the result to the parent. Leaving through exit also keeps the child from
  // going back into the test runner.
  std::exit(ct == 1 && mp3IsLibraryLoaded() ? 0 : 1);
}
}  // namespace

TEST(MP3DecoderLibrary, FirstLoadLogsTheLibraryOnce) {
  const std::string strStyle = GTEST_FLAG_GET(death_test_style);
  // In this style the child starts the test program afresh instead of forking it, so it does not
  // inherit a library that an earlier test has loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LoadTwiceAndCountTheLibraryLine(), ::testing::ExitedWithCode(0), "");
  // The flag is global to the test program, so the old style is put back for the tests that
  // follow.
  GTEST_FLAG_SET(death_test_style, strStyle);
}
