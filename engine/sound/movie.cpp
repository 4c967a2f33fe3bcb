/*
 * Streams a movie's sound from a ring of decoded bytes into library voices, and manages the
 * lifetime of the channel that ties a movie to its targets. A sound creates feeders and lists
 * them; each feeder keeps its own stream position, so several can read one ring, but they share
 * the sound's transfer block. Start must come before Update has anything to queue, as it makes the
 * voice and sets the packet size. Destroying a channel takes it off its sync list, then deletes
 * its feeder and releases its targets.
 */
#include "engine/sound/movie.h"

#include <algorithm>
#include <cstring>

#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"

namespace {
// Kept in one place so that registering and unregistering pass the same five values.
const char *const mov_astrFileType[5] = {"CBaseMovie", "Movies", "*.ogv", "CBaseMovie", "Movie"};
}  // namespace

SLONG CMovieSound::Available(INDEX iPosition) {
  if (CODEGUARD_FAILS(iPosition >= ms_iBufferStart)) return 0;
  // The position just behind the last byte is allowed and gives 0. With start 1000 and 500 bytes
  // filled, 1200 gives 300, 1500 gives 0 and 1501 fails. The sum is taken in SQUAD so that it does
  // not overflow INDEX.
  if (CODEGUARD_FAILS(SQUAD(iPosition) <= SQUAD(ms_iBufferStart) + ms_slBufferFilled)) return 0;
  return SLONG(SQUAD(ms_iBufferStart) + ms_slBufferFilled - iPosition);
}

// The result points into the transfer block, which the next Read by any feeder of this sound
// overwrites, so it has to be used up before then.
UBYTE *CMovieSound::Read(INDEX iPosition, SLONG slCount) {
  if (CODEGUARD_FAILS(iPosition >= ms_iBufferStart)) return nullptr;
  // Stricter than Available: at least one byte must be held. Together with the check of the fill
  // against the ring's size, this also rules out a modulo by zero below.
  if (CODEGUARD_FAILS(SQUAD(iPosition) < SQUAD(ms_iBufferStart) + ms_slBufferFilled)) return nullptr;
  if (CODEGUARD_FAILS(slCount >= 0 && slCount <= ms_aubTransBuffer.Count())) return nullptr;
  // The ring cannot hold more than its size.
  const INDEX ctRing = ms_aubDataBuffer.Count();
  if (CODEGUARD_FAILS(ms_slBufferFilled <= ctRing)) return nullptr;
  UBYTE *pubBlock = &ms_aubTransBuffer[0];
  const SLONG ctHeld = std::min(Available(iPosition), slCount);
  const INDEX iFirst = iPosition % ctRing;
  // A block may run over the ring's end. With a ring of 1000, position 2900 and 300 bytes held,
  // 100 bytes come from index 900 and the other 200 from index 0.
  const SLONG ctFirst = std::min<SLONG>(ctHeld, ctRing - iFirst);
  std::memcpy(pubBlock, &ms_aubDataBuffer[iFirst], size_t(ctFirst));
  if (ctHeld > ctFirst) std::memcpy(pubBlock + ctFirst, &ms_aubDataBuffer[0], size_t(ctHeld - ctFirst));
  std::memset(pubBlock + ctHeld, 0, size_t(slCount - ctHeld));
  return pubBlock;
}

CSoundFeeder *CMovieSound::CreateFeeder(void) {
  CMovieSoundFeeder *pmsf = new (mdGetType<CMovieSoundFeeder>()) CMovieSoundFeeder;
  pmsf->Attach(this);
  ms_cmsfFeeders.Add(pmsf);
  bs_tmLength = 100.0f;
  return pmsf;
}

// The feeder may have been attached without being listed, hence the search. It has to leave the
// list before it lets go of the sound.
CMovieSoundFeeder::~CMovieSoundFeeder() {
  if (msf_pms != nullptr && msf_pms->ms_cmsfFeeders.Find(this) >= 0) msf_pms->ms_cmsfFeeders.RemoveOrdered(this);
  msf_pms.Reset();
}

