/*
 * Keeps a list of actions on a GUI node, keyed by identifier, and runs one of them on request. The
 * interface's static functions turn the handle into the implementation with guiAugmentOf, find the
 * entry with ActionOf, and report and give a neutral answer when either step fails. Every change
 * to an action raises the age counter, which the action stock bar compares to decide when to
 * rebuild. Execute puts a copy of the action's arguments in place as the current list and then
 * tries the command, or the message when no command is set.
 */
#include "gui/augments/commands/action_stock_augment.h"

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/input/command_router.h"
#include "gui/core/gui_args.h"

namespace {
// Registration, the constructor, the lookup and the creation of the augment all use this one
// identifier, so a stock can be found again under the kind it was made with.
IDENT Kind(void) { return IDENT::FromText("Augment.ActionStock"); }

void StartActionStockAugment(void) { guiRegisterAugmentType<CActionStockAugment, IActionStockAugment>(Kind()); }

// The stock's action of the identifier; the caller reports a miss.
CStockAction *ActionOf(CActionStockAugment *pasa, IDENT idAction) {
  // Passing a null stock through as a null action lets callers make a single check. A non-null
  // action therefore also proves that the stock pointer is good, and the setters rely on this when
  // they raise the age.
  return pasa != nullptr ? pasa->FindAction(idAction) : nullptr;
}

// Pops the pushed arguments also when the command or message throws.
class CPushedArguments {
public:
  // The pushed list is a copy, so a command or handler that replaces the action's arguments while
  // it runs does not disturb the current ones.
  explicit CPushedArguments(const CCmdArgList *pcal) { guiPushArgumentsCopy(pcal); }
  ~CPushedArguments(void) { guiPopArguments(); }
  // A copied guard would pop a second time for a single push, so copying is ruled out.
  CPushedArguments(const CPushedArguments &) = delete;
  CPushedArguments &operator=(const CPushedArguments &) = delete;
};
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcActionStockAugment, "ActionStockAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartActionStockAugment, nullptr)

CStockAction::~CStockAction(void) {
  // The action owns its list, which SetArgList makes with guiCopyArgumentList, so it has to be
  // released here with the matching call.
  if (sa_pcalArgList != nullptr) guiDeleteArgumentList(sa_pcalArgList);
  sa_pcalArgList = nullptr;
}

CActionStockAugment::CActionStockAugment(void) {
  goa_idIdentifier = Kind();
  asa_csaActionList.SetGrowStep(16);
}

CActionStockAugment::~CActionStockAugment(void) {
  // The container holds pointers to objects that AddAction allocated, and each is deleted here.
  // Pointers obtained from FindAction end with the stock.
  for (INDEX i = 0; i < asa_csaActionList.Count(); i++) memDeleteObject(asa_csaActionList[i]);
}

CStockAction *CActionStockAugment::FindAction(IDENT idAction) {
  for (INDEX i = 0; i < asa_csaActionList.Count(); i++) {
    // The search is linear and stops at the first match. AddAction looks here before it adds,
    // which keeps identifiers unique within the stock.
    if (asa_csaActionList[i]->sa_idAction == idAction) return asa_csaActionList[i];
  }
  return nullptr;
}

void IActionStockAugment::AddAction(IActionStockAugment *pasa, const char *strCaption, IDENT idMessage,
                                    const CCmdArgList *pcalArgs, IDENT idIcon, IDENT idAction) {
  CActionStockAugment *pasaImpl = guiAugmentOf<CActionStockAugment>(pasa);
  if (CODEGUARD_FAILS(pasaImpl != nullptr)) return;
  // An identifier present already keeps its one entry and takes the new
  // fields: a second, blank entry would show in every bar and menu.
  if (pasaImpl->FindAction(idAction) == nullptr) {
    // Allocated through the type's own operator new, and released with memDeleteObject in the
    // stock's destructor.
    CStockAction *psa = new (mdGetType<CStockAction>()) CStockAction;
    psa->sa_idAction = idAction;
    pasaImpl->asa_csaActionList.Add(psa);
  }
  // The entry must be in the list by now, because each setter looks it up again by its identifier.
  // Each of the four also raises the age by one, so with the step below a single AddAction moves
  // it by five, for example from 0 to 5 on a new stock. Users should only test whether the age
  // differs, not count changes with it.
  SetCaption(pasa, idAction, strCaption);
  SetMessage(pasa, idAction, idMessage);
  SetArgList(pasa, idAction, pcalArgs);
  SetIcon(pasa, idAction, idIcon);
  pasaImpl->asa_ulAge++;
}

void IActionStockAugment::SetCaption(IActionStockAugment *pasa, IDENT idAction, const char *strCaption) {
  CActionStockAugment *pasaImpl = guiAugmentOf<CActionStockAugment>(pasa);
  CStockAction *psa = ActionOf(pasaImpl, idAction);
  if (CODEGUARD_FAILS(psa != nullptr)) return;
  // A null caption is accepted and stored as an empty text, so the string is not assigned from a
  // null pointer.
  psa->sa_strCaption = strCaption != nullptr ? strCaption : "";
  pasaImpl->asa_ulAge++;
}

void IActionStockAugment::SetMessage(IActionStockAugment *pasa, IDENT idAction, IDENT idMessage) {
  CActionStockAugment *pasaImpl = guiAugmentOf<CActionStockAugment>(pasa);
  CStockAction *psa = ActionOf(pasaImpl, idAction);
  if (CODEGUARD_FAILS(psa != nullptr)) return;
  psa->sa_idMessage = idMessage;
  // Execute looks at the command first, so a command left here would keep the new message from
  // being sent.
  psa->sa_idCommand = IDENT();
  pasaImpl->asa_ulAge++;
}

void IActionStockAugment::SetArgList(IActionStockAugment *pasa, IDENT idAction, const CCmdArgList *pcalArgs) {
  CActionStockAugment *pasaImpl = guiAugmentOf<CActionStockAugment>(pasa);
  CStockAction *psa = ActionOf(pasaImpl, idAction);
  if (CODEGUARD_FAILS(psa != nullptr)) return;
  CCmdArgList *pcalOld = psa->sa_pcalArgList;
  // The new copy is made before the old list is deleted, so a caller may pass the very list that
  // GetArgList returned for this action. With the order reversed, the copy would read freed
  // memory.
  psa->sa_pcalArgList = pcalArgs != nullptr ? guiCopyArgumentList(pcalArgs) : nullptr;
  if (pcalOld != nullptr) guiDeleteArgumentList(pcalOld);
  pasaImpl->asa_ulAge++;
}

void IActionStockAugment::SetIcon(IActionStockAugment *pasa, IDENT idAction, IDENT idIcon) {
  CActionStockAugment *pasaImpl = guiAugmentOf<CActionStockAugment>(pasa);
  CStockAction *psa = ActionOf(pasaImpl, idAction);
  if (CODEGUARD_FAILS(psa != nullptr)) return;
  psa->sa_idIcon = idIcon;
  pasaImpl->asa_ulAge++;
}

CString IActionStockAugment::GetCaption(IActionStockAugment *pasa, IDENT idAction) {
  CStockAction *psa = ActionOf(guiAugmentOf<CActionStockAugment>(pasa), idAction);
  if (CODEGUARD_FAILS(psa != nullptr)) return CString();
  return psa->sa_strCaption;
}

IDENT IActionStockAugment::GetCommand(IActionStockAugment *pasa, IDENT idAction) {
  CStockAction *psa = ActionOf(guiAugmentOf<CActionStockAugment>(pasa), idAction);
  if (CODEGUARD_FAILS(psa != nullptr)) return IDENT();
  return psa->sa_idCommand;
}

IDENT IActionStockAugment::GetMessage(IActionStockAugment *pasa, IDENT idAction) {
  CStockAction *psa = ActionOf(guiAugmentOf<CActionStockAugment>(pasa), idAction);
  if (CODEGUARD_FAILS(psa != nullptr)) return IDENT();
  return psa->sa_idMessage;
}

IDENT IActionStockAugment::GetIcon(IActionStockAugment *pasa, IDENT idAction) {
  CStockAction *psa = ActionOf(guiAugmentOf<CActionStockAugment>(pasa), idAction);
  if (CODEGUARD_FAILS(psa != nullptr)) return IDENT();
  return psa->sa_idIcon;
}

CCmdArgList *IActionStockAugment::GetArgList(IActionStockAugment *pasa, IDENT idAction) {
  CStockAction *psa = ActionOf(guiAugmentOf<CActionStockAugment>(pasa), idAction);
  if (CODEGUARD_FAILS(psa != nullptr)) return nullptr;
  // This is the stored list and not a copy. The caller must not delete it, and it stays valid only
  // until SetArgList replaces it or the action is destroyed.
  return psa->sa_pcalArgList;
}

BOOL IActionStockAugment::Execute(IActionStockAugment *pasa, IDENT idAction) {
  CActionStockAugment *pasaImpl = guiAugmentOf<CActionStockAugment>(pasa);
  CStockAction *psa = ActionOf(pasaImpl, idAction);
  if (CODEGUARD_FAILS(psa != nullptr)) return FALSE;
  // A set command decides the result alone: when it fails, the message is not tried as a second
  // choice.
  if (psa->sa_idCommand != IDENT()) {
    // The action's fields are read before running: the command may change
    // the stock.
    const IDENT idCommand = psa->sa_idCommand;
    // The guard lives until the block is left, so the arguments stay current for the whole command
    // and are popped after the result is worked out.
    const CPushedArguments pa(psa->sa_pcalArgList);
    CCommandRouter *pcrSuper = guiGetSuperCommandRouter();
    // Only the status 1 counts as success. Any other status, or having no super router, gives
    // FALSE.
    return pcrSuper != nullptr && CCommandRouter::ExecuteCommand(pcrSuper, idCommand) == 1;
  }
  // An action with neither a command nor a message, or a stock that is not attached to a node, has
  // nothing to run. That is a plain FALSE and not a report.
  if (psa->sa_idMessage == IDENT() || pasaImpl->gna_pgnNode == nullptr) return FALSE;
  // Copied out for the same reason as the command above: the handler may change or remove the
  // action while the message is under way.
  const IDENT idMessage = psa->sa_idMessage;
  const CPushedArguments pa(psa->sa_pcalArgList);
  return guiSendMessage(pasaImpl->gna_pgnNode, idMessage);
}

void IActionStockAugment::SetDefaultAction(IActionStockAugment *pasa, IDENT idAction) {
  CActionStockAugment *pasaImpl = guiAugmentOf<CActionStockAugment>(pasa);
  if (CODEGUARD_FAILS(pasaImpl != nullptr)) return;
  // The identifier is stored without checking that the stock holds such an action, so a default
  // may be named before its action is added.
  pasaImpl->asa_idDefaultAction = idAction;
}

IDENT IActionStockAugment::GetDefaultAction(IActionStockAugment *pasa) {
  CActionStockAugment *pasaImpl = guiAugmentOf<CActionStockAugment>(pasa);
  if (CODEGUARD_FAILS(pasaImpl != nullptr)) return IDENT();
  return pasaImpl->asa_idDefaultAction;
}

ULONG IActionStockAugment::GetAge(IActionStockAugment *pasa) {
  CActionStockAugment *pasaImpl = guiAugmentOf<CActionStockAugment>(pasa);
  if (CODEGUARD_FAILS(pasaImpl != nullptr)) return 0;
  return pasaImpl->asa_ulAge;
}

void IActionStockAugment::ListActions(IActionStockAugment *pasa, CStaticStackArray<IDENT> &aidActions) {
  CActionStockAugment *pasaImpl = guiAugmentOf<CActionStockAugment>(pasa);
  if (CODEGUARD_FAILS(pasaImpl != nullptr)) return;
  for (INDEX i = 0; i < pasaImpl->asa_csaActionList.Count(); i++) {
    // The caller gets copies of the identifiers, not pointers to the actions, and looks each one
    // up again through the getters.
    aidActions.Push() = pasaImpl->asa_csaActionList[i]->sa_idAction;
  }
}

IActionStockAugment *guiGetActionStockAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<IActionStockAugment>(pgn, Kind());
}

