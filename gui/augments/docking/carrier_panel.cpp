/*
 * Registers the carrier panel type and implements the panel-wide half of its behaviour: commands,
 * equipment, size, closing, termination and the static calls that resolve a handle and pass on to
 * the implementation. A service start routine registers the type, and creating a panel then gives
 * it its window, activation group, command router and decorators. All work on cargo goes through
 * the panel's list of decks, each of which owns the records of its nodes but not the nodes
 * themselves. Changes in docking or cargo come back to the panel as messages, which lay the decks
 * out again or settle the active tabs. Termination has to empty the decks first, since it hands
 * every living node back before terminating it.
 */
#include "gui/augments/docking/carrier_panel.h"

#include "core/ident/ident_text.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/state/close_augment.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/docking/dock_source_augment.h"
#include "gui/augments/docking/dock_target_augment.h"
#include "gui/augments/activation/hover_augment.h"
#include "gui/augments/decorators/title_bar_decorator.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/controls/lists/tab_item_control.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/drawing/window_augment.h"

namespace {
constexpr ULONG CARRIER_WINDOW_FLAGS = 0x12;
constexpr INDEX ACTIVE_CARRIER_BOOST = 10000;
constexpr INDEX CARRIER_ROUTER_PRIORITY = 900;
constexpr ULONG KEY_CTRL_PAGE_DOWN = 0x80000089;
constexpr ULONG KEY_CTRL_PAGE_UP = 0x80000088;

IDENT Kind(void) { return Id("Panel.Carrier"); }
IDENT HandlerName(void) { return Id("CommandHandler.CarrierPanel"); }
IDENT ActiveCarrierGroup(void) { return Id("ActivationGroup.ActiveCarrier"); }

CCarrierPanel *Impl(ICarrierPanel *pcpi) { return guiGetTypedImpl<CCarrierPanel>(pcpi); }

// The pointer is cast straight to the panel without a type check, so the commands must be run with
// the implementation object, not with the interface handle. The result of ShowNeighbour becomes
// the command's answer.
ULONG ShowNextCargo(void *pv) {
  CCarrierPanel *pcp = static_cast<CCarrierPanel *>(pv);
  return pcp->ShowNeighbour(+1);
}

ULONG ShowPrevCargo(void *pv) {
  CCarrierPanel *pcp = static_cast<CCarrierPanel *>(pv);
  return pcp->ShowNeighbour(-1);
}

// Runs both as the type's set-up callback and directly from StartCarrierPanel. The early return on
// an existing handler keeps the second of these calls from registering the commands and shortcuts
// twice.
void SetUpCarrierPanelClass(void) {
  if (guiFindCommandHandler(HandlerName()) != nullptr) return;
  CCommandHandler *pch = guiGetCommandHandler(HandlerName());
  guiRegisterCommand(pch, "Command.ShowNextCargoNode", "Show next cargo node", "", &ShowNextCargo, nullptr);
  guiRegisterCommand(pch, "Command.ShowPrevCargoNode", "Show previous cargo node", "", &ShowPrevCargo, nullptr);
  guiRegisterShortcut(pch, "Command.ShowNextCargoNode", "", KEY_CTRL_PAGE_DOWN, CAE_KEYPRESS, nullptr);
  guiRegisterShortcut(pch, "Command.ShowPrevCargoNode", "", KEY_CTRL_PAGE_UP, CAE_KEYPRESS, nullptr);
}

// Replaces a base panel's equipment with the carrier's.
void BeginCarrierPanelCreation(IDENT, IGuiObject *pgoi) {
  // The order matters inside the activation part: the group is added first, because the boost and
  // the hierarchy setting that follow both refer to it by name.
  CGuiNode *pgn = guiGetNode(pgoi);
  IWindowAugment *pwa = guiAddWindowAugment(pgn);
  IWindowAugment::CreateWindow(pwa, CARRIER_WINDOW_FLAGS, "Carrier", TRUE);
  IWindowAugment::CreateCanvas(pwa);
  IActivationAugment *paa = guiAddActivationAugment(pgn);
  IActivationAugment::AddGroup(paa, ActiveCarrierGroup(), TRUE);
  IActivationAugment::SetPriorityBoost(paa, ActiveCarrierGroup(), ACTIVE_CARRIER_BOOST);
  IActivationAugment::SetHierarchyOnly(paa, ActiveCarrierGroup(), TRUE);
  // The router is given the handler name that SetUpCarrierPanelClass fills, which ties the two
  // tab-switching shortcuts to a carrier panel.
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(pgn), guiGetGlobalCommandRouter(),
                                   CARRIER_ROUTER_PRIORITY, FALSE, HandlerName(), TRUE);
  guiAddCloseAugment(pgn);
  guiAddHoverAugment(pgn);
  guiAddCaptionAugment(pgn, "Carrier");
  guiCreateBorderDecorator(pgn, Id("Border.Panel"), TRUE, IDENT());
  guiCreateTitleBarDecorator(pgn, Id("Ident.CarrierTitleBar"));
  guiAddCursorAugment(pgn, Id("Cursor.Arrow"));
}

