/*
 * Checks how streamed movie sound gets from a ring of decoded bytes to the back end. The tests
 * play the decoder's part: Fill writes a stretch of the stream into the ring, a feeder cuts
 * packets out of it, and the recording back end keeps them for comparison. The feeder's read
 * offset and the ring's start, fill and end decide whether it queues, waits, skips ahead or
 * finishes. The last two tests destroy movie channels and look at what they leave behind in their
 * list, sound and texture.
 */
#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "engine/sound/movie.h"
#include "engine/world/world.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/code_guard_counter.h"

namespace {
// Movie sounds of 1 KB packets, four to a buffer, over the recording back end.
class Movie : public SoundTest {
protected:
  // Shared by the tests of this fixture; the reference count checks rely on this being the one Ptr
  // that remains.
  Ptr<CMovieSound> mt_pms;
  void SetUp() override {
    SoundTest::SetUp();
    sfxStartup(SFX_API_SWM);
    sfx_iStreamingPacketSize = 1;
    sfx_ctStreamingPackets = 4;
    mt_pms = new (mdGetType<CMovieSound>()) CMovieSound;
    mt_pms->bs_iFrequency = 22050;
    mt_pms->bs_ctChannels = 1;
    mt_pms->bs_eFormat = SFX_PCM;
  }
  void TearDown() override {
    mt_pms.Reset();
    SoundTest::TearDown();
  }

  // A ring of the capacity holding the stream bytes start .. start + filled - 1;
  // byte p of the stream is p % 251.
  void Fill(INDEX ctCapacity, INDEX iStart, SLONG slFilled) {
    // Bytes sit at their stream position modulo the capacity, so position 3000 of a 4096 ring is
    // at index 3000 and position 4096 is back at index 0. The period of 251 does not divide 1024:
    // the second packet begins with 1024 % 251 = 20 instead of 0, so swapped or repeated packets
    // show up.
    CMovieSound &ms = *mt_pms;
    // A test may fill twice; New expects an empty array.
    ms.ms_aubDataBuffer.Clear();
    ms.ms_aubDataBuffer.New(ctCapacity);
    for (INDEX p = iStart; p < iStart + slFilled; p++) ms.ms_aubDataBuffer[p % ctCapacity] = UBYTE(p % 251);
    ms.ms_iBufferStart = iStart;
    ms.ms_slBufferFilled = slFilled;
  }
  static std::vector<UBYTE> Stream(INDEX iFrom, INDEX ct) {
    std::vector<UBYTE> aub;
    for (INDEX p = iFrom; p < iFrom + ct; p++) aub.push_back(UBYTE(p % 251));
    return aub;
  }
  // Swapping with an empty vector clears the recorder as well, so a later call sees just the
  // packets queued since this one.
  static std::vector<std::vector<UBYTE>> TakePackets(void) {
    std::vector<std::vector<UBYTE>> aaub;
    aaub.swap(sfxRecordingBackEnd().rbe_aaubPackets);
    return aaub;
  }
  // The wanted count has to be set before Start, because Start already queues packets. The caller
  // owns the feeder and deletes it.
  CMovieSoundFeeder *StartFeeder(INDEX ctWanted) {
    CMovieSoundFeeder *pmsf = static_cast<CMovieSoundFeeder *>(mt_pms->CreateFeeder());
    sfxRecordingBackEnd().rbe_ctWantedPackets = ctWanted;
    pmsf->Start(-1, 0);
    return pmsf;
  }
};
}  // namespace

TEST_F(Movie, RingReadsWrapAndPadWithZeros) {
  Fill(8, 6, 5);  // positions 6 .. 10 at indices 6, 7, 0, 1, 2
  mt_pms->ms_aubTransBuffer.New(8);
  EXPECT_EQ(mt_pms->Available(6), 5);
  // Position 11 is one past the last held byte. It counts as a valid place with nothing to read
  // yet, unlike 12 further down, which is reported.
  EXPECT_EQ(mt_pms->Available(11), 0);
  const UBYTE *pub = mt_pms->Read(7, 8);
  ASSERT_NE(pub, nullptr);
  // Four bytes are held from position 7 on (7 to 10), and the read crosses from index 7 to index
  // 0. The other four bytes of the requested eight must come back as zeros.
  std::vector<UBYTE> aubExpected = Stream(7, 4);
  aubExpected.resize(8, 0);
  EXPECT_EQ(std::vector<UBYTE>(pub, pub + 8), aubExpected);

  // Positions that are not held, and counts beyond the transfer block.
  CCodeGuardCounter cgc;
  EXPECT_EQ(mt_pms->Read(5, 1), nullptr);
  EXPECT_EQ(mt_pms->Read(11, 1), nullptr);
  EXPECT_EQ(mt_pms->Read(6, 9), nullptr);
  EXPECT_EQ(mt_pms->Available(5), 0);
  EXPECT_EQ(mt_pms->Available(12), 0);
  EXPECT_EQ(cgc.Count(), 5);
  // The same bad read again still gives null but does not raise the count, so a repeated failure
  // is reported once.
  EXPECT_EQ(mt_pms->Read(5, 1), nullptr);
  EXPECT_EQ(cgc.Count(), 5);
}

