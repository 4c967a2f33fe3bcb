/*
 * Tests the path of a wave file from raw bytes to a playable sound: the header reader, the sample
 * loader and the file type handler built on them. Waves are generated in memory, damaged where a
 * case needs it, and read from a memory stream or a temporary file. Error texts end in the name of
 * their source, so the same damage gives "<memory stream>" in one case and the file's path in the
 * other. The handler's tests also cover recognition, loading into a resource, the refusal to save
 * and the conversion for a target platform.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/memory/memory.h"
#include "core/meta/types/target_platforms.h"
#include "core/resources/resource_file.h"
#include "engine/sound/sound.h"
#include "engine/sound/wave_file.h"
#include "engine/sound/wave_file_type.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/temp_tree.h"

using QuorvelEngine::CException;

namespace {
class WaveFile : public SoundTest {
protected:
  CTempTree wf_tt;

  // The file's virtual path (native, "$" form).
  std::string Write(const std::string &strName, const std::string &strBytes) {
    wf_tt.WriteFile(strName, strBytes);
    return "$" + wf_tt.Path(strName);
  }

  struct Header {
    SLONG slHeaderSize = 0, slDataSize = 0, slFrequency = 0, ctChannels = 0;
    SfxFormat eFormat = SFX_NONE;
  };
  static Header ReadHeader(const std::string &strBytes) {
    CStream strm;
    strm.OpenMemory();
    strm.Write(strBytes.data(), SLONG(strBytes.size()));
    // Writing leaves the position at the end, so the reader would otherwise find nothing.
    strm.SetPos(0);
    Header h;
    // The returned header size is also the offset of the first sample.
    h.slHeaderSize = sndReadWaveHeader(strm, h.slDataSize, h.slFrequency, h.ctChannels, h.eFormat);
    return h;
  }
  // Turns the outcome into text, so a header that is accepted by mistake fails the comparison with
  // a readable "no error".
  static std::string HeaderError(const std::string &strBytes) {
    try {
      ReadHeader(strBytes);
    } catch (const CException &ex) {
      return ex.GetMessage();
    }
    return "no error";
  }
  std::string LoadError(const std::string &strBytes) {
    // The name is the same on every call, so tests can work out the path in the expected message
    // beforehand.
    const std::string strPath = Write("bad.wav", strBytes);
    SLONG slDataSize = 0, slFrequency = 0, ctChannels = 0;
    SfxFormat eFormat = SFX_NONE;
    try {
      void *pv = sndLoadWaveSamples(strPath.c_str(), slDataSize, slFrequency, ctChannels, eFormat);
      // The caller owns the samples; this frees them when a wave that should fail does load.
      memFreeRaw(pv);
    } catch (const CException &ex) {
      return ex.GetMessage();
    }
    return "no error";
  }
};

class WaveChunks : public WaveFile {};
class WaveHeaders : public WaveFile {};

// The 32-bit little-endian word at an offset replaced.
std::string WithWord(std::string str, size_t iOffset, ULONG ul) {
  // The string was passed by value, so the caller's wave stays intact and can serve the next case.
  for (size_t i = 0; i < 4; i++) str[iOffset + i] = char((ul >> (8 * i)) & 0xFF);
  return str;
}

// The other fields keep their defaults, so such a wave still carries 8 bytes of data.
WaveSpec Spec(UWORD uwTag, UWORD uwChannels, UWORD uwBits) {
  WaveSpec ws;
  ws.ws_uwTag = uwTag;
  ws.ws_uwChannels = uwChannels;
  ws.ws_uwBits = uwBits;
  return ws;
}
}  // namespace

TEST_F(WaveFile, HeadersReadTheSameWithLongFormatChunksAndSkippedChunks) {
  WaveSpec ws;
  ws.ws_ulFrequency = 11025;
  const Header h16 = ReadHeader(MakeWave(ws));
  // 12 bytes of RIFF header, 8 + 16 for the format chunk and 8 for the head of the data chunk.
  EXPECT_EQ(h16.slHeaderSize, 44);
  EXPECT_EQ(h16.slDataSize, 8);
  EXPECT_EQ(h16.slFrequency, 11025);
  EXPECT_EQ(h16.ctChannels, 1);
  EXPECT_EQ(h16.eFormat, SFX_PCM);

  ws.ws_iFormatSize = 18;
  const Header h18 = ReadHeader(MakeWave(ws));
  EXPECT_EQ(h18.slHeaderSize, 46);
  EXPECT_EQ(h18.slDataSize, 8);
  EXPECT_EQ(h18.slFrequency, 11025);

  // An odd-sized chunk is followed by its pad byte.
  ws.ws_iFormatSize = 16;
  ws.ws_astrExtra = {MakeChunk("LIST", "INFOabc") + std::string(1, '\0'), MakeChunk("fact", "1234")};
  const Header hList = ReadHeader(MakeWave(ws));
  // LIST takes 8 + 7 + 1 pad byte = 16 and fact 8 + 4 = 12, so the samples start at 72. Forgetting
  // the pad byte would make the reader look for the next chunk one byte early.
  EXPECT_EQ(hList.slHeaderSize, 44 + 16 + 12);
  EXPECT_EQ(hList.slDataSize, 8);

  const Header hADPCM = ReadHeader(MakeWave(Spec(105, 2, 4)));
  EXPECT_EQ(hADPCM.eFormat, SFX_ADPCM64);
  EXPECT_EQ(hADPCM.ctChannels, 2);
}

TEST_F(WaveFile, MalformedHeadersFailWithTheirMessages) {
  struct Case {
    std::string strBytes;
    const char *strMessage;
  };
  WaveSpec wsLongChunk;
  // A claimed size of 0x7FFFFFF0 with no body behind it. The outer RIFF size is still right, so it
  // is this chunk that gets refused.
  wsLongChunk.ws_astrExtra = {"LIST" + std::string("\xF0\xFF\xFF\x7F", 4)};
  // Waves with several faults fix the order of the checks: format first, then channels, then bits.
  // Spec(3, 3, 8) is wrong in all three and reports the format, while Spec(1, 3, 8) reports the
  // channels.
  const Case acase[] = {
      {MakeWave(Spec(1, 1, 8)), "Unsupported number of bits. (<memory stream>)"},
      {MakeWave(Spec(3, 1, 16)), "Unsupported wave format. (<memory stream>)"},
      {MakeWave(Spec(3, 3, 8)), "Unsupported wave format. (<memory stream>)"},
      {MakeWave(Spec(1, 3, 8)), "Not in mono or stereo. (<memory stream>)"},
      {MakeWave(wsLongChunk), "Wave chunk exceeds file size. (<memory stream>)"},
  };
  for (const Case &c : acase) EXPECT_EQ(HeaderError(c.strBytes), c.strMessage);
  // Not a wave at all: the stream's own chunk error.
  EXPECT_NE(HeaderError("RIFX0000WAVEfmt "), "no error");
  // Cut in the middle of the format chunk, whose body runs from offset 20 to 36.
  EXPECT_NE(HeaderError(MakeWave(WaveSpec()).substr(0, 30)), "no error");
}

TEST_F(WaveChunks, AChunkOfTheLargestSizeDoesNotWrapWithItsPadByte) {
  WaveSpec ws;
  // The size 0xFFFFFFFF is odd, so a pad byte is due, and adding it in 32 bits would give 0. The
  // chunk would then seem to fit and be skipped as empty.
  ws.ws_astrExtra = {"LIST" + std::string(4, '\xFF')};
  const std::string strWave = MakeWave(ws);
  EXPECT_EQ(HeaderError(strWave), "Wave chunk exceeds file size. (<memory stream>)");
  const std::string strBad = "$" + wf_tt.Path("bad.wav");
  EXPECT_EQ(LoadError(strWave), "Wave chunk exceeds file size. (" + strBad + ")");
}

TEST_F(WaveHeaders, ChunksPastTheFileOrOutOfShapeAreRefused) {
  // Offsets in a plain header: RIFF size 4, format size 16, data size 40.
  const std::string strGood = MakeWave(WaveSpec());
  // The RIFF size leaves out its own 8 bytes of ID and size: the plain file has 52 bytes and
  // claims 44. One more already points past the end.
  const ULONG ulRiff = ULONG(strGood.size() - 8);
  WaveSpec wsShortFormat;
  wsShortFormat.ws_iFormatSize = 14;
  // The cases sit right at the limits: 9 bytes claimed where 8 exist, and a format chunk of 14
  // where 16 are needed. The values near 4 GB would be negative as signed 32-bit numbers, so a
  // signed comparison alone would let them pass.
  const struct {
    const char *strCase;
    std::string strBytes;
    const char *strMessage;
  } aCases[] = {
      {"RIFF chunk one byte past the file", WithWord(strGood, 4, ulRiff + 1), "Wave chunk exceeds file size."},
      {"RIFF chunk of 4 GB", WithWord(strGood, 4, 0xFFFFFFFF), "Wave chunk exceeds file size."},
      {"format chunk past the file", WithWord(strGood, 16, 0x7FFFFFF0), "Wave chunk exceeds file size."},
      {"format chunk shorter than its block", MakeWave(wsShortFormat), "Wave format chunk is too short."},
      {"data chunk one byte past the file", WithWord(strGood, 40, 9), "Samples data size exceeds file size."},
      {"data chunk of 4 GB", WithWord(strGood, 40, 0xFFFFFFF8), "Samples data size exceeds file size."},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    EXPECT_EQ(HeaderError(c.strBytes), std::string(c.strMessage) + " (<memory stream>)");
  }
  // The undamaged wave must pass, or the cases above could be failing for some other reason.
  EXPECT_EQ(HeaderError(strGood), "no error");

  // Through the handler that the stock loads "*.wav" files with: a file
  // exception, and no file left.
  CWaveFileType &wft = *new (nullptr) CWaveFileType;
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    const std::string strPath = Write("Damaged.wav", c.strBytes);
    CStream strm;
    strm.Open(strPath.c_str(), "r");
    try {
      wft.Load(strm);
      ADD_FAILURE() << "loaded";
    } catch (const QuorvelEngine::CFileException &ex) {
      EXPECT_EQ(std::string(ex.GetMessage()), std::string(c.strMessage) + " (" + strPath + ")");
    }
  }
  memDeleteObject(&wft);
}

TEST_F(WaveFile, SamplesLoadWholeAndDamagedSizesFailBeforeAllocating) {
  WaveSpec ws;
  ws.ws_strData = CountingBytes(100);
  const std::string strPath = Write("good.wav", MakeWave(ws));
  SLONG slDataSize = 0, slFrequency = 0, ctChannels = 0;
  SfxFormat eFormat = SFX_NONE;
  // On success the four out parameters describe the samples, and the buffer belongs to the caller.
  void *pv = sndLoadWaveSamples(strPath.c_str(), slDataSize, slFrequency, ctChannels, eFormat);
  ASSERT_NE(pv, nullptr);
  EXPECT_EQ(slDataSize, 100);
  EXPECT_EQ(std::string(static_cast<const char *>(pv), 100), ws.ws_strData);
  memFreeRaw(pv);

  const std::string strBad = "$" + wf_tt.Path("bad.wav");
  const std::string strExceeds = "Samples data size exceeds file size. (" + strBad + ")";
  // A size beyond the file (as a damaged header may claim up to 4 GB) and a
  // negative one.
  for (SQUAD sqClaim : {101ll, 0x7FFFFFF0ll, 0xFFFFFFF8ll}) {
    ws.ws_sqDataSize = sqClaim;
    EXPECT_EQ(LoadError(MakeWave(ws)), strExceeds) << sqClaim;
  }
  EXPECT_EQ(LoadError(MakeWave(Spec(1, 2, 8))), "Unsupported number of bits. (" + strBad + ")");
}

TEST_F(WaveFile, HandlerRecognisesNamesAndContent) {
  CWaveFileType &wft = *new (nullptr) CWaveFileType;
  EXPECT_TRUE(wft.MatchesName("Sounds/Shot.wav"));
  // The second extension counts as well, and upper case makes no difference.
  EXPECT_TRUE(wft.MatchesName("Sounds/SHOT.XWV"));
  EXPECT_FALSE(wft.MatchesName("Sounds/Shot.mp3"));

  struct Case {
    std::string strBytes;
    BOOL bRecognised;
  };
  std::string strLower = MakeWave(WaveSpec());
  // Lower-case IDs are recognised too. The replacements cover bytes 0 to 3 and 8 to 15 and leave
  // the RIFF size between them alone.
  strLower.replace(0, 4, "riff");
  strLower.replace(8, 8, "wavefmt ");
  // The two refused cases lack the format chunk: one has another ID in its place, the other ends
  // after 12 bytes.
  const Case acase[] = {
      {MakeWave(WaveSpec()), TRUE}, {strLower, TRUE}, {"RIFF0000WAVEdata", FALSE}, {"RIFF0000WAVE", FALSE}};
  for (const Case &c : acase) {
    CStream strm;
    strm.OpenMemory();
    strm.Write(c.strBytes.data(), SLONG(c.strBytes.size()));
    strm.SetPos(0);
    EXPECT_EQ(wft.Recognise(strm), c.bRecognised) << c.strBytes.substr(0, 16);
    // Recognising must put the position back, so that the stream can be loaded from its start
    // afterwards.
    EXPECT_EQ(strm.GetPos(), 0);
  }
  memDeleteObject(&wft);
}

TEST_F(WaveFile, HandlerLoadsAStaticSoundThatCannotBeSaved) {
  CWaveFileType &wft = *new (nullptr) CWaveFileType;
  WaveSpec ws;
  ws.ws_strData = CountingBytes(44100);
  const std::string strPath = Write("Shot.wav", MakeWave(ws));
  CStream strm;
  strm.Open(strPath.c_str(), "r");
  CResourceFile *prf = wft.Load(strm);
  ASSERT_NE(prf, nullptr);
  Ptr<CResource> pres = prf->GetDefaultResource();
  CStaticSound *pss = dynamic_cast<CStaticSound *>(pres.Get());
  ASSERT_NE(pss, nullptr);
  // Uploaded at once on the main thread: 44,100 bytes of mono PCM at 22,050 Hz.
  EXPECT_EQ(pss->ss_hBuffer, 1u);
  EXPECT_FLOAT_EQ(pss->bs_tmLength, 1.0f);
  EXPECT_EQ(pss->ss_pvPendingSamples, nullptr);
  // CanSave says yes although Save then throws, so a caller has to be ready for the exception.
  EXPECT_TRUE(wft.CanSave(prf));
  try {
    wft.Save(prf);
    ADD_FAILURE() << "saved";
  } catch (const CException &ex) {
    EXPECT_EQ(std::string(ex.GetMessage()), "Saving of wave files is not supported. (" + strPath + ")");
  }
  // The test's own reference goes first; otherwise the sound would outlive the resource file, and
  // its buffer would still be in use at the check below.
  pres.Reset();
  memDeleteObject(prf);
  EXPECT_EQ(sfxGetBuffer(1)->sb_ulHandle, 0u);

  // A broken file leaves no file behind and throws a file exception.
  const std::string strBroken = Write("Broken.wav", MakeWave(Spec(1, 1, 8)));
  CStream strmBroken;
  strmBroken.Open(strBroken.c_str(), "r");
  // Thrown for an 8-bit wave, whose header is well formed but not supported.
  EXPECT_THROW(wft.Load(strmBroken), QuorvelEngine::CFileException);
  memDeleteObject(&wft);
}

TEST_F(WaveFile, FinalisingForTheConsoleRunsTheCompressorWithTwoArguments) {
  // A compressor first on PATH that records its arguments, one a line, and
  // exits with the code in its folder's "exit" file.
  wf_tt.WriteFile("bin/xbadpcmencode",
                  "#!/bin/sh\n"
                  "d=$(dirname \"$0\")\n"
                  "printf '%s\\n' \"$#\" \"$@\" > \"$d/args\"\n"
                  "exit $(cat \"$d/exit\")\n");
  ASSERT_EQ(system(("chmod +x '" + wf_tt.Path("bin/xbadpcmencode") + "'").c_str()), 0);
  const std::string strOldPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
  setenv("PATH", (wf_tt.Path("bin") + ":" + strOldPath).c_str(), 1);

  CWaveFileType &wft = *new (nullptr) CWaveFileType;
  // Spaces and semicolons in both names would split the command if it went through a shell
  // unquoted.
  const std::string strSource = Write("in dir;x/Shot one.wav", MakeWave(WaveSpec()));
  const std::string strTarget = "$" + wf_tt.Path("out; rm -rf x/Shot one.wav");
  // The resource file has a name but no content, as FinalizeFile works from the file on disk.
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName(strSource.c_str());

  wf_tt.WriteFile("bin/exit", "0");
  CLogMark lm;
  wft.FinalizeFile(prf, PLA_XBOX, strTarget.c_str());
  // The script writes the argument count first, so "2" shows that each path arrived as one
  // argument. They are native paths, without the leading "$".
  EXPECT_EQ(wf_tt.ReadFile("bin/args"),
            "2\n" + wf_tt.Path("in dir;x/Shot one.wav") + "\n" + wf_tt.Path("out; rm -rf x/Shot one.wav") + "\n");
  EXPECT_EQ(lm.Lines(), std::vector<std::string>{"xbadpcmencode " + wf_tt.Path("in dir;x/Shot one.wav") + " " +
                                                 wf_tt.Path("out; rm -rf x/Shot one.wav")});

  // The script now exits with 3, and that code has to appear in the exception's message.
  wf_tt.WriteFile("bin/exit", "3");
  try {
    wft.FinalizeFile(prf, PLA_XBOX, strTarget.c_str());
    ADD_FAILURE() << "no error";
  } catch (const CException &ex) {
    EXPECT_STREQ(ex.GetMessage(), "Cannot compress wave, error code 3.");
  }
  // Other platforms copy the file as it is.
  wft.FinalizeFile(prf, PLA_PC, ("$" + wf_tt.Path("pc/Shot.wav")).c_str());
  EXPECT_EQ(wf_tt.ReadFile("pc/Shot.wav"), MakeWave(WaveSpec()));

  setenv("PATH", strOldPath.c_str(), 1);
  memDeleteObject(prf);
  memDeleteObject(&wft);
}
