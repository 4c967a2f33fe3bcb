#include "gui/augments/activation/modal_augment.h"

#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/activation/master_augment.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/keyboard_controller.h"

namespace {
const char *const DESC = "Desc.ModalAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.Modal"); }

INDEX &ModalDepth(void) {
  static INDEX ctDepth = 0;
  return ctDepth;
}

void StartModalAugment(void) { guiRegisterAugmentType<CModalAugment, IModalAugment>(Kind()); }

IDENT TerminateEvent(void) { return IDENT::FromText("Event.Terminate"); }

// Only augments' handles are stored here; a freed one reads as null.
CModalAugment *AugmentOf(ULONG hma) { return static_cast<CModalAugment *>(hdlHandleToPointer(hma)); }

// The node of a running augment, or null: a gone augment, one whose run
// ended or one without node refuses everything.
CGuiNode *RunningNode(ULONG hma) {
  CModalAugment *pma = AugmentOf(hma);
  return pma != nullptr && pma->ma_bActive ? pma->gna_pgnNode : nullptr;
}

BOOL BelongsTo(CGuiNode *pgn, CGuiNode *pgnModal) {
  return pgn != nullptr && (pgn == pgnModal || guiFindMasterNode(pgn, pgnModal, TRUE));
}

ULONG OnNodeTerminate(void *pvAugment, CGuiObject *) {
  CModalAugment *pma = static_cast<CModalAugment *>(pvAugment);
  if (pma->ma_bActive) pma->EndRun();
  return TRUE;
}

void PushScopes(void) {
  IEventController::PushScope(guiGetMouseController());
  IEventController::PushScope(guiGetKeyboardController());
  IEventController::PushScope(guiGetCommandController());
}

void PopScopes(void) {
  IEventController::PopScope(guiGetMouseController());
  IEventController::PopScope(guiGetKeyboardController());
  IEventController::PopScope(guiGetCommandController());
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcModalAugment, "ModalAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartModalAugment,
            nullptr)

BOOL CModalMouseRegulator::AllowNode(CGuiNode *pgn, MouseEventType) {
  CGuiNode *pgnModal = RunningNode(mmr_hmaAugment);
  return pgnModal != nullptr && BelongsTo(pgn, pgnModal);
}

BOOL CModalCommandRegulator::CommandFilter(CCommandRouter *pcr) {
  // The super router passes in every case: the application's own commands
  // work during any run.
  if (pcr != nullptr && pcr == guiGetSuperCommandRouter()) return TRUE;
  CGuiNode *pgnModal = RunningNode(mcr_hmaAugment);
  if (pgnModal == nullptr || pcr == nullptr) return FALSE;
  CObject *pobjOwner = CCommandRouter::GetOwner(pcr);
  if (!guiIsObjectOfType(pobjOwner, mdGetType<CGuiNode>())) return FALSE;
  return BelongsTo(static_cast<CGuiNode *>(pobjOwner), pgnModal);
}

BOOL CModalCommandRegulator::ShortcutFilter(CCommandRouter *pcr) { return CommandFilter(pcr); }

CModalAugment::CModalAugment(void) { goa_idIdentifier = Kind(); }

BOOL CModalAugment::OnAttachedToNode(CGuiNode *pgn) {
  guiSubscribeEvent(pgn, TerminateEvent(), this, &OnNodeTerminate, DESC);
  return TRUE;
}

void CModalAugment::OnDetachedFromNode(CGuiNode *pgn) {
  guiUnsubscribeEvent(pgn, TerminateEvent(), this, &OnNodeTerminate);
}

BOOL CModalAugment::EndRun(void) {
  if (CODEGUARD_FAILS(ma_bActive && ma_pmmrRegulator != nullptr && ma_pmcrRegulator != nullptr)) return FALSE;
  if (gna_pgnNode != nullptr) guiSendMessage(gna_pgnNode, IDENT::FromText("Message.SetModeless"));
  ma_bActive = FALSE;
  // The run's loop may be about to wait or still pumping: it sees the end
  // before it sleeps, and keys queued behind the one that ended the run
  // belong to the run outside.
  guiLeaveMessagePump();
  return TRUE;
}