TEST_F(Movie, FeederQueuesWholePacketsAndWaitsWhileTheEndIsUnknown) {
  // 2500 bytes are two packets of 1024 and a rest of 452, which is too short to send while more
  // may follow.
  Fill(4096, 0, 2500);
  CMovieSoundFeeder *pmsf = StartFeeder(100);
  EXPECT_EQ(mt_pms->ms_cmsfFeeders.Count(), 1);
  EXPECT_FLOAT_EQ(mt_pms->bs_tmLength, 100.0f);
  EXPECT_EQ(pmsf->msf_slPacketSize, 1024);
  EXPECT_GE(mt_pms->ms_aubTransBuffer.Count(), 1024);
  std::vector<std::vector<UBYTE>> aaub = TakePackets();
  ASSERT_EQ(aaub.size(), 2u);
  EXPECT_EQ(aaub[0], Stream(0, 1024));
  EXPECT_EQ(aaub[1], Stream(1024, 1024));
  // Less than a packet is held and the end is not known: the feeder waits.
  EXPECT_TRUE(pmsf->Update());
  EXPECT_TRUE(TakePackets().empty());
  // The offset stays at the end of the second packet, so the 452 waiting bytes are not lost.
  EXPECT_EQ(pmsf->msf_slReadOffset, 2048);
  memDeleteObject(pmsf);
  EXPECT_EQ(mt_pms->ms_cmsfFeeders.Count(), 0);
}

TEST_F(Movie, LastPartialPacketIsPaddedThenTheFeederIsDone) {
  Fill(4096, 0, 1500);
  // With the end known, the 1500 - 1024 = 476 bytes left over are the last ones and may go out
  // padded.
  mt_pms->ms_iBufferEnd = 1500;
  CMovieSoundFeeder *pmsf = StartFeeder(1);
  ASSERT_EQ(TakePackets().size(), 1u);
  sfxRecordingBackEnd().rbe_ctWantedPackets = 100;
  // The call that queues the last packet already returns FALSE; the next one returns FALSE too and
  // queues nothing.
  EXPECT_FALSE(pmsf->Update());
  const std::vector<std::vector<UBYTE>> aaub = TakePackets();
  ASSERT_EQ(aaub.size(), 1u);
  std::vector<UBYTE> aubExpected = Stream(1024, 476);
  aubExpected.resize(1024, 0);
  EXPECT_EQ(aaub[0], aubExpected);
  EXPECT_FALSE(pmsf->Update());
  EXPECT_TRUE(TakePackets().empty());
  memDeleteObject(pmsf);
}

TEST_F(Movie, FeederBehindTheRingWarnsOnceAndGoesOnAtItsStart) {
  Fill(4096, 0, 1024);
  // The feeder takes the one packet held and stands at position 1024.
  CMovieSoundFeeder *pmsf = StartFeeder(100);
  ASSERT_EQ(TakePackets().size(), 1u);
  // The decoder moved on without the feeder.
  Fill(4096, 3000, 1024);
  CLogMark lm;
  EXPECT_TRUE(pmsf->Update());
  // The ring now starts at 3000, so 3000 - 1024 = 1976 bytes are gone. The text is compared
  // exactly, spelling included.
  EXPECT_EQ(lm.Lines(),
            std::vector<std::string>{"Movie sound feeder is lagging behing movie source. Skipping 1976 bytes"});
  const std::vector<std::vector<UBYTE>> aaub = TakePackets();
  ASSERT_EQ(aaub.size(), 1u);
  EXPECT_EQ(aaub[0], Stream(3000, 1024));
  // The feeder is now at 4024, the end of the ring. It waits there without a second warning.
  EXPECT_TRUE(pmsf->Update());
  EXPECT_TRUE(lm.Lines().size() == 1u);
  memDeleteObject(pmsf);
}

