/*
 * Stores an action with an owned copy of its arguments and runs it on demand. Set fills a target;
 * Execute checks that it is usable, and bNow then picks the path: TRUE pushes the arguments,
 * performs the action and pops them, FALSE hands the same data to the scheduler with SAO_AFTER and
 * answers 1. The concrete targets change or drop their list through ReplaceArguments and run at
 * once through WithArguments.
 */
#include "gui/core/input/action_targets.h"

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "gui/core/input/command_router.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/scheduled_actions.h"

namespace {
// Copies before it deletes, so pcalArgs may be the very list that pcalOwned holds. A null pcalArgs
// leaves pcalOwned null, which is how the destructors free their list.
void ReplaceArguments(CCmdArgList *&pcalOwned, const CCmdArgList *pcalArgs) {
  CCmdArgList *pcalOld = pcalOwned;
  pcalOwned = pcalArgs != nullptr ? guiCopyArgumentList(pcalArgs) : nullptr;
  if (pcalOld != nullptr) guiDeleteArgumentList(pcalOld);
}

// Runs the action with a copy of the arguments as the current list; the list
// is popped also when the action throws.
template <class F> SLONG WithArguments(const CCmdArgList *pcalArgs, F fn) {
  struct Scope {
    explicit Scope(const CCmdArgList *pcal) { guiPushArgumentsCopy(pcal); }
    ~Scope(void) { guiPopArguments(); }
  } scope(pcalArgs);
  // The result is computed before scope is destroyed, so the action still sees the pushed list.
  return fn();
}
}  // namespace

CActionTarget::~CActionTarget(void) {}

CCommandTarget::~CCommandTarget(void) { ReplaceArguments(ca_pcalArgList, nullptr); }

void CCommandTarget::Set(IDENT idCommand, const CCmdArgList *pcalArgs) {
  ca_idCommand = idCommand;
  ReplaceArguments(ca_pcalArgList, pcalArgs);
}

SLONG CCommandTarget::Execute(BOOL bNow) {
  if (CODEGUARD_FAILS(ca_idCommand != IDENT())) return 0;
  if (!bNow) {
    guiScheduleCommand(ca_idCommand, ca_pcalArgList, SAO_AFTER);
    return 1;
  }
  return WithArguments(ca_pcalArgList, [this]() -> SLONG {
    CCommandRouter *pcrSuper = guiGetSuperCommandRouter();
    if (pcrSuper == nullptr) return 0;
    // Any router answer other than 1 is reported as 0, not handled.
    return CCommandRouter::ExecuteCommand(pcrSuper, ca_idCommand) == 1 ? 1 : 0;
  });
}

CMessageTarget::~CMessageTarget(void) { ReplaceArguments(ma_pcalArgList, nullptr); }

void CMessageTarget::Set(IDENT idMessage, CGuiObject *pgoTarget, const CCmdArgList *pcalArgs) {
  ma_idMessage = idMessage;
  ma_hgoTarget = hdlPointerToHandle(pgoTarget);
  ReplaceArguments(ma_pcalArgList, pcalArgs);
}

SLONG CMessageTarget::Execute(BOOL bNow) {
  CGuiObject *pgo = static_cast<CGuiObject *>(static_cast<CObject *>(hdlHandleToPointer(ma_hgoTarget)));
  // The handle is resolved anew on each run, so a receiver deleted since Set gives null here and
  // the run ends with 0, on the scheduled path too.
  if (CODEGUARD_FAILS(ma_idMessage != IDENT() && pgo != nullptr)) return 0;
  if (!bNow) {
    guiScheduleMessage(pgo, ma_idMessage, ma_pcalArgList, SAO_AFTER);
    return 1;
  }
  return WithArguments(ma_pcalArgList, [this, pgo]() -> SLONG { return guiSendMessageImpl(pgo, ma_idMessage); });
}

CCallbackTarget::~CCallbackTarget(void) { ReplaceArguments(ct_pcalArgList, nullptr); }

void CCallbackTarget::Set(GuiTargetCallback pfCallback, void *pvContext, const CCmdArgList *pcalArgs) {
  ct_pfCallback = pfCallback;
  ct_pvContext = pvContext;
  ReplaceArguments(ct_pcalArgList, pcalArgs);
}

SLONG CCallbackTarget::Execute(BOOL bNow) {
  if (CODEGUARD_FAILS(ct_pfCallback != nullptr)) return 0;
  if (!bNow) {
    guiScheduleCallback(ct_pfCallback, ct_pvContext, ct_pcalArgList, SAO_AFTER);
    return 1;
  }
  return WithArguments(ct_pcalArgList, [this]() -> SLONG { return SLONG(ct_pfCallback(ct_pvContext)); });
}

// The receiver's handle is marked SMF_DONTSAVE, and the callback and its context are not listed:
// of CCallbackTarget only the argument list is described.
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CActionTarget, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CCommandTarget, CActionTarget, 1)
    MD_MEMBER(IDENT, ca_idCommand, 1, 0)
    MD_MEMBER(CCmdArgList *, ca_pcalArgList, 2, SMF_OWNED)
  MD_END_CLASS()
  MD_CLASS(CMessageTarget, CActionTarget, 1)
    MD_MEMBER(IDENT, ma_idMessage, 1, 0)
    MD_MEMBER(ULONG, ma_hgoTarget, 2, SMF_DONTSAVE)
    MD_MEMBER(CCmdArgList *, ma_pcalArgList, 3, SMF_OWNED)
  MD_END_CLASS()
  MD_CLASS(CCallbackTarget, CActionTarget, 1)
    MD_MEMBER(CCmdArgList *, ct_pcalArgList, 1, SMF_OWNED)
  MD_END_CLASS()
}