void StartCarrierPanel(void) {
  // The kind builds on "Panel.Base" and supplies two factories, one for the implementation and one
  // for the interface object. Impl and Interface convert between that pair later.
  guiRegisterObjectType(
      Kind(), Id("Panel.Base"), [](void) -> CGuiObject * { return new (mdGetType<CCarrierPanel>()) CCarrierPanel; },
      [](void) -> IGuiObject * { return new (mdGetType<ICarrierPanel>()) ICarrierPanel; },
      &BeginCarrierPanelCreation, nullptr, &SetUpCarrierPanelClass);
  // A command table from an earlier run of the GUI is gone.
  SetUpCarrierPanelClass();
}

}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcCarrierPanel, "CarrierPanel", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartCarrierPanel,
            nullptr)

CCarrierCargoDeck::~CCarrierCargoDeck(void) {
  // Deletes the records only. The nodes are held through handles and have to be handed back by
  // RemoveCargo before the deck goes.
  for (INDEX i = 0; i < ccd_ccpcCargo.Count(); i++) memDeleteObject(ccd_ccpcCargo[i]);
}

// A null argument would match a record whose node has been freed, because such a handle also
// yields null. FindDeckOfNode therefore turns null away before it asks the decks.
CCarrierPanelCargo *CCarrierCargoDeck::FindCargo(CGuiNode *pgn) {
  for (INDEX i = 0; i < ccd_ccpcCargo.Count(); i++) {
    if (ccd_ccpcCargo[i]->cpc_hgnNode.Get() == pgn) return ccd_ccpcCargo[i];
  }
  return nullptr;
}

CGuiNode *CCarrierCargoDeck::TabNode(void) { return guiGetNode(ccd_ptciHolder); }

IGuiNode *CCarrierPanelCargo::Page(void) { return cpc_phciHolder; }

// Counts the visibility flags of the records, not the state of the nodes. ShowCargo and HideCargo
// change the flag first and then compare the count with 1 or 0 to see whether the whole deck has
// just appeared or vanished.
INDEX CCarrierCargoDeck::CountShownCargo(void) {
  INDEX ct = 0;
  for (INDEX i = 0; i < ccd_ccpcCargo.Count(); i++) ct += ccd_ccpcCargo[i]->cpc_bVisible ? 1 : 0;
  return ct;
}

CCarrierPanel::CCarrierPanel(void) {
  cp_ccpcdDecks.SetGrowStep(16);
  cp_cgnLastActive.SetGrowStep(16);
}

CCarrierPanel::~CCarrierPanel(void) {
  // After OnPreTerminate has run the list is empty and this loop does nothing; it frees decks only
  // when the panel is destroyed without that step.
  for (INDEX i = 0; i < cp_ccpcdDecks.Count(); i++) memDeleteObject(cp_ccpcdDecks[i]);
}

