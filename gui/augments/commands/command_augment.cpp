/*
 * Binds one action, a command or a message, to a node and owns it as an action target. SetCommand
 * and SetMessage replace the bound target, and ExecuteAction runs it. Once locking is enabled,
 * each idle event checks whether the action can run, and the node is locked in a group of its own
 * while it cannot. Command actions also supply the node's info tip, built from the command's
 * tooltip and its shortcut. Questions about a command are asked with its arguments pushed as the
 * current list, since the answers may depend on them.
 */
#include "gui/augments/commands/command_augment.h"

#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/core/input/action_targets.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/input/shortcut_text.h"

namespace {
const char *const DESC = "Desc.CommandAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.Command"); }
// A group of its own keeps this lock apart from locks taken in other groups, so releasing it here
// does not undo those.
IDENT Inaccessible(void) { return IDENT::FromText("LockGroup.InaccessibleCommand"); }
IDENT IdleEvent(void) { return IDENT::FromText("Event.Idle"); }
IDENT CreateInfoTipMessage(void) { return IDENT::FromText("Message.CreateInfoTip"); }
IDENT MouseEvent(void) { return IDENT::FromText("Event.Mouse"); }

void StartCommandAugment(void) { guiRegisterAugmentType<CCommandAugment, ICommandAugment>(Kind()); }

CCommandAugment *AugmentOf(ICommandAugment *pca) { return guiAugmentOf<CCommandAugment>(pca); }

// The bound command target, or null.
CCommandTarget *CommandTargetOf(const CCommandAugment *pca) {
  // The class of the bound object is the only record of which kind of action is set, so callers
  // branch on this and on MessageTargetOf.
  return guiIsObjectOfType(pca->ca_patAction, mdGetType<CCommandTarget>())
             ? static_cast<CCommandTarget *>(pca->ca_patAction)
             : nullptr;
}

CMessageTarget *MessageTargetOf(const CCommandAugment *pca) {
  return guiIsObjectOfType(pca->ca_patAction, mdGetType<CMessageTarget>())
             ? static_cast<CMessageTarget *>(pca->ca_patAction)
             : nullptr;
}

// Runs the walk with a copy of the command's arguments as the current list.
template <class Walk> auto WithCommandArguments(const CCommandTarget *pct, Walk walk) {
  guiPushArgumentsCopy(pct->ca_pcalArgList);
  // The result is kept so that the list can be popped before returning. The walk therefore has to
  // return a value, and one that does not point into the pushed arguments.
  auto result = walk();
  guiPopArguments();
  return result;
}

ULONG OnIdle(void *pvAugment, CGuiObject *) {
  static_cast<CCommandAugment *>(pvAugment)->CheckAvailability();
  return FALSE;
}

// The command's shortcut code with its arguments current; 0 for none.
ULONG ShortcutCodeOf(const CCommandTarget *pct) {
  return WithCommandArguments(pct, [pct] { return guiFindShortcutCode(pct->ca_idCommand); });
}

void ShortcutParts(const CCommandTarget *pct, CString &strKey, CString &strModifiers, BOOL bShort) {
  guiGetShortcutParts(ShortcutCodeOf(pct), strKey, strModifiers, bShort);
  if (bShort || strKey.IsEmpty() || strModifiers.IsEmpty()) return;
  // The long form joins both parts into the key: "Ctrl" and "S" become "Ctrl+S", and the modifiers
  // are emptied. The short form, or a shortcut lacking either part, keeps the two as they were
  // delivered.
  strKey = strPrintF("%1+%2", strModifiers, strKey);
  strModifiers = "";
}

ULONG OnCreateInfoTip(void *pvAugment, CGuiObject *) {
  CCommandAugment *pca = static_cast<CCommandAugment *>(pvAugment);
  // The switch is tested here as well as in OnMouse, since tips may have been turned off after the
  // request was made.
  if (!pca->ca_bEnabledInfoTips || pca->gna_pgnNode == nullptr) return FALSE;
  guiShowTextInfoTip(pca->gna_pgnNode, pca->GetInfoTipText().Text(), nullptr);
  return TRUE;
}

