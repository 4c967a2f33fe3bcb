#pragma once
// The sound library: two tables of records, sound buffers and voices, over a
// function table that a back end fills. A back end is a module loaded by
// name that exports "sfxStartupAPI"; without one the table holds silent
// defaults, so every caller works and nothing is heard. Everything here runs
// on the thread of the engine's main loop and has no lock.

#include "core/strings/string.h"
#include "core/types.h"

enum SfxAPI : SLONG {
  SFX_API_CURRENT = -1,
  SFX_API_NULL = 0,
  SFX_API_OAL = 1,
  SFX_API_DSD = 2,
  SFX_API_SWM = 3,
  SFX_MAX_APIs = 5,
};

enum SfxFormat : SLONG {
  SFX_NONE = 0,
  SFX_PCM = 1,      // 16-bit samples
  SFX_ADPCM64 = 2,  // 36 bytes per 64 samples per channel
};

enum SfxEnvironment : SLONG {
  SFX_ENV_UNDEFINED = -1,
  SFX_ENV_PADDEDCELL = 0,
  SFX_ENV_GENERIC = 1,
  SFX_ENV_LIVINGROOM = 2,
  SFX_ENV_STONEROOM = 3,
  SFX_ENV_AUDITORIUM = 4,
  SFX_ENV_HALLWAY = 5,
  SFX_ENV_ARENA = 6,
  SFX_ENV_STONEHALL = 7,
  SFX_ENV_QUARRY = 8,
  SFX_ENV_MOUNTAINS = 9,
  SFX_ENV_PLAIN = 10,
  SFX_ENV_CAVE = 11,
  SFX_ENV_SEWERPIPE = 12,
  SFX_ENV_HANGAR = 13,
  SFX_ENV_FOREST = 14,
  SFX_ENV_CONCERTHALL = 15,
  SFX_ENV_UNDERWATER = 16,
  SFX_ENV_BATHROOM = 17,
  SFX_ENV_CITY = 18,
  SFX_ENV_PARKINGLOT = 19,
  SFX_MIN_ENVFX = 0,
  SFX_MAX_ENVFX = 19,
};

// A sound buffer: its one-based index in the buffer table; 0 is none.
typedef ULONG SFXHANDLE;

// Flags of a buffer record.
constexpr ULONG SBF_STEREO = 0x1;
constexpr ULONG SBF_ADPCM = 0x2;

// Flags of a voice record: the caller's bits, the bit sfxInfo counts as
// active, and the bits that tell the back end to apply every parameter afresh.
constexpr ULONG SVF_LOOPING = 0x1;
constexpr ULONG SVF_POSITIONAL = 0x2;
constexpr ULONG SVF_VOICE = 0x4;
constexpr ULONG SVF_FEEDER = 0x8;
constexpr ULONG SVF_ACTIVE = 0x100;
constexpr ULONG SVF_PLAYING = 0x200;
constexpr ULONG SVF_REFRESH = 0x78100000;

// Eight 32-bit words, in this order; back ends rely on it.
struct SfxBuffer {
  ULONG sb_ulHandle;     // back end's handle; 0: the slot is free
  SLONG sb_slFrequency;  // Hz
  SLONG sb_slSize;       // bytes: the whole data, or one packet of a stream
  SLONG sb_ctPackets;    // 1 for a static buffer, 2 to 16 for a stream
  SLONG sb_iNextPacket;  // the packet to be filled next
  ULONG sb_ulBackEnd;    // cleared when a voice on the buffer stops or is re-created
  FLOAT sb_fLength;      // seconds (static buffers)
  ULONG sb_ulFlags;      // SBF_ bits
};
static_assert(sizeof(SfxBuffer) == 32, "the buffer record is eight 32-bit words");

// A voice. The library uses the named members; the back end owns the words
// of sv_aulBackEnd (zero when the record is created). The clock pointer is
// pointer-sized; the other words are 32-bit, the flags last.
struct SfxVoice {
  ULONG sv_ulHandle;     // back end's voice; 0: none
  SFXHANDLE sv_hBuffer;  // 0: the record is free
  FLOAT sv_fVolume;      // factors the back end applies
  FLOAT sv_fPitch;
  const SQUAD *sv_psqClock;  // the back end's mixer clock
  SQUAD sv_sqStartTime;      // the clock's value when the voice was made
  SQUAD sv_sqQueuedBytes;    // stream bytes queued so far
  ULONG sv_aulBackEnd[6];
  ULONG sv_ulFlags;  // SVF_ bits
};

