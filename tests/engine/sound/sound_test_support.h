#pragma once
// What the sound tests share: the engine's types registered once, a fixture
// that leaves the sound library as it found it (silent table, no buffer in
// use, console variables at their defaults), and wave files built in memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/types.h"
#include "tests/support/log_mark.h"
#include "engine/sound/sfx_library.h"
#include "tests/support/sfx_recording_back_end.h"

// Registers the built-in, core and engine types once per process.
void RegisterSoundTestTypes(void);

class SoundTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
};

// A RIFF wave file. The format chunk is iFormatSize bytes (16 or more); the
// chunks in astrExtra (each already an ID, size and body) come between it
// and "data"; sqDataSize is what the "data" chunk claims (its low 32 bits),
// -1 for the size of strData.
struct WaveSpec {
  UWORD ws_uwTag = 1;
  UWORD ws_uwChannels = 1;
  ULONG ws_ulFrequency = 22050;
  UWORD ws_uwBits = 16;
  INDEX ws_iFormatSize = 16;
  std::vector<std::string> ws_astrExtra;
  std::string ws_strData = std::string(8, '\x01');
  SQUAD ws_sqDataSize = -1;
};
std::string MakeWave(const WaveSpec &ws);
// A chunk: ID, 32-bit size and the body (no pad byte).
std::string MakeChunk(const char *strID, const std::string &strBody);
// Bytes 0, 1, 2 ... of the length, wrapping at 251.
std::string CountingBytes(size_t ctBytes);

