/*
 * Moves the activation between tab stops with Tab and Shift+Tab and gives it up with Escape. Three
 * commands sit on one shared handler; each augment, when attached, adds a router for that handler
 * to its node and names itself as the target, so a command callback receives the augment as its
 * context. The two Tab commands collect the stops around the node, pick the neighbour and request
 * its activation.
 */
#include "gui/augments/activation/tab_stop_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/gui_args.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("Augment.TabStop"); }
IDENT HandlerId(void) { return IDENT::FromText("CommandHandler.TabStopAugment"); }

constexpr ULONG KEY_CODE_TAB = 99;
constexpr ULONG KEY_CODE_ESCAPE = 96;
// A flag or-ed onto the key code: Shift with Tab is 99 | 0x20000000, or 0x20000063.
constexpr ULONG SHORTCUT_SHIFT = 0x20000000u;
constexpr INDEX TAB_STOP_ROUTER_PRIORITY = 1000;

// pvContext must point to a CObject, as the type is tested through that base. Another type gives
// null, which the commands treat as having no node.
CTabStopAugment *AugmentOf(void *pvContext) {
  CObject *pobj = static_cast<CObject *>(pvContext);
  return guiIsObjectOfType(pobj, mdGetType<CTabStopAugment>()) ? static_cast<CTabStopAugment *>(pobj) : nullptr;
}

IDENT DefaultGroupOf(CGuiNode *pgn) {
  IActivationAugment *paa = guiGetActivationAugment(pgn);
  return paa != nullptr ? IActivationAugment::GetDefaultGroup(paa) : IDENT();
}

// Lists the stops of one level before going deeper: stops A and B with a stop A1 inside A come out
// as A, B, A1. Children that are no stops are still searched, while a locked child is left out
// with its whole branch. The scope itself is not added.
void CollectFrom(CGuiNode *pgnScope, CStaticStackArray<CGuiNode *> &apgnStops) {
  CStaticStackArray<CGuiNode *> apgnChildren;
  guiGetVisibleChildren(pgnScope, apgnChildren);
  for (INDEX i = 0; i < apgnChildren.Count(); i++) {
    CGuiNode *pgn = apgnChildren[i];
    if (guiGetTabStopAugment(pgn) != nullptr && guiGetActivationAugment(pgn) != nullptr && !guiIsNodeLocked(pgn)) {
      apgnStops.Push(pgn);
    }
  }
  for (INDEX i = 0; i < apgnChildren.Count(); i++) {
    if (!guiIsNodeLocked(apgnChildren[i])) CollectFrom(apgnChildren[i], apgnStops);
  }
}

// Index of the stop iStep places from the node; -1 (the caller reports)
// when the node is not a stop it can leave.
INDEX FindNeighbour(CGuiNode *pgn, INDEX iStep, CStaticStackArray<CGuiNode *> &apgnStops) {
  guiCollectTabStops(pgn, apgnStops);
  const INDEX ct = apgnStops.Count();
  for (INDEX i = 0; i < ct; i++) {
    // Adding ct keeps the remainder from going negative on a step back: with three stops, (3 + 0 -
    // 1) % 3 goes from the first to index 2, and (3 + 2 + 1) % 3 from the last to 0. A lone stop
    // gets itself.
    if (apgnStops[i] == pgn) return (ct + i + iStep) % ct;
  }
  return -1;
}

ULONG ActivateNext(void *pvContext) {
  CTabStopAugment *ptsa = AugmentOf(pvContext);
  CGuiNode *pgn = ptsa != nullptr ? ptsa->gna_pgnNode : nullptr;
  if (CODEGUARD_FAILS(pgn != nullptr && guiIsNodeActiveInGroup(pgn, IDENT()))) return 0;
  CStaticStackArray<CGuiNode *> apgnStops;
  // FindNeighbour also fills apgnStops, which the index refers to. A locked node is missing from
  // that list and yields -1.
  const INDEX iNext = FindNeighbour(pgn, 1, apgnStops);
  if (CODEGUARD_FAILS(iNext >= 0)) return 0;
  IActivationAugment::RequestActivation(guiGetActivationAugment(apgnStops[iNext]), IDENT());
  return 1;
}

ULONG ActivatePrev(void *pvContext) {
  CTabStopAugment *ptsa = AugmentOf(pvContext);
  CGuiNode *pgn = ptsa != nullptr ? ptsa->gna_pgnNode : nullptr;
  if (CODEGUARD_FAILS(pgn != nullptr && guiIsNodeActiveInGroup(pgn, IDENT()))) return 0;
  CStaticStackArray<CGuiNode *> apgnStops;
  const INDEX iPrev = FindNeighbour(pgn, -1, apgnStops);
  if (CODEGUARD_FAILS(iPrev >= 0)) return 0;
  IActivationAugment::RequestActivation(guiGetActivationAugment(apgnStops[iPrev]), IDENT());
  return 1;
}

