#pragma once
// Sounds are heard in a world through channels. A sound source is an aspect
// of the placement tree that owns one channel and keeps the channel where it
// is and moving as it moves; a looping channel registers with its world's
// sound sync list, from which the mixer takes the channels it plays. A sound
// environment marks a box of the world with an environment preset.

#include "core/handles/typed_handle.h"
#include "core/math/box.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "engine/sound/sfx_library.h"
#include "engine/sound/sound.h"
#include "engine/sound/sync_lists.h"
#include "engine/world/aspect.h"

class CSoundFeeder;

class CSoundChannel : public CObject {
public:
  MD_DECLARE_TYPE()
  SndFlags sc_ulFlags = SndFlags(0);
  Ptr<CBaseSound> sc_pbsPlaying;
  CSoundFeeder *sc_psfFeeder = nullptr;  // owned
  Handle<CSoundSyncList> sc_hsslList;
  FLOAT sc_fVolume = 1.0f;
  FLOAT sc_fPitch = 1.0f;
  FLOAT sc_fHotSpot = 0.0f;  // distance
  FLOAT sc_fFallOff = 0.0f;  // distance
  FLOAT sc_fConeVolume = 1.0f;
  SLONG sc_slInnerConeAngle = 360;  // degrees
  SLONG sc_slOuterConeAngle = 360;
  QuatVect sc_qvPlacement = {};
  Vector3f sc_vVelocity = {0.0f, 0.0f, 0.0f};
  INDEX sc_iVoice = -1;  // the library voice; -1 when none

  CSoundChannel(void) = default;
  // Resets, then puts the defaults back.
  ~CSoundChannel() override;
  CSoundChannel(const CSoundChannel &) = delete;
  CSoundChannel &operator=(const CSoundChannel &) = delete;

  // Stops the voice, deletes the feeder, lets go of the sound, stops moving
  // and leaves the sync list.
  void Reset(void);
};

class CSoundSource : public CAspect {
public:
  MD_DECLARE_TYPE()
  CSoundChannel *ss_pscChannel = nullptr;  // owned, made with the source

  CSoundSource(void);
  // Deletes the channel, which resets it.
  ~CSoundSource() override;

  // Takes the current world's sync list, the aspect's placement and velocity
  // (and a reloaded sound's replacement) into the channel, and lists a
  // looping channel that has a sound with the sync list once.
  void OnPlacementChanged(void) override;
  void PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) override;
};

class CSoundEnvironment : public CAspect {
public:
  MD_DECLARE_TYPE()
  Box3f se_boxInfluence = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // where the preset applies
  SfxEnvironment se_eEnvType = SFX_ENV_UNDEFINED;
  Handle<CSoundSyncList> se_hsslList;

  // Leaves the sync list its handle names, when it still holds it.
  ~CSoundEnvironment() override;
  // Joins the current world's sync list once.
  void OnPlacementChanged(void) override;
};
