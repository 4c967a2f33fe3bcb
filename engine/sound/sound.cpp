/*
 * Loads sounds in two ways and reports what they use. A static load reads all samples at once and
 * posts a task whose Execute turns them into a library buffer; ss_pvPendingSamples is the
 * hand-over point, filled before the post and emptied by Execute or Release. A streaming load
 * keeps just the file name and the header's figures, and leaves the samples to its feeder. Both
 * kinds hand out a feeder for playing, and the statistics row is built from the fields the loads
 * fill.
 */
#include "engine/sound/sound.h"

#include <cmath>

#include "core/files/stream.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "engine/sound/sound_feeder.h"
#include "engine/sound/wave_file.h"

namespace {
CString SizeColumn(SLONG slBytes) {
  // The text is padded to the width of a formatted number, so the columns line up. As an example
  // of a known size, 22050 bytes shows as 21.53.
  if (slBytes == -1) return CString("       -1,");
  return strPrintF("%1,", strFmt(DOUBLE(slBytes) / 1024.0, "9.2"));
}

// A sound of unknown size or without a length has no bit rate.
INDEX BitRate(SLONG slBytes, FLOAT tmLength) {
  // Written as a negated test so that a NaN length is refused too, along with zero and negative
  // ones.
  if (slBytes == -1 || !(tmLength > 0.0f)) return -1;
  // 22050 bytes over 0.25 s are 88200 bytes per second, or 705.6 kilobits, which rounds to 706.
  return INDEX(std::lround(DOUBLE(slBytes) / tmLength * 8.0 * 0.001));
}

CString ChannelsColumn(INDEX ctChannels) {
  if (ctChannels == 1) return CString("     mono,");
  if (ctChannels == 2) return CString("   stereo,");
  return strPrintF("%1,", strFmt(ctChannels, "8"));
}
}  // namespace

void CBaseSound::GetUsageInfo(CResourceUsageInfo &rui) {
  rui.rui_strCSVFile = "SoundRelated.csv";
  rui.rui_strHeader = strPrintF("%1,%2,%3,%4,%5", strFmt("Size [KB]", "9"), strFmt("Freq [KHz]", "11"),
                                strFmt("Bitrate [Kbps]", "15"), strFmt("Channels", "9"), strFmt("Played", "9"));
  rui.rui_strValues = SizeColumn(bs_slDataSize) + strPrintF("%1,", strFmt(bs_iFrequency * 0.001, "11.2")) +
                      strPrintF("%1,", strFmt(BitRate(bs_slDataSize, bs_tmLength), "15")) +
                      ChannelsColumn(bs_ctChannels) + strPrintF("%1", strFmt(bs_ctPlayed, "8"));
}

void CStaticSound::Release(void) {
  // The handle and the acquired flag are tested here, so both must keep their values until this
  // line has run.
  if (ss_hBuffer > 0 && !ss_bAcquired) sfxReleaseBuffer(ss_hBuffer);
  if (ss_pvPendingSamples != nullptr) memFreeRaw(ss_pvPendingSamples);
  ss_pvPendingSamples = nullptr;
  ss_hBuffer = 0;
  bs_iFrequency = 0;
  bs_eFormat = SFX_NONE;
  bs_tmLength = 0.0f;
  ss_bAcquired = FALSE;
}

void CStaticSound::Load(const CHAR *strFileName) {
  Release();
  SLONG slDataSize = 0, slFrequency = 0, ctChannels = 0;
  SfxFormat eFormat = SFX_NONE;
  ss_pvPendingSamples = sndLoadWaveSamples(strFileName, slDataSize, slFrequency, ctChannels, eFormat);
  bs_slDataSize = slDataSize;
  bs_iFrequency = slFrequency;
  bs_ctChannels = ctChannels;
  bs_eFormat = eFormat;
  PostUpload();
}

void CStaticSound::PostUpload(void) {
  // Both fields are set before the post: on the main thread the task runs at once, and setting
  // them afterwards would overwrite the length Execute stored.
  bs_tmLength = 1.0f;
  ss_bAcquired = FALSE;
  resPostToMainThread(this, new (mdGetType<CSoundUploadTask>()) CSoundUploadTask);
}

CSoundFeeder *CStaticSound::CreateFeeder(void) {
  CStaticSoundFeeder *pssf = new (mdGetType<CStaticSoundFeeder>()) CStaticSoundFeeder;
  pssf->ssf_pssSound = this;
  return pssf;
}