// Does not list the feeder with the sound; CreateFeeder does that.
void CMovieSoundFeeder::Attach(CMovieSound *pms) { msf_pms = pms; }

INDEX CMovieSoundFeeder::Start(INDEX iVoice, ULONG ulFlags) {
  CMovieSound *pms = msf_pms;
  if (pms == nullptr) return -1;
  msf_iSoundSource = sfxCreateStreamVoice(pms->bs_iFrequency, pms->bs_ctChannels,
                                          sndStreamVoiceFlags(ulFlags, pms->bs_ctChannels), iVoice);
  msf_slPacketSize = sfxGetStreamPacketSize(msf_iSoundSource);
  msf_slReadOffset = pms->ms_iBufferStart;
  // Reads assemble whole packets in the transfer block.
  if (pms->ms_aubTransBuffer.Count() < msf_slPacketSize) pms->ms_aubTransBuffer.New(msf_slPacketSize);
  // Queues what is already held, so the voice need not wait for the next update.
  Update();
  return msf_iSoundSource;
}

BOOL CMovieSoundFeeder::Update(void) {
  CMovieSound *pms = msf_pms;
  if (pms == nullptr) return FALSE;
  // The ring has moved past bytes this feeder never read. With the offset at 4200 and the start
  // now at 5000, 800 bytes are skipped; without this, Available would reject the position.
  if (msf_slReadOffset < pms->ms_iBufferStart) {
    conWarning("Movie sound feeder is lagging behing movie source. Skipping %1 bytes\n",
               pms->ms_iBufferStart - msf_slReadOffset);
    msf_slReadOffset = pms->ms_iBufferStart;
  }
  // Without a stream voice there are no packets to fill.
  if (msf_slPacketSize <= 0) return TRUE;
  for (;;) {
    const SLONG ctHeld = pms->Available(msf_slReadOffset);
    if (ctHeld < msf_slPacketSize) {
      // A full packet is still to come, so wait for it. While the end is unknown, its huge value
      // leads here.
      if (SQUAD(pms->ms_iBufferEnd) >= SQUAD(msf_slReadOffset) + msf_slPacketSize) return TRUE;
      // Everything up to the end has been queued. With packets of 4096 and an end at 10000, the
      // offset 8192 leaves a last packet of 1808 bytes; after it the offset is 10000 and this ends
      // the feeding.
      if (msf_slReadOffset >= pms->ms_iBufferEnd) return FALSE;
      // The last, partial packet; it waits while the decoder has not given
      // its first byte.
      if (ctHeld <= 0) return TRUE;
    }
    // The loop queues packets for as long as the voice answers true; the rest waits for a later
    // update.
    if (!sfxUpdateStreamVoice(msf_iSoundSource)) return TRUE;
    // Nothing is queued from a block too small for a packet.
    if (pms->ms_aubTransBuffer.Count() < msf_slPacketSize) return TRUE;
    const UBYTE *pubPacket = pms->Read(msf_slReadOffset, msf_slPacketSize);
    if (pubPacket == nullptr) return TRUE;
    sfxUploadStreamPacket(msf_iSoundSource, pubPacket);
    // Counts the bytes really held, not the zeros that pad a partial packet.
    msf_slReadOffset += std::min(msf_slPacketSize, ctHeld);
  }
}

CMovieChannelImp::~CMovieChannelImp() {
  // The feeder goes first, since it fills the targets released below.
  if (mci_pmfFeeder != nullptr) memDeleteObject(mci_pmfFeeder);
  mci_pmfFeeder = nullptr;
  // A reloaded texture stands in for the one the channel held.
  CMovieTexture *ptx = mci_ptxTarget;
  if (ptx != nullptr && (ptx->so_ulFlags & RSF_RESOLVE)) {
    CMovieTexture *ptxReplacement = dynamic_cast<CMovieTexture *>(ptx->Resolve());
    // If what Resolve gives is no movie texture, the channel keeps the one it has.
    if (ptxReplacement != nullptr) mci_ptxTarget = ptxReplacement;
  }
  // The texture's frames belong to the playback that ends here.
  movResetTexture(mci_ptxTarget);
  mci_pmsTarget.Reset();
  mci_ptxTarget.Reset();
  mci_pbmSource.Reset();
}

