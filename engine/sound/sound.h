#pragma once
// Sounds: resources that hold sample data (static sounds, uploaded whole into
// a library buffer on the main thread) or point at it in their file
// (streaming sounds, fed to a voice one packet at a time).

#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/main_thread_queue.h"
#include "core/resources/resource.h"
#include "engine/sound/sfx_library.h"

class CSoundFeeder;

// Flags a caller passes to a feeder's Start.
enum SndFlags : ULONG {
  SCF_LOOPING = 1,
  SCF_3D = 2,
  SCF_VOLUMETRIC = 4,
  SCF_MUSIC = 8,
  SCF_LOCAL = 16,
  SCF_VOICE = 32,
  SCF_MOVIE = 64,
};

class CBaseSound : public CResource {
public:
  MD_DECLARE_TYPE()
  INDEX bs_iFrequency = 0;  // Hz
  INDEX bs_ctChannels = 0;
  SfxFormat bs_eFormat = SFX_NONE;
  FLOAT bs_tmLength = 0.0f;  // seconds
  SLONG bs_slDataSize = -1;  // sample bytes; -1 while unknown
  INDEX bs_ctPlayed = 0;     // the statistics' "Played" column

  // The row of "SoundRelated.csv".
  void GetUsageInfo(CResourceUsageInfo &rui) override;
  // A new feeder of the sound's kind, attached to it; the caller deletes it.
  virtual CSoundFeeder *CreateFeeder(void) = 0;
};

class CStaticSound : public CBaseSound {
public:
  MD_DECLARE_TYPE()
  SFXHANDLE ss_hBuffer = 0;             // 0: none
  BOOL ss_bAcquired = FALSE;            // the buffer belongs to someone else
  void *ss_pvPendingSamples = nullptr;  // waits for the upload; memAllocateRaw

  CStaticSound(void) { Release(); }
  ~CStaticSound() override { Release(); }

  // Reads the wave file's samples and posts their upload to the main thread;
  // the length is 1.0 until the upload ran. Throws the wave reader's errors,
  // leaving the sound released.
  void Load(const CHAR *strFileName);
  // Lets go of the buffer (unless acquired) and of pending samples.
  void Release(void);
  // Posts the upload of the pending samples (runs at once on the main thread).
  void PostUpload(void);
  CSoundFeeder *CreateFeeder(void) override;
};

class CStreamingSound : public CBaseSound {
public:
  MD_DECLARE_TYPE()
  CString sm_strFileName;
  SLONG sm_slHeaderSize = 0;  // offset of the first sample byte
  SLONG sm_slDataSize = 0;    // sample bytes

  // Fills the header values from the file.
  virtual void Load(const CHAR *strFileName) = 0;
};

class CWAVStreamingSound : public CStreamingSound {
public:
  MD_DECLARE_TYPE()
  // Throws the header reader's errors; ADPCM data is refused, streams carry
  // PCM only.
  void Load(const CHAR *strFileName) override;
  CSoundFeeder *CreateFeeder(void) override;
};

// Creates the library buffer of a static sound on the main thread.
class CSoundUploadTask : public CResourceTask {
public:
  MD_DECLARE_TYPE()
  void Execute(CResource *pres) override;
};

// A quarter of a second of mono white noise at 44,100 Hz, uploaded like a
// loaded sound: what the resource system gets when it needs a sound without
// a file (the creation callback of "CBaseSound" and "CStaticSound").
CResource *sndCreateDefaultSound(IDENT idTypeName);

// Samples and bytes of the default sound.
constexpr INDEX SND_DEFAULT_SAMPLES = 11025;
constexpr SLONG SND_DEFAULT_FREQUENCY = 44100;

// The start and stop of "Service.Sound".
void sndStartSoundService(void);
void sndStopSoundService(void);