// A null node turns the send into a broadcast. The answer is kept in a local so that the pop
// follows the send on either path.
BOOL SendWithoutArguments(CGuiNode *pgn, const char *strMessage) {
  guiPushArguments();
  const BOOL bAnswer = pgn != nullptr ? guiSendMessage(pgn, IDENT::FromText(strMessage))
                                      : guiBroadcastMessage(nullptr, IDENT::FromText(strMessage), FALSE);
  guiPopArguments();
  return bAnswer;
}

// Works in stages, and a TRUE answer ends it: the node may first cancel its own input and stay
// active, then the broadcast may be answered, and only after both is the node deactivated. The
// result is 1 on every path, even without a node.
ULONG CancelActiveState(void *pvContext) {
  CTabStopAugment *ptsa = AugmentOf(pvContext);
  CGuiNode *pgn = ptsa != nullptr ? ptsa->gna_pgnNode : nullptr;
  if (pgn == nullptr) return 1;
  if (SendWithoutArguments(pgn, "Message.InputCanceled")) return 1;
  if (SendWithoutArguments(nullptr, "Message.AutoActivate")) return 1;
  IActivationAugment *paa = guiGetActivationAugment(pgn);
  guiDeactivateNode(paa, nullptr, IDENT());
  IActivationAugment::ForgetHistory(paa, IDENT());
  guiRestoreActivation(TRUE);
  return 1;
}

// The handler table goes with every stop of the GUI while the class set-up
// runs once per process: the service's start makes the handler again when
// it is missing.
void RegisterTabStopCommands(void) {
  if (guiFindCommandHandler(HandlerId()) != nullptr) return;
  CCommandHandler *pch = guiGetCommandHandler(HandlerId());
  guiRegisterCommand(pch, "Command.ActivateNextNode", "Activate next node", "", &ActivateNext, nullptr);
  guiRegisterCommand(pch, "Command.ActivatePrevNode", "Activate prev node", "", &ActivatePrev, nullptr);
  guiRegisterCommand(pch, "Command.CancelActiveState", "Cancel node active state", "", &CancelActiveState, nullptr);
  guiRegisterShortcut(pch, "Command.ActivateNextNode", "", KEY_CODE_TAB, CAE_PRESSANDHELD, nullptr);
  guiRegisterShortcut(pch, "Command.ActivatePrevNode", "", KEY_CODE_TAB | SHORTCUT_SHIFT, CAE_PRESSANDHELD, nullptr);
  guiRegisterShortcut(pch, "Command.CancelActiveState", "", KEY_CODE_ESCAPE, CAE_KEYPRESS, nullptr);
}

void StartTabStopAugment(void) {
  guiRegisterAugmentType<CTabStopAugment, ITabStopAugment>(Kind(), &RegisterTabStopCommands);
  // Where the class set-up has just made the handler, this call returns at its first test, so
  // nothing is registered twice.
  RegisterTabStopCommands();
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcTabStopAugment, "TabStopAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartTabStopAugment, nullptr)

CTabStopAugment::CTabStopAugment(void) { goa_idIdentifier = Kind(); }

BOOL CTabStopAugment::OnAttachedToNode(CGuiNode *pgn) {
  ICommandRouterAugment *pcra = guiAddCommandRouterAugment(pgn);
  // Attaching still succeeds without a router: the node remains a stop that others can move to.
  if (CODEGUARD_FAILS(pcra != nullptr)) return TRUE;
  ICommandRouterAugment::AddRouter(pcra, guiGetGlobalCommandRouter(), TAB_STOP_ROUTER_PRIORITY, FALSE, HandlerId(),
                                   TRUE);
  ICommandRouterAugment::SetCommandTarget(pcra, HandlerId(), this);
  return TRUE;
}

ITabStopAugment *guiGetTabStopAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<ITabStopAugment>(pgn, Kind()); }

ITabStopAugment *guiAddTabStopAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetTabStopAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<ITabStopAugment>(pgn, Kind());
}

// Appends to the list, and leaves it as it was for a null node, one without an activation augment
// or one without a parent.
void guiCollectTabStops(CGuiNode *pgn, CStaticStackArray<CGuiNode *> &apgnStops) {
  if (pgn == nullptr || guiGetActivationAugment(pgn) == nullptr) return;
  const IDENT idGroup = DefaultGroupOf(pgn);
  CGuiNode *pgnScope = guiGetNodeParent(pgn);
  if (pgnScope == nullptr) return;
  // Climbs to the nearest ancestor whose default group differs from the node's, or to the top.
  // Ancestors without an activation augment are passed: for a field in group G1 inside a plain
  // panel inside a dialog in group G2, the scope is the dialog.
  for (;;) {
    IActivationAugment *paa = guiGetActivationAugment(pgnScope);
    if (paa != nullptr && IActivationAugment::GetDefaultGroup(paa) != idGroup) break;
    CGuiNode *pgnUp = guiGetNodeParent(pgnScope);
    if (pgnUp == nullptr) break;
    pgnScope = pgnUp;
  }
  apgnStops.SetGrowStep(16);
  CollectFrom(pgnScope, apgnStops);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ITabStopAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CTabStopAugment, CGNAugment, 1)
  MD_END_CLASS()
}
