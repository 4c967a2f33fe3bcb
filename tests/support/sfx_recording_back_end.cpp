/*
 * Poses as a sound back end: StartupAPI fills the sound library's function table with local
 * functions that log a line per call and take their answers from one global state object. Static
 * symbols make the entry points findable by name, and tests reach the same object through the
 * accessors at the end to set answers and read what was recorded.
 */
#include "tests/support/sfx_recording_back_end.h"

#include <cstdio>
#include <cstring>

#include "core/modules/dynamic_module_symbols.h"
#include "engine/sound/sfx_library.h"

namespace {
SfxRecordingBackEnd g_rbe;

// Arguments are widened to long long so that every format can use %lld; those a format does not
// name are ignored. Lines are cut at 159 characters.
void Record(const char *strFormat, long long llA = 0, long long llB = 0, long long llC = 0, long long llD = 0,
            long long llE = 0) {
  char strLine[160];
  std::snprintf(strLine, sizeof(strLine), strFormat, llA, llB, llC, llD, llE);
  g_rbe.rbe_astrCalls.push_back(strLine);
}

void Reserved(void) { Record("Reserved"); }
SLONG Reserved9(void) {
  Record("Reserved9");
  return 0;
}
ULONG CreateStaticBuffer(const void *pvData, SLONG slSize, SLONG slFrequency, SLONG ctChannels, SfxFormat eFormat) {
  const UBYTE *pub = static_cast<const UBYTE *>(pvData);
  // Copied, so a test can look at the bytes after the caller's memory is gone.
  g_rbe.rbe_aubStaticData.assign(pub, pub + slSize);
  Record("CreateStaticBuffer %lld %lld %lld %lld", slSize, slFrequency, ctChannels, eFormat);
  // Buffers and voices draw on one counter, so after a reset the first handle is 100 and the next
  // 101, whichever kind they are. A refused creation returns 0 and uses up no number.
  return g_rbe.rbe_bCreateBuffers ? g_rbe.rbe_ulNextHandle++ : 0;
}
ULONG CreateStreamBuffer(SLONG slPacketSize, SLONG ctPackets, SLONG slFrequency, SLONG ctChannels) {
  Record("CreateStreamBuffer %lld %lld %lld %lld", slPacketSize, ctPackets, slFrequency, ctChannels);
  return g_rbe.rbe_bCreateBuffers ? g_rbe.rbe_ulNextHandle++ : 0;
}
void ReleaseBuffer(SfxBuffer *psb) {
  // Logged before the handle is cleared, so the line shows which buffer went.
  Record("ReleaseBuffer %lld", psb->sb_ulHandle);
  psb->sb_ulHandle = 0;
}
BOOL StreamWantsPacket(SfxVoice *psv) {
  Record("StreamWantsPacket %lld", psv->sv_ulHandle);
  return g_rbe.rbe_ctWantedPackets > 0;
}
BOOL QueueStreamPacket(SfxVoice *psv, const void *pvPacket) {
  Record("QueueStreamPacket %lld", psv->sv_ulHandle);
  const SfxBuffer *psb = sfxGetBuffer(psv->sv_hBuffer);
  const UBYTE *pub = static_cast<const UBYTE *>(pvPacket);
  // The packet's length is the size stored in the voice's buffer; if that buffer is not found, an
  // empty packet is recorded.
  g_rbe.rbe_aaubPackets.emplace_back(pub, pub + (psb != nullptr ? psb->sb_slSize : 0));
  g_rbe.rbe_ctWantedPackets--;
  return TRUE;
}
BOOL StopVoice(SfxVoice *psv, SLONG slReserved) {
  Record("StopVoice %lld %lld", psv->sv_ulHandle, slReserved);
  return g_rbe.rbe_bStopResult;
}
ULONG CreateVoice(SfxBuffer *psb, SLONG slReserved) {
  Record("CreateVoice %lld %lld", psb->sb_ulHandle, slReserved);
  return g_rbe.rbe_bCreateVoices ? g_rbe.rbe_ulNextHandle++ : 0;
}
void DestroyVoice(SfxVoice *psv) { Record("DestroyVoice %lld", psv->sv_ulHandle); }

SLONG StartupAPI(void) {
  g_rbe.rbe_ctStartups++;
  SfxFunctionTable &sft = sfxGetFunctionTable();
  // The entries are positional and must follow the order of the table's members.
  sft = SfxFunctionTable{&Reserved,      &Reserved,          &CreateStaticBuffer, &CreateStreamBuffer,
                         &ReleaseBuffer, &StreamWantsPacket, &QueueStreamPacket,  &StopVoice,
                         &Reserved9,     &CreateVoice,       &DestroyVoice,       &Reserved,
                         &Reserved};
  SfxBackEndValues &sbv = sfxGetBackEndValues();
  // Cleared first, so no value of an earlier back end remains.
  sbv = SfxBackEndValues{};
  sbv.sbv_psqClock = &g_rbe.rbe_sqClock;
  sbv.sbv_eAPI = SFX_API_SWM;
  sbv.sbv_slMixerFrequency = 44100;
  sbv.sbv_ctHardwareVoices = 32;
  sbv.sbv_astrDevices[0] = "Recorder";
  sbv.sbv_iCurrentDevice = 0;
  return TRUE;
}
// The module counts as built in; its entry is found by name.
void Startup(void) {}

CStaticSymbol _ssStartup("SfxSWM_Startup_t", &Startup);
CStaticSymbol _ssEntry("sfxStartupAPI", &StartupAPI);
}  // namespace

SfxRecordingBackEnd &sfxRecordingBackEnd(void) { return g_rbe; }
// Assigns into the same object, so the clock pointer StartupAPI published stays valid and reads
// 5000 again.
void sfxResetRecordingBackEnd(void) { g_rbe = SfxRecordingBackEnd{}; }

std::vector<std::string> sfxTakeRecordedCalls(void) {
  std::vector<std::string> astr;
  // The swap hands over the lines and leaves the log empty in one step.
  astr.swap(g_rbe.rbe_astrCalls);
  return astr;
}
