// "Service.Sound": the sound resource type for file dialogs, the default
// sound for resources that need one without a file, and the console's
// sfxInfo.

#include "core/memory/memory.h"
#include "core/hooks.h"
#include "core/meta/types/create_by_name.h"
#include "core/modules/random.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/sound/sound.h"

namespace {
// Start and stop both read this table, so the type is unregistered with the same five strings it
// was registered with.
const char *const snd_astrFileType[5] = {"CBaseSound", "Sound", "*.wav;*.mp3;*.ogg", "CBaseSound", "Sound"};
// CBaseSound is abstract and cannot be created itself, so a request for either name gets a static
// sound.
const char *const snd_astrDefaultTypes[2] = {"CBaseSound", "CStaticSound"};
}  // namespace

CResource *sndCreateDefaultSound(IDENT) {
  CStaticSound *pss = new (mdGetType<CStaticSound>()) CStaticSound;
  // 11025 samples of two bytes each make 22050 bytes.
  const SLONG slBytes = SND_DEFAULT_SAMPLES * SLONG(sizeof(SWORD));
  UWORD *puwSamples = static_cast<UWORD *>(memAllocateRaw(size_t(slBytes)));
  // Any 16-bit pattern is a valid sample, so the low bits of the random number are stored as they
  // come.
  for (INDEX i = 0; i < SND_DEFAULT_SAMPLES; i++) puwSamples[i] = UWORD(rndGetRandom() & 0xFFFF);
  pss->ss_pvPendingSamples = puwSamples;
  pss->bs_slDataSize = slBytes;
  pss->bs_iFrequency = SND_DEFAULT_FREQUENCY;
  pss->bs_ctChannels = 1;
  pss->bs_eFormat = SFX_PCM;
  // Comes last because the upload may run inside this call, and it reads the samples, size,
  // frequency, channels and format set above.
  pss->PostUpload();
  return pss;
}

void sndStartSoundService(void) {
  const char *const *astr = snd_astrFileType;
  resRegisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
  for (const char *strType : snd_astrDefaultTypes) {
    mdRegisterCreateCallback(IDENT::FromText(strType), &sndCreateDefaultSound);
  }
  stb_pfSfxInfo = &sfxInfo;
}

void sndStopSoundService(void) {
  // Undone in the reverse order of the start.
  stb_pfSfxInfo = nullptr;
  for (const char *strType : snd_astrDefaultTypes) {
    mdUnregisterCreateCallback(IDENT::FromText(strType), &sndCreateDefaultSound);
  }
  const char *const *astr = snd_astrFileType;
  resUnregisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

SVC_SERVICE(Engine, snd_svcSound, "Sound", "Application", 11, 100, SST_AUTOMATIC, &sndStartSoundService,
            &sndStopSoundService)
