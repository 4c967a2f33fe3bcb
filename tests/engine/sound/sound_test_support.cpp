/*
 * Builds the common ground of the sound tests: type registration, a fixture that resets the sound
 * library's global state, and wave files put together byte by byte. The wave builders nest:
 * numbers become little-endian bytes, these form chunks, and the chunks form the RIFF file.
 */
#include "tests/engine/sound/sound_test_support.h"

#include "core/log/console.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/type_linking.h"
#include "engine/core/engine_metadata.h"
#include "tests/core/ident/log_lines.h"

void RegisterSoundTestTypes(void) {
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  mdRegisterBuiltInTypes();
  mdRegisterCoreMetadata();
  mdRegisterEngineMetadata();
  mdUpdateDataTypes();
}

void SoundTest::SetUp() {
  RegisterSoundTestTypes();
  sfxResetRecordingBackEnd();
  sfxStartup(SFX_API_NULL);
}

void SoundTest::TearDown() {
  // Runs before the silent table returns, so the buffers are released through the interface the
  // test was using. Handles count from 1, as 0 means no buffer.
  for (INDEX i = sfxGetBufferCount(); i > 0; i--) sfxReleaseBuffer(SFXHANDLE(i));
  sfxStartup(SFX_API_NULL);
  sfxResetRecordingBackEnd();
  sfx_ctStreamingPackets = 8;
  sfx_iStreamingPacketSize = 8;
  sfx_iMaxActiveSounds = 25;
  sfx_iMaxActiveSameSounds = 5;
  sfx_fMasterVolume = 1.0f;
  snd_fEffectsVolume = 0.85f;
  snd_fMusicVolume = 0.8f;
  snd_fMovieVolume = 0.9f;
}

namespace {
// Le(44100, 4) gives the bytes 44 AC 00 00; bits above ctBytes are dropped.
std::string Le(ULONG ul, int ctBytes) {
  std::string str;
  for (int i = 0; i < ctBytes; i++) str += char((ul >> (8 * i)) & 0xFF);
  return str;
}
}  // namespace

std::string MakeChunk(const char *strID, const std::string &strBody) {
  return std::string(strID, 4) + Le(ULONG(strBody.size()), 4) + strBody;
}

std::string MakeWave(const WaveSpec &ws) {
  std::string strFormat = Le(ws.ws_uwTag, 2) + Le(ws.ws_uwChannels, 2) + Le(ws.ws_ulFrequency, 4) +
                          Le(ws.ws_ulFrequency * ws.ws_uwChannels * ws.ws_uwBits / 8, 4) +
                          Le(ws.ws_uwChannels * ws.ws_uwBits / 8, 2) + Le(ws.ws_uwBits, 2);
  // Pads a longer format chunk with zeros and cuts a shorter one: 14 bytes lose the field for the
  // bits.
  strFormat.resize(size_t(ws.ws_iFormatSize), '\0');
  std::string strBody = "WAVE" + MakeChunk("fmt ", strFormat);
  for (const std::string &str : ws.ws_astrExtra) strBody += str;
  const ULONG ulDataSize = ws.ws_sqDataSize < 0 ? ULONG(ws.ws_strData.size()) : ULONG(ws.ws_sqDataSize);
  strBody += "data" + Le(ulDataSize, 4) + ws.ws_strData;
  return "RIFF" + Le(ULONG(strBody.size()), 4) + strBody;
}

std::string CountingBytes(size_t ctBytes) {
  std::string str(ctBytes, '\0');
  // 251 does not divide the packet sizes, so blocks start on different values: offset 1024 holds
  // 20, and data from a wrong offset is noticed.
  for (size_t i = 0; i < ctBytes; i++) str[i] = char(i % 251);
  return str;
}

