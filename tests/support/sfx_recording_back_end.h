#pragma once
// A sound back end for tests: the built-in module "Bin/SfxSWM.module" (a
// static symbol "SfxSWM_Startup_t") whose "sfxStartupAPI" fills the sound
// library's table with functions that record every call with its arguments.
// sfxStartup(SFX_API_SWM) installs it; sfxStartup(0) the silent table again.

#include <string>
#include <vector>

#include "core/types.h"

struct SfxRecordingBackEnd {
  // One line per call: the operation and its arguments, e.g.
  // "CreateStreamBuffer 8192 8 22050 1".
  std::vector<std::string> rbe_astrCalls;
  // What the next calls answer.
  BOOL rbe_bCreateBuffers = TRUE;  // FALSE: buffer creation fails
  BOOL rbe_bCreateVoices = TRUE;   // FALSE: CreateVoice gives no handle
  BOOL rbe_bStopResult = TRUE;
  // Packets the stream voices still take; StreamWantsPacket is nonzero while
  // it is positive and each queued packet takes one.
  INDEX rbe_ctWantedPackets = 0;
  // The bytes of the last static buffer created.
  std::vector<UBYTE> rbe_aubStaticData;
  // The bytes of every packet queued, in order.
  std::vector<std::vector<UBYTE>> rbe_aaubPackets;
  ULONG rbe_ulNextHandle = 100;
  // The mixer clock it publishes.
  SQUAD rbe_sqClock = 5000;
  INDEX rbe_ctStartups = 0;
};

// The back end's state, reset to the above by Reset.
SfxRecordingBackEnd &sfxRecordingBackEnd(void);
void sfxResetRecordingBackEnd(void);
// The calls made since the last reset or Take, and forgets them.
std::vector<std::string> sfxTakeRecordedCalls(void);