BOOL CCarrierPanel::IsCargoActive(CGuiNode *pgn) {
  IActivationAugment *paa = guiGetActivationAugment(pgn);
  return paa != nullptr && IActivationAugment::IsActiveInGroup(paa, IDENT());
}

void CCarrierPanel::RequestCargoActivation(CGuiNode *pgn) {
  IActivationAugment *paa = guiGetActivationAugment(pgn);
  if (paa != nullptr) IActivationAugment::RequestActivation(paa, IDENT());
}

ICarrierPanel *CCarrierPanel::Interface(void) { return static_cast<ICarrierPanel *>(guiGetNodeInterface(this)); }

// The output parameter is written only on success, so callers that read it must either set it to
// null beforehand or test the returned deck first.
CCarrierCargoDeck *CCarrierPanel::FindDeckOfNode(CGuiNode *pgn, CCarrierPanelCargo **ppcpc) {
  if (pgn == nullptr) return nullptr;
  for (INDEX i = 0; i < cp_ccpcdDecks.Count(); i++) {
    CCarrierPanelCargo *pcpc = cp_ccpcdDecks[i]->FindCargo(pgn);
    if (pcpc == nullptr) continue;
    if (ppcpc != nullptr) *ppcpc = pcpc;
    return cp_ccpcdDecks[i];
  }
  return nullptr;
}

BOOL CCarrierPanel::IsOwnDeck(CCarrierCargoDeck *pccd) const { return pccd != nullptr && cp_ccpcdDecks.Find(pccd) >= 0; }

// The dock side counts only while the dock source has a target node. A panel with a target on its
// left side answers GND_VERTICAL; the same panel without a target answers cp_gndAlignent, whatever
// side is set.
GNodeDirection CCarrierPanel::GetDirection(void) {
  CGuiNode *pgnTarget = IDockSourceAugment::GetTargetNode(guiGetDockSourceAugment(this));
  if (pgnTarget == nullptr) return cp_gndAlignent;
  switch (GNodeSide(guiGetNodeDockSide(this))) {
    case GNS_LEFT:
    case GNS_RIGHT: return GND_VERTICAL;
    case GNS_TOP:
    case GNS_BOTTOM: return GND_HORIZONTAL;
  }
  return cp_gndAlignent;
}

BOOL CCarrierPanel::AnyShownCargo(void) {
  for (INDEX i = 0; i < cp_ccpcdDecks.Count(); i++) {
    if (cp_ccpcdDecks[i]->CountShownCargo() > 0) return TRUE;
  }
  return FALSE;
}

// Both values are reduced to true or false before they are compared, so passing 2 while the flag
// is 1 changes nothing and the two states are not blocked a second time. Decks that already exist
// keep their tab bars as they are, because AddCargo reads the flag only when it makes a deck.
void CCarrierPanel::SetBarMode(BOOL bBarMode) {
  if ((bBarMode != FALSE) == (cp_bBarMode != FALSE)) return;
  cp_bBarMode = bBarMode;
  if (bBarMode) {
    guiBlockState(this, Id("NodeState.UseBarModeTitleBar"));
    guiBlockState(this, Id("NodeState.ForbidenBorders"));
  } else {
    guiUnblockState(this, Id("NodeState.UseBarModeTitleBar"));
    guiUnblockState(this, Id("NodeState.ForbidenBorders"));
  }
}

BOOL CCarrierPanel::HandleMessage(IDENT idMessage) {
  if (idMessage == Id("Message.CloseCarrier")) {
    guiCloseNode(this, FALSE);
    guiRestoreActivation(TRUE);
    return TRUE;
  }
  // Docking can turn the direction that GetDirection reports, so the decks need a new layout after
  // either message.
  if (idMessage == Id("Message.NodeDocked") || idMessage == Id("Message.NodeUndocked")) {
    LayoutDecks();
    return TRUE;
  }
  // The answer to ScheduleActivateAny: tabs are settled here, after the change that asked for it,
  // rather than in the middle of adding, hiding or removing cargo.
  if (idMessage == Id("Message.ActivateAnyCargo")) {
    SettleActiveTabs();
    return TRUE;
  }
  return CBasePanel::HandleMessage(idMessage);
}