// The back end's operations, in slot order. The reserved slots are never
// called by the library.
struct SfxFunctionTable {
  void (*sft_pfReserved1)(void);
  void (*sft_pfReserved2)(void);
  // clang-format off
  ULONG (*sft_pfCreateStaticBuffer)(const void *pvData, SLONG slSize, SLONG slFrequency, SLONG ctChannels,
                                    SfxFormat eFormat);
  // clang-format on
  ULONG (*sft_pfCreateStreamBuffer)(SLONG slPacketSize, SLONG ctPackets, SLONG slFrequency, SLONG ctChannels);
  void (*sft_pfReleaseBuffer)(SfxBuffer *psb);
  BOOL (*sft_pfStreamWantsPacket)(SfxVoice *psv);
  BOOL (*sft_pfQueueStreamPacket)(SfxVoice *psv, const void *pvPacket);
  BOOL (*sft_pfStopVoice)(SfxVoice *psv, SLONG slReserved);
  SLONG (*sft_pfReserved9)(void);
  ULONG (*sft_pfCreateVoice)(SfxBuffer *psb, SLONG slReserved);
  void (*sft_pfDestroyVoice)(SfxVoice *psv);
  void (*sft_pfReserved12)(void);
  void (*sft_pfReserved13)(void);
};

// Capability bits a back end publishes.
constexpr ULONG SFXC_ENVFX_SUPPORTED = 0x1;
constexpr ULONG SFXC_ENVFX_ENABLED = 0x2;
constexpr ULONG SFXC_EMULATED = 0x4;
constexpr ULONG SFXC_ENVFX_UNINITIALIZED = 0x20000000;

constexpr INDEX SFX_MAX_DEVICES = 8;

// What a back end publishes; all zero (and no device) while none is loaded.
struct SfxBackEndValues {
  const SQUAD *sbv_psqClock = nullptr;
  SfxEnvironment sbv_eEnvironment = SFX_ENV_UNDEFINED;
  SLONG sbv_slMixerFrequency = 0;
  INDEX sbv_ctHardwareVoices = 0;
  SfxAPI sbv_eAPI = SFX_API_NULL;
  ULONG sbv_ulCaps = 0;
  BOOL sbv_bQuiet = FALSE;
  CString sbv_astrDevices[SFX_MAX_DEVICES];
  INDEX sbv_iCurrentDevice = -1;
};

// The entry a back-end module exports: fills the table and the published
// values through the two accessors below.
typedef SLONG SfxStartupAPI(void);

// Console variables of the library and its back ends.
extern INDEX sfx_iAPI;
extern BOOL sfx_bAllowEAX;
extern INDEX sfx_iMaxActiveSounds;
extern INDEX sfx_iMaxActiveSameSounds;
extern INDEX sfx_ctStreamingPackets;
extern INDEX sfx_iStreamingPacketSize;
extern FLOAT sfx_fMasterVolume;
extern FLOAT sfx_fAttenuationByVoice;
extern FLOAT snd_fEffectsVolume;
extern FLOAT snd_fMusicVolume;
extern FLOAT snd_fMovieVolume;
extern BOOL dsd_bAllowEmulation;
extern INDEX dsd_iSoftwareProcessing;
extern INDEX dsd_iDefaultAdapter;

// 1, 2 and 3 load "Bin/SfxOAL.module", "Bin/SfxDSD.module" or
// "Bin/SfxSWM.module" and return what its "sfxStartupAPI" returns (a missing
// module or entry throws the loader's error); any other value installs the
// silent table, clears the published values and returns TRUE.
SLONG sfxStartup(SLONG slAPI);

// For back ends.
SfxFunctionTable &sfxGetFunctionTable(void);
SfxBackEndValues &sfxGetBackEndValues(void);

SFXHANDLE sfxCreateStaticBuffer(const void *pvData, SLONG slSize, SLONG slFrequency, SLONG ctChannels,
                                SfxFormat eFormat);
SFXHANDLE sfxCreateStreamBuffer(SLONG slFrequency, SLONG ctChannels);
void sfxReleaseBuffer(SFXHANDLE hBuffer);
// Seconds; 0 for an invalid or free handle.
FLOAT sfxGetBufferLength(SFXHANDLE hBuffer);

// Voice indices are zero-based; -1 asks for a new record. Both return -1 on
// failure.
INDEX sfxCreateVoice(SFXHANDLE hBuffer, ULONG ulFlags, INDEX iVoice);
INDEX sfxCreateStreamVoice(SLONG slFrequency, SLONG ctChannels, ULONG ulFlags, INDEX iVoice);
BOOL sfxStopVoice(INDEX iVoice);
// Packet bytes of a stream voice's buffer (0 for static voices) and its
// packet count.
SLONG sfxGetStreamPacketSize(INDEX iVoice);
SLONG sfxGetStreamPacketCount(INDEX iVoice);
BOOL sfxUploadStreamPacket(INDEX iVoice, const void *pvPacket);
// Nonzero while the stream voice wants another packet.
BOOL sfxUpdateStreamVoice(INDEX iVoice);

// The console function: the back end, the settings and the statistics.
void sfxInfo(void);

// The tables as they are, for back ends and diagnostics: records in use or
// free, up to the count; null for an index out of range.
INDEX sfxGetBufferCount(void);
SfxBuffer *sfxGetBuffer(SFXHANDLE hBuffer);
INDEX sfxGetVoiceCount(void);
SfxVoice *sfxGetVoice(INDEX iVoice);

// The clock voices point at while no back end publishes one: always 0.
const SQUAD *sfxGetSilentClock(void);
