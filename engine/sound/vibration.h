#pragma once
// Vibration of game pads, modelled like sound: a vibration source is an
// aspect of the placement tree that owns one channel and keeps it at its own
// position; vibration effects are resources that describe the two motors of a
// pad over time. The device that plays them lies outside the engine.

#include "core/handles/typed_handle.h"
#include "core/ident/ident.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/resources/resource.h"
#include "engine/sound/sync_lists.h"
#include "engine/world/aspect.h"

class CGraph;

class CVibroChannel : public CObject {
public:
  MD_DECLARE_TYPE()
  Handle<CVibroSyncList> vc_hvslList;
  FLOAT vc_fVolume = 1.0f;
  FLOAT vc_fHotSpot = 1.0f;
  FLOAT vc_fFallOff = 1.0f;
  Vector3f vc_vPlacement = {0.0f, 0.0f, 0.0f};
  IDENT vc_idEffect;
  BOOL vc_bLooping = FALSE;
  BOOL vc_bDeployed = FALSE;
};

class CVibroSource : public CAspect {
public:
  MD_DECLARE_TYPE()
  CVibroChannel *vs_pvcChannel = nullptr;  // owned, made with the source

  CVibroSource(void);
  ~CVibroSource() override;

  // Takes the current world's vibration list and the aspect's position into
  // the channel; the rotation is not kept.
  void OnPlacementChanged(void) override;
  void PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) override;
};

class CXboxVibroFX : public CResource {
public:
  MD_DECLARE_TYPE()
  CGraph *xvfx_pgMotorLow = nullptr;   // owned: the low-frequency motor's strength over time
  CGraph *xvfx_pgMotorHigh = nullptr;  // owned: the high-frequency motor's
  FLOAT xvfx_fDuration = 1.0f;         // seconds

  CXboxVibroFX(void) = default;
  ~CXboxVibroFX() override;
};

// The start and stop of "Service.VibroFX".
void vfxStartVibroFXService(void);
void vfxStopVibroFXService(void);
