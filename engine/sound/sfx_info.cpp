// The library's report (sfxInfo), its enumerations and console variables.

#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "engine/sound/sfx_library.h"

INDEX sfx_iAPI = SFX_API_DSD;
BOOL sfx_bAllowEAX = TRUE;
// sfxInfo holds this to 10 to 50, and the limit for same sounds to between 2 and this value.
INDEX sfx_iMaxActiveSounds = 25;
INDEX sfx_iMaxActiveSameSounds = 5;
// The stream settings are clamped in sfx_library.cpp whenever a stream is created or updated: 2 to
// 16 packets of 1 to 32 KB. The defaults give 8 * 8192 = 65536 bytes, about 0.37 seconds of 16-bit
// stereo at 44,100 Hz.
INDEX sfx_ctStreamingPackets = 8;
INDEX sfx_iStreamingPacketSize = 8;
FLOAT sfx_fMasterVolume = 1.0f;
FLOAT sfx_fAttenuationByVoice = 0.8f;
FLOAT snd_fEffectsVolume = 0.85f;
FLOAT snd_fMusicVolume = 0.8f;
FLOAT snd_fMovieVolume = 0.9f;
BOOL dsd_bAllowEmulation = TRUE;
INDEX dsd_iSoftwareProcessing = 0;
INDEX dsd_iDefaultAdapter = 0;

namespace {
// Changes the variable itself, so a console variable out of range shows the corrected value
// afterwards.
template <class T> void Clamp(T &tVariable, T tMin, T tMax) {
  if (tVariable < tMin) tVariable = tMin;
  if (tVariable > tMax) tVariable = tMax;
}

// The description of the environment in its metadata enum; SFX_ENV_UNDEFINED
// has none.
CString EnvironmentName(SfxEnvironment eEnvironment) {
  // Compares values, not names. SFX_MIN_ENVFX and SFX_MAX_ENVFX share 0 and 19 with real
  // environments, and skipping empty descriptions keeps them from hiding "Padded cell" and
  // "Parking lot".
  const CDataType_ValueField *pdtvf = dynamic_cast<const CDataType_ValueField *>(mdGetType<SfxEnvironment>());
  if (pdtvf != nullptr) {
    for (INDEX i = 0; i < pdtvf->dtvf_avfeEntries.Count(); i++) {
      const CDataType_ValueFieldEntry &vfe = pdtvf->dtvf_avfeEntries[i];
      if (vfe.vfe_slValue == eEnvironment && vfe.vfe_strDescription.Length() > 0) return vfe.vfe_strDescription;
    }
  }
  return CString("undefined");
}

// The conversion to INDEX cuts off the fraction, and the extra 0.9 keeps a whole percentage from
// dropping by one through float rounding: 0.85 gives 85.765 and prints 85, 1.0 gives 100.9 and
// prints 100. This holds for volumes from 0 to 1, which sfxInfo ensures by clamping first.
INDEX Percent(FLOAT fVolume) { return INDEX(fVolume * 100.9f); }

// The order of the tests matters: the uninitialized bit overrides the other two, and the enabled
// bit counts only when effects are supported. The environment is printed only when effects are
// enabled.
void PrintEnvironment(const SfxBackEndValues &sbv) {
  conInfo("    Env FX: ");
  if (sbv.sbv_ulCaps & SFXC_ENVFX_UNINITIALIZED) {
    conInfo("not initialized\n");
  } else if (!(sbv.sbv_ulCaps & SFXC_ENVFX_SUPPORTED)) {
    conInfo("not supported\n");
  } else if (!(sbv.sbv_ulCaps & SFXC_ENVFX_ENABLED)) {
    conInfo("disabled\n");
  } else {
    conInfo("enabled\n");
    conInfo("Current environment: %1\n", EnvironmentName(sbv.sbv_eEnvironment));
  }
  conInfo("\n");
}

// Sorts each buffer in use three ways, by format, by channels and by kind, so each pair of counts
// adds up to the same total. Streams always count as PCM, since sfxCreateStreamBuffer never sets
// SBF_ADPCM.
void PrintBuffers(void) {
  INDEX ctPCM = 0, ctADPCM = 0, ctMono = 0, ctStereo = 0, ctStatic = 0, ctStream = 0;
  DOUBLE dPCMBytes = 0, dADPCMBytes = 0;
  for (INDEX i = 0; i < sfxGetBufferCount(); i++) {
    // Handles are one-based, so record i has handle i + 1.
    const SfxBuffer &sb = *sfxGetBuffer(SFXHANDLE(i + 1));
    if (sb.sb_ulHandle == 0) continue;
    // For a stream sb_slSize is one packet, so 8 packets of 8192 bytes count as 65536, printed as
    // 0.06 MB. Doubles keep large totals from overflowing 32 bits.
    const DOUBLE dBytes = DOUBLE(sb.sb_slSize) * sb.sb_ctPackets;
    if (sb.sb_ulFlags & SBF_ADPCM) {
      ctADPCM++;
      dADPCMBytes += dBytes;
    } else {
      ctPCM++;
      dPCMBytes += dBytes;
    }
    (sb.sb_ulFlags & SBF_STEREO) ? ctStereo++ : ctMono++;
    sb.sb_ctPackets == 1 ? ctStatic++ : ctStream++;
  }
  conInfo("Sound buffers:\n");
  conInfo("     PCM: %1 (%2 MB)\n", ctPCM, strFmt(dPCMBytes / 1048576.0, ".2f"));
  conInfo("   ADPCM: %1 (%2 MB)\n", ctADPCM, strFmt(dADPCMBytes / 1048576.0, ".2f"));
  conInfo("    Mono: %1\n", ctMono);
  conInfo("  Stereo: %1\n", ctStereo);
  conInfo("  Static: %1\n", ctStatic);
  conInfo("  Stream: %1\n", ctStream);
  conInfo("\n");
}

// The counts are nested: active voices are also pending, and playing ones are also active. Pending
// means the record has a buffer; playing means an active voice that also has a back-end voice.
void PrintVoices(void) {
  INDEX ctPending = 0, ctActive = 0, ctPlaying = 0;
  for (INDEX i = 0; i < sfxGetVoiceCount(); i++) {
    const SfxVoice &sv = *sfxGetVoice(i);
    if (sv.sv_hBuffer == 0) continue;
    ctPending++;
    if (!(sv.sv_ulFlags & SVF_ACTIVE)) continue;
    ctActive++;
    if (sv.sv_ulHandle != 0) ctPlaying++;
  }
  conInfo("Sound sources:\n");
  conInfo(" Pending: %1\n", ctPending);
  conInfo("  Active: %1\n", ctActive);
  conInfo(" Playing: %1\n", ctPlaying);
  conInfo("\n");
}
}  // namespace

