#include "gui/core/scheduled_actions.h"

#include <cstdlib>
#include <new>

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/threads/mutex.h"
#include "gui/core/gui_loop.h"

namespace {
struct ActionQueue {
  CMutex aq_mx;
  CStaticStackArray<CScheduledAction> aq_asa;
  ActionQueue(void) { aq_asa.SetGrowStep(16); }
};

// Built in place and never destroyed: actions still scheduled when the
// process ends stay reachable to the end.
ActionQueue &Queue(void) {
  static ActionQueue &aq = *new (std::malloc(sizeof(ActionQueue))) ActionQueue;
  return aq;
}

void Append(CActionTarget *pat, ScheduledActionOccurrence sao) {
  {
    CMutexLocker ml(&Queue().aq_mx, TRUE);
    CScheduledAction &sa = Queue().aq_asa.Push();
    sa.sa_iLockCount = 0;
    sa.sa_patAction = pat;
    sa.sa_sao = sao;
  }
  // Woken with the queue let go: the loop's own lock is not ours to nest.
  if (sao != SAO_AFTER) guiWakeMessageLoop();
}

// The end of a run: lowers the lock counts of the run's records and removes
// those of the occurrence that were processed and are free again. Also when
// an action throws, so no record stays locked for ever.
class RunScope {
public:
  RunScope(INDEX ctRecords, ScheduledActionOccurrence sao) : rs_ctRecords(ctRecords), rs_sao(sao) {}
  ~RunScope(void) {
    CStaticStackArray<CActionTarget *> apatDone;
    {
      CMutexLocker ml(&Queue().aq_mx, TRUE);
      CStaticStackArray<CScheduledAction> &asa = Queue().aq_asa;
      for (INDEX i = 0; i < rs_ctRecords; i++) asa[i].sa_iLockCount--;
      for (INDEX i = rs_ctProcessed - 1; i >= 0; i--) {
        if (asa[i].sa_iLockCount != 0 || asa[i].sa_sao != rs_sao) continue;
        apatDone.Push(asa[i].sa_patAction);
        asa.RemoveAt(i);
      }
    }
    for (INDEX i = 0; i < apatDone.Count(); i++) memDeleteObject(apatDone[i]);
  }
  RunScope(const RunScope &) = delete;
  RunScope &operator=(const RunScope &) = delete;

  INDEX rs_ctRecords;
  INDEX rs_ctProcessed = 0;
  ScheduledActionOccurrence rs_sao;
};

struct DeferredUpdates {
  CStaticStackArray<CDeferredUpdate *> du_apdu;
  BOOL du_bCallbackInstalled = FALSE;
  DeferredUpdates(void) { du_apdu.SetGrowStep(16); }
};

DeferredUpdates &Updates(void) {
  static DeferredUpdates du;
  return du;
}

void RunDeferredUpdates(void *) {
  CStaticStackArray<CDeferredUpdate *> &apdu = Updates().du_apdu;
  for (INDEX i = 0; i < apdu.Count(); i++) apdu[i]->Update();
}
}  // namespace

void guiScheduleMessage(CGuiObject *pgoTarget, IDENT idMessage, const CCmdArgList *pcalArgs,
                        ScheduledActionOccurrence sao) {
  if (CODEGUARD_FAILS(pgoTarget != nullptr && idMessage != IDENT())) return;
  CMessageTarget *pmt = new (mdGetType<CMessageTarget>()) CMessageTarget;
  pmt->Set(idMessage, pgoTarget, pcalArgs);
  Append(pmt, sao);
}

void guiScheduleCommand(IDENT idCommand, const CCmdArgList *pcalArgs, ScheduledActionOccurrence sao) {
  if (CODEGUARD_FAILS(idCommand != IDENT())) return;
  CCommandTarget *pct = new (mdGetType<CCommandTarget>()) CCommandTarget;
  pct->Set(idCommand, pcalArgs);
  Append(pct, sao);
}

void guiScheduleCallback(GuiTargetCallback pfCallback, void *pvContext, const CCmdArgList *pcalArgs,
                         ScheduledActionOccurrence sao) {
  if (CODEGUARD_FAILS(pfCallback != nullptr)) return;
  CCallbackTarget *pct = new (mdGetType<CCallbackTarget>()) CCallbackTarget;
  pct->Set(pfCallback, pvContext, pcalArgs);
  Append(pct, sao);
}

void guiRunScheduledActions(ScheduledActionOccurrence sao) {
  ActionQueue &aq = Queue();
  INDEX ctRecords = 0;
  {
    CMutexLocker ml(&aq.aq_mx, TRUE);
    ctRecords = aq.aq_asa.Count();
    if (ctRecords == 0) return;
    for (INDEX i = 0; i < ctRecords; i++) aq.aq_asa[i].sa_iLockCount++;
  }
  RunScope rs(ctRecords, sao);
  for (INDEX i = 0; i < ctRecords; i++) {
    CActionTarget *pat = nullptr;
    {
      // Actions may append and move the array: each record is read anew.
      CMutexLocker ml(&aq.aq_mx, TRUE);
      const CScheduledAction &sa = aq.aq_asa[i];
      if (sa.sa_iLockCount <= 1 && sa.sa_sao == sao) pat = sa.sa_patAction;
    }
    rs.rs_ctProcessed = i + 1;
    if (pat != nullptr) pat->Execute(TRUE);
  }
}

INDEX guiCountScheduledActions(void) {
  CMutexLocker ml(&Queue().aq_mx, TRUE);
  return Queue().aq_asa.Count();
}

CDeferredUpdate::~CDeferredUpdate(void) { Cancel(); }

void CDeferredUpdate::Request(void) {
  // Requested once, polled once: a second entry would outlive Cancel and
  // reach the object after its deletion.
  if (du_ulFlags & 1) return;
  DeferredUpdates &du = Updates();
  if (!du.du_bCallbackInstalled) {
    guiAddIdleCallback(&RunDeferredUpdates, nullptr);
    du.du_bCallbackInstalled = TRUE;
  }
  du.du_apdu.Push(this);
  du_ulFlags |= 1;
}

void CDeferredUpdate::Cancel(void) {
  if (!(du_ulFlags & 1)) return;
  CStaticStackArray<CDeferredUpdate *> &apdu = Updates().du_apdu;
  for (INDEX i = 0; i < apdu.Count(); i++) {
    if (apdu[i] != this) continue;
    apdu[i] = apdu[apdu.Count() - 1];
    apdu.RemoveAt(apdu.Count() - 1);
    break;
  }
  du_ulFlags &= ~1u;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(ScheduledActionOccurrence, 0)
    MD_VALUE(SAO_AFTER, "After")
    MD_VALUE(SAO_BEFORE, "Before")
    MD_VALUE(SAO_ONIDLE, "On idle")
  MD_END_ENUM()
  MD_STRUCT(CScheduledAction, 1)
    MD_MEMBER(INDEX, sa_iLockCount, 1, SMF_DONTSAVE)
    MD_MEMBER(CActionTarget *, sa_patAction, 2, SMF_OWNED)
    MD_MEMBER(ScheduledActionOccurrence, sa_sao, 3, 0)
  MD_END_CLASS()
}