ULONG OnMouse(void *pvAugment, CGuiObject *, MouseEventType met, Vector2l *) {
  CCommandAugment *pca = static_cast<CCommandAugment *>(pvAugment);
  if (met != MET_REQUEST_INFOTIP || !pca->ca_bEnabledInfoTips || pca->gna_pgnNode == nullptr) return FALSE;
  // Without a text no tip is requested. This covers message actions, for which GetInfoTipText
  // returns an empty text.
  if (pca->GetInfoTipText().IsEmpty()) return FALSE;
  guiRequestNodeInfoTip(pca->gna_pgnNode);
  return TRUE;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcCommandAugment, "CommandAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartCommandAugment, nullptr)

CCommandAugment::CCommandAugment(void) { goa_idIdentifier = Kind(); }

// Goes through ClearAction so that a node still attached is also unlocked, not only the action
// deleted.
CCommandAugment::~CCommandAugment(void) { ClearAction(); }

BOOL CCommandAugment::OnAttachedToNode(CGuiNode *pgn) {
  // The subscriptions hand out this object's address, so OnDetachedFromNode has to remove each
  // with the same function. The idle event is left to EnableLocking, so an augment without locking
  // is not polled.
  guiSubscribeEvent(pgn, CreateInfoTipMessage(), this, &OnCreateInfoTip, DESC);
  guiSubscribeMouseEvent(pgn, MouseEvent(), this, &OnMouse, DESC);
  return TRUE;
}

void CCommandAugment::OnDetachedFromNode(CGuiNode *pgn) {
  // The lock is released on leaving, because this augment will no longer check the node and so
  // would not lift it later.
  if (ca_bLockingAllowed && guiIsNodeLockedInGroup(pgn, Inaccessible())) guiUnlockNodeInGroup(pgn, Inaccessible());
  guiUnsubscribeEvent(pgn, CreateInfoTipMessage(), this, &OnCreateInfoTip);
  guiUnsubscribeMouseEvent(pgn, MouseEvent(), this, &OnMouse);
  if (ca_bLockingAllowed) guiUnsubscribeEvent(pgn, IdleEvent(), this, &OnIdle);
}

void CCommandAugment::ClearAction(void) {
  // The lock expressed the state of the old action. It has to go here, because CheckAvailability
  // returns early when no action is bound and would leave the node locked.
  if (gna_pgnNode != nullptr && guiIsNodeLockedInGroup(gna_pgnNode, Inaccessible())) {
    guiUnlockNodeInGroup(gna_pgnNode, Inaccessible());
  }
  if (ca_patAction != nullptr) memDeleteObject(ca_patAction);
  // Cleared so that a later call, such as the one from the destructor, does not delete the target
  // twice.
  ca_patAction = nullptr;
}

void CCommandAugment::CheckAvailability(void) {
  if (gna_pgnNode == nullptr) return;
  BOOL bAvailable = FALSE;
  if (const CCommandTarget *pct = CommandTargetOf(this)) {
    const SLONG slState = WithCommandArguments(pct, [pct] { return guiIsCommandEnabled(pct->ca_idCommand.GetText()); });
    // Only the state 1 counts as enabled; any other value leaves the node locked.
    bAvailable = slState == 1;
  } else if (const CMessageTarget *pmt = MessageTargetOf(this)) {
    // A message has no enabled state of its own: it is available for as long as the handle still
    // leads to its target.
    bAvailable = hdlHandleToPointer(pmt->ma_hgoTarget) != nullptr;
  } else {
    return;
  }
  // The group's lock is taken at most once.
  const BOOL bLocked = guiIsNodeLockedInGroup(gna_pgnNode, Inaccessible());
  // The lock changes only when the state does. If a command stays disabled for two idle passes,
  // the first locks and the second finds the lock and does nothing, so one unlock is enough when
  // the command returns.
  if (bAvailable && bLocked) guiUnlockNodeInGroup(gna_pgnNode, Inaccessible());
  if (!bAvailable && !bLocked) guiLockNodeInGroup(gna_pgnNode, Inaccessible());
}

CString CCommandAugment::GetInfoTipText(void) {
  const CCommandTarget *pct = CommandTargetOf(this);
  if (pct == nullptr) return "";
  const CString strText = WithCommandArguments(pct, [pct] { return guiGetCommandTooltip(pct->ca_idCommand); });
  CString strKey, strModifiers;
  ShortcutParts(pct, strKey, strModifiers, FALSE);
  if (strKey.IsEmpty()) return strText;
  // A tooltip "Save" with the shortcut "Ctrl+S" gives "Save (Ctrl+S)". Without a shortcut the
  // tooltip stands alone.
  return strPrintF("%1 (%2)", strText, strKey);
}

void ICommandAugment::SetCommand(ICommandAugment *pca, IDENT idCommand, const CCmdArgList *pcalArgs) {
  CCommandAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  pcaImpl->ClearAction();
  CCommandTarget *pct = new (mdGetType<CCommandTarget>()) CCommandTarget;
  pct->Set(idCommand, pcalArgs);
  pcaImpl->ca_patAction = pct;
  // With locking on, the node takes the new command's state at once and does not wait for the next
  // idle event.
  if (pcaImpl->ca_bLockingAllowed) pcaImpl->CheckAvailability();
}

void ICommandAugment::SetMessage(ICommandAugment *pca, IDENT idMessage, const CCmdArgList *pcalArgs,
                                 CGuiObject *pgoTarget) {
  CCommandAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  // Drops the old action together with its lock, so the check at the end starts from an unlocked
  // node.
  pcaImpl->ClearAction();
  CMessageTarget *pmt = new (mdGetType<CMessageTarget>()) CMessageTarget;
  pmt->Set(idMessage, pgoTarget, pcalArgs);
  pcaImpl->ca_patAction = pmt;
  if (pcaImpl->ca_bLockingAllowed) pcaImpl->CheckAvailability();
}

BOOL ICommandAugment::ExecuteAction(ICommandAugment *pca, BOOL bImmediate) {
  CCommandAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return FALSE;
  if (pcaImpl->ca_patAction == nullptr) return FALSE;
  const SLONG slResult = pcaImpl->ca_patAction->Execute(bImmediate);
  // A command counts as run only when the command system says it ran.
  if (CommandTargetOf(pcaImpl) != nullptr) return slResult == 1;
  // For a message any answer but zero is success: a result of 2 is TRUE here but would be FALSE
  // for a command.
  return slResult != 0;
}

void ICommandAugment::GetShortcutText(ICommandAugment *pca, CString &strKey, CString &strModifiers, BOOL bShort) {
  CCommandAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  // Without a bound command both strings keep what the caller put in them, so they should be set
  // beforehand.
  if (const CCommandTarget *pct = CommandTargetOf(pcaImpl)) ShortcutParts(pct, strKey, strModifiers, bShort);
}

void ICommandAugment::EnableLocking(ICommandAugment *pca) {
  CCommandAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  // A second call is reported and ignored, because it would subscribe to the idle event again
  // while detaching unsubscribes only once.
  if (CODEGUARD_FAILS(!pcaImpl->ca_bLockingAllowed)) return;
  pcaImpl->ca_bLockingAllowed = TRUE;
  if (pcaImpl->gna_pgnNode != nullptr) guiSubscribeEvent(pcaImpl->gna_pgnNode, IdleEvent(), pcaImpl, &OnIdle, DESC);
  pcaImpl->CheckAvailability();
}

void ICommandAugment::SetEnabledInfoTips(ICommandAugment *pca, BOOL bEnabled) {
  CCommandAugment *pcaImpl = AugmentOf(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  // Both tip handlers read the switch at each event, so nothing needs to be subscribed or removed
  // here.
  pcaImpl->ca_bEnabledInfoTips = bEnabled;
}

ICommandAugment *guiGetCommandAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<ICommandAugment>(pgn, Kind()); }

ICommandAugment *guiAddCommandAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // Unlike guiAddActionStockAugment, this does not return an augment that is already there: a
  // second one is a report and gives null. Callers that are unsure should ask guiGetCommandAugment
  // first.
  if (CODEGUARD_FAILS(guiGetCommandAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<ICommandAugment>(pgn, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  // The bound action is flagged SMF_DONTSAVE, while the two switches carry no such flag.
  MD_CLASS(ICommandAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CCommandAugment, CGNAugment, 1)
    MD_MEMBER(CActionTarget *, ca_patAction, 1, SMF_DONTSAVE)
    MD_MEMBER(BOOL, ca_bLockingAllowed, 2, 0)
    MD_MEMBER(BOOL, ca_bEnabledInfoTips, 3, 0)
  MD_END_CLASS()
}
