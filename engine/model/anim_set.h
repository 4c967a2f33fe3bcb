#pragma once
// Anim sets: resources ("*.ans") holding named animations. An animation
// holds envelopes, a table from target names to its envelopes of each kind
// (rebuilt whenever its set is read or copied, never stored) and optionally
// its events. Anim hosts reference sets through anim-set instances, and
// anim queues find animations by name through them.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "engine/model/anim_envelope.h"

class CAnimEventHolder;

class CAnimation : public CObject {
public:
  MD_DECLARE_TYPE()
  IDENT an_idAnimationName;
  INDEX an_iFirstFrame = 0;
  INDEX an_iLastFrame = 30;
  FLOAT an_fSecPerFrame = 1.0f;
  FLOAT an_fFramesPerSec = 1.0f;
  CDynamicContainer<CAnimEnvelope> an_caeAnimEnvelopes;         // owned
  CStaticStackArray<EnvelopeLookup> an_aelEnvelopeLookupTable;  // by anmCompareIdents; never stored
  CAnimEventHolder *an_paehHolder = nullptr;                    // owned; null without events

  CAnimation(void);
  ~CAnimation() override;
  CAnimation(const CAnimation &) = delete;
  CAnimation &operator=(const CAnimation &) = delete;

  // The entry of the target, else null.
  const EnvelopeLookup *FindLookup(IDENT idTarget) const;
};

// Editors' data of an anim set; nothing in the engine makes one.
class CEditAnimSet : public CObject {
public:
  MD_DECLARE_TYPE()
};

class CAnimSet : public CResource {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CAnimation> as_canAnimations;  // owned
  CEditAnimSet *as_peasEdit = nullptr;             // owned edit data
  IDENT as_idAnimSetName = IDENT::FromText("Invalid");

  CAnimSet(void);
  ~CAnimSet() override;

  // A "ModelRelated.csv" row: the set's size and one anim set.
  void GetUsageInfo(CResourceUsageInfo &rui) override;
};

struct CAnimSetInstance {
  Ptr<CAnimSet> asi_pasAnimSet;
};

// Rebuilds the lookup table of every animation of the set.
void anmBuildLookupTables(CAnimSet *pas);
// The first animation of that name in the sets in order, else null; a
// reloaded set is replaced by its new version first.
CAnimation *anmFindAnimation(CStaticArray<CAnimSetInstance> &aasi, IDENT idAnimation);
// Appends every set that is present.
void anmCollectAnimSets(CStaticArray<CAnimSetInstance> &aasi, CDynamicContainer<CAnimSet> &cas);

// The start and stop of "Service.AnimSet".
void anmStartAnimSetService(void);
void anmStopAnimSetService(void);
