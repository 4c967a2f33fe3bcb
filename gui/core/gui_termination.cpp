// Termination of GUI objects in their fixed order, and the deferred
// destruction that deletes them later, outside any message dispatch.

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/modules/service.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/gui_object.h"

namespace {
constexpr INDEX DEFERRED_GROW_STEP = 16;
// While the service runs; not a power of two, as the queue always had.
constexpr INDEX DEFERRED_RUNNING_GROW_STEP = 16376;

CStaticStackArray<CGuiObject *> &DeferredQueue(void) {
  static CStaticStackArray<CGuiObject *> apgo;
  return apgo;
}

// The events of the termination sequence, interned once.
struct TerminationEvents {
  IDENT te_idPreTerminate = IDENT::FromStaticText("Event.PreTerminate");
  IDENT te_idTerminate = IDENT::FromStaticText("Event.Terminate");
  IDENT te_idPostTerminate = IDENT::FromStaticText("Event.PostTerminate");
  IDENT te_idDestroyed = IDENT::FromStaticText("Event.Destroyed");
};

const TerminationEvents &Events(void) {
  static const TerminationEvents te;
  return te;
}

void StartGuiObjectInterface(void) { DeferredQueue().SetGrowStep(DEFERRED_RUNNING_GROW_STEP); }

void StopGuiObjectInterface(void) {
  DeferredQueue().Clear();
  DeferredQueue().SetGrowStep(DEFERRED_GROW_STEP);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcGuiObjectInterface, "GuiObjectInterface", "DovuvaDUZ", 0, 100, SST_AUTOMATIC,
            &StartGuiObjectInterface, &StopGuiObjectInterface)

void guiTerminateObject(CGuiObject *pgo) {
  if (CODEGUARD_FAILS(pgo != nullptr)) return;
  ULONG &ulFlags = pgo->go_pgop->gop_ulFlags;
  if (CODEGUARD_FAILS(!(ulFlags & GOF_DESTROYED))) return;
  if (CODEGUARD_FAILS(!(ulFlags & GOF_DESTROYING))) return;
  ulFlags |= GOF_DESTROYING;

  guiSendMessageImpl(pgo, Events().te_idPreTerminate);
  pgo->OnPreTerminate();
  guiSendMessageImpl(pgo, Events().te_idTerminate);
  pgo->OnTerminate();
  guiSendMessageImpl(pgo, Events().te_idPostTerminate);
  if (CODEGUARD_FAILS(!(pgo->go_pgop->gop_ulFlags & GOF_DESTROYED))) return;

  // Each augment leaves the list in its own pre-termination, so the last one
  // attached goes first. One that stays (its class skipped the base's
  // pre-termination) is detached here, or this loop would never end.
  CDynamicContainer<CGuiObjectAugment> &cgoa = pgo->go_pgop->gop_cgopAugments;
  while (cgoa.Count() > 0) {
    CGuiObjectAugment *pgoa = cgoa[cgoa.Count() - 1];
    guiTerminateObject(pgoa);
    if (CODEGUARD_FAILS(cgoa.Find(pgoa) < 0)) {
      if (pgoa->goa_pgoObject == pgo) guiDetachAugment(pgo, pgoa);
      if (cgoa.Find(pgoa) >= 0) cgoa.RemoveOrdered(pgoa);
      pgoa->goa_pgoObject = nullptr;
    }
  }
  if (CODEGUARD_FAILS(!(pgo->go_pgop->gop_ulFlags & GOF_DESTROYED))) return;

  DeferredQueue().Push(pgo);
  pgo->go_pgop->gop_ulFlags |= GOF_DESTROYED;
  pgo->OnDestroyed();
  guiFireEventImpl(pgo, Events().te_idDestroyed);
  pgo->go_pgop->gop_ulFlags &= ~ULONG(GOF_DESTROYING);
}

void guiRunDeferredDestruction(void) {
  CStaticStackArray<CGuiObject *> &apgo = DeferredQueue();
  // Index by index: an object queued by a destructor is deleted in this run.
  for (INDEX i = 0; i < apgo.Count(); i++) memDeleteObject(apgo[i]);
  apgo.ssa_ctUsed = 0;
}

INDEX guiGetDeferredDestructionCount(void) { return DeferredQueue().Count(); }