void IModalAugment::RunModal(IModalAugment *pma) {
  CModalAugment *pmaImpl = guiAugmentOf<CModalAugment>(pma);
  if (CODEGUARD_FAILS(pmaImpl != nullptr)) return;
  if (CODEGUARD_FAILS(!pmaImpl->ma_bActive && pmaImpl->gna_pgnNode != nullptr)) return;
  // The host may be terminated and freed inside the pump: from here on the
  // augment is reached only through its weak handle, and the regulators
  // stay in locals for the clean-up.
  const ULONG hma = hdlPointerToHandle(pmaImpl);
  PushScopes();
  CModalMouseRegulator *pmmr = new (mdGetType<CModalMouseRegulator>()) CModalMouseRegulator;
  pmmr->mmr_hmaAugment = hma;
  pmaImpl->ma_pmmrRegulator = pmmr;
  IEventController::AddRegulator(guiGetMouseController(), pmmr, MODAL_REGULATOR_PRIORITY, FALSE);
  CModalCommandRegulator *pmcr = new (mdGetType<CModalCommandRegulator>()) CModalCommandRegulator;
  pmcr->mcr_hmaAugment = hma;
  pmaImpl->ma_pmcrRegulator = pmcr;
  IEventController::AddRegulator(guiGetCommandController(), pmcr, MODAL_REGULATOR_PRIORITY, FALSE);
  pmaImpl->ma_bActive = TRUE;
  ModalDepth()++;
  guiSendMessage(pmaImpl->gna_pgnNode, IDENT::FromText("Message.SetModal"));
  const IDENT idUpdate = IDENT::FromText("Message.UpdateModalData");
  for (;;) {
    CModalAugment *pmaNow = AugmentOf(hma);
    if (pmaNow == nullptr || !pmaNow->ma_bActive) break;
    guiProcessMessages();
    pmaNow = AugmentOf(hma);
    if (pmaNow == nullptr || !pmaNow->ma_bActive) break;
    if (pmaNow->gna_pgnNode != nullptr) guiSendMessage(pmaNow->gna_pgnNode, idUpdate);
    pmaNow = AugmentOf(hma);
    if (pmaNow == nullptr || !pmaNow->ma_bActive) break;
    // Waits for the next event or timer as the main loop does. A run ended
    // inside the idle step makes the wait return, so it does not sleep.
    guiRunIdle(TRUE);
  }
  CModalAugment *pmaEnd = AugmentOf(hma);
  IEventController::RemoveRegulator(guiGetMouseController(), pmmr);
  pmmr->mmr_hmaAugment = 0;
  memDeleteObject(pmmr);
  if (pmaEnd != nullptr) pmaEnd->ma_pmmrRegulator = nullptr;
  IEventController::RemoveRegulator(guiGetCommandController(), pmcr);
  pmcr->mcr_hmaAugment = 0;
  memDeleteObject(pmcr);
  if (pmaEnd != nullptr) {
    pmaEnd->ma_pmcrRegulator = nullptr;
    pmaEnd->ma_bActive = FALSE;
  }
  PopScopes();
  ModalDepth()--;
  // Whatever ended the run (a button of a box, Escape, the host closed), the
  // keyboard goes back to where it was before, once the host is gone: left
  // with the closed host, no key would reach the window below.
  guiRestoreActivation(TRUE);
}

void IModalAugment::SetModeless(IModalAugment *pma) {
  CModalAugment *pmaImpl = guiAugmentOf<CModalAugment>(pma);
  if (CODEGUARD_FAILS(pmaImpl != nullptr)) return;
  pmaImpl->EndRun();
}

BOOL IModalAugment::IsModal(IModalAugment *pma) {
  CModalAugment *pmaImpl = guiAugmentOf<CModalAugment>(pma);
  if (CODEGUARD_FAILS(pmaImpl != nullptr)) return FALSE;
  return pmaImpl->ma_bActive;
}

IModalAugment *guiGetModalAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<IModalAugment>(pgn, Kind()); }

IModalAugment *guiAddModalAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetModalAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IModalAugment>(pgn, Kind());
}

INDEX guiGetModalDepth(void) { return ModalDepth(); }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CModalMouseRegulator, CMouseRegulator, 1)
    MD_MEMBER(ULONG, mmr_hmaAugment, 1, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CModalCommandRegulator, CCommandRegulator, 1)
    MD_MEMBER(ULONG, mcr_hmaAugment, 1, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(IModalAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CModalAugment, CGNAugment, 1)
    MD_MEMBER(BOOL, ma_bActive, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
