// The carrier panel's cargo: a node arriving becomes the page of a tab,
// leaving it goes back where it was, and what happens to it while it is
// cargo (activation, showing, hiding, termination, captions) reaches the
// panel through the handlers it carries meanwhile.
#include "core/ident/ident_text.h"
#include "gui/augments/docking/carrier_panel.h"

#include "core/memory/memory.h"
#include "gui/augments/commands/action_stock_augment.h"
#include "gui/augments/commands/action_stock_menu_filler.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/docking/carrier_augment.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/controls/lists/tab_item_control.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/scheduled_actions.h"

namespace {
const char *const DESC = "Desc.CarrierPanel";

// An absent item is no error, which RemoveCargo relies on: a node that was never activated while
// it was cargo is not in the list.
template <class T> void RemoveIfPresent(CDynamicContainer<T> &c, T *pt) {
  const INDEX i = c.Find(pt);
  if (i >= 0) c.RemoveAt(i);
}

// Sends the node the message with the node and the panel reference.
void SendCargoMessage(CGuiNode *pgn, const char *strMessage, const CMetaPointer &mpPanel) {
  // The argument frame must be closed on every path, since the arguments belong to this one
  // message. The node is both the receiver and the first argument.
  guiPushArguments();
  guiPushArgumentPointer(CMetaPointer(mdGetType<CGuiNode>(), static_cast<CObject *>(pgn)));
  // The type of this reference depends on the caller: AddCargo passes the ICarrierPanel interface,
  // RemoveCargo the CCarrierPanel object. A receiver of both messages has to tell them apart.
  guiPushArgumentPointer(mpPanel);
  guiSendMessage(pgn, Id(strMessage));
  guiPopArguments();
}

// The panel and the node's deck and cargo for a cargo handler; a node that
// is not cargo of the panel is a report and null.
CCarrierPanel *CargoOf(void *pvPanel, CGuiObject *pgo, CCarrierCargoDeck *&pccd, CCarrierPanelCargo *&pcpc) {
  CCarrierPanel *pcp = static_cast<CCarrierPanel *>(pvPanel);
  CGuiNode *pgn = guiIsObjectOfType(pgo, mdGetType<CGuiNode>()) ? static_cast<CGuiNode *>(pgo) : nullptr;
  // FindDeckOfNode fills in the record only when it finds the deck, so handlers may use it only
  // after a non-null result. The handlers are subscribed just for the time a node is cargo, which
  // is why a miss is reported.
  pccd = pgn != nullptr ? pcp->FindDeckOfNode(pgn, &pcpc) : nullptr;
  if (CODEGUARD_FAILS(pccd != nullptr)) return nullptr;
  return pcp;
}

ULONG OnCargoActivate(void *pv, CGuiObject *pgo) {
  CCarrierCargoDeck *pccd = nullptr;
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierPanel *pcp = CargoOf(pv, pgo, pccd, pcpc);
  if (pcp == nullptr) return 0;
  CGuiNode *pgn = pcpc->cpc_hgnNode.Get();
  pcp->SetCaption(guiGetNodeDisplayName(pgn).Text());
  // Removing before adding keeps each node in the list once and the latest at the end. With A, B,
  // C in the list, activating A gives B, C, A.
  RemoveIfPresent(pcp->cp_cgnLastActive, pgn);
  pcp->cp_cgnLastActive.Add(pgn);
  return 1;
}

// The TRUE form switches the tab with cp_bModifying set, so OnActiveTabChanged returns early and
// showing a node does not also activate it. The FALSE form keeps whatever value the panel has at
// that moment.
template <BOOL bModifying> ULONG OnCargoShowRequest(void *pv, CGuiObject *pgo) {
  CCarrierCargoDeck *pccd = nullptr;
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierPanel *pcp = CargoOf(pv, pgo, pccd, pcpc);
  if (pcp == nullptr) return 0;
  // The test is needed because ShowCargo reports a node that is already shown. A hidden tab has to
  // be brought back before it can be made the active one.
  if (!pcpc->cpc_bVisible) pcp->ShowCargo(pcpc->cpc_hgnNode.Get(), TRUE);
  pcp->ActivateTabOf(pccd, pcpc, bModifying ? TRUE : pcp->cp_bModifying);
  return 1;
}

ULONG OnCargoDeactivate(void *, CGuiObject *) { return 0; }

ULONG OnCargoTerminate(void *pv, CGuiObject *pgo) {
  CCarrierCargoDeck *pccd = nullptr;
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierPanel *pcp = CargoOf(pv, pgo, pccd, pcpc);
  if (pcp == nullptr) return 0;
  // Deletes the record, and with the last node the deck and then the panel go too, so neither the
  // record nor the panel may be touched after this call.
  pcp->RemoveCargo(pcpc->cpc_hgnNode.Get(), TRUE, TRUE);
  return 1;
}

ULONG OnCargoShow(void *pv, CGuiObject *pgo) {
  CCarrierCargoDeck *pccd = nullptr;
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierPanel *pcp = CargoOf(pv, pgo, pccd, pcpc);
  if (pcp == nullptr) return 0;
  pcp->ShowCargo(pcpc->cpc_hgnNode.Get(), TRUE);
  return 1;
}

ULONG OnCargoHide(void *pv, CGuiObject *pgo) {
  CCarrierCargoDeck *pccd = nullptr;
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierPanel *pcp = CargoOf(pv, pgo, pccd, pcpc);
  if (pcp == nullptr) return 0;
  // The record's visible flag follows the node's own hide and show events through this handler and
  // OnCargoShow, so code elsewhere can hide the node directly and the tab and deck follow.
  pcp->HideCargo(pcpc->cpc_hgnNode.Get(), TRUE);
  return 1;
}

ULONG OnCargoResized(void *pv, CGuiObject *pgo) {
  CCarrierCargoDeck *pccd = nullptr;
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierPanel *pcp = CargoOf(pv, pgo, pccd, pcpc);
  if (pcp == nullptr) return 0;
  Box2l box;
  // Measures the panel, not the cargo node that was resized. A panel box from x 100 to 500 and y
  // 50 to 350 is stored as 400 by 300.
  guiGetNodeAbsoluteBox(box, pcp);
  pcpc->cpc_vSize = {box.x1 - box.x0, box.y1 - box.y0};
  return 1;
}

ULONG OnCargoCaptionChanged(void *pv, CGuiObject *pgo) {
  CCarrierCargoDeck *pccd = nullptr;
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierPanel *pcp = CargoOf(pv, pgo, pccd, pcpc);
  if (pcp == nullptr) return 0;
  ICaptionAugment *pca = guiGetCaptionAugment(pcpc->cpc_hgnNode.Get());
  // Without a caption augment the tab keeps the display name that AddCargo gave it.
  if (pca == nullptr) return 0;
  ITabControl::SetTabCaption(pccd->ccd_ptciHolder, ICaptionAugment::GetCaption(pca).Text(), pcpc->Page());
  return 1;
}

struct CargoHandler {
  const char *ch_strEvent;
  GuiSimpleCallback ch_pf;
};
// AddCargo subscribes and RemoveCargo unsubscribes by walking this same table, so an entry added
// here is covered at both ends.
const CargoHandler g_achCargo[] = {
    {"Event.Activate", &OnCargoActivate},
    {"Message.ActivationAttempt", &OnCargoShowRequest<FALSE>},
    {"Message.PleaseShowNode", &OnCargoShowRequest<TRUE>},
    {"Event.Deactivate", &OnCargoDeactivate},
    {"Event.Terminate", &OnCargoTerminate},
    {"Event.Show", &OnCargoShow},
    {"Event.Hide", &OnCargoHide},
    {"Event.Resized", &OnCargoResized},
    {"Message.CaptionChanged", &OnCargoCaptionChanged},
};

// The deck whose tab control sent the event, and the cargo on its page.
ULONG OnActiveTabChanged(void *pv, CGuiObject *pgo) {
  CCarrierPanel *pcp = static_cast<CCarrierPanel *>(pv);
  // A switch made by the panel itself ends here; only other switches go on to request activation
  // of the node on the new page.
  if (pcp->cp_bModifying) return 1;
  if (CODEGUARD_FAILS(guiIsObjectOfType(pgo, mdGetType<CTabControl>()))) return 0;
  ITabControl *ptci = static_cast<ITabControl *>(guiGetObjectInterface(pgo));
  IGuiNode *pgniPage = ITabControl::GetActivePage(ptci);
  if (pgniPage == nullptr) return 0;
  for (INDEX iDeck = 0; iDeck < pcp->cp_ccpcdDecks.Count(); iDeck++) {
    CCarrierCargoDeck *pccd = pcp->cp_ccpcdDecks[iDeck];
    if (pccd->ccd_ptciHolder != ptci) continue;
    for (INDEX i = 0; i < pccd->ccd_ccpcCargo.Count(); i++) {
      CCarrierPanelCargo *pcpc = pccd->ccd_ccpcCargo[i];
      if (pcpc->Page() != pgniPage) continue;
      CGuiNode *pgn = pcpc->cpc_hgnNode.Get();
      // A node that is already active is not asked again, and one without an activation augment is
      // skipped. The event still counts as handled in both cases.
      if (pgn != nullptr && guiGetActivationAugment(pgn) != nullptr && !CCarrierPanel::IsCargoActive(pgn)) CCarrierPanel::RequestCargoActivation(pgn);
      return 1;
    }
  }
  return 0;
}

// The cargo whose tab item is the object, or null.
CCarrierPanelCargo *CargoOfTabItem(CCarrierPanel *pcp, CGuiObject *pgo) {
  // Records do not store their tab items, so the search asks each tab control for the item of
  // every page and compares the result. Comparing needs the interface pointer, hence the
  // conversion first.
  ITabItemControl *ptici = guiAsTabItemControl(pgo);
  if (ptici == nullptr) return nullptr;
  for (INDEX iDeck = 0; iDeck < pcp->cp_ccpcdDecks.Count(); iDeck++) {
    CCarrierCargoDeck *pccd = pcp->cp_ccpcdDecks[iDeck];
    for (INDEX i = 0; i < pccd->ccd_ccpcCargo.Count(); i++) {
      CCarrierPanelCargo *pcpc = pccd->ccd_ccpcCargo[i];
      if (ITabControl::GetTabItem(pccd->ccd_ptciHolder, pcpc->Page()) == ptici) return pcpc;
    }
  }
  return nullptr;
}

// A left press starts a drag, a right press activates the node so that it is current when its tab
// menu is used. Other mouse events are left unhandled.
ULONG OnTabMouse(void *pv, CGuiObject *pgo, MouseEventType met, Vector2l *) {
  CCarrierPanel *pcp = static_cast<CCarrierPanel *>(pv);
  if (met != MET_LMOUSE_DOWN && met != MET_RMOUSE_DOWN) return 0;
  CCarrierPanelCargo *pcpc = CargoOfTabItem(pcp, pgo);
  CGuiNode *pgn = pcpc != nullptr ? pcpc->cpc_hgnNode.Get() : nullptr;
  if (pgn == nullptr) return 0;
  if (met == MET_RMOUSE_DOWN) {
    CCarrierPanel::RequestCargoActivation(pgn);
    return 1;
  }
  ICarrierAugment *pca = guiGetCarrierAugment(pgn);
  if (pca == nullptr) return 0;
  // The result is not looked at: the press counts as handled even when another mouse capture keeps
  // the drag from starting.
  ICarrierAugment::BeginDrag(pca);
  return 1;
}
}  // namespace