TEST_F(Movie, EagerBackEndNeverReceivesNothingWhileTheRingIsEmpty) {
  struct Case {
    INDEX iStart;
    SLONG slFilled;
    INDEX iEnd;
  };
  // An empty ring, before a known end (the last packet would be partial)
  // and with the end unknown.
  for (const Case &c : {Case{0, 0, 700}, Case{0, 0, CMovieSound::MOV_END_UNKNOWN}}) {
    Fill(4096, c.iStart, c.slFilled);
    mt_pms->ms_iBufferEnd = c.iEnd;
    // The back end wants far more packets than could exist, so a feeder that handed over empty
    // ones would be caught here.
    CMovieSoundFeeder *pmsf = StartFeeder(1000000);
    EXPECT_TRUE(pmsf->Update()) << c.iEnd;
    EXPECT_TRUE(TakePackets().empty()) << c.iEnd;
    EXPECT_EQ(pmsf->msf_slReadOffset, 0);
    // Once the decoder delivers, the packet goes out padded.
    Fill(4096, 0, 700);
    // The 700 bytes reach the known end in the first case, so one padded packet goes out and the
    // feeder is done. In the second case they are just a part of a packet, and it keeps waiting.
    EXPECT_EQ(pmsf->Update(), c.iEnd == 700 ? FALSE : TRUE) << c.iEnd;
    EXPECT_EQ(TakePackets().size(), c.iEnd == 700 ? 1u : 0u) << c.iEnd;
    memDeleteObject(pmsf);
  }
}

TEST_F(Movie, PlayingChannelLeavesItsListAndAGoneListIsReported) {
  Ptr<CWorld> pwo = new (mdGetType<CWorld>()) CWorld;
  CMovieSyncList *pmsl = pwo->wo_pmslMovieList;
  CMovieChannel *pmc = new (mdGetType<CMovieChannel>()) CMovieChannel;
  ASSERT_NE(pmc->mc_pmcImp, nullptr);
  EXPECT_EQ(pmc->mc_pmcImp->mci_ulFlags, 0u);
  EXPECT_TRUE(pmc->mc_pmcImp->mci_hmslList.IsNull());
  // The playing state is set by hand, so the destructor alone is tested: it must take the channel
  // off the list and give up its reference to the sound.
  pmc->mc_pmcImp->mci_ulFlags = MCF_PLAYING;
  pmc->mc_pmcImp->mci_hmslList = pmsl;
  pmc->mc_pmcImp->mci_pmsTarget = mt_pms;
  pmsl->msl_cmcMovies.Add(pmc);
  memDeleteObject(pmc);
  EXPECT_EQ(pmsl->msl_cmcMovies.Count(), 0);
  EXPECT_EQ(mt_pms->GetRefCount(), 1);

  CMovieChannel *pmcOrphan = new (mdGetType<CMovieChannel>()) CMovieChannel;
  pmcOrphan->mc_pmcImp->mci_ulFlags = MCF_PLAYING;
  pmcOrphan->mc_pmcImp->mci_hmslList = pmsl;
  // The world goes first and takes the list with it. The orphan is still flagged as playing but
  // its handle names no list, which its destructor reports once.
  pwo.Reset();
  CCodeGuardCounter cgc;
  memDeleteObject(pmcOrphan);
  EXPECT_EQ(cgc.Count(), 1);
}

TEST_F(Movie, DestroyedChannelLetsItsTextureFreeItsFrames) {
  Ptr<CMovieTexture> pmt = new (mdGetType<CMovieTexture>()) CMovieTexture;
  pmt->mt_pixWidth = 64;
  pmt->mt_pixHeight = 32;
  pmt->mt_iCurrent = 1;
  CMovieChannel *pmc = new (mdGetType<CMovieChannel>()) CMovieChannel;
  // The channel holds a reference to the texture. After its destruction the sizes and the current
  // frame are zero, while the texture itself lives on through pmt alone.
  pmc->mc_pmcImp->mci_ptxTarget = pmt;
  memDeleteObject(pmc);
  EXPECT_EQ(pmt->mt_pixWidth, 0);
  EXPECT_EQ(pmt->mt_pixHeight, 0);
  EXPECT_EQ(pmt->mt_iCurrent, 0);
  EXPECT_EQ(pmt->GetRefCount(), 1);
}