// Besides printing, this corrects the volume and sound limit variables, though not when no back
// end is loaded, as it returns before that. A quiet back end still gets its device and settings
// printed, but not the volumes and the buffer and voice counts.
void sfxInfo(void) {
  const SfxBackEndValues &sbv = sfxGetBackEndValues();
  if (sbv.sbv_eAPI == SFX_API_NULL) {
    if (!sbv.sbv_bQuiet) conInfo(strTranslate("ZODUSfxLibrary.UsingDummyWrapper=\nUsing dummy SfxWrapper.\n\n"));
    return;
  }

  conInfo("\n");
  conInfo("   Sfx API: ");
  if (sbv.sbv_eAPI == SFX_API_OAL) {
    conInfo("OpenAL\n");
  } else {
    conInfo("DirectSound");
    if (sbv.sbv_ulCaps & SFXC_EMULATED) conInfo(" (emulated)");
    conInfo("\n");
  }
  const INDEX iDevice = sbv.sbv_iCurrentDevice;
  // The current device is -1 until a back end sets it, so the index is checked before the array is
  // read and an empty name is printed instead.
  const CString strDevice = iDevice >= 0 && iDevice < SFX_MAX_DEVICES ? sbv.sbv_astrDevices[iDevice] : CString();
  conInfo("    Device: %1\n", strDevice);

  Clamp(sfx_fMasterVolume, 0.0f, 1.0f);
  Clamp(snd_fEffectsVolume, 0.0f, 1.0f);
  Clamp(snd_fMusicVolume, 0.0f, 1.0f);
  Clamp(snd_fMovieVolume, 0.0f, 1.0f);
  // The total goes first because it is the upper limit of the next line: 100 total and 80 same
  // become 50 and 50.
  Clamp(sfx_iMaxActiveSounds, 10, 50);
  Clamp(sfx_iMaxActiveSameSounds, 2, sfx_iMaxActiveSounds);

  conInfo("Mixer freq: %1 Hz\n", sbv.sbv_slMixerFrequency);
  conInfo(" HW voices: %1\n", sbv.sbv_ctHardwareVoices);
  conInfo("Max sounds: %1 (%2 same)\n", sfx_iMaxActiveSounds, sfx_iMaxActiveSameSounds);
  PrintEnvironment(sbv);
  if (sbv.sbv_bQuiet) return;

  conInfo("Volume:\n");
  conInfo("  Master: %1%%\n", Percent(sfx_fMasterVolume));
  conInfo(" Effects: %1%%\n", Percent(snd_fEffectsVolume));
  conInfo("   Music: %1%%\n", Percent(snd_fMusicVolume));
  conInfo("\n");
  PrintBuffers();
  PrintVoices();
}

