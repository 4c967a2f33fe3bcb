/*
 * Keeps sound channels in step with the aspects that own them and with the world's sound sync
 * list. A source makes its channel on construction and copies placement and velocity into it on
 * each placement callback; a looping channel with a sound also joins the list there. Environments
 * join the same list directly. Leaving happens on destruction, through the stored list handle, so
 * that handle must stay valid until the removal is done.
 */
#include "engine/sound/sound_channel.h"

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/resources/resource.h"
#include "engine/sound/sound_feeder.h"
#include "engine/world/world.h"

CSoundChannel::~CSoundChannel() {
  // Must run before the fields are cleared: Reset finds the sync list through sc_hsslList, and
  // with an empty handle the list would keep a deleted channel.
  Reset();
  sc_ulFlags = SndFlags(0);
  sc_hsslList = nullptr;
  sc_fVolume = 1.0f;
  sc_fPitch = 1.0f;
  sc_fHotSpot = 0.0f;
  sc_fFallOff = 0.0f;
  sc_fConeVolume = 1.0f;
  sc_slInnerConeAngle = 360;
  sc_slOuterConeAngle = 360;
  sc_qvPlacement = QuatVect{};
}

void CSoundChannel::Reset(void) {
  // Taken down from the user to the used: the voice stops before the feeder that supplies it goes,
  // and the feeder goes before the sound it points at is let go.
  if (sc_iVoice >= 0) {
    sfxStopVoice(sc_iVoice);
    sc_iVoice = -1;
  }
  if (sc_psfFeeder != nullptr) memDeleteObject(sc_psfFeeder);
  sc_psfFeeder = nullptr;
  sc_pbsPlaying.Reset();
  sc_vVelocity = Vector3f{0.0f, 0.0f, 0.0f};
  // The handle gives null once the list has gone with its world. Channels that were never listed
  // are skipped by the HasChannel test.
  CSoundSyncList *pssl = sc_hsslList.Get();
  if (pssl != nullptr && pssl->HasChannel(this)) pssl->RemoveChannel(this);
}

CSoundSource::CSoundSource(void) { ss_pscChannel = new (mdGetType<CSoundChannel>()) CSoundChannel; }

CSoundSource::~CSoundSource() {
  if (ss_pscChannel != nullptr) memDeleteObject(ss_pscChannel);
  ss_pscChannel = nullptr;
}

void CSoundSource::OnPlacementChanged(void) {
  CSoundChannel *psc = ss_pscChannel;
  if (psc != nullptr) {
    CSoundSyncList *pssl = wldGetCurrentSoundSyncList();
    psc->sc_hsslList = pssl;
    psc->sc_qvPlacement = as_qvAbsPlacement;
    psc->sc_vVelocity = GetVelocity();
    // A reloaded sound stands in for the one the channel held.
    CBaseSound *pbs = psc->sc_pbsPlaying;
    if (pbs != nullptr && (pbs->so_ulFlags & RSF_RESOLVE)) {
      // The cast gives null when the replacement is not a sound, and the channel then keeps the
      // one it has.
      CBaseSound *pbsReplacement = dynamic_cast<CBaseSound *>(pbs->Resolve());
      if (pbsReplacement != nullptr && pbsReplacement != pbs) psc->sc_pbsPlaying = pbsReplacement;
    }
    if (pssl != nullptr && psc->sc_pbsPlaying != nullptr && (psc->sc_ulFlags & SCF_LOOPING) && !pssl->HasChannel(psc)) {
      pssl->AddChannel(psc);
    }
  }
  CAspect::OnPlacementChanged();
}

// Moves the channel only. The list handle, the list membership and the sound stay as the last
// OnPlacementChanged left them.
void CSoundSource::PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) {
  if (ss_pscChannel != nullptr) {
    ss_pscChannel->sc_vVelocity = GetVelocity();
    ss_pscChannel->sc_qvPlacement = qvNew;
  }
  CAspect::PropagatePlacement(qvPrevious, qvNew);
}

CSoundEnvironment::~CSoundEnvironment() {
  CSoundSyncList *pssl = se_hsslList.Get();
  if (pssl != nullptr && pssl->HasEnvironment(this)) pssl->RemoveEnvironment(this);
}

void CSoundEnvironment::OnPlacementChanged(void) {
  CSoundSyncList *pssl = wldGetCurrentSoundSyncList();
  // Stored even when there is no current list, so the destructor then has nothing to leave.
  se_hsslList = pssl;
  if (pssl != nullptr && !pssl->HasEnvironment(this)) pssl->AddEnvironment(this);
  CAspect::OnPlacementChanged();
}

MD_DECLARATIONS(Engine) {
  // sc_iVoice is not described here; it is an index into the running library's voices.
  MD_CLASS(CSoundChannel, CObject, 1)
    MD_MEMBER(SndFlags, sc_ulFlags, 1, 0)
    MD_MEMBER(Ptr<CBaseSound>, sc_pbsPlaying, 2, 0)
    MD_MEMBER(CSoundFeeder *, sc_psfFeeder, 3, SMF_OWNED)
    MD_MEMBER(Handle<CSoundSyncList>, sc_hsslList, 4, 0)
    MD_MEMBER(FLOAT, sc_fVolume, 5, 0)
    MD_MEMBER(FLOAT, sc_fPitch, 6, 0)
    MD_MEMBER(FLOAT, sc_fHotSpot, 7, 0)
    MD_MEMBER(FLOAT, sc_fFallOff, 8, 0)
    MD_MEMBER(FLOAT, sc_fConeVolume, 9, 0)
    MD_MEMBER(SLONG, sc_slInnerConeAngle, 10, 0)
    MD_MEMBER(SLONG, sc_slOuterConeAngle, 11, 0)
    MD_MEMBER(QuatVect, sc_qvPlacement, 12, 0)
    MD_MEMBER(Vector3f, sc_vVelocity, 13, 0)
  MD_END_CLASS()
  MD_CLASS(CSoundSource, CAspect, 1)
    MD_MEMBER(CSoundChannel *, ss_pscChannel, 1, SMF_OWNED)
  MD_END_CLASS()
  MD_CLASS(CSoundEnvironment, CAspect, 1)
    MD_MEMBER(Box3f, se_boxInfluence, 1, 0)
    MD_MEMBER(SfxEnvironment, se_eEnvType, 2, 0)
    MD_MEMBER(Handle<CSoundSyncList>, se_hsslList, 3, 0)
  MD_END_CLASS()
}