// Each pass takes the first record or the first empty deck, so the loop always shrinks. With decks
// of two and one nodes, RemoveCargo runs three times and deletes the first deck itself on the
// second pass. The empty-deck branch serves decks whose last record was dropped below because its
// node had been freed.
BOOL CCarrierPanel::OnPreTerminate(void) {
  while (cp_ccpcdDecks.Count() > 0) {
    CCarrierCargoDeck *pccd = cp_ccpcdDecks[0];
    if (pccd->ccd_ccpcCargo.Count() == 0) {
      cp_ccpcdDecks.RemoveAt(0);
      memDeleteObject(pccd);
      continue;
    }
    CGuiNode *pgn = pccd->ccd_ccpcCargo[0]->cpc_hgnNode.Get();
    if (pgn == nullptr) {
      // A freed node's record cannot be handed back: it just goes.
      CCarrierPanelCargo *pcpc = pccd->ccd_ccpcCargo[0];
      pccd->ccd_ccpcCargo.RemoveAt(0);
      memDeleteObject(pcpc);
      continue;
    }
    // The handle is taken before the removal because the removal sends the node a message, and
    // whoever receives it may free the node. The raw pointer must not be used after that call.
    const ULONG hgn = hdlPointerToHandle(pgn);
    // The first FALSE keeps RemoveCargo from terminating or hiding this panel while it is already
    // terminating; the second keeps it from scheduling a message to it. RemoveCargo also drops the
    // cargo handlers, so terminating the node below does not come back to OnCargoTerminate.
    RemoveCargo(pgn, FALSE, FALSE);
    CGuiNode *pgnLeft = static_cast<CGuiNode *>(hdlHandleToPointer(hgn));
    if (pgnLeft != nullptr && !guiIsNodeTerminated(pgnLeft)) guiTerminateNode(pgnLeft);
  }
  return TRUE;
}

// Takes the largest width and the largest height separately over the shown cargo of all decks,
// without adding decks together. Nodes wanting 300 by 200 and 250 by 400 give 300 by 400; with
// nothing shown the answer stays -1 by -1.
void CCarrierPanel::GetDesiredSize(Vector2l &vOut) {
  vOut = {-1, -1};
  for (INDEX iDeck = 0; iDeck < cp_ccpcdDecks.Count(); iDeck++) {
    CCarrierCargoDeck *pccd = cp_ccpcdDecks[iDeck];
    for (INDEX i = 0; i < pccd->ccd_ccpcCargo.Count(); i++) {
      CGuiNode *pgn = pccd->ccd_ccpcCargo[i]->cpc_hgnNode.Get();
      if (!pccd->ccd_ccpcCargo[i]->cpc_bVisible || pgn == nullptr) continue;
      Vector2l v;
      guiGetNodeDesiredSize(v, pgn);
      if (v.x > vOut.x) vOut.x = v.x;
      if (v.y > vOut.y) vOut.y = v.y;
    }
  }
}

// TRUE means that something refused to close. One refusal does not stop the loop: the remaining
// nodes are still asked, last deck and last tab first.
BOOL CCarrierPanel::OnClose(void) {
  BOOL bStays = FALSE;
  // By weak handle: closing one cargo may take others out.
  CStaticStackArray<ULONG> ahgn;
  for (INDEX iDeck = cp_ccpcdDecks.Count() - 1; iDeck >= 0; iDeck--) {
    CCarrierCargoDeck *pccd = cp_ccpcdDecks[iDeck];
    for (INDEX i = pccd->ccd_ccpcCargo.Count() - 1; i >= 0; i--) {
      ahgn.Push(hdlPointerToHandle(pccd->ccd_ccpcCargo[i]->cpc_hgnNode.Get()));
    }
  }
  for (INDEX i = 0; i < ahgn.Count(); i++) {
    CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(ahgn[i]));
    if (pgn == nullptr || guiIsNodeTerminated(pgn)) continue;
    // Activity is tested when the node's turn comes, not when the list was made, so closings
    // earlier in the loop can influence the answer.
    if (guiIsStateBlocked(pgn, Id("NodeState.CloseOnlyIfActive")) && !CCarrierPanel::IsCargoActive(pgn)) {
      bStays = TRUE;
      continue;
    }
    if (guiCloseNode(pgn, FALSE)) bStays = TRUE;
  }
  return bStays;
}

