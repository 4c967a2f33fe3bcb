/*
 * Follows a set of item nodes through event subscriptions and passes their visibility on to the
 * paired holder controls. Item events enter through the callbacks in ITEM_SUBSCRIPTIONS, which
 * lead to UpdateItem or OnItemTerminated. Those two change the pair at once, but post messages to
 * the shared holder itself for whatever must wait. HandleMessage receives these after the dispatch
 * and looks at the state afresh, so a message that has become pointless does nothing. Pairs are
 * found by searching for the item, because their index changes on removal.
 */
#include "gui/augments/docking/shared_holder.h"

#include "core/ident/ident_text.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/state/close_augment.h"
#include "gui/augments/state/no_close_augment.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/scheduled_actions.h"

namespace {
const char *const DESC = "Desc.SharedHolder";
const char *const INACCESSIBLE = "BlockState.InaccessibleItem";

IDENT Kind(void) { return Id("AuxNode.SharedHolder"); }

// The cast holds because AddItem passes this as the context of its subscriptions.
CSharedHolder *Holder(void *pvHolder) { return static_cast<CSharedHolder *>(pvHolder); }
CGuiNode *Item(CGuiObject *pgo) { return static_cast<CGuiNode *>(pgo); }

// The node of a holder control, or null when it is gone.
CGuiNode *HolderNode(const CSharedHolderItem &shi) {
  IHolderControl *phc = shi.chi_hgniHolder.Get();
  return phc != nullptr ? guiGetTypedImpl<CGuiNode>(phc) : nullptr;
}

ULONG OnItemActivate(void *, CGuiObject *) { return 1; }

ULONG OnItemTerminate(void *pvHolder, CGuiObject *pgo) { return Holder(pvHolder)->OnItemTerminated(Item(pgo)); }

// One callback serves both events, because UpdateItem reads the item's present state and does not
// need to know which event came.
ULONG OnItemShowOrHide(void *pvHolder, CGuiObject *pgo) {
  Holder(pvHolder)->UpdateItem(Item(pgo));
  return 1;
}

// Whether the state named by argument 0 is the one that withdraws an item.
BOOL IsInaccessibleState(const CString &strState) { return strState == INACCESSIBLE; }

// The message arrives for whatever state was blocked, so the name is compared first; another state
// returns 0 and leaves the holder alone.
ULONG OnItemStateBlocked(void *pvHolder, CGuiObject *pgo) {
  const CString strState = guiGetArgumentString(0);
  if (CODEGUARD_FAILS(guiArgumentsOk())) return 0;
  if (!IsInaccessibleState(strState)) return 0;
  Holder(pvHolder)->UpdateItem(Item(pgo));
  return 1;
}

ULONG OnItemStateUnblocked(void *pvHolder, CGuiObject *pgo) {
  const CString strState = guiGetArgumentString(0);
  if (CODEGUARD_FAILS(guiArgumentsOk())) return 0;
  if (!IsInaccessibleState(strState)) return 0;
  Holder(pvHolder)->UpdateItem(Item(pgo));
  return 1;
}

struct ItemSubscription {
  const char *is_strEvent;
  GuiSimpleCallback is_pf;
};
// AddItem and RemoveItem both walk this table, so what is subscribed and what is unsubscribed stay
// the same pairs of event and callback.
const ItemSubscription ITEM_SUBSCRIPTIONS[] = {
    {"Event.Activate", &OnItemActivate},
    {"Event.Terminate", &OnItemTerminate},
    {"Event.Show", &OnItemShowOrHide},
    {"Event.Hide", &OnItemShowOrHide},
    {"Message.StateBlocked", &OnItemStateBlocked},
    {"Message.StateUnblocked", &OnItemStateUnblocked},
};

void BeginSharedHolderCreation(IDENT, IGuiObject *pgoi) {
  CGuiNode *pgn = guiGetNode(pgoi);
  IActivationAugment *paa = guiAddActivationAugment(pgn);
  IActivationAugment::AddGroup(paa, Id("ActivationGroup.ActiveSharedHolder"), TRUE);
  guiAddCaptionAugment(pgn, "SharedHolder");
  guiAddCloseAugment(pgn);
  guiAddNoCloseAugment(pgn);
}

void StartSharedHolder(void) { guiRegisterNodeKind<CSharedHolder, ISharedHolder>(Kind(), &BeginSharedHolderCreation); }

// After the current dispatch, to the holder itself.
void Schedule(CSharedHolder *psh, const char *strMessage) {
  guiScheduleMessage(psh, Id(strMessage), nullptr, SAO_AFTER);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcSharedHolder, "SharedHolder", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartSharedHolder,
            nullptr)

CSharedHolder::CSharedHolder(void) {
  sh_ashiItems.SetGrowStep(1);
  sh_aulWaitingHolders.SetGrowStep(16);
}

BOOL CSharedHolder::HandleMessage(IDENT idMessage) {
  if (idMessage == Id("Message.HideSharedHolder")) {
    CheckHide();
    return TRUE;
  }
  if (idMessage == Id("Message.DestroySharedHolder")) {
    // The count is read again here because an item may have been added since the message was
    // posted. If two items end in one dispatch, two such messages come; the second finds the
    // object already terminated and does nothing.
    if (sh_ashiItems.Count() == 0 && !guiIsObjectTerminated(this)) guiTerminateObject(this);
    return TRUE;
  }
  if (idMessage == Id("Message.CleanupSharedHolder")) {
    CleanUpHolders();
    return TRUE;
  }
  return FALSE;
}

BOOL CSharedHolder::OnPreTerminate(void) {
  // Each pass shortens the array by one, so the loop ends. Taking the last pair spares RemoveItem
  // from moving another one into the gap.
  while (sh_ashiItems.Count() > 0) {
    const INDEX iLast = sh_ashiItems.Count() - 1;
    CGuiNode *pgnItem = sh_ashiItems[iLast].chi_hgnNode.Get();
    if (pgnItem != nullptr) {
      RemoveItem(pgnItem);
    } else {
      // The item was freed without its termination reaching us: nothing to
      // unsubscribe from.
      sh_ashiItems.RemoveAt(iLast);
    }
  }
  return TRUE;
}

void CSharedHolder::AddItem(CGuiNode *pgnItem, IHolderControl *phcHolder) {
  if (CODEGUARD_FAILS(pgnItem != nullptr && phcHolder != nullptr)) return;
  CSharedHolderItem &shi = sh_ashiItems.Push();
  shi.chi_hgnNode = pgnItem;
  shi.chi_hgniHolder = phcHolder;
  for (const ItemSubscription &is : ITEM_SUBSCRIPTIONS) {
    guiSubscribeEvent(pgnItem, Id(is.is_strEvent), this, is.is_pf, DESC);
  }
  // Comes last because UpdateItem looks the pair up in the array; an item that is already hidden
  // gets its holder hidden here, without waiting for an event.
  UpdateItem(pgnItem);
}

// The index is good only until the next RemoveItem, which may move a pair.
INDEX CSharedHolder::FindItem(CGuiNode *pgnItem) const {
  for (INDEX i = 0; i < sh_ashiItems.Count(); i++) {
    if (sh_ashiItems[i].chi_hgnNode.Get() == pgnItem) return i;
  }
  return -1;
}

void CSharedHolder::RemoveItem(CGuiNode *pgnItem) {
  const INDEX i = FindItem(pgnItem);
  if (CODEGUARD_FAILS(i >= 0)) return;
  for (const ItemSubscription &is : ITEM_SUBSCRIPTIONS) {
    guiUnsubscribeEvent(pgnItem, Id(is.is_strEvent), this, is.is_pf);
  }
  const INDEX iLast = sh_ashiItems.Count() - 1;
  // Fills the gap with the last pair instead of shifting the rest: removing A from A, B, C leaves
  // C, B. The test avoids assigning the pair to itself.
  if (i != iLast) sh_ashiItems[i] = sh_ashiItems[iLast];
  sh_ashiItems.RemoveAt(iLast);
}

void CSharedHolder::UpdateItem(CGuiNode *pgnItem) {
  const INDEX i = FindItem(pgnItem);
  if (CODEGUARD_FAILS(i >= 0)) return;
  CGuiNode *pgnHolder = HolderNode(sh_ashiItems[i]);
  if (CODEGUARD_FAILS(pgnHolder != nullptr)) return;
  const BOOL bHidden = guiIsNodeHiddenSelf(pgnItem) || guiIsStateBlocked(pgnItem, Id(INACCESSIBLE));
  // The holder already agrees with the item, so nothing is shown, hidden or posted. An item that
  // is both hidden and blocked therefore keeps its holder hidden when just one of the two is
  // lifted.
  if (bHidden == guiIsNodeHiddenSelf(pgnHolder)) return;
  if (bHidden) {
    guiHideNode(pgnHolder);
    // Whether the shared holder goes too is decided later in CheckHide, when the other items of
    // the same dispatch have settled.
    Schedule(this, "Message.HideSharedHolder");
    return;
  }
  guiShowNode(pgnHolder);
  // Showing need not wait, since one visible holder is enough to bring the shared holder back. It
  // undoes whichever withdrawal CheckHide chose: hiding, or blocking as recorded in sh_bBlocked.
  if (sh_bAutoHide && guiIsNodeHiddenSelf(this)) {
    guiShowNode(this);
  } else if (sh_bBlocked) {
    guiUnblockState(this, Id(INACCESSIBLE));
    sh_bBlocked = FALSE;
  }
}

// One visible holder ends the check. A holder that is gone counts as not visible, and with no
// items at all the shared holder is withdrawn as well.
void CSharedHolder::CheckHide(void) {
  for (INDEX i = 0; i < sh_ashiItems.Count(); i++) {
    CGuiNode *pgnHolder = HolderNode(sh_ashiItems[i]);
    if (pgnHolder != nullptr && !guiIsNodeHiddenSelf(pgnHolder)) return;
  }
  if (guiIsObjectTerminated(this)) return;
  if (sh_bAutoHide) {
    if (!guiIsNodeHiddenSelf(this)) guiHideNode(this);
  } else if (!sh_bBlocked) {
    guiBlockState(this, Id(INACCESSIBLE));
    // The flag keeps blocking and unblocking paired: a second check while blocked does not block
    // again, and UpdateItem unblocks once.
    sh_bBlocked = TRUE;
  }
}

void CSharedHolder::CleanUpHolders(void) {
  while (sh_aulWaitingHolders.Count() > 0) {
    Handle<IHolderControl> hhc;
    hhc.h_ulHandle = sh_aulWaitingHolders[0];
    const INDEX iLast = sh_aulWaitingHolders.Count() - 1;
    // The entry leaves the list before its holder is terminated, and the count is read again each
    // round, so the list may change meanwhile. With 1, 2, 3 waiting, the order is 1, 3, 2.
    sh_aulWaitingHolders[0] = sh_aulWaitingHolders[iLast];
    sh_aulWaitingHolders.RemoveAt(iLast);
    IHolderControl *phc = hhc.Get();
    CGuiNode *pgnHolder = phc != nullptr ? guiGetTypedImpl<CGuiNode>(phc) : nullptr;
    if (pgnHolder != nullptr && !guiIsObjectTerminated(pgnHolder)) guiTerminateObject(pgnHolder);
  }
}

BOOL CSharedHolder::OnItemTerminated(CGuiNode *pgnItem) {
  const INDEX i = FindItem(pgnItem);
  if (CODEGUARD_FAILS(i >= 0)) return FALSE;
  // Must come before RemoveItem, which discards the pair and with it the holder's handle. A handle
  // value is kept rather than a pointer, so CleanUpHolders gets null if the holder is gone by
  // then.
  sh_aulWaitingHolders.Push(sh_ashiItems[i].chi_hgniHolder.GetHandle());
  Schedule(this, "Message.CleanupSharedHolder");
  RemoveItem(pgnItem);
  Schedule(this, "Message.HideSharedHolder");
  // Posted even while other items remain; HandleMessage terminates the shared holder only if the
  // array is empty by then.
  Schedule(this, "Message.DestroySharedHolder");
  return TRUE;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CSharedHolderItem, 1)
    MD_MEMBER(Handle<CGuiNode>, chi_hgnNode, 1, 0)
    MD_MEMBER(Handle<IHolderControl>, chi_hgniHolder, 2, 0)
  MD_END_CLASS()
  MD_CLASS(ISharedHolder, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CSharedHolder, CGuiNode, 1)
    MD_MEMBER(BOOL, sh_bBlocked, 1, 0)
    MD_MEMBER(BOOL, sh_bAutoHide, 2, 0)
    MD_MEMBER(CStaticStackArray<CSharedHolderItem>, sh_ashiItems, 3, 0)
  MD_END_CLASS()
}
