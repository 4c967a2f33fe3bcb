#pragma once
// Feeders connect one sound to one voice of the sound library and keep the
// voice supplied: a static sound's voice needs nothing more, a stream's
// feeder hands the library one packet at a time.

#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "engine/sound/sound.h"

class CStream;

// The library's voice bits for a stream feeder's voice: positional only for
// SCF_3D on a mono sound, the feeder bit, and the voice bit for SCF_VOICE.
ULONG sndStreamVoiceFlags(ULONG ulFlags, INDEX ctChannels);

class CSoundFeeder : public CObject {
public:
  MD_DECLARE_TYPE()
  // Makes the voice (voice index or -1 for a new one) with SndFlags; the
  // voice index, or -1.
  virtual INDEX Start(INDEX iVoice, ULONG ulFlags) = 0;
  // TRUE while the feeder wants to be updated again.
  virtual BOOL Update(void) = 0;
};

class CStaticSoundFeeder : public CSoundFeeder {
public:
  MD_DECLARE_TYPE()
  CStaticSound *ssf_pssSound = nullptr;  // outlives its feeders

  INDEX Start(INDEX iVoice, ULONG ulFlags) override;
  BOOL Update(void) override { return TRUE; }
};

class CStreamingSoundFeeder : public CSoundFeeder {
public:
  MD_DECLARE_TYPE()
  CStreamingSound *sf_psmSound = nullptr;
  CStream *sf_pstrmInput = nullptr;  // open while there is a sound
  INDEX sf_iVoice = -1;
  SLONG sf_slPacketSize = 0;
  UBYTE *sf_pubPacket = nullptr;
  // 0 while data remains; after the end 1 plus the silent packets queued.
  INDEX sf_ctEnd = 0;
  BOOL sf_bLooping = FALSE;

  // Closes the stream and frees the packet.
  ~CStreamingSoundFeeder() override;
  INDEX Start(INDEX iVoice, ULONG ulFlags) override;
  BOOL Update(void) override;
  // Attaches the sound; FALSE (and no sound) when it cannot be streamed.
  virtual BOOL Open(CStreamingSound *psm) = 0;
  // Fills the packet; FALSE at the end, the rest of the packet then zeros.
  virtual BOOL ReadPacket(void) = 0;

protected:
  void CloseInput(void);
};

class CWAVSoundFeeder : public CStreamingSoundFeeder {
public:
  MD_DECLARE_TYPE()
  BOOL Open(CStreamingSound *psm) override;
  BOOL ReadPacket(void) override;
};
