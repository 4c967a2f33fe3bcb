#pragma once
// Anim queues: what a model instance plays. A queue holds played lists, each
// a group of played animations that fades in over its fade time on top of
// the lists before it, the motion handlers that may override the evaluated
// pose, and the events it remembers. The global animation time drives every
// queue; aq_ulAge changes with every change of the content, so that cached
// poses can tell whether they are still valid.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/time/time.h"

class CAnimEvent;
class CAnimEventHandler;
class CAnimHost;
class CModelInstance;
class CMotionHandler;

enum PlayedAnimFlags : ULONG {
  PAF_LOOPING = 1,
  PAF_REMOVEONEND = 2,
  PAF_REVERSE = 4,
  PAF_MANUAL_STEP = 8,
};

struct PlayedAnimImp {
  ULONG pai_ulIdent = 0;
  Time pai_tmStartTime;
  FLOAT pai_fSpeedMul = 0.0f;
  FLOAT pai_fOoSpeedMul = 0.0f;
  FLOAT pai_fTimeOffset = 0.0f;  // seconds added to the elapsed time; the whole time with PAF_MANUAL_STEP
  FLOAT pai_fAnimStrength = 0.0f;
  IDENT pai_idAnimation;
  PlayedAnimFlags pai_ulFlags = PlayedAnimFlags(0);
  INDEX pai_iAnimationGroup = 0;
};

struct PlayedListImp {
  ULONG pli_ulIdent = 0;
  Time pli_tmStartTime;
  FLOAT pli_fFadeTime = 0.0f;  // seconds
  FLOAT pli_fOoFadeTime = 0.0f;
  CStaticStackArray<PlayedAnimImp> pli_apaPlayedAnims;  // in play order

  PlayedListImp(void) { pli_apaPlayedAnims.SetGrowStep(16); }
};

class CAnimQueue;

// How users name a played animation and a played list.
struct PlayedAnim {
  ULONG pa_ulAnim = ULONG(-1);
  ULONG pa_ulList = ULONG(-1);
  CAnimQueue *pa_paq = nullptr;
};
struct PlayedList {
  ULONG pl_ulList = ULONG(-1);
  CAnimQueue *pl_paq = nullptr;
};

// An event that fired, remembered by its queue.
struct ActiveAnimEvent {
  ULONG aae_ulEvent = 0;
  ULONG aae_ulAnimation = 0;
  ULONG aae_ulLastActive = 0;
  CAnimEvent *aae_paeEvent = nullptr;
  IDENT aae_idAnimation;
  INDEX aae_iEventIndex = 0;
  CAnimEventHandler *aae_paehHandler = nullptr;
};

struct CAnimQueueImp {
  ULONG aq_ulAge = 0;
  CStaticStackArray<PlayedListImp> aq_aplLists;  // oldest first
  // Whoever added a handler removes and deletes it; the handlers the queue
  // brought along when it was read or copied are its own.
  CDynamicContainer<CMotionHandler> aq_amhMotionHandlers;
  CStaticStackArray<ActiveAnimEvent> aq_aaaeActiveEvents;
  ULONG aq_ulPlayedLists = 0;
  ULONG aq_ulPlayedAnims = 0;
  ULONG aq_ulEventCounter = 0;
  // Not stored: the handlers that came with a read or a copy. One that is
  // removed from the queue goes with whoever removed it.
  CStaticStackArray<CMotionHandler *> aq_apmhOwned;

  CAnimQueueImp(void);
  // Deletes the queue's own handlers that are still registered.
  ~CAnimQueueImp();
  CAnimQueueImp(const CAnimQueueImp &) = delete;
  CAnimQueueImp &operator=(const CAnimQueueImp &) = delete;
};

class CAnimQueue : public CObject {
public:
  MD_DECLARE_TYPE()
  CAnimQueueImp *aq_paqi;  // owned

  CAnimQueue(void);
  ~CAnimQueue() override;
  CAnimQueue(const CAnimQueue &) = delete;
  CAnimQueue &operator=(const CAnimQueue &) = delete;

  // The anim host of the queue's owner, or null.
  virtual CAnimHost *GetAnimHost(void) = 0;
  // The host the preparation searches.
  virtual CAnimHost *GetAnimHostForEvaluation(void) = 0;

  ULONG GetAge(void) const;
  // Appends a motion handler; it overrides every later evaluation, after
  // those added before it.
  void AddMotionHandler(CMotionHandler *pmh);
};

class CModelAnimQueue : public CAnimQueue {
public:
  MD_DECLARE_TYPE()
  CModelInstance *maq_pmiModel = nullptr;  // the instance that embeds the queue

  CAnimHost *GetAnimHost(void) override;
  CAnimHost *GetAnimHostForEvaluation(void) override;
};

// Removes the handler, keeping the order of the others; the handler itself
// stays its owner's.
void anmRemoveMotionHandler(CAnimQueue *paq, CMotionHandler *pmh);