void CCarrierPanel::ScheduleActivateAny(void) {
  // Goes through a scheduled message so that HandleMessage settles the tabs later, once the caller
  // has finished changing decks and records.
  guiScheduleMessage(this, Id("Message.ActivateAnyCargo"), nullptr, SAO_AFTER);
}

// The old flag is restored rather than cleared, so a call made while an outer one has it set to
// TRUE leaves it TRUE for the rest of that outer call.
void CCarrierPanel::ActivateTabOf(CCarrierCargoDeck *pccd, CCarrierPanelCargo *pcpc, BOOL bModifying) {
  const BOOL bWas = cp_bModifying;
  cp_bModifying = bModifying;
  ITabControl::ActivateTab(pccd->ccd_ptciHolder, pcpc->Page());
  cp_bModifying = bWas;
}

// Picks or makes the deck, adds a tab, records where the node came from, moves it onto the tab's
// page and only then subscribes the handlers. The record list and the tabs must end in the same
// order, so both get the same reference and cargo mode.
CCarrierCargoDeck *CCarrierPanel::AddCargo(CGuiNode *pgn, CCarrierCargoDeck *pccd, INDEX iDeckMode,
                                           CGuiNode *pgnReference, INDEX iCargoMode) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // A node is cargo of one deck at most.
  if (CODEGUARD_FAILS(FindDeckOfNode(pgn) == nullptr)) return nullptr;
  CCarrierCargoDeck *pccdTo = nullptr;
  BOOL bNewDeck = FALSE;
  INDEX iNewDeck = -1;
  // Deck mode 2 without a deck falls through to making a new one. A deck of another panel is
  // refused here, but with modes 0 and 1 it merely gives no position and the new deck is appended.
  if (pccd != nullptr && iDeckMode == 2) {
    if (CODEGUARD_FAILS(IsOwnDeck(pccd))) return nullptr;
    pccdTo = pccd;
  } else {
    bNewDeck = TRUE;
    pccdTo = new (mdGetType<CCarrierCargoDeck>()) CCarrierCargoDeck;
    pccdTo->ccd_idIdentifier = IDENT::FromText(guiAppendTimeStamp("Ident.CarrierCargoDeck").Text());
    pccdTo->ccp_pcpiOwner = Interface();
    pccdTo->ccd_ptciHolder = guiCreateTabControl(this, grcFullArea, IDENT(), FALSE);
    // The deck is not in the panel's list yet, so deleting it is all there is to undo.
    if (CODEGUARD_FAILS(pccdTo->ccd_ptciHolder != nullptr)) {
      memDeleteObject(pccdTo);
      return nullptr;
    }
    if (cp_bBarMode) ITabControl::HideTabBar(pccdTo->ccd_ptciHolder);
    guiSubscribeEvent(pccdTo->TabNode(), Id("Event.ActiveTabChanged"), this, &OnActiveTabChanged, DESC);
    // With decks D0, D1, D2 and D1 given, mode 0 inserts at 1 and mode 1 at 2. Without a deck of
    // this panel the new one goes to 3, the end.
    const INDEX iAt = IsOwnDeck(pccd) ? cp_ccpcdDecks.Find(pccd) : -1;
    if (iAt >= 0 && iDeckMode == 0) {
      iNewDeck = iAt;
    } else if (iAt >= 0 && iDeckMode == 1) {
      iNewDeck = iAt + 1;
    } else {
      iNewDeck = cp_ccpcdDecks.Count();
    }
    cp_ccpcdDecks.InsertAt(iNewDeck) = pccdTo;
  }
  // The reference's place.
  INDEX iRef = -1;
  IGuiNode *pgniRefPage = nullptr;
  if (pgnReference != nullptr) {
    // A reference node in another deck is not found here, and a new deck has no cargo, so in both
    // cases the tab and the record are appended.
    CCarrierPanelCargo *pcpcRef = pccdTo->FindCargo(pgnReference);
    if (pcpcRef != nullptr) {
      iRef = pccdTo->ccd_ccpcCargo.Find(pcpcRef);
      pgniRefPage = pcpcRef->Page();
    }
  }
  IGuiNode *pgniPage = ITabControl::AddTab(pccdTo->ccd_ptciHolder, guiGetNodeDisplayName(pgn).Text(),
                                           Id("Control.Holder"), IDENT(), FALSE, pgniRefPage, iCargoMode);
  IHolderControl *phci = guiAsHolderControl(guiGetNode(pgniPage));
  if (CODEGUARD_FAILS(phci != nullptr)) {
    // Only a deck just made for this node is empty, so an existing deck with other cargo survives
    // the failure.
    if (pccdTo->ccd_ccpcCargo.Count() == 0) {
      cp_ccpcdDecks.RemoveOrdered(pccdTo);
      guiTerminateNode(pccdTo->TabNode());
      memDeleteObject(pccdTo);
    }
    return nullptr;
  }
  CGuiNode *pgnItem = guiGetNode(ITabControl::GetTabItem(pccdTo->ccd_ptciHolder, phci));
  if (pgnItem != nullptr) {
    guiSubscribeMouseEvent(pgnItem, Id("Event.Mouse"), this, &OnTabMouse, DESC);
    if (guiGetActionStockAugment(pgn) != nullptr) {
      const IDENT idMenu = Id("Menu.Default");
      IMenuAugment *pma = guiAddMenuAugment(pgnItem, idMenu);
      IMenuAugment::SetAutoSpawn(pma, idMenu);
      IMenuAugment::AddAutoSpawnEvent(pma, 0, MET_RMOUSE_DOWN, idMenu);
      IMenuAugment::AddAutoSpawnEvent(pma, 0, MET_RMOUSE_DOWN2X, idMenu);
      const CActionStockMenuFiller asmf(pgn);
      IMenuAugment::SetMenuFiller(pma, &asmf, idMenu);
    }
  }
  // A node that arrives active gets its tab in front at once, with the flag set so that no further
  // activation is requested. ActivateTabOf cannot do this yet, because it needs the record that is
  // made below.
  if (guiGetActivationAugment(pgn) != nullptr && CCarrierPanel::IsCargoActive(pgn)) {
    const BOOL bWas = cp_bModifying;
    cp_bModifying = TRUE;
    ITabControl::ActivateTab(pccdTo->ccd_ptciHolder, phci);
    cp_bModifying = bWas;
  }
  CCarrierPanelCargo *pcpc = new (mdGetType<CCarrierPanelCargo>()) CCarrierPanelCargo;
  pcpc->cpc_hgnNode = pgn;
  pcpc->cpc_phciHolder = phci;
  // Parent and placement have to be read before the node is moved; afterwards they would be those
  // of the tab page, and RemoveCargo would have nowhere to return it to.
  pcpc->cpc_hgnParent = guiGetNodeParent(pgn);
  pcpc->cpc_rcOldPlacement = guiGetNodePlacement(pgn);
  if (iRef >= 0) {
    // With the reference at index 1, mode 1 inserts at 2 and any other mode at 1, pushing the
    // reference back.
    pccdTo->ccd_ccpcCargo.InsertAt(iCargoMode == 1 ? iRef + 1 : iRef) = pcpc;
  } else {
    pccdTo->ccd_ccpcCargo.Add(pcpc);
  }
  guiSetNodeParent(pgn, guiGetNode(phci));
  guiApplyNodePlacement(pgn, grcFullArea);
  // Comes after the record is in the deck, because CargoOf reports an event from a node that has
  // none.
  for (const CargoHandler &ch : g_achCargo) guiSubscribeEvent(pgn, Id(ch.ch_strEvent), this, ch.ch_pf, DESC);
  if (bNewDeck) {
    RebalanceForAdded(iNewDeck);
    // In an existing deck a count of 1 means that the new node is the only one shown: the tab
    // control was hidden with the rest and must reappear and get its share of the panel.
    LayoutDecks();
  } else if (pccdTo->CountShownCargo() == 1) {
    if (guiIsNodeHiddenSelf(pccdTo->TabNode())) guiShowNode(pccdTo->TabNode());
    LayoutDecks();
  }
  SendCargoMessage(pgn, "Message.NodeAddedToCarrier",
                   CMetaPointer(mdGetType<ICarrierPanel>(), static_cast<CObject *>(Interface())));
  ScheduleActivateAny();
  if (guiIsNodeHiddenSelf(this)) guiShowNode(this);
  // The record starts as visible, so a node that is itself hidden is brought into line here. This
  // has to follow the showing of the panel, which may be hidden again if nothing else in it is
  // shown.
  if (guiIsNodeHiddenSelf(pgn)) HideCargo(pgn, TRUE);
  return pccdTo;
}