IActionStockAugment *guiAddActionStockAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  IActionStockAugment *pasa = guiGetActionStockAugment(pgn);
  // A node's existing stock is returned as it is, with its actions, so several users can call this
  // in turn and share one list.
  if (pasa != nullptr) return pasa;
  return guiCreateAttachedAugment<IActionStockAugment>(pgn, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  // The members marked SMF_OWNED here, the argument list and the action list, are the ones the
  // destructors delete, so the flags and the destructors have to change together.
  MD_CLASS(CStockAction, CObject, 1)
    MD_MEMBER(IDENT, sa_idIcon, 1, 0)
    MD_MEMBER(IDENT, sa_idAction, 2, 0)
    MD_MEMBER(IDENT, sa_idCommand, 3, 0)
    MD_MEMBER(IDENT, sa_idMessage, 4, 0)
    MD_MEMBER(CString, sa_strCaption, 5, 0)
    MD_MEMBER(CCmdArgList *, sa_pcalArgList, 6, SMF_OWNED)
  MD_END_CLASS()
  MD_CLASS(IActionStockAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CActionStockAugment, CGNAugment, 1)
    MD_MEMBER(ULONG, asa_ulAge, 1, 0)
    MD_MEMBER(IDENT, asa_idDefaultAction, 2, 0)
    MD_MEMBER(CDynamicContainer<CStockAction>, asa_csaActionList, 3, SMF_OWNED)
  MD_END_CLASS()
}
