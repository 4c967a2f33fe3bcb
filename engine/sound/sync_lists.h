#pragma once
// The per-world lists of sound, movie and vibration channels. The world
// creates one of each with itself and deletes them with itself; channels,
// environments and sources name their list by a weak handle, so a list that
// went with its world resolves to nothing.

#include "core/containers/dynamic_container.h"
#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/time/time.h"
#include "core/types.h"

class CMovieChannel;
class CSoundChannel;
class CSoundEnvironment;
class CVibroChannel;

// A listener of the world's sounds; its content belongs to the mixer.
struct SoundListener {};

class CSoundSyncList {
public:
  Time ssl_tmListTime;
  BOOL ssl_bSuspended = TRUE;
  BOOL ssl_bMustInitialize = FALSE;
  CDynamicContainer<CSoundChannel> ssl_cscChannels;
  CStaticStackArray<SoundListener> ssl_aslListeners;
  CDynamicContainer<CSoundEnvironment> ssl_aseEnvironments;

  CSoundSyncList(void) = default;
  CSoundSyncList(const CSoundSyncList &) = delete;
  CSoundSyncList &operator=(const CSoundSyncList &) = delete;

  // Removing what the list does not hold is a code-guard failure and
  // changes nothing; removal keeps the order of the rest.
  void AddChannel(CSoundChannel *psc) { ssl_cscChannels.Add(psc); }
  void RemoveChannel(CSoundChannel *psc) { ssl_cscChannels.RemoveOrdered(psc); }
  BOOL HasChannel(const CSoundChannel *psc) const { return ssl_cscChannels.Find(psc) >= 0; }
  void AddEnvironment(CSoundEnvironment *pse) { ssl_aseEnvironments.Add(pse); }
  void RemoveEnvironment(CSoundEnvironment *pse) { ssl_aseEnvironments.RemoveOrdered(pse); }
  BOOL HasEnvironment(const CSoundEnvironment *pse) const { return ssl_aseEnvironments.Find(pse) >= 0; }
};

class CMovieSyncList {
public:
  CDynamicContainer<CMovieChannel> msl_cmcMovies;  // the playing ones

  CMovieSyncList(void) = default;
  CMovieSyncList(const CMovieSyncList &) = delete;
  CMovieSyncList &operator=(const CMovieSyncList &) = delete;
};

// A receiver of vibration, such as a player's pad.
struct CVibroFeeler {
  FLOAT vf_fVolume = 0.0f;
  Vector3f vf_vPlacement = {0.0f, 0.0f, 0.0f};
};

class CVibroSyncList {
public:
  Time vsl_tmListTime;
  CDynamicContainer<CVibroChannel> vsl_cvcChannels;
  CStaticStackArray<CVibroFeeler> vsl_avfFeelers;

  CVibroSyncList(void) = default;
  CVibroSyncList(const CVibroSyncList &) = delete;
  CVibroSyncList &operator=(const CVibroSyncList &) = delete;
};

template <> struct ContainerElementType<SoundListener> {
  static CDataType *Get(void) { return md_pdtTypeOf<SoundListener>; }
};
template <> struct ContainerElementType<CVibroFeeler> {
  static CDataType *Get(void) { return md_pdtTypeOf<CVibroFeeler>; }
};