void CCarrierPanel::RemoveCargo(CGuiNode *pgn, BOOL bCloseWhenEmpty, BOOL bActivateAny) {
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierCargoDeck *pccd = FindDeckOfNode(pgn, &pcpc);
  if (CODEGUARD_FAILS(pccd != nullptr)) return;
  // Done first so that moving the node back does not reach the panel through its own cargo
  // handlers.
  for (const CargoHandler &ch : g_achCargo) guiUnsubscribeEvent(pgn, Id(ch.ch_strEvent), this, ch.ch_pf);
  CGuiNode *pgnParent = pcpc->cpc_hgnParent.Get();
  // A former parent that has been freed or terminated cannot take the node back, so it is left
  // without a parent.
  if (pgnParent != nullptr && !guiIsNodeTerminated(pgnParent)) {
    guiSetNodeParent(pgn, pgnParent);
  } else {
    guiSetNodeParent(pgn, nullptr);
  }
  if (pcpc->cpc_rcOldPlacement.px0 != nullptr) guiApplyNodePlacement(pgn, pcpc->cpc_rcOldPlacement);
  pccd->ccd_ccpcCargo.RemoveOrdered(pcpc);
  // The node has already left the page, so the page can go without it. The record is still needed
  // here to name the page and is deleted afterwards.
  ITabControl::RemoveTab(pccd->ccd_ptciHolder, pcpc->Page(), FALSE);
  memDeleteObject(pcpc);
  if (pccd->ccd_ccpcCargo.Count() == 0) {
    // The rebalancing needs the deck's index and must therefore run while the deck is still in the
    // list; the layout runs after it has left.
    RebalanceForRemoved(cp_ccpcdDecks.Find(pccd));
    guiTerminateNode(pccd->TabNode());
    cp_ccpcdDecks.RemoveOrdered(pccd);
    memDeleteObject(pccd);
    LayoutDecks();
  } else if (pccd->CountShownCargo() == 0 && !guiIsNodeHiddenSelf(pccd->TabNode())) {
    guiHideNode(pccd->TabNode());
    LayoutDecks();
  }
  // Sent when the record is gone, so a receiver that asks this panel for the node's deck finds
  // none.
  SendCargoMessage(pgn, "Message.NodeRemovedFromCarrier",
                   CMetaPointer(mdGetType<CCarrierPanel>(), static_cast<CObject *>(this)));
  if (bActivateAny) ScheduleActivateAny();
  RemoveIfPresent(cp_cgnLastActive, pgn);
  if (!bCloseWhenEmpty) return;
  if (cp_ccpcdDecks.Count() == 0) {
    // Nothing in this function touches the panel after this call.
    guiTerminateNode(this);
  } else if (!AnyShownCargo() && !guiIsNodeHiddenSelf(this)) {
    guiHideNode(this);
  }
}