// CODEGUARD_FAILS is true when its condition does not hold, so each of these static calls returns
// its neutral answer before the implementation is touched.
CCarrierCargoDeck *ICarrierPanel::AddCargo(ICarrierPanel *pcpi, CGuiNode *pgn, CCarrierCargoDeck *pccd,
                                           INDEX iDeckMode, CGuiNode *pgnReference, INDEX iCargoMode) {
  CCarrierPanel *pcp = Impl(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return nullptr;
  return pcp->AddCargo(pgn, pccd, iDeckMode, pgnReference, iCargoMode);
}

void ICarrierPanel::RemoveCargo(ICarrierPanel *pcpi, CGuiNode *pgn, BOOL bCloseWhenEmpty) {
  CCarrierPanel *pcp = Impl(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return;
  // Removal through the handle always schedules the settling of tabs. OnPreTerminate calls the
  // implementation directly because it needs FALSE there.
  pcp->RemoveCargo(pgn, bCloseWhenEmpty, TRUE);
}

void ICarrierPanel::SetBarMode(ICarrierPanel *pcpi, BOOL bBarMode) {
  CCarrierPanel *pcp = Impl(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return;
  pcp->SetBarMode(bBarMode);
}

INDEX ICarrierPanel::GetDeckCount(ICarrierPanel *pcpi) {
  CCarrierPanel *pcp = Impl(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return 0;
  return pcp->cp_ccpcdDecks.Count();
}

CCarrierCargoDeck *ICarrierPanel::GetDeck(ICarrierPanel *pcpi, INDEX iDeck) {
  CCarrierPanel *pcp = Impl(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(iDeck >= 0 && iDeck < pcp->cp_ccpcdDecks.Count())) return nullptr;
  return pcp->cp_ccpcdDecks[iDeck];
}

INDEX ICarrierPanel::GetDeckIndexOfNode(ICarrierPanel *pcpi, CGuiNode *pgn) {
  CCarrierPanel *pcp = Impl(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return -1;
  CCarrierCargoDeck *pccd = pcp->FindDeckOfNode(pgn);
  // A node that the panel does not carry gives -1 without a report, unlike a bad handle, which
  // gives -1 with one.
  return pccd != nullptr ? pcp->cp_ccpcdDecks.Find(pccd) : -1;
}

GNodeDirection ICarrierPanel::GetDirection(ICarrierPanel *pcpi) {
  CCarrierPanel *pcp = Impl(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return GND_HORIZONTAL;
  return pcp->GetDirection();
}

BOOL ICarrierPanel::CanReceiveCargo(ICarrierPanel *pcpi) {
  CCarrierPanel *pcp = Impl(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return FALSE;
  return !pcp->cp_bBarMode;
}

BOOL ICarrierPanel::CanReleaseCargo(ICarrierPanel *pcpi) {
  CCarrierPanel *pcp = Impl(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return FALSE;
  return !pcp->cp_bBarMode;
}

ICarrierPanel *guiCreateCarrierPanel(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier) {
  return guiCreateNodeOfKind<ICarrierPanel>(pgnParent, Kind(), [&](ICarrierPanel *pcpi, CGuiNode *pgn) {
    guiSetNodeIdentifier(pgn, idIdentifier);
    guiApplyNodePlacement(pgn, rcPlacement);
    IBasePanel::SetCaption(pcpi, "Carrier panel");
  });
}

ICarrierPanel *guiFindCarrierPanel(CGuiNode *pgn, IDENT idIdentifier, ULONG ulFlags) {
  CGuiNode *pgnFound = guiFindChild(pgn, idIdentifier, ulFlags);
  return pgnFound != nullptr ? guiAsCarrierPanel(pgnFound) : nullptr;
}

// The class is checked on the node's interface object before the cast, so a node of another class
// quietly gives null and callers can use this as a test.
ICarrierPanel *guiAsCarrierPanel(CGuiNode *pgn) {
  if (pgn == nullptr) return nullptr;
  IGuiNode *pgni = guiGetNodeInterface(pgn);
  return guiIsObjectOfType(pgni, mdGetType<ICarrierPanel>()) ? static_cast<ICarrierPanel *>(pgni) : nullptr;
}

// Accepts either half of the pair. Event handlers receive the implementation object, which has to
// be exchanged for its interface before it can be compared with what GetTabItem returns.
ITabItemControl *guiAsTabItemControl(CObject *pobj) {
  if (pobj == nullptr) return nullptr;
  if (guiIsObjectOfType(pobj, mdGetType<ITabItemControl>())) return static_cast<ITabItemControl *>(pobj);
  if (!guiIsObjectOfType(pobj, mdGetType<CTabItemControl>())) return nullptr;
  return static_cast<ITabItemControl *>(guiGetObjectInterface(static_cast<CGuiObject *>(pobj)));
}

IHolderControl *guiAsHolderControl(CGuiNode *pgn) {
  if (pgn == nullptr) return nullptr;
  IGuiNode *pgni = guiGetNodeInterface(pgn);
  return guiIsObjectOfType(pgni, mdGetType<IHolderControl>()) ? static_cast<IHolderControl *>(pgni) : nullptr;
}

ICarrierPanel *guiGetDeckOwner(CCarrierCargoDeck *pccd) {
  if (CODEGUARD_FAILS(pccd != nullptr)) return nullptr;
  return pccd->ccp_pcpiOwner;
}

INDEX guiGetDeckCargoCount(CCarrierCargoDeck *pccd) {
  if (CODEGUARD_FAILS(pccd != nullptr)) return 0;
  return pccd->ccd_ccpcCargo.Count();
}

CGuiNode *guiGetCargoNode(CCarrierCargoDeck *pccd, INDEX iCargo) {
  if (CODEGUARD_FAILS(pccd != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(iCargo >= 0 && iCargo < pccd->ccd_ccpcCargo.Count())) return nullptr;
  // Can be null even for a valid index, when the node has been freed but its record is still in
  // the deck.
  return pccd->ccd_ccpcCargo[iCargo]->cpc_hgnNode.Get();
}

// The handles to the node and to its former parent are declared as members but marked as not
// saved. The tab page, the old placement and the lists of decks and cargo are not declared here at
// all.
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ICarrierPanel, IBasePanel, 1)
  MD_END_CLASS()
  MD_CLASS(CCarrierPanelCargo, CObject, 1)
    MD_MEMBER(BOOL, cpc_bVisible, 1, 0)
    MD_MEMBER(Handle<CGuiNode>, cpc_hgnNode, 2, SMF_DONTSAVE)
    MD_MEMBER(Handle<CGuiNode>, cpc_hgnParent, 3, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CCarrierCargoDeck, CObject, 1)
    MD_MEMBER(IDENT, ccd_idIdentifier, 1, 0)
    MD_MEMBER(FLOAT, ccd_fSizeWeight, 2, 0)
    MD_MEMBER(FLOAT, ccd_fSizeWeightN, 3, 0)
  MD_END_CLASS()
  MD_CLASS(CCarrierPanel, CBasePanel, 1)
    MD_MEMBER(BOOL, cp_bBarMode, 1, 0)
    MD_MEMBER(BOOL, cp_bModifying, 2, 0)
    MD_MEMBER(GNodeDirection, cp_gndAlignent, 3, 0)
  MD_END_CLASS()
}
