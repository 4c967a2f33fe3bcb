/*
 * Tests the sound library's tables of buffers and voices, first over the silent table and then
 * over a back end that records its calls. Callers hold 1-based buffer handles and 0-based voice
 * indices, while the records behind them keep the back end's own handles, and the tests check that
 * the two stay in step. They cover the reuse of free records, the clamping of settings, what
 * stopping and failing leave behind, and the order and arguments of back-end calls. Calls empties
 * the recording, so each comparison covers just what happened since the one before. The info tests
 * compare the printed report and the settings it writes back.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/sound/sfx_library.h"
#include "tests/core/ident/log_lines.h"
#include "tests/engine/sound/sound_test_support.h"

namespace {
// Zeros enough for the largest buffer a test makes.
const UBYTE *Data(void) {
  // 2 MB of zeros, made once and kept until the process ends, so the pointers handed out stay
  // valid. The largest buffer asked for below is 1048576 bytes.
  static const std::vector<UBYTE> _aub(size_t(1) << 21);
  return _aub.data();
}

using SfxLibrary = SoundTest;
using SfxBackEnd = SoundTest;

// Taking the calls also clears them. A bare Calls() in a test therefore throws away what was
// recorded up to then.
std::vector<std::string> Calls(void) { return sfxTakeRecordedCalls(); }
std::string HandleText(ULONG ul) { return std::to_string(ul); }
}  // namespace

TEST_F(SfxLibrary, SilentTableGivesPlaceholderBuffersAndLengths) {
  const SFXHANDLE hPCM = sfxCreateStaticBuffer(Data(), 44100, 22050, 1, SFX_PCM);
  EXPECT_EQ(hPCM, 1u);
  // Mono PCM has 2 bytes a sample: 44100 / (22050 * 2) = 1 second.
  EXPECT_FLOAT_EQ(sfxGetBufferLength(hPCM), 1.0f);
  // In this format 36 bytes count as 64 samples, which is 1 second at 64 Hz.
  const SFXHANDLE hADPCM = sfxCreateStaticBuffer(Data(), 36, 64, 1, SFX_ADPCM64);
  EXPECT_EQ(hADPCM, 2u);
  EXPECT_FLOAT_EQ(sfxGetBufferLength(hADPCM), 1.0f);
  EXPECT_EQ(sfxGetBuffer(hADPCM)->sb_ulFlags, ULONG(SBF_ADPCM));
  // Stereo PCM: 4 bytes a sample frame.
  const SFXHANDLE hStereo = sfxCreateStaticBuffer(Data(), 44100, 22050, 2, SFX_PCM);
  EXPECT_FLOAT_EQ(sfxGetBufferLength(hStereo), 0.5f);
  EXPECT_EQ(sfxGetBuffer(hStereo)->sb_ulFlags, ULONG(SBF_STEREO));
  // No byte rate for SFX_NONE: length 0.
  const SFXHANDLE hNone = sfxCreateStaticBuffer(Data(), 0, 22050, 1, SFX_NONE);
  EXPECT_FLOAT_EQ(sfxGetBufferLength(hNone), 0.0f);
  // Handle 0 and a handle past the table are answered with length 0 rather than an error.
  EXPECT_FLOAT_EQ(sfxGetBufferLength(0), 0.0f);
  EXPECT_FLOAT_EQ(sfxGetBufferLength(99), 0.0f);

  // A stream voice gets its record but no back-end voice.
  const INDEX iVoice = sfxCreateStreamVoice(22050, 1, 0, -1);
  ASSERT_EQ(iVoice, 0);
  EXPECT_EQ(sfxGetVoice(iVoice)->sv_ulHandle, 0u);
  // The stream voice made a buffer for itself. Four buffers exist already, so it gets handle 5.
  EXPECT_EQ(sfxGetVoice(iVoice)->sv_hBuffer, 5u);
  EXPECT_EQ(sfxGetVoice(iVoice)->sv_ulFlags, 0x78100109u);
  // With no back-end clock voices point at the one silent clock.
  EXPECT_EQ(sfxGetVoice(iVoice)->sv_psqClock, sfxGetSilentClock());
  EXPECT_EQ(sfxGetVoice(iVoice)->sv_sqStartTime, 0);
  // Without a back-end voice there is nothing to feed, so the update asks for no packet.
  EXPECT_FALSE(sfxUpdateStreamVoice(iVoice));
}

TEST_F(SfxLibrary, ReleasingTheOnlyBufferLeavesOneFreeRecord) {
  const SFXHANDLE h = sfxCreateStaticBuffer(Data(), 64, 22050, 1, SFX_PCM);
  const INDEX iVoice = sfxCreateVoice(h, 0, -1);
  sfxReleaseBuffer(h);
  // The record is emptied but the table keeps its one entry; the count does not fall to 0.
  EXPECT_EQ(sfxGetBufferCount(), 1);
  EXPECT_EQ(sfxGetBuffer(1)->sb_ulHandle, 0u);
  // Releasing a buffer also detaches the voices that used it, so no voice keeps a handle that may
  // soon name another buffer.
  EXPECT_EQ(sfxGetVoice(iVoice)->sv_hBuffer, 0u);
  // Free records are taken again first; trailing free ones are dropped.
  const SFXHANDLE hA = sfxCreateStaticBuffer(Data(), 64, 22050, 1, SFX_PCM);
  const SFXHANDLE hB = sfxCreateStaticBuffer(Data(), 64, 22050, 1, SFX_PCM);
  const SFXHANDLE hC = sfxCreateStaticBuffer(Data(), 64, 22050, 1, SFX_PCM);
  EXPECT_EQ(hA, 1u);
  // A free record in the middle stays, since removing it would shift the handle of hC. The count
  // remains 3 and the next buffer gets this handle again.
  sfxReleaseBuffer(hB);
  EXPECT_EQ(sfxGetBufferCount(), 3);
  EXPECT_EQ(sfxCreateStaticBuffer(Data(), 64, 22050, 1, SFX_PCM), hB);
  sfxReleaseBuffer(hB);
  // With hB already free, releasing hC leaves records 2 and 3 both free at the end, and both are
  // dropped: the count goes from 3 to 1.
  sfxReleaseBuffer(hC);
  EXPECT_EQ(sfxGetBufferCount(), 1);
  // Releasing handle 0 or one past the table does nothing.
  sfxReleaseBuffer(0);
  sfxReleaseBuffer(42);
  EXPECT_EQ(sfxGetBufferCount(), 1);
}

TEST_F(SfxLibrary, StreamingVariablesAreClampedAndWrittenBack) {
  struct Case {
    INDEX iPackets, iSize, iPacketsAfter, iSizeAfter;
  };
  // Packets are held to 2 to 16 and the packet size to 1 to 32 KB. The first case is below both
  // ranges, the second above both, and the third is left as it is.
  for (const Case &c : {Case{1, 0, 2, 1}, Case{40, 64, 16, 32}, Case{8, 8, 8, 8}}) {
    sfx_ctStreamingPackets = c.iPackets;
    sfx_iStreamingPacketSize = c.iSize;
    const SFXHANDLE h = sfxCreateStreamBuffer(22050, 2);
    // Creating a buffer writes the clamped values back into the settings, so what a user reads
    // there is what the buffer really uses.
    EXPECT_EQ(sfx_ctStreamingPackets, c.iPacketsAfter);
    EXPECT_EQ(sfx_iStreamingPacketSize, c.iSizeAfter);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(sfxGetBuffer(h)->sb_ctPackets, c.iPacketsAfter);
    // The setting is in KB and the record in bytes: 32 becomes 32768.
    EXPECT_EQ(sfxGetBuffer(h)->sb_slSize, c.iSizeAfter * 1024);
    EXPECT_EQ(sfxGetBuffer(h)->sb_ulFlags, ULONG(SBF_STEREO));
    sfxReleaseBuffer(h);
  }
}

TEST_F(SfxLibrary, VoicesOnStaticBuffers) {
  const SFXHANDLE hMono = sfxCreateStaticBuffer(Data(), 64, 22050, 1, SFX_PCM);
  const SFXHANDLE hStereo = sfxCreateStaticBuffer(Data(), 64, 22050, 2, SFX_PCM);
  // Earlier voices of this process left free records behind.
  const INDEX ctVoices = sfxGetVoiceCount();
  // Neither handle names a buffer, as 0 means none and just 1 and 2 exist. The calls fail before a
  // voice record is taken.
  EXPECT_EQ(sfxCreateVoice(0, 0, -1), -1);
  EXPECT_EQ(sfxCreateVoice(3, 0, -1), -1);
  EXPECT_EQ(sfxGetVoiceCount(), ctVoices);

  const INDEX iMono = sfxCreateVoice(hMono, SVF_POSITIONAL | SVF_LOOPING, -1);
  EXPECT_EQ(iMono, 0);
  // The two flags asked for add 3 to the 0x78100100 that the stereo voice below ends up with.
  EXPECT_EQ(sfxGetVoice(iMono)->sv_ulFlags, 0x78100103u);
  EXPECT_EQ(sfxGetVoice(iMono)->sv_fVolume, 1.0f);
  EXPECT_EQ(sfxGetVoice(iMono)->sv_fPitch, 1.0f);
  // Stereo buffers are never positional.
  const INDEX iStereo = sfxCreateVoice(hStereo, SVF_POSITIONAL, -1);
  EXPECT_EQ(sfxGetVoice(iStereo)->sv_ulFlags, 0x78100100u);
  // A static buffer counts as one packet of size 0, and uploading to it is refused.
  EXPECT_EQ(sfxGetStreamPacketSize(iStereo), 0);
  EXPECT_EQ(sfxGetStreamPacketCount(iStereo), 1);
  EXPECT_FALSE(sfxUploadStreamPacket(iStereo, Data()));

  // A given index past the end grows the table with zeroed records.
  const INDEX iGiven = ctVoices + 3;
  EXPECT_EQ(sfxCreateVoice(hMono, 0, iGiven), iGiven);
  EXPECT_EQ(sfxGetVoiceCount(), iGiven + 1);
  EXPECT_EQ(sfxGetVoice(iGiven - 1)->sv_hBuffer, 0u);
  EXPECT_EQ(sfxCreateVoice(hMono, 0, -1), 2);

  // Stopping a voice that never got a back-end voice frees its record.
  EXPECT_FALSE(sfxStopVoice(iMono));
  EXPECT_EQ(sfxGetVoice(iMono)->sv_hBuffer, 0u);
  // Indices outside the table are answered with FALSE.
  EXPECT_FALSE(sfxStopVoice(-1));
  EXPECT_FALSE(sfxStopVoice(99));
}

TEST_F(SfxLibrary, InfoPrintsOnlyTheDummyTextAndClampsNothing) {
  // Both values are out of range on purpose. A real back end's report would pull them in, as the
  // last test shows for the sound count, but the dummy one must leave them alone.
  sfx_iMaxActiveSounds = 100;
  sfx_fMasterVolume = 3.0f;
  CLogMark lm;
  sfxInfo();
  EXPECT_EQ(lm.Text(), "\nUsing dummy SfxWrapper.\n\n");
  EXPECT_EQ(sfx_iMaxActiveSounds, 100);
  EXPECT_EQ(sfx_fMasterVolume, 3.0f);

  sfxGetBackEndValues().sbv_bQuiet = TRUE;
  // A new mark, so the text printed by the first call is not counted.
  CLogMark lmQuiet;
  sfxInfo();
  EXPECT_EQ(lmQuiet.Text(), "");
}

TEST_F(SfxBackEnd, StartupRunsTheModuleEntryAndFillsTheTable) {
  EXPECT_TRUE(sfxStartup(SFX_API_SWM));
  EXPECT_EQ(sfxRecordingBackEnd().rbe_ctStartups, 1);
  const SFXHANDLE h = sfxCreateStaticBuffer(Data(), 64, 11025, 2, SFX_PCM);
  EXPECT_EQ(h, 1u);
  // The library's handle 1 and the back end's handle 100 are separate numbers; only the second one
  // is passed to the back end.
  EXPECT_EQ(sfxGetBuffer(h)->sb_ulHandle, 100u);
  // The recorded numbers are size, frequency, channels and format.
  EXPECT_EQ(Calls(), std::vector<std::string>{"CreateStaticBuffer 64 11025 2 1"});
  // Voices take the published clock and its value.
  const INDEX iVoice = sfxCreateVoice(h, 0, -1);
  EXPECT_EQ(sfxGetVoice(iVoice)->sv_psqClock, &sfxRecordingBackEnd().rbe_sqClock);
  EXPECT_EQ(sfxGetVoice(iVoice)->sv_sqStartTime, 5000);
  // A voice on a static buffer is just a record at first: creating it makes no back-end call.
  EXPECT_TRUE(Calls().empty());

  // A module that is not there is the loader's error.
  EXPECT_ANY_THROW(sfxStartup(SFX_API_OAL));
  // Back to the silent table.
  sfxStartup(SFX_API_NULL);
  EXPECT_EQ(sfxGetBackEndValues().sbv_eAPI, SFX_API_NULL);
  // The new buffer gets handle 2 because the record of the first survives the change of back end.
  EXPECT_EQ(sfxCreateStaticBuffer(Data(), 64, 11025, 2, SFX_PCM), 2u);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(SfxBackEnd, CallsCarryTheLibrarysArguments) {
  sfxStartup(SFX_API_SWM);
  SfxRecordingBackEnd &rbe = sfxRecordingBackEnd();

  const SFXHANDLE hStatic = sfxCreateStaticBuffer(Data(), 36, 64, 1, SFX_ADPCM64);
  const INDEX iStatic = sfxCreateVoice(hStatic, SVF_LOOPING, -1);
  sfxGetVoice(iStatic)->sv_ulHandle = 555;  // as a back end would start it
  // The recorder's answer decides the outcome: TRUE keeps the record for later use, FALSE makes
  // the library destroy the voice and clear it.
  rbe.rbe_bStopResult = TRUE;
  EXPECT_TRUE(sfxStopVoice(iStatic));
  // A voice whose stop succeeded keeps its record, without the active bits.
  EXPECT_EQ(sfxGetVoice(iStatic)->sv_hBuffer, hStatic);
  EXPECT_EQ(sfxGetVoice(iStatic)->sv_ulFlags & 0x30Fu, ULONG(SVF_LOOPING));
  rbe.rbe_bStopResult = FALSE;
  EXPECT_FALSE(sfxStopVoice(iStatic));
  EXPECT_EQ(sfxGetVoice(iStatic)->sv_hBuffer, 0u);
  // Both stops ask the back end, and DestroyVoice follows just the refused one. The static buffer
  // is not released, as it belongs to its creator and not to the voice.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CreateStaticBuffer 36 64 1 2", "StopVoice 555 0", "StopVoice 555 0",
                                               "DestroyVoice 555"}));

  sfx_iStreamingPacketSize = 2;
  sfx_ctStreamingPackets = 4;
  const INDEX iStream = sfxCreateStreamVoice(22050, 1, SVF_POSITIONAL, -1);
  // The static voice freed record 0, so the stream voice takes it.
  ASSERT_EQ(iStream, 0);
  const SfxVoice &sv = *sfxGetVoice(iStream);
  // Kept now because stopping clears the records, while the expected calls further down still need
  // the number. The voice's handle is saved below for the same reason.
  const ULONG ulBufferHandle = sfxGetBuffer(sv.sv_hBuffer)->sb_ulHandle;
  // 2 more than the 0x78100109 of a stream voice made without flags, which is the positional bit.
  EXPECT_EQ(sv.sv_ulFlags, 0x7810010Bu);
  EXPECT_EQ(sfxGetStreamPacketSize(iStream), 2048);
  EXPECT_EQ(sfxGetStreamPacketCount(iStream), 4);
  rbe.rbe_ctWantedPackets = 1;
  EXPECT_TRUE(sfxUpdateStreamVoice(iStream));
  EXPECT_TRUE(sfxUploadStreamPacket(iStream, Data()));
  // One upload moves the buffer to its next packet and adds the packet's 2048 bytes to the voice's
  // total.
  EXPECT_EQ(sfxGetBuffer(sv.sv_hBuffer)->sb_iNextPacket, 1);
  EXPECT_EQ(sv.sv_sqQueuedBytes, 2048);
  const std::string strVoice = HandleText(sv.sv_ulHandle);
  rbe.rbe_bStopResult = TRUE;
  // Unlike a static voice, a stream voice loses its record even when the stop succeeds, and its
  // buffer is released with it, since the library made that buffer for this voice alone.
  EXPECT_TRUE(sfxStopVoice(iStream));
  EXPECT_EQ(sfxGetVoice(iStream)->sv_hBuffer, 0u);
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{
                "CreateStreamBuffer 2048 4 22050 1", "CreateVoice " + HandleText(ulBufferHandle) + " 0",
                "StreamWantsPacket " + strVoice, "QueueStreamPacket " + strVoice, "StopVoice " + strVoice + " 0",
                "DestroyVoice " + strVoice, "ReleaseBuffer " + HandleText(ulBufferHandle)}));

  // Failures leave no record behind; a stream voice keeps its record
  // without a back-end voice.
  rbe.rbe_bCreateBuffers = FALSE;
  EXPECT_EQ(sfxCreateStaticBuffer(Data(), 64, 22050, 1, SFX_PCM), 0u);
  // The voice depends on its buffer, so when the buffer cannot be made the whole call fails with
  // -1.
  EXPECT_EQ(sfxCreateStreamVoice(22050, 1, 0, -1), -1);
  rbe.rbe_bCreateBuffers = TRUE;
  rbe.rbe_bCreateVoices = FALSE;
  // Here the buffer exists and just the back-end voice is missing. The record stays, and updates
  // return FALSE.
  const INDEX iNoHandle = sfxCreateStreamVoice(22050, 1, 0, -1);
  ASSERT_GE(iNoHandle, 0);
  EXPECT_EQ(sfxGetVoice(iNoHandle)->sv_ulHandle, 0u);
  EXPECT_NE(sfxGetVoice(iNoHandle)->sv_hBuffer, 0u);
  EXPECT_FALSE(sfxUpdateStreamVoice(iNoHandle));
}

TEST_F(SfxBackEnd, StreamIsRecreatedOnceWhenThePacketSizeChanges) {
  sfxStartup(SFX_API_SWM);
  SfxRecordingBackEnd &rbe = sfxRecordingBackEnd();
  const INDEX iVoice = sfxCreateStreamVoice(44100, 2, 0, -1);
  // The old handles are read before the change, since the recreation replaces both in the records.
  const ULONG ulOldBuffer = sfxGetBuffer(sfxGetVoice(iVoice)->sv_hBuffer)->sb_ulHandle;
  const ULONG ulOldVoice = sfxGetVoice(iVoice)->sv_ulHandle;
  rbe.rbe_ctWantedPackets = 3;
  EXPECT_TRUE(sfxUpdateStreamVoice(iVoice));
  // With the bits cleared here, finding them set later proves that the new voice is to receive its
  // settings again.
  sfxGetVoice(iVoice)->sv_ulFlags &= ~SVF_REFRESH;  // as a back end applies them
  Calls();

  sfx_iStreamingPacketSize = 4;
  // The update that notices the new size spends itself on rebuilding the stream. It returns FALSE
  // and does not ask whether a packet is wanted.
  EXPECT_FALSE(sfxUpdateStreamVoice(iVoice));
  const SfxVoice &sv = *sfxGetVoice(iVoice);
  const SfxBuffer &sb = *sfxGetBuffer(sv.sv_hBuffer);
  EXPECT_EQ(sb.sb_slSize, 4096);
  EXPECT_EQ(sb.sb_ulFlags, ULONG(SBF_STEREO));
  EXPECT_EQ(sv.sv_ulFlags & SVF_REFRESH, ULONG(SVF_REFRESH));
  // The voice goes before the buffer it plays, and the new buffer comes before the voice made on
  // it. Packet count, frequency and channels are carried over.
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "DestroyVoice " + HandleText(ulOldVoice), "ReleaseBuffer " + HandleText(ulOldBuffer),
                         "CreateStreamBuffer 4096 8 44100 2", "CreateVoice " + HandleText(sb.sb_ulHandle) + " 0"}));
  // Once: the next update asks the back end again.
  EXPECT_TRUE(sfxUpdateStreamVoice(iVoice));
  EXPECT_EQ(Calls(), std::vector<std::string>{"StreamWantsPacket " + HandleText(sv.sv_ulHandle)});
  // The new buffer took the record of the released one, so the table has not grown.
  EXPECT_EQ(sfxGetBufferCount(), 1);
}

TEST_F(SfxBackEnd, InfoReportsAndClampsTheSettings) {
  sfxStartup(SFX_API_SWM);
  SfxBackEndValues &sbv = sfxGetBackEndValues();
  sbv.sbv_ulCaps = SFXC_ENVFX_SUPPORTED | SFXC_ENVFX_ENABLED | SFXC_EMULATED;
  sbv.sbv_eEnvironment = SFX_ENV_SEWERPIPE;
  // The settings from here on lie outside their ranges, except for the master volume, to show both
  // the clamped report and the values written back.
  sfx_iMaxActiveSounds = 100;
  sfx_iMaxActiveSameSounds = 80;
  sfx_fMasterVolume = 0.8f;
  snd_fEffectsVolume = -1.0f;
  snd_fMovieVolume = 2.0f;
  const SFXHANDLE hStatic = sfxCreateStaticBuffer(Data(), 1048576, 22050, 1, SFX_PCM);
  // Two channels, so this counts as stereo along with the stream below. Its 36 bytes round to 0.00
  // MB in the report.
  sfxCreateStaticBuffer(Data(), 36, 64, 2, SFX_ADPCM64);
  sfxCreateStreamVoice(22050, 2, 0, -1);
  // This voice has no back-end voice yet, while the stream's was made at creation. The report
  // therefore lists two active sources but one playing.
  sfxCreateVoice(hStatic, 0, -1);

  CLogMark lm;
  sfxInfo();
  // The two PCM buffers are the static one of exactly 1 MB and the stream, whose packets account
  // for the other 0.06 MB.
  EXPECT_EQ(lm.Text(),
            "\n"
            "   Sfx API: DirectSound (emulated)\n"
            "    Device: Recorder\n"
            "Mixer freq: 44100 Hz\n"
            " HW voices: 32\n"
            "Max sounds: 50 (50 same)\n"
            "    Env FX: enabled\n"
            "Current environment: Sewer pipe\n"
            "\n"
            "Volume:\n"
            "  Master: 80%\n"
            " Effects: 0%\n"
            "   Music: 80%\n"
            "\n"
            "Sound buffers:\n"
            "     PCM: 2 (1.06 MB)\n"
            "   ADPCM: 1 (0.00 MB)\n"
            "    Mono: 1\n"
            "  Stereo: 2\n"
            "  Static: 2\n"
            "  Stream: 1\n"
            "\n"
            "Sound sources:\n"
            " Pending: 2\n"
            "  Active: 2\n"
            " Playing: 1\n"
            "\n");
  // Both limits stop at 50, and the volumes below stop at 0 and 1.
  EXPECT_EQ(sfx_iMaxActiveSounds, 50);
  EXPECT_EQ(sfx_iMaxActiveSameSounds, 50);
  EXPECT_EQ(snd_fEffectsVolume, 0.0f);
  EXPECT_EQ(snd_fMovieVolume, 1.0f);

  sbv.sbv_eEnvironment = SFX_ENV_UNDEFINED;
  sbv.sbv_bQuiet = TRUE;
  CLogMark lmUndefined;
  sfxInfo();
  EXPECT_EQ(CountLinesWith(lmUndefined.Lines(), "Current environment: undefined"), 1u);

  struct Case {
    ULONG ulCaps;
    const char *strLine;
  };
  // The first case has two bits set and shows that "not initialized" wins over the supported
  // state. Supported without the enabled bit prints as disabled.
  for (const Case &c : {Case{SFXC_ENVFX_UNINITIALIZED | SFXC_ENVFX_SUPPORTED, "    Env FX: not initialized"},
                        Case{0, "    Env FX: not supported"}, Case{SFXC_ENVFX_SUPPORTED, "    Env FX: disabled"}}) {
    sbv.sbv_ulCaps = c.ulCaps;
    sbv.sbv_bQuiet = TRUE;
    sbv.sbv_eAPI = SFX_API_OAL;
    CLogMark lmCase;
    sfxInfo();
    // Quiet stops after the environment.
    EXPECT_EQ(lmCase.Lines(),
              (std::vector<std::string>{"", "   Sfx API: OpenAL", "    Device: Recorder", "Mixer freq: 44100 Hz",
                                        " HW voices: 32", "Max sounds: 50 (50 same)", c.strLine, ""}));
  }
}