void CCarrierPanel::HideCargo(CGuiNode *pgn, BOOL bHidePanel) {
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierCargoDeck *pccd = FindDeckOfNode(pgn, &pcpc);
  if (CODEGUARD_FAILS(pccd != nullptr)) return;
  if (CODEGUARD_FAILS(pcpc->cpc_bVisible)) return;
  // The flag changes before the count is taken, so a count of 0 means this was the deck's last
  // shown node and the whole tab control goes. Hiding a node twice is stopped by the report above.
  pcpc->cpc_bVisible = FALSE;
  if (pccd->CountShownCargo() == 0) {
    if (!guiIsNodeHiddenSelf(pccd->TabNode())) guiHideNode(pccd->TabNode());
    LayoutDecks();
  }
  ITabControl::HideTab(pccd->ccd_ptciHolder, pcpc->Page(), FALSE);
  ScheduleActivateAny();
  if (!bHidePanel) return;
  if (cp_ccpcdDecks.Count() == 0) {
    guiTerminateNode(this);
  } else if (!AnyShownCargo() && !guiIsNodeHiddenSelf(this)) {
    guiHideNode(this);
  }
}

// The mirror of HideCargo. In a deck of three hidden nodes the first one shown makes the count 1
// and brings back the tab control; the second makes it 2 and only adds its tab.
void CCarrierPanel::ShowCargo(CGuiNode *pgn, BOOL bShowPanel) {
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierCargoDeck *pccd = FindDeckOfNode(pgn, &pcpc);
  if (CODEGUARD_FAILS(pccd != nullptr)) return;
  if (CODEGUARD_FAILS(!pcpc->cpc_bVisible)) return;
  pcpc->cpc_bVisible = TRUE;
  if (pccd->CountShownCargo() == 1) {
    if (guiIsNodeHiddenSelf(pccd->TabNode())) guiShowNode(pccd->TabNode());
    LayoutDecks();
  }
  ITabControl::ShowTab(pccd->ccd_ptciHolder, pcpc->Page(), FALSE);
  ScheduleActivateAny();
  if (bShowPanel && guiIsNodeHiddenSelf(this)) guiShowNode(this);
}
