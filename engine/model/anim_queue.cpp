/*
 * Manages the content of an anim queue: its creation and deletion through the type system, its
 * list of motion handlers and the descriptions used to store it. The queue object is a thin shell
 * around a CAnimQueueImp, which holds all the data. Adding or removing a handler raises the age,
 * which tells caches that a pose is out of date. Handlers added by callers stay theirs, while
 * those made by a read or copy belong to the queue.
 */
#include "engine/model/anim_queue.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "engine/model/anim_event.h"
#include "engine/model/motion_handler.h"

CAnimQueueImp::CAnimQueueImp(void) {
  aq_aplLists.SetGrowStep(16);
  aq_amhMotionHandlers.SetGrowStep(16);
  aq_aaaeActiveEvents.SetGrowStep(16);
  aq_apmhOwned.SetGrowStep(16);
}

CAnimQueueImp::~CAnimQueueImp() {
  for (INDEX i = 0; i < aq_apmhOwned.Count(); i++) {
    CMotionHandler *pmh = aq_apmhOwned[i];
    // An owned handler that was removed from the queue now belongs to whoever removed it and may
    // already be deleted. The pointer is therefore only compared against the registered handlers
    // and is not followed unless found.
    if (aq_amhMotionHandlers.Find(pmh) >= 0) memDeleteObject(pmh);
  }
}

namespace {
// The reader and the copier made the handlers the queue now holds.
void AnimQueueImpAfterReadOrCopy(CDataType *, void *pv) {
  CAnimQueueImp &aqi = *static_cast<CAnimQueueImp *>(pv);
  // Rebuilt from nothing, so that the list names exactly the handlers registered after this read
  // or copy.
  aqi.aq_apmhOwned.ssa_ctUsed = 0;
  for (INDEX i = 0; i < aqi.aq_amhMotionHandlers.Count(); i++) {
    if (aqi.aq_amhMotionHandlers[i] != nullptr) aqi.aq_apmhOwned.Push() = aqi.aq_amhMotionHandlers[i];
  }
}
}  // namespace

CAnimQueue::CAnimQueue(void)
    : aq_paqi(static_cast<CAnimQueueImp *>(mdCreateObject(mdGetType<CAnimQueueImp>()).mp_pvObject)) {}

CAnimQueue::~CAnimQueue() {
  if (aq_paqi != nullptr) mdDeleteObject(mdGetType<CAnimQueueImp>(), aq_paqi);
  aq_paqi = nullptr;
}

ULONG CAnimQueue::GetAge(void) const { return aq_paqi != nullptr ? aq_paqi->aq_ulAge : 0; }

// The handler is not entered in aq_apmhOwned, so the queue's destructor leaves it alone. The
// caller must remove it before deleting it.
void CAnimQueue::AddMotionHandler(CMotionHandler *pmh) {
  if (CODEGUARD_FAILS(pmh != nullptr && aq_paqi != nullptr)) return;
  aq_paqi->aq_amhMotionHandlers.Add(pmh);
  aq_paqi->aq_ulAge++;
}

void anmRemoveMotionHandler(CAnimQueue *paq, CMotionHandler *pmh) {
  if (CODEGUARD_FAILS(paq != nullptr && paq->aq_paqi != nullptr)) return;
  CDynamicContainer<CMotionHandler> &cmh = paq->aq_paqi->aq_amhMotionHandlers;
  // Removing a handler that is not registered does nothing and leaves the age unchanged, so cached
  // poses stay valid.
  if (cmh.Find(pmh) < 0) return;
  // The order matters because evaluation applies handlers one after another.
  cmh.RemoveOrdered(pmh);
  paq->aq_paqi->aq_ulAge++;
}