// The SfxEnvironment descriptions are the texts EnvironmentName prints, and an empty one there
// means the value has no name of its own.
MD_DECLARATIONS(Engine) {
  MD_ENUM(SfxAPI, 0)
    MD_VALUE(SFX_API_CURRENT, "")
    MD_VALUE(SFX_API_NULL, "none")
    MD_VALUE(SFX_API_OAL, "OpenAL")
    MD_VALUE(SFX_API_DSD, "DirectSound")
    MD_VALUE(SFX_API_SWM, "")
    MD_VALUE(SFX_MAX_APIs, "")
  MD_END_ENUM()

  MD_ENUM(SfxFormat, 0)
    MD_VALUE(SFX_NONE, "")
    MD_VALUE(SFX_PCM, "PCM")
    MD_VALUE(SFX_ADPCM64, "ADPCM-64")
  MD_END_ENUM()

  MD_ENUM(SfxEnvironment, 0)
    MD_VALUE(SFX_ENV_UNDEFINED, "")
    MD_VALUE(SFX_ENV_PADDEDCELL, "Padded cell")
    MD_VALUE(SFX_ENV_GENERIC, "Generic")
    MD_VALUE(SFX_ENV_LIVINGROOM, "Living room")
    MD_VALUE(SFX_ENV_STONEROOM, "Stone room")
    MD_VALUE(SFX_ENV_AUDITORIUM, "Auditorium")
    MD_VALUE(SFX_ENV_HALLWAY, "Hallway")
    MD_VALUE(SFX_ENV_ARENA, "Arena")
    MD_VALUE(SFX_ENV_STONEHALL, "Stone hall")
    MD_VALUE(SFX_ENV_QUARRY, "Quarry")
    MD_VALUE(SFX_ENV_MOUNTAINS, "Mountains")
    MD_VALUE(SFX_ENV_PLAIN, "Plain")
    MD_VALUE(SFX_ENV_CAVE, "Cave")
    MD_VALUE(SFX_ENV_SEWERPIPE, "Sewer pipe")
    MD_VALUE(SFX_ENV_HANGAR, "Hangar")
    MD_VALUE(SFX_ENV_FOREST, "Forest")
    MD_VALUE(SFX_ENV_CONCERTHALL, "Concert hall")
    MD_VALUE(SFX_ENV_UNDERWATER, "Underwater")
    MD_VALUE(SFX_ENV_BATHROOM, "Bathroom")
    MD_VALUE(SFX_ENV_CITY, "City")
    MD_VALUE(SFX_ENV_PARKINGLOT, "Parking lot")
    MD_VALUE(SFX_MIN_ENVFX, "")
    MD_VALUE(SFX_MAX_ENVFX, "")
  MD_END_ENUM()

  MD_VARIABLE(INDEX, sfx_iAPI, MGF_COMPLETION)
  MD_VARIABLE(BOOL, sfx_bAllowEAX, MGF_COMPLETION)
  MD_VARIABLE(INDEX, sfx_iMaxActiveSounds, MGF_COMPLETION)
  MD_VARIABLE(INDEX, sfx_iMaxActiveSameSounds, MGF_COMPLETION)
  MD_VARIABLE(INDEX, sfx_ctStreamingPackets, MGF_COMPLETION)
  MD_VARIABLE(INDEX, sfx_iStreamingPacketSize, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, sfx_fMasterVolume, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, sfx_fAttenuationByVoice, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, snd_fEffectsVolume, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, snd_fMusicVolume, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, snd_fMovieVolume, MGF_COMPLETION)
  MD_VARIABLE(BOOL, dsd_bAllowEmulation, MGF_COMPLETION)
  MD_VARIABLE(INDEX, dsd_iSoftwareProcessing, MGF_COMPLETION)
  MD_VARIABLE(INDEX, dsd_iDefaultAdapter, MGF_COMPLETION)
}