CMovieChannel::CMovieChannel(void) {
  // Made through the type system, and so deleted through it in the destructor.
  mc_pmcImp = static_cast<CMovieChannelImp *>(mdCreateObject(mdGetType<CMovieChannelImp>()).mp_pvObject);
}

CMovieChannel::~CMovieChannel() {
  CMovieChannelImp *pmci = mc_pmcImp;
  if (pmci == nullptr) return;
  if (pmci->mci_ulFlags & MCF_PLAYING) {
    CMovieSyncList *pmsl = pmci->mci_hmslList.Get();
    // The list refers to this channel by address, so it must be taken out before it is gone. A
    // missing list, or one without this channel, is tolerated.
    if (!CODEGUARD_FAILS(pmsl != nullptr) && pmsl->msl_cmcMovies.Find(this) >= 0) {
      pmsl->msl_cmcMovies.RemoveOrdered(this);
    }
    pmci->mci_ulFlags = MovieChannelFlags(pmci->mci_ulFlags & ~MCF_PLAYING);
  }
  mdDeleteObject(mdGetType<CMovieChannelImp>(), pmci);
  mc_pmcImp = nullptr;
}

void movStartMovieService(void) {
  const char *const *astr = mov_astrFileType;
  resRegisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

void movStopMovieService(void) {
  const char *const *astr = mov_astrFileType;
  resUnregisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

SVC_SERVICE(Engine, mov_svcMovie, "Movie", "Application", 11, 100, SST_AUTOMATIC, &movStartMovieService,
            &movStopMovieService)

MD_DECLARATIONS(Engine) {
  // The two sound buffers and the decoder's own fields of CMovieSound are not declared below, so
  // the type system does not know of them.
  MD_ENUM(MovieChannelFlags, 1)
    MD_VALUE(MCF_PLAYING, "Playing")
    MD_VALUE(MCF_PAUSED, "Paused")
    MD_VALUE(MCF_STREAMING, "Streaming")
  MD_END_ENUM()
  MD_CLASS(CBaseMovie, CResource, 1)
  MD_END_CLASS()
  MD_CLASS(CMovieFeeder, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CMovieSound, CBaseSound, 1)
    MD_MEMBER(INDEX, ms_iBufferStart, 1, 0)
    MD_MEMBER(INDEX, ms_iBufferEnd, 2, 0)
    MD_MEMBER(SLONG, ms_slBufferFilled, 3, 0)
    MD_MEMBER(CDynamicContainer<CMovieSoundFeeder>, ms_cmsfFeeders, 4, 0)
  MD_END_CLASS()
  MD_CLASS(CMovieSoundFeeder, CSoundFeeder, 1)
    MD_MEMBER(Ptr<CMovieSound>, msf_pms, 1, 0)
    MD_MEMBER(SLONG, msf_slReadOffset, 2, 0)
    MD_MEMBER(INDEX, msf_iSoundSource, 3, 0)
    MD_MEMBER(SLONG, msf_slPacketSize, 4, 0)
  MD_END_CLASS()
  MD_STRUCT(CMovieChannelImp, 1)
    MD_MEMBER(MovieChannelFlags, mci_ulFlags, 1, 0)
    MD_MEMBER(Ptr<CBaseMovie>, mci_pbmSource, 2, 0)
    MD_MEMBER(Ptr<CMovieTexture>, mci_ptxTarget, 3, 0)
    MD_MEMBER(Ptr<CMovieSound>, mci_pmsTarget, 4, 0)
    MD_MEMBER(Handle<CMovieSyncList>, mci_hmslList, 5, 0)
    MD_MEMBER(CMovieFeeder *, mci_pmfFeeder, 6, SMF_OWNED)
  MD_END_CLASS()
  MD_CLASS(CMovieChannel, CObject, 1)
    MD_MEMBER(CMovieChannelImp *, mc_pmcImp, 1, SMF_OWNED)
  MD_END_CLASS()
}
