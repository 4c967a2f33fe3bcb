#pragma once
// Movies: resources ("*.ogv") whose pictures go into a movie texture and
// whose sound goes into a movie sound, a ring of decoded PCM from which one or
// more feeders stream into library voices. A movie channel ties a movie to
// its targets and is listed with its world's movie sync list while it plays.
// The decoder that fills the ring and the texture lies outside the engine.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_array.h"
#include "core/handles/typed_handle.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_feeder.h"
#include "engine/sound/sync_lists.h"
#include "platform/textures/movie_texture.h"

class CMovieSoundFeeder;

enum MovieChannelFlags : ULONG {
  MCF_PLAYING = 1,
  MCF_PAUSED = 2,
  MCF_STREAMING = 4,
};

// The movie resource; decoding it is the decoder's.
class CBaseMovie : public CResource {
public:
  MD_DECLARE_TYPE()
};

// The decoder's object that fills a channel's targets.
class CMovieFeeder : public CObject {
public:
  MD_DECLARE_TYPE()
};

// A ring of decoded sound: stream position p is held at index p modulo the
// ring's size while start <= p < start + filled.
class CMovieSound : public CBaseSound {
public:
  MD_DECLARE_TYPE()
  ULONG ms_ulDecoderWord = 0;             // the decoder's
  INDEX ms_iBufferStart = 0;              // stream position of the oldest byte held
  INDEX ms_iBufferEnd = MOV_END_UNKNOWN;  // where the movie's sound ends
  SLONG ms_slBufferFilled = 0;            // bytes held
  FLOAT ms_fDecoderValue = 1.0f;          // the decoder's
  CStaticArray<UBYTE> ms_aubDataBuffer;   // the ring
  CStaticArray<UBYTE> ms_aubTransBuffer;  // reads are assembled here
  CDynamicContainer<CMovieSoundFeeder> ms_cmsfFeeders;

  static constexpr INDEX MOV_END_UNKNOWN = 2147483647;

  // Bytes held from the position on; 0 (and a code-guard failure) for a
  // position outside what is held.
  SLONG Available(INDEX iPosition);
  // The count bytes from the position, those not held yet as zeros, in the
  // transfer block; null (and a code-guard failure) for a position that is
  // not held or a count larger than the transfer block.
  UBYTE *Read(INDEX iPosition, SLONG slCount);
  // A new feeder attached to the sound and listed with it; the length
  // becomes 100 seconds.
  CSoundFeeder *CreateFeeder(void) override;
};

class CMovieSoundFeeder : public CSoundFeeder {
public:
  MD_DECLARE_TYPE()
  Ptr<CMovieSound> msf_pms;
  SLONG msf_slReadOffset = 0;   // stream position of the next byte to queue
  INDEX msf_iSoundSource = -1;  // the library voice
  SLONG msf_slPacketSize = 0;

  // Leaves the sound's list of feeders.
  ~CMovieSoundFeeder() override;
  void Attach(CMovieSound *pms);
  // Makes the stream voice and starts reading at the ring's oldest byte;
  // the transfer block is grown to a packet.
  INDEX Start(INDEX iVoice, ULONG ulFlags) override;
  // Queues what the ring holds a packet at a time; TRUE while there is more
  // to come, FALSE once the sound's end was queued.
  BOOL Update(void) override;
};

// What a channel plays and where it goes.
struct CMovieChannelImp {
  MovieChannelFlags mci_ulFlags = MovieChannelFlags(0);
  Ptr<CBaseMovie> mci_pbmSource;
  // The movie texture the pictures go to.
  Ptr<CMovieTexture> mci_ptxTarget;
  Ptr<CMovieSound> mci_pmsTarget;
  Handle<CMovieSyncList> mci_hmslList;
  CMovieFeeder *mci_pmfFeeder = nullptr;  // owned

  CMovieChannelImp(void) = default;
  // Deletes the feeder and lets go of the targets and the movie.
  ~CMovieChannelImp();
  CMovieChannelImp(const CMovieChannelImp &) = delete;
  CMovieChannelImp &operator=(const CMovieChannelImp &) = delete;
};

class CMovieChannel : public CObject {
public:
  MD_DECLARE_TYPE()
  CMovieChannelImp *mc_pmcImp = nullptr;  // owned, made with the channel

  CMovieChannel(void);
  // A playing channel leaves its sync list first.
  ~CMovieChannel() override;
  CMovieChannel(const CMovieChannel &) = delete;
  CMovieChannel &operator=(const CMovieChannel &) = delete;
};

// The start and stop of "Service.Movie".
void movStartMovieService(void);
void movStopMovieService(void);