void CSoundUploadTask::Execute(CResource *pres) {
  CStaticSound *pss = static_cast<CStaticSound *>(pres);
  // A Release between the post and this call has already freed the samples and cleared the
  // pointer, and an earlier task may have uploaded them. Either way nothing is left to do.
  if (pss == nullptr || pss->ss_pvPendingSamples == nullptr) return;
  pss->ss_hBuffer = sfxCreateStaticBuffer(pss->ss_pvPendingSamples, pss->bs_slDataSize, pss->bs_iFrequency,
                                          pss->bs_ctChannels, pss->bs_eFormat);
  pss->bs_tmLength = sfxGetBufferLength(pss->ss_hBuffer);
  memFreeRaw(pss->ss_pvPendingSamples);
  // Cleared so that a later Release does not free the same memory again.
  pss->ss_pvPendingSamples = nullptr;
}

void CWAVStreamingSound::Load(const CHAR *strFileName) {
  // The name goes first and comes back only after the header has passed. If reading throws, it
  // stays empty, and CWAVSoundFeeder::Open refuses a sound without a name.
  sm_strFileName.Clear();
  CStream strm;
  strm.Open(strFileName, "r");
  SLONG slFrequency = 0, ctChannels = 0, slDataSize = 0;
  SfxFormat eFormat = SFX_NONE;
  const SLONG slHeaderSize = sndReadWaveHeader(strm, slDataSize, slFrequency, ctChannels, eFormat);
  // Stream buffers carry PCM only.
  if (eFormat != SFX_PCM) strm.Throw(strTranslate("ZODUSfxLibrary.UnsupportedWaveFormat=Unsupported wave format."));
  strm.Close();
  sm_slHeaderSize = slHeaderSize;
  sm_slDataSize = slDataSize;
  bs_slDataSize = slDataSize;
  bs_iFrequency = slFrequency;
  bs_ctChannels = ctChannels;
  bs_eFormat = eFormat;
  sm_strFileName = strFileName;
  // Two bytes per sample: 44100 Hz stereo gives 176400 bytes per second, so 352800 bytes last 2 s.
  // Converting to DOUBLE first keeps the product from overflowing an integer. A zero rate gives
  // length 0, for which BitRate answers -1.
  const DOUBLE dByteRate = DOUBLE(slFrequency) * ctChannels * 2;
  bs_tmLength = dByteRate > 0 ? FLOAT(slDataSize / dByteRate) : 0.0f;
}

CSoundFeeder *CWAVStreamingSound::CreateFeeder(void) {
  CWAVSoundFeeder *pwsf = new (mdGetType<CWAVSoundFeeder>()) CWAVSoundFeeder;
  // Open may refuse the sound. The feeder is returned all the same, without a sound, and its Start
  // then gives -1.
  pwsf->Open(this);
  return pwsf;
}

MD_DECLARATIONS(Engine) {
  MD_ALIAS(SFXHANDLE, ULONG)
  MD_ENUM(SndFlags, 1)
    MD_VALUE(SCF_LOOPING, "looping")
    MD_VALUE(SCF_3D, "3D")
    MD_VALUE(SCF_VOLUMETRIC, "volumetric")
    MD_VALUE(SCF_MUSIC, "music")
    MD_VALUE(SCF_LOCAL, "")
    MD_VALUE(SCF_VOICE, "")
    MD_VALUE(SCF_MOVIE, "")
  MD_END_ENUM()

  MD_CLASS(CBaseSound, CResource, 1)
    MD_MEMBER(INDEX, bs_iFrequency, 1, 0)
    MD_MEMBER(INDEX, bs_ctChannels, 2, 0)
    MD_MEMBER(SfxFormat, bs_eFormat, 3, 0)
    MD_MEMBER(FLOAT, bs_tmLength, 4, 0)
  MD_END_CLASS()
  MD_CLASS(CStaticSound, CBaseSound, 1)
    MD_MEMBER(SFXHANDLE, ss_hBuffer, 1, 0)
    MD_MEMBER(BOOL, ss_bAcquired, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CStreamingSound, CBaseSound, 1)
    MD_MEMBER(CString, sm_strFileName, 1, 0)
    MD_MEMBER(SLONG, sm_slHeaderSize, 2, 0)
    MD_MEMBER(SLONG, sm_slDataSize, 3, 0)
  MD_END_CLASS()
  MD_CLASS(CWAVStreamingSound, CStreamingSound, 1)
  MD_END_CLASS()
  MD_CLASS(CSoundUploadTask, CResourceTask, 1)
  MD_END_CLASS()
}