// aq_apmhOwned is left out on purpose of storage: the hook for reading and copying rebuilds it.
// The age is declared as not saved.
MD_DECLARATIONS(Engine) {
  MD_ENUM(PlayedAnimFlags, 1)
    MD_VALUE(PAF_LOOPING, "Looping")
    MD_VALUE(PAF_REMOVEONEND, "RemoveOnEnd")
    MD_VALUE(PAF_REVERSE, "Reverse")
    MD_VALUE(PAF_MANUAL_STEP, "Manual step")
  MD_END_ENUM()

  MD_STRUCT(PlayedAnimImp, 2)
    MD_MEMBER(ULONG, pai_ulIdent, 1, 0)
    MD_MEMBER(Time, pai_tmStartTime, 2, 0)
    MD_MEMBER(FLOAT, pai_fSpeedMul, 3, 0)
    MD_MEMBER(FLOAT, pai_fOoSpeedMul, 4, 0)
    MD_MEMBER(FLOAT, pai_fTimeOffset, 5, 0)
    MD_MEMBER(FLOAT, pai_fAnimStrength, 6, 0)
    MD_MEMBER(IDENT, pai_idAnimation, 7, 0)
    MD_MEMBER(PlayedAnimFlags, pai_ulFlags, 8, 0)
    MD_MEMBER(INDEX, pai_iAnimationGroup, 9, 0)
  MD_END_CLASS()

  MD_STRUCT(PlayedListImp, 1)
    MD_MEMBER(ULONG, pli_ulIdent, 1, 0)
    MD_MEMBER(Time, pli_tmStartTime, 2, 0)
    MD_MEMBER(FLOAT, pli_fFadeTime, 3, 0)
    MD_MEMBER(FLOAT, pli_fOoFadeTime, 4, 0)
    MD_MEMBER(CStaticStackArray<PlayedAnimImp>, pli_apaPlayedAnims, 5, 0)
  MD_END_CLASS()

  MD_STRUCT(PlayedAnim, 4)
    MD_MEMBER(ULONG, pa_ulAnim, 10, 0)
    MD_MEMBER(ULONG, pa_ulList, 11, 0)
    MD_MEMBER(CAnimQueue *, pa_paq, 12, 0)
  MD_END_CLASS()

  MD_STRUCT(PlayedList, 2)
    MD_MEMBER(ULONG, pl_ulList, 10, 0)
    MD_MEMBER(CAnimQueue *, pl_paq, 11, 0)
  MD_END_CLASS()

  MD_STRUCT(ActiveAnimEvent, 3)
    MD_MEMBER(ULONG, aae_ulEvent, 1, 0)
    MD_MEMBER(ULONG, aae_ulAnimation, 2, 0)
    MD_MEMBER(ULONG, aae_ulLastActive, 6, 0)
    MD_MEMBER(CAnimEvent *, aae_paeEvent, 4, 0)
    MD_MEMBER(IDENT, aae_idAnimation, 7, 0)
    MD_MEMBER(INDEX, aae_iEventIndex, 8, 0)
    MD_MEMBER(CAnimEventHandler *, aae_paehHandler, 5, 0)
  MD_END_CLASS()

  MD_STRUCT(CAnimQueueImp, 5)
    MD_MEMBER(ULONG, aq_ulAge, 1, SMF_DONTSAVE)
    MD_MEMBER(CStaticStackArray<PlayedListImp>, aq_aplLists, 6, 0)
    MD_MEMBER(CDynamicContainer<CMotionHandler>, aq_amhMotionHandlers, 4, SMF_OWNED)
    MD_MEMBER(CStaticStackArray<ActiveAnimEvent>, aq_aaaeActiveEvents, 9, 0)
    MD_MEMBER(ULONG, aq_ulPlayedLists, 7, 0)
    MD_MEMBER(ULONG, aq_ulPlayedAnims, 8, 0)
    MD_MEMBER(ULONG, aq_ulEventCounter, 5, 0)
    MD_OPERATION(MDF_AFTERREAD, &AnimQueueImpAfterReadOrCopy)
    MD_OPERATION(MDF_AFTERCOPY, &AnimQueueImpAfterReadOrCopy)
  MD_END_CLASS()

  MD_CLASS(CAnimQueue, CObject, 2)
    MD_MEMBER(CAnimQueueImp *, aq_paqi, 1, SMF_OWNED)
  MD_END_CLASS()

  MD_CLASS(CModelAnimQueue, CAnimQueue, 2)
    MD_MEMBER(CModelInstance *, maq_pmiModel, 2, SMF_TEMPORARY)
  MD_END_CLASS()
}
