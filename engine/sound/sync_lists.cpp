/*
 * Describes the per-world lists to the type system and adds two hooks to the sound list. Reading a
 * list raises just the initialize flag, so its stored time and suspension survive; copying a list
 * resets those two as well.
 */
#include "engine/sound/sync_lists.h"

#include "core/meta/types/declare.h"
#include "engine/sound/movie.h"
#include "engine/sound/sound_channel.h"
#include "engine/sound/vibration.h"

namespace {
// The hooks receive an untyped pointer, so they may be registered only for CSoundSyncList itself.
CSoundSyncList *SoundListOf(void *pv) { return static_cast<CSoundSyncList *>(pv); }
// A list read back from a file sets up its mixing state again.
void SoundListAfterRead(CDataType *, void *pv) { SoundListOf(pv)->ssl_bMustInitialize = TRUE; }
// A copy starts over: its time from 0, suspended until the mixer takes it.
void SoundListAfterCopy(CDataType *, void *pv) {
  // All three fields are described members, so whatever the copy brought over is replaced here.
  CSoundSyncList *pssl = SoundListOf(pv);
  pssl->ssl_tmListTime = Time(0);
  pssl->ssl_bSuspended = TRUE;
  pssl->ssl_bMustInitialize = TRUE;
}
}  // namespace

// SoundListener and CVibroFeeler need entries of their own, because ContainerElementType hands
// their type objects to the arrays that hold them.
MD_DECLARATIONS(Engine) {
  MD_STRUCT(SoundListener, 1)
  MD_END_CLASS()
  MD_STRUCT(CSoundSyncList, 1)
    MD_MEMBER(Time, ssl_tmListTime, 1, 0)
    MD_MEMBER(BOOL, ssl_bSuspended, 2, 0)
    MD_MEMBER(BOOL, ssl_bMustInitialize, 3, 0)
    MD_MEMBER(CDynamicContainer<CSoundChannel>, ssl_cscChannels, 4, 0)
    MD_MEMBER(CStaticStackArray<SoundListener>, ssl_aslListeners, 5, 0)
    MD_MEMBER(CDynamicContainer<CSoundEnvironment>, ssl_aseEnvironments, 6, 0)
    MD_OPERATION(MDF_AFTERREAD, &SoundListAfterRead)
    MD_OPERATION(MDF_AFTERCOPY, &SoundListAfterCopy)
  MD_END_CLASS()
  MD_STRUCT(CMovieSyncList, 1)
    MD_MEMBER(CDynamicContainer<CMovieChannel>, msl_cmcMovies, 1, 0)
  MD_END_CLASS()
  MD_STRUCT(CVibroFeeler, 1)
    MD_MEMBER(FLOAT, vf_fVolume, 1, 0)
    MD_MEMBER(Vector3f, vf_vPlacement, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CVibroSyncList, 1)
    MD_MEMBER(Time, vsl_tmListTime, 1, 0)
    MD_MEMBER(CDynamicContainer<CVibroChannel>, vsl_cvcChannels, 2, 0)
    MD_MEMBER(CStaticStackArray<CVibroFeeler>, vsl_avfFeelers, 3, 0)
  MD_END_CLASS()
}
