/*
 * Gives vibration sources a place in the world and registers the vibration effect resource. A
 * source owns one channel from construction to destruction and passes it the current vibration
 * list and its position whenever its placement changes. The effect resource owns one graph for
 * each of two motors, and the service makes its file type known between start and stop.
 */
#include "engine/sound/vibration.h"

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/render/graph.h"
#include "engine/world/world.h"

namespace {
// Shared by the service's start and stop, so both name the same file type.
const char *const vfx_astrFileType[5] = {"CXboxVibroFX", "Xbox vibration FX", "*.vfx", "CXboxVibroFX", "VibroFX"};
}  // namespace

CVibroSource::CVibroSource(void) { vs_pvcChannel = new (mdGetType<CVibroChannel>()) CVibroChannel; }

CVibroSource::~CVibroSource() {
  if (vs_pvcChannel != nullptr) memDeleteObject(vs_pvcChannel);
  vs_pvcChannel = nullptr;
}

void CVibroSource::OnPlacementChanged(void) {
  if (vs_pvcChannel != nullptr) {
    // This only names the list in the channel's handle; unlike a looping sound channel, the
    // channel is not added to the list here.
    vs_pvcChannel->vc_hvslList = wldGetCurrentVibroSyncList();
    // A channel keeps a position without a rotation, so just the vector part is taken.
    vs_pvcChannel->vc_vPlacement = as_qvAbsPlacement.v;
  }
  CAspect::OnPlacementChanged();
}

void CVibroSource::PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) {
  // Uses the new placement passed in and leaves the list handle alone.
  if (vs_pvcChannel != nullptr) vs_pvcChannel->vc_vPlacement = qvNew.v;
  CAspect::PropagatePlacement(qvPrevious, qvNew);
}

CXboxVibroFX::~CXboxVibroFX() {
  // Both graphs are marked SMF_OWNED in the description below, so the effect deletes them and no
  // other object may keep them.
  grDeleteGraph(xvfx_pgMotorLow);
  grDeleteGraph(xvfx_pgMotorHigh);
}

void vfxStartVibroFXService(void) {
  const char *const *astr = vfx_astrFileType;
  resRegisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

void vfxStopVibroFXService(void) {
  const char *const *astr = vfx_astrFileType;
  resUnregisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
}

SVC_SERVICE(Engine, vfx_svcVibroFX, "VibroFX", "Application", 11, 100, SST_AUTOMATIC, &vfxStartVibroFXService,
            &vfxStopVibroFXService)

MD_DECLARATIONS(Engine) {
  // The effect is held as an IDENT, not as a pointer, so a channel does not own the effect it
  // names.
  MD_CLASS(CVibroChannel, CObject, 1)
    MD_MEMBER(Handle<CVibroSyncList>, vc_hvslList, 1, 0)
    MD_MEMBER(FLOAT, vc_fVolume, 2, 0)
    MD_MEMBER(FLOAT, vc_fHotSpot, 3, 0)
    MD_MEMBER(FLOAT, vc_fFallOff, 4, 0)
    MD_MEMBER(Vector3f, vc_vPlacement, 5, 0)
    MD_MEMBER(IDENT, vc_idEffect, 6, 0)
    MD_MEMBER(BOOL, vc_bLooping, 7, 0)
    MD_MEMBER(BOOL, vc_bDeployed, 8, 0)
  MD_END_CLASS()
  MD_CLASS(CVibroSource, CAspect, 1)
    MD_MEMBER(CVibroChannel *, vs_pvcChannel, 1, SMF_OWNED)
  MD_END_CLASS()
  MD_CLASS(CXboxVibroFX, CResource, 1)
    MD_CAPTION("Xbox vibration effect")
    MD_MEMBER(CGraph *, xvfx_pgMotorLow, 1, SMF_NEW | SMF_OWNED, "Low Freq Motor")
    MD_MEMBER(CGraph *, xvfx_pgMotorHigh, 2, SMF_NEW | SMF_OWNED, "High Freq Motor")
    MD_MEMBER(FLOAT, xvfx_fDuration, 3, 0, "Duration [s]")
  MD_END_CLASS()
}
