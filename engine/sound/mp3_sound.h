#pragma once
// MP3 and MP2 sounds: streamed from their file through the MP3 decoder
// library, which turns them into 16-bit PCM one packet at a time.

#include "engine/sound/mp3_library.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_feeder.h"

class CMP3StreamingSound : public CStreamingSound {
public:
  MD_DECLARE_TYPE()
  // Takes the file's size, then the frequency, channel count and length the
  // decoder finds; a sound the decoder cannot play keeps 44,100 Hz, two
  // channels and 100 seconds, and streams silence. Without the decoder
  // library the sound stays empty.
  void Load(const CHAR *strFileName) override;
  CSoundFeeder *CreateFeeder(void) override;
};

class CMP3SoundFeeder : public CStreamingSoundFeeder {
public:
  MD_DECLARE_TYPE()
  MP3HANDLE msf_hInput = nullptr;
  MP3HANDLE msf_hDecoder = nullptr;

  // Closes the decoder, then the input.
  ~CMP3SoundFeeder() override;
  // Opens the file through the decoder and gives the sound the stream's
  // frequency, channel count and length. FALSE (and no sound) when the file
  // cannot be opened or its header is not one the decoder plays.
  BOOL Open(CStreamingSound *psm) override;
  BOOL ReadPacket(void) override;

private:
  void Close(void);
};
