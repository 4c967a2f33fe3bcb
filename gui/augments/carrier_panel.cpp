/*
 * Shows nodes as tabs in one or more decks that lie side by side along one direction, with
 * draggable bars between the shown decks. Events of the cargo nodes, tab controls and bars arrive
 * at the free handlers below, which call the panel's methods. Changes to the set of shown decks or
 * to their weights end in LayoutDecks, which turns weights into placements. The choice of active
 * tabs is put off to a scheduled message and made in SettleActiveTabs. The flag cp_bModifying
 * tells OnActiveTabChanged whether a tab switch may also request activation.
 */
#include "gui/augments/carrier_panel.h"

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/action_stock_augment.h"
#include "gui/augments/action_stock_menu_filler.h"
#include "gui/augments/activation_augment.h"
#include "gui/augments/activation_requests.h"
#include "gui/augments/carrier_augment.h"
#include "gui/augments/base_decorator.h"
#include "gui/augments/blocker_augment.h"
#include "gui/augments/border_decorator.h"
#include "gui/augments/caption_augment.h"
#include "gui/augments/close_augment.h"
#include "gui/augments/command_router_augment.h"
#include "gui/augments/dock_source_augment.h"
#include "gui/augments/dock_target_augment.h"
#include "gui/augments/extender_node.h"
#include "gui/augments/hover_augment.h"
#include "gui/augments/menu_augment.h"
#include "gui/augments/title_bar_decorator.h"
#include "gui/controls/holder_control.h"
#include "gui/controls/tab_control.h"
#include "gui/controls/tab_item_control.h"
#include "gui/core/command_handler.h"
#include "gui/core/command_router.h"
#include "gui/core/cursor_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/node_functions.h"
#include "gui/core/node_layout.h"
#include "gui/core/scheduled_actions.h"
#include "gui/core/window_augment.h"

namespace {
const char *const DESC = "Desc.CarrierPanel";
constexpr ULONG CARRIER_WINDOW_FLAGS = 0x12;
constexpr INDEX ACTIVE_CARRIER_BOOST = 10000;
constexpr INDEX CARRIER_ROUTER_PRIORITY = 900;
// The bar between two decks: the first deck ends this far before the
// boundary, the bar covers it, and the next deck begins as far after it.
constexpr SLONG BAR_SIZE = 2;
constexpr ULONG KEY_CTRL_PAGE_DOWN = 0x80000089;
constexpr ULONG KEY_CTRL_PAGE_UP = 0x80000088;

IDENT Id(const char *str) { return IDENT::FromText(str); }
IDENT Kind(void) { return Id("Panel.Carrier"); }
IDENT HandlerName(void) { return Id("CommandHandler.CarrierPanel"); }
IDENT ActiveCarrierGroup(void) { return Id("ActivationGroup.ActiveCarrier"); }

// The start weights of the two decks beside the boundary being dragged;
// this value means no drag runs.
constexpr FLOAT WEIGHT_UNSET = -3.0e38f;
// A single static instance serves all carrier panels, so one boundary is dragged at a time. The
// first OnValueExtended of a drag fills it and OnExtensionComplete clears it.
struct BoundaryDrag {
  FLOAT bd_fStartWeight0 = WEIGHT_UNSET;
  FLOAT bd_fStartWeight1 = WEIGHT_UNSET;
};
BoundaryDrag &Drag(void) {
  static BoundaryDrag bd;
  return bd;
}

// Pushes once to gain a slot, then shifts the tail up by one from the end: inserting x at 1 into
// a, b, c gives a, x, b, c. The index may equal the old count, which appends.
template <class T> void InsertAt(CDynamicContainer<T> &c, INDEX iAt, T *pt) {
  c.Push(pt);
  for (INDEX i = c.Count() - 1; i > iAt; i--) c[i] = c[i - 1];
  c[iAt] = pt;
}

template <class T> void RemoveIfPresent(CDynamicContainer<T> &c, T *pt) {
  const INDEX i = c.Find(pt);
  if (i >= 0) c.RemoveAt(i);
}

CCarrierPanel *Impl(ICarrierPanel *pcpi) { return guiGetTypedImpl<CCarrierPanel>(pcpi); }

BOOL IsActive(CGuiNode *pgn) {
  IActivationAugment *paa = guiGetActivationAugment(pgn);
  return paa != nullptr && IActivationAugment::IsActiveInGroup(paa, IDENT());
}

// A node without an activation augment is passed over silently. Callers that must know whether the
// request went out, such as ShowNeighbour, test for the augment themselves.
void RequestActivation(CGuiNode *pgn) {
  IActivationAugment *paa = guiGetActivationAugment(pgn);
  if (paa != nullptr) IActivationAugment::RequestActivation(paa, IDENT());
}

CGuiNode *TabNode(CCarrierCargoDeck *pccd) { return guiGetNode(pccd->ccd_ptciHolder); }
// The holder control around a cargo node is itself the tab's page, so a page obtained from the tab
// control is matched to its cargo by comparing pointers.
IGuiNode *PageOf(CCarrierPanelCargo *pcpc) { return pcpc->cpc_phciHolder; }

// Sends the node the message with the node and the panel reference.
void SendCargoMessage(CGuiNode *pgn, const char *strMessage, const CMetaPointer &mpPanel) {
  // The frame opened here carries both arguments to the receiver; it is closed only after the
  // send, so that they can still be read there.
  guiPushArguments();
  guiPushArgumentPointer(CMetaPointer(mdGetType<CGuiNode>(), static_cast<CObject *>(pgn)));
  guiPushArgumentPointer(mpPanel);
  guiSendMessage(pgn, Id(strMessage));
  guiPopArguments();
}

// The panel and the node's deck and cargo for a cargo handler; a node that
// is not cargo of the panel is a report and null.
CCarrierPanel *CargoOf(void *pvPanel, CGuiObject *pgo, CCarrierCargoDeck *&pccd, CCarrierPanelCargo *&pcpc) {
  // The void pointer is the panel that was given as subscriber, and the object is the node that
  // sent the event. An object that is no node leaves the deck null and so ends in the same report
  // as a foreign node.
  CCarrierPanel *pcp = static_cast<CCarrierPanel *>(pvPanel);
  CGuiNode *pgn = guiIsObjectOfType(pgo, mdGetType<CGuiNode>()) ? static_cast<CGuiNode *>(pgo) : nullptr;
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
  // Taking the node out before adding it keeps the list free of duplicates and puts the latest
  // activated cargo last. SettleActiveTabs walks the list from that end.
  RemoveIfPresent(pcp->cp_cgnLastActive, pgn);
  pcp->cp_cgnLastActive.Add(pgn);
  return 1;
}

template <BOOL bModifying> ULONG OnCargoShowRequest(void *pv, CGuiObject *pgo) {
  CCarrierCargoDeck *pccd = nullptr;
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierPanel *pcp = CargoOf(pv, pgo, pccd, pcpc);
  if (pcp == nullptr) return 0;
  // ShowCargo reports a cargo that is shown already, hence the test. Showing comes first so that
  // the tab exists on the bar before it is activated.
  if (!pcpc->cpc_bVisible) pcp->ShowCargo(pcpc->cpc_hgnNode.Get(), TRUE);
  // A request to show the node switches the tab with the flag set, so no activation follows. An
  // activation attempt keeps the current flag, and if that is clear, OnActiveTabChanged may go on
  // to request activation.
  pcp->ActivateTabOf(pccd, pcpc, bModifying ? TRUE : pcp->cp_bModifying);
  return 1;
}

// Losing activation changes neither the tab nor the last-active list: the cargo stays in front of
// its deck and can be picked again later.
ULONG OnCargoDeactivate(void *, CGuiObject *) { return 0; }

ULONG OnCargoTerminate(void *pv, CGuiObject *pgo) {
  CCarrierCargoDeck *pccd = nullptr;
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierPanel *pcp = CargoOf(pv, pgo, pccd, pcpc);
  if (pcp == nullptr) return 0;
  // The first TRUE lets the panel terminate or hide itself when this was its last or last shown
  // cargo; the second schedules a new choice of active tabs.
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
  pcp->HideCargo(pcpc->cpc_hgnNode.Get(), TRUE);
  return 1;
}

ULONG OnCargoResized(void *pv, CGuiObject *pgo) {
  CCarrierCargoDeck *pccd = nullptr;
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierPanel *pcp = CargoOf(pv, pgo, pccd, pcpc);
  if (pcp == nullptr) return 0;
  Box2l box;
  guiGetNodeAbsoluteBox(box, pcp);
  // The size kept for the cargo is the absolute extent of the panel, not that of the cargo node.
  pcpc->cpc_vSize = {box.x1 - box.x0, box.y1 - box.y0};
  return 1;
}

ULONG OnCargoCaptionChanged(void *pv, CGuiObject *pgo) {
  CCarrierCargoDeck *pccd = nullptr;
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierPanel *pcp = CargoOf(pv, pgo, pccd, pcpc);
  if (pcp == nullptr) return 0;
  ICaptionAugment *pca = guiGetCaptionAugment(pcpc->cpc_hgnNode.Get());
  if (pca == nullptr) return 0;
  ITabControl::SetTabCaption(pccd->ccd_ptciHolder, ICaptionAugment::GetCaption(pca).Text(), PageOf(pcpc));
  return 1;
}

struct CargoHandler {
  const char *ch_strEvent;
  GuiSimpleCallback ch_pf;
};
// AddCargo subscribes from this table and RemoveCargo unsubscribes from it, so an event added here
// is taken off again without further code.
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
  // Tab switches made by the panel itself under this flag end here. Without the test, merely
  // bringing a tab to the front would pull activation to its cargo.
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
      if (PageOf(pcpc) != pgniPage) continue;
      CGuiNode *pgn = pcpc->cpc_hgnNode.Get();
      // An active node is not asked for again, which stops the circle of activation switching the
      // tab and the tab requesting activation.
      if (pgn != nullptr && guiGetActivationAugment(pgn) != nullptr && !IsActive(pgn)) RequestActivation(pgn);
      return 1;
    }
  }
  return 0;
}

// The cargo whose tab item is the object, or null.
CCarrierPanelCargo *CargoOfTabItem(CCarrierPanel *pcp, CGuiObject *pgo) {
  // The cargo record keeps no pointer to its tab item, so the tab control is asked for the item of
  // one page after another until one matches.
  ITabItemControl *ptici = guiAsTabItemControl(pgo);
  if (ptici == nullptr) return nullptr;
  for (INDEX iDeck = 0; iDeck < pcp->cp_ccpcdDecks.Count(); iDeck++) {
    CCarrierCargoDeck *pccd = pcp->cp_ccpcdDecks[iDeck];
    for (INDEX i = 0; i < pccd->ccd_ccpcCargo.Count(); i++) {
      CCarrierPanelCargo *pcpc = pccd->ccd_ccpcCargo[i];
      if (ITabControl::GetTabItem(pccd->ccd_ptciHolder, PageOf(pcpc)) == ptici) return pcpc;
    }
  }
  return nullptr;
}

ULONG OnTabMouse(void *pv, CGuiObject *pgo, MouseEventType met, Vector2l *) {
  CCarrierPanel *pcp = static_cast<CCarrierPanel *>(pv);
  if (met != MET_LMOUSE_DOWN && met != MET_RMOUSE_DOWN) return 0;
  CCarrierPanelCargo *pcpc = CargoOfTabItem(pcp, pgo);
  CGuiNode *pgn = pcpc != nullptr ? pcpc->cpc_hgnNode.Get() : nullptr;
  if (pgn == nullptr) return 0;
  // A right press activates the cargo before anything else; the menu that AddCargo hangs on the
  // tab item spawns on the same kind of press. A left press starts a drag and needs a carrier
  // augment on the cargo node.
  if (met == MET_RMOUSE_DOWN) {
    RequestActivation(pgn);
    return 1;
  }
  ICarrierAugment *pca = guiGetCarrierAugment(pgn);
  if (pca == nullptr) return 0;
  ICarrierAugment::BeginDrag(pca);
  return 1;
}

ULONG OnValueExtended(void *pv, CGuiObject *pgo) {
  CCarrierPanel *pcp = static_cast<CCarrierPanel *>(pv);
  const INDEX iTotal = guiGetArgumentIndex(1);
  if (CODEGUARD_FAILS(guiArgumentsOk())) return 0;
  if (CODEGUARD_FAILS(guiIsObjectOfType(pgo, mdGetType<CExtenderNode>()))) return 0;
  IExtenderNode *peni = static_cast<IExtenderNode *>(guiGetObjectInterface(pgo));
  CDynamicContainer<CCarrierCargoDeck> &cDecks = pcp->cp_ccpcdDecks;
  INDEX iDeck = -1;
  // The bar belongs to the deck before it. Its partner is the next deck that shows something, so
  // hidden decks in between are skipped and keep their weights.
  for (INDEX i = 0; i < cDecks.Count(); i++) {
    if (cDecks[i]->ccd_peniExtender == peni) iDeck = i;
  }
  INDEX iNext = -1;
  for (INDEX i = iDeck + 1; iDeck >= 0 && i < cDecks.Count() && iNext < 0; i++) {
    if (cDecks[i]->CountShownCargo() > 0) iNext = i;
  }
  if (CODEGUARD_FAILS(iDeck >= 0 && iNext >= 0)) return 0;
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, pcp);
  const SLONG slExtent = pcp->GetDirection() == GND_VERTICAL ? boxClient.y1 - boxClient.y0 : boxClient.x1 - boxClient.x0;
  // Over no extent a pixel is no share of anything.
  if (slExtent <= 0) return 1;
  // The sum covers the shown decks alone because LayoutDecks divides by that same sum; with
  // another divisor the boundary would not keep up with the pointer.
  FLOAT fSum = 0.0f;
  for (INDEX i = 0; i < cDecks.Count(); i++) {
    if (cDecks[i]->CountShownCargo() > 0) fSum += cDecks[i]->ccd_fSizeWeight;
  }
  BoundaryDrag &bd = Drag();
  // Start weights are taken once per drag. Later events apply their total to these and not to the
  // weights already changed, so the movement does not pile up.
  if (bd.bd_fStartWeight0 == WEIGHT_UNSET || bd.bd_fStartWeight1 == WEIGHT_UNSET) {
    bd.bd_fStartWeight0 = cDecks[iDeck]->ccd_fSizeWeight;
    bd.bd_fStartWeight1 = cDecks[iNext]->ccd_fSizeWeight;
  }
  // Turns pixels into weight. With an extent of 400, a sum of 1 and both weights at 0.5, a total
  // of 100 shifts 0.25 and gives 0.75 and 0.25. A total of 300 would shift 0.75, is held at 0.5,
  // and gives 1 and 0. The two weights keep their joint sum, so other decks do not move.
  FLOAT fShift = FLOAT(iTotal) / FLOAT(slExtent) * fSum;
  // Neither deck's weight goes below nothing.
  if (fShift < -bd.bd_fStartWeight0) fShift = -bd.bd_fStartWeight0;
  if (fShift > bd.bd_fStartWeight1) fShift = bd.bd_fStartWeight1;
  cDecks[iDeck]->ccd_fSizeWeight = bd.bd_fStartWeight0 + fShift;
  cDecks[iNext]->ccd_fSizeWeight = bd.bd_fStartWeight1 - fShift;
  pcp->LayoutDecks();
  return 1;
}

ULONG OnExtensionComplete(void *, CGuiObject *) {
  // Back to the unset values, so that the next drag takes fresh start weights instead of going on
  // from those of this one.
  Drag() = BoundaryDrag();
  return 1;
}

ULONG ShowNextCargo(void *pv) {
  CCarrierPanel *pcp = static_cast<CCarrierPanel *>(pv);
  return pcp->ShowNeighbour(+1);
}

ULONG ShowPrevCargo(void *pv) {
  CCarrierPanel *pcp = static_cast<CCarrierPanel *>(pv);
  return pcp->ShowNeighbour(-1);
}

void SetUpCarrierPanelClass(void) {
  // Runs both as the type's class set-up and directly from StartCarrierPanel; an existing handler
  // means the commands are registered, and they are not added twice.
  if (guiFindCommandHandler(HandlerName()) != nullptr) return;
  CCommandHandler *pch = guiGetCommandHandler(HandlerName());
  guiRegisterCommand(pch, "Command.ShowNextCargoNode", "Show next cargo node", "", &ShowNextCargo, nullptr);
  guiRegisterCommand(pch, "Command.ShowPrevCargoNode", "Show previous cargo node", "", &ShowPrevCargo, nullptr);
  guiRegisterShortcut(pch, "Command.ShowNextCargoNode", "", KEY_CTRL_PAGE_DOWN, CAE_KEYPRESS, nullptr);
  guiRegisterShortcut(pch, "Command.ShowPrevCargoNode", "", KEY_CTRL_PAGE_UP, CAE_KEYPRESS, nullptr);
}

// Replaces a base panel's equipment with the carrier's.
void BeginCarrierPanelCreation(IDENT, IGuiObject *pgoi) {
  CGuiNode *pgn = guiGetNode(pgoi);
  IWindowAugment *pwa = guiAddWindowAugment(pgn);
  IWindowAugment::CreateWindow(pwa, CARRIER_WINDOW_FLAGS, "Carrier", TRUE);
  IWindowAugment::CreateCanvas(pwa);
  IActivationAugment *paa = guiAddActivationAugment(pgn);
  IActivationAugment::AddGroup(paa, ActiveCarrierGroup(), TRUE);
  IActivationAugment::SetPriorityBoost(paa, ActiveCarrierGroup(), ACTIVE_CARRIER_BOOST);
  IActivationAugment::SetHierarchyOnly(paa, ActiveCarrierGroup(), TRUE);
  // The router refers to the command handler by name, so this name has to be the one under which
  // SetUpCarrierPanelClass registers the commands and shortcuts.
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
  // The static drag state outlives a stop of the service, so a drag cut short in an earlier run is
  // forgotten here.
  Drag() = BoundaryDrag();
  guiRegisterObjectType(
      Kind(), Id("Panel.Base"), [](void) -> CGuiObject * { return new (mdGetType<CCarrierPanel>()) CCarrierPanel; },
      [](void) -> IGuiObject * { return new (mdGetType<ICarrierPanel>()) ICarrierPanel; },
      &BeginCarrierPanelCreation, nullptr, &SetUpCarrierPanelClass);
  // A command table from an earlier run of the GUI is gone.
  SetUpCarrierPanelClass();
}

// The deck's tab control and extender are placed along the layout.
CGNodeRect Span(GNodeDirection gnd, const CGNodeCoord &gncStart, const CGNodeCoord &gncEnd) {
  // Vertical means that decks follow one another from top to bottom: start and end become the y
  // coordinates and the deck takes the full width. Otherwise they become the x coordinates and it
  // takes the full height.
  if (gnd == GND_VERTICAL) return CGNodeRect(CGNCFixed(0), gncStart, CGNCGlued(0), gncEnd);
  return CGNodeRect(gncStart, CGNCFixed(0), gncEnd, CGNCGlued(0));
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcCarrierPanel, "CarrierPanel", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartCarrierPanel,
            nullptr)

CCarrierCargoDeck::~CCarrierCargoDeck(void) {
  // A deck owns its cargo records but not the nodes, which the records hold by handle. Deleting a
  // deck therefore leaves the nodes alone; RemoveCargo is what hands them back.
  for (INDEX i = 0; i < ccd_ccpcCargo.Count(); i++) memDeleteObject(ccd_ccpcCargo[i]);
}

// A record whose node has been freed yields null, so a null argument could match it. Callers rule
// out null first.
CCarrierPanelCargo *CCarrierCargoDeck::FindCargo(CGuiNode *pgn) {
  for (INDEX i = 0; i < ccd_ccpcCargo.Count(); i++) {
    if (ccd_ccpcCargo[i]->cpc_hgnNode.Get() == pgn) return ccd_ccpcCargo[i];
  }
  return nullptr;
}

// Counts the flags in the records and does not ask the tab control. A deck with a count of zero is
// left out of the layout but keeps its place in the list.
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
  // OnPreTerminate empties the list, so this frees decks only when the panel goes without having
  // passed through it.
  for (INDEX i = 0; i < cp_ccpcdDecks.Count(); i++) memDeleteObject(cp_ccpcdDecks[i]);
}

ICarrierPanel *CCarrierPanel::Interface(void) { return static_cast<ICarrierPanel *>(guiGetNodeInterface(this)); }

// The cargo output is written only on success; callers set it to null beforehand. The first match
// is enough, since AddCargo refuses a node that is cargo already.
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

// While docked, the side decides: left or right stacks the decks vertically, top or bottom sets
// them out horizontally. Undocked, the panel's own setting holds. The answer is worked out anew on
// each call, so docking changes must be followed by LayoutDecks.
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

void CCarrierPanel::ScheduleActivateAny(void) {
  // HandleMessage turns this message into SettleActiveTabs. Deferring it keeps tabs from being
  // activated in the middle of an add, hide or removal.
  guiScheduleMessage(this, Id("Message.ActivateAnyCargo"), nullptr, SAO_AFTER);
}

// The tab control's change event reads the flag during the switch: TRUE changes the tab alone,
// FALSE lets activation follow. The old value is put back, so a call inside another modification
// does not end that one early.
void CCarrierPanel::ActivateTabOf(CCarrierCargoDeck *pccd, CCarrierPanelCargo *pcpc, BOOL bModifying) {
  const BOOL bWas = cp_bModifying;
  cp_bModifying = bModifying;
  ITabControl::ActivateTab(pccd->ccd_ptciHolder, PageOf(pcpc));
  cp_bModifying = bWas;
}

// Finds or makes the deck, adds a tab page, records where the node came from, moves it into the
// page and then lays out the decks. Returns the deck that took the node, or null after a report.
CCarrierCargoDeck *CCarrierPanel::AddCargo(CGuiNode *pgn, CCarrierCargoDeck *pccd, INDEX iDeckMode,
                                           CGuiNode *pgnReference, INDEX iCargoMode) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // A node is cargo of one deck at most.
  if (CODEGUARD_FAILS(FindDeckOfNode(pgn) == nullptr)) return nullptr;
  CCarrierCargoDeck *pccdTo = nullptr;
  BOOL bNewDeck = FALSE;
  INDEX iNewDeck = -1;
  // Mode 2 with a deck joins that deck, which must belong to this panel. In other cases a new deck
  // is made, also for mode 2 without a deck.
  if (pccd != nullptr && iDeckMode == 2) {
    if (CODEGUARD_FAILS(IsOwnDeck(pccd))) return nullptr;
    pccdTo = pccd;
  } else {
    bNewDeck = TRUE;
    pccdTo = new (mdGetType<CCarrierCargoDeck>()) CCarrierCargoDeck;
    pccdTo->ccd_idIdentifier = IDENT::FromText(guiAppendTimeStamp("Ident.CarrierCargoDeck").Text());
    pccdTo->ccp_pcpiOwner = Interface();
    pccdTo->ccd_ptciHolder = guiCreateTabControl(this, grcFullArea, IDENT(), FALSE);
    // The deck is not in the panel's list yet, so deleting it is all that has to be undone.
    if (CODEGUARD_FAILS(pccdTo->ccd_ptciHolder != nullptr)) {
      memDeleteObject(pccdTo);
      return nullptr;
    }
    if (cp_bBarMode) ITabControl::HideTabBar(pccdTo->ccd_ptciHolder);
    guiSubscribeEvent(TabNode(pccdTo), Id("Event.ActiveTabChanged"), this, &OnActiveTabChanged, DESC);
    // Modes 0 and 1 put the new deck before or after the given one: with two decks and the second
    // one given, the new index is 1 or 2. A null or foreign deck, or another mode, appends it.
    const INDEX iAt = IsOwnDeck(pccd) ? cp_ccpcdDecks.Find(pccd) : -1;
    if (iAt >= 0 && iDeckMode == 0) {
      iNewDeck = iAt;
    } else if (iAt >= 0 && iDeckMode == 1) {
      iNewDeck = iAt + 1;
    } else {
      iNewDeck = cp_ccpcdDecks.Count();
    }
    InsertAt(cp_ccpcdDecks, iNewDeck, pccdTo);
  }
  // The reference's place.
  INDEX iRef = -1;
  IGuiNode *pgniRefPage = nullptr;
  // The reference counts only inside the target deck. In a new deck nothing is found, and the
  // cargo is appended.
  if (pgnReference != nullptr) {
    CCarrierPanelCargo *pcpcRef = pccdTo->FindCargo(pgnReference);
    if (pcpcRef != nullptr) {
      iRef = pccdTo->ccd_ccpcCargo.Find(pcpcRef);
      pgniRefPage = PageOf(pcpcRef);
    }
  }
  IGuiNode *pgniPage = ITabControl::AddTab(pccdTo->ccd_ptciHolder, guiGetNodeDisplayName(pgn).Text(),
                                           Id("Control.Holder"), IDENT(), FALSE, pgniRefPage, iCargoMode);
  IHolderControl *phci = guiAsHolderControl(guiGetNode(pgniPage));
  if (CODEGUARD_FAILS(phci != nullptr)) {
    // An empty deck here is the one made above, since RemoveCargo deletes a deck together with its
    // last cargo. A deck that was joined stays.
    if (pccdTo->ccd_ccpcCargo.Count() == 0) {
      cp_ccpcdDecks.RemoveOrdered(pccdTo);
      guiTerminateNode(TabNode(pccdTo));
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
  // An active node should have its tab in front at once. The flag is set because the node needs no
  // further activation, and ActivateTabOf cannot be used since the cargo record does not exist
  // yet.
  if (guiGetActivationAugment(pgn) != nullptr && IsActive(pgn)) {
    const BOOL bWas = cp_bModifying;
    cp_bModifying = TRUE;
    ITabControl::ActivateTab(pccdTo->ccd_ptciHolder, phci);
    cp_bModifying = bWas;
  }
  CCarrierPanelCargo *pcpc = new (mdGetType<CCarrierPanelCargo>()) CCarrierPanelCargo;
  pcpc->cpc_hgnNode = pgn;
  pcpc->cpc_phciHolder = phci;
  // Parent and placement must be read before the move below, or the record would remember the tab
  // page instead. RemoveCargo gives them back.
  pcpc->cpc_hgnParent = guiGetNodeParent(pgn);
  pcpc->cpc_rcOldPlacement = guiGetNodePlacement(pgn);
  // Mode 1 inserts after the reference, other modes before it: with the reference at 1 the new
  // index is 2 or 1. AddTab got the same reference and mode, so records and tabs are placed by the
  // same rule.
  if (iRef >= 0) {
    InsertAt(pccdTo->ccd_ccpcCargo, iCargoMode == 1 ? iRef + 1 : iRef, pcpc);
  } else {
    pccdTo->ccd_ccpcCargo.Add(pcpc);
  }
  guiSetNodeParent(pgn, guiGetNode(phci));
  guiApplyNodePlacement(pgn, grcFullArea);
  // Subscribing after the move keeps events that the move itself may raise away from the panel's
  // handlers.
  for (const CargoHandler &ch : g_achCargo) guiSubscribeEvent(pgn, Id(ch.ch_strEvent), this, ch.ch_pf, DESC);
  if (bNewDeck) {
    RebalanceForAdded(iNewDeck);
    LayoutDecks();
  } else if (pccdTo->CountShownCargo() == 1) {
    // One shown cargo in a deck that existed before means that the deck had been out of the layout
    // until now, so its tab control and its share of the room come back.
    if (guiIsNodeHiddenSelf(TabNode(pccdTo))) guiShowNode(TabNode(pccdTo));
    LayoutDecks();
  }
  SendCargoMessage(pgn, "Message.NodeAddedToCarrier",
                   CMetaPointer(mdGetType<ICarrierPanel>(), static_cast<CObject *>(Interface())));
  ScheduleActivateAny();
  if (guiIsNodeHiddenSelf(this)) guiShowNode(this);
  // A node that arrives hidden is hidden as cargo last, when its record, tab and layout are in
  // place. This may hide the panel again that was just shown.
  if (guiIsNodeHiddenSelf(pgn)) HideCargo(pgn, TRUE);
  return pccdTo;
}

// Hands the node back to its old parent and placement, then drops its tab and record, and the deck
// as well if that was its last cargo. The panel itself terminates or hides only when the caller
// allows it.
void CCarrierPanel::RemoveCargo(CGuiNode *pgn, BOOL bCloseWhenEmpty, BOOL bActivateAny) {
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierCargoDeck *pccd = FindDeckOfNode(pgn, &pcpc);
  if (CODEGUARD_FAILS(pccd != nullptr)) return;
  // Handlers go first, so that the re-parenting and placement below do not come back to the panel
  // as cargo events.
  for (const CargoHandler &ch : g_achCargo) guiUnsubscribeEvent(pgn, Id(ch.ch_strEvent), this, ch.ch_pf);
  CGuiNode *pgnParent = pcpc->cpc_hgnParent.Get();
  // A parent that has gone or is terminated cannot take the node back; it is then left without
  // one.
  if (pgnParent != nullptr && !guiIsNodeTerminated(pgnParent)) {
    guiSetNodeParent(pgn, pgnParent);
  } else {
    guiSetNodeParent(pgn, nullptr);
  }
  if (pcpc->cpc_rcOldPlacement.px0 != nullptr) guiApplyNodePlacement(pgn, pcpc->cpc_rcOldPlacement);
  // The record leaves the list before its tab goes, so a tab change raised by the removal cannot
  // find this cargo. It is deleted after that, because the page is read from it.
  pccd->ccd_ccpcCargo.RemoveOrdered(pcpc);
  ITabControl::RemoveTab(pccd->ccd_ptciHolder, PageOf(pcpc), FALSE);
  memDeleteObject(pcpc);
  if (pccd->ccd_ccpcCargo.Count() == 0) {
    // Must run while the deck is still in the list: its index and weight are needed to share its
    // room among the others.
    RebalanceForRemoved(cp_ccpcdDecks.Find(pccd));
    guiTerminateNode(TabNode(pccd));
    cp_ccpcdDecks.RemoveOrdered(pccd);
    memDeleteObject(pccd);
    LayoutDecks();
  } else if (pccd->CountShownCargo() == 0 && !guiIsNodeHiddenSelf(TabNode(pccd))) {
    guiHideNode(TabNode(pccd));
    LayoutDecks();
  }
  SendCargoMessage(pgn, "Message.NodeRemovedFromCarrier",
                   CMetaPointer(mdGetType<CCarrierPanel>(), static_cast<CObject *>(this)));
  if (bActivateAny) ScheduleActivateAny();
  // The list holds plain pointers, so a node that is no longer cargo may not stay in it.
  RemoveIfPresent(cp_cgnLastActive, pgn);
  if (!bCloseWhenEmpty) return;
  // Without decks the panel has nothing to come back for and is terminated. With hidden cargo left
  // it is merely hidden, and ShowCargo can bring it back.
  if (cp_ccpcdDecks.Count() == 0) {
    guiTerminateNode(this);
  } else if (!AnyShownCargo() && !guiIsNodeHiddenSelf(this)) {
    guiHideNode(this);
  }
}

// Takes the cargo's tab off the bar but keeps its record, page and place in the deck. Hiding a
// cargo that is hidden already is a report.
void CCarrierPanel::HideCargo(CGuiNode *pgn, BOOL bHidePanel) {
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierCargoDeck *pccd = FindDeckOfNode(pgn, &pcpc);
  if (CODEGUARD_FAILS(pccd != nullptr)) return;
  if (CODEGUARD_FAILS(pcpc->cpc_bVisible)) return;
  // Cleared first, because the count below and LayoutDecks both read the flag.
  pcpc->cpc_bVisible = FALSE;
  if (pccd->CountShownCargo() == 0) {
    if (!guiIsNodeHiddenSelf(TabNode(pccd))) guiHideNode(TabNode(pccd));
    LayoutDecks();
  }
  ITabControl::HideTab(pccd->ccd_ptciHolder, PageOf(pcpc), FALSE);
  ScheduleActivateAny();
  if (!bHidePanel) return;
  if (cp_ccpcdDecks.Count() == 0) {
    guiTerminateNode(this);
  } else if (!AnyShownCargo() && !guiIsNodeHiddenSelf(this)) {
    guiHideNode(this);
  }
}

void CCarrierPanel::ShowCargo(CGuiNode *pgn, BOOL bShowPanel) {
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierCargoDeck *pccd = FindDeckOfNode(pgn, &pcpc);
  if (CODEGUARD_FAILS(pccd != nullptr)) return;
  if (CODEGUARD_FAILS(!pcpc->cpc_bVisible)) return;
  pcpc->cpc_bVisible = TRUE;
  // A count of one after setting the flag means that it was zero before, so the deck returns to
  // the layout; otherwise its placement stands as it is.
  if (pccd->CountShownCargo() == 1) {
    if (guiIsNodeHiddenSelf(TabNode(pccd))) guiShowNode(TabNode(pccd));
    LayoutDecks();
  }
  ITabControl::ShowTab(pccd->ccd_ptciHolder, PageOf(pcpc), FALSE);
  ScheduleActivateAny();
  if (bShowPanel && guiIsNodeHiddenSelf(this)) guiShowNode(this);
}

// Gives the new deck an equal share and takes the same amount from each of the others. Two decks
// at 0.5 become three at a third, each old one losing 1/2 - 1/3 = 1/6. The bars are removed
// because neighbours change; LayoutDecks makes the ones needed.
void CCarrierPanel::RebalanceForAdded(INDEX iDeck) {
  for (INDEX i = 0; i < cp_ccpcdDecks.Count(); i++) {
    CCarrierCargoDeck *pccd = cp_ccpcdDecks[i];
    if (pccd->ccd_peniExtender != nullptr) guiTerminateNode(guiGetNode(pccd->ccd_peniExtender));
    pccd->ccd_peniExtender = nullptr;
  }
  const INDEX ct = cp_ccpcdDecks.Count();
  if (ct <= 0 || iDeck < 0 || iDeck >= ct) return;
  cp_ccpcdDecks[iDeck]->ccd_fSizeWeight = 1.0f / FLOAT(ct);
  // With a single deck the term below would divide by zero.
  if (ct == 1) return;
  const FLOAT fLess = 1.0f / FLOAT(ct - 1) - 1.0f / FLOAT(ct);
  for (INDEX i = 0; i < ct; i++) {
    if (i == iDeck) continue;
    // No deck's weight goes below nothing.
    FLOAT &f = cp_ccpcdDecks[i]->ccd_fSizeWeight;
    f = f - fLess > 0.0f ? f - fLess : 0.0f;
  }
}

// Splits the leaving deck's weight evenly among the rest: when 0.5 goes from 0.5, 0.3 and 0.2, the
// others become 0.55 and 0.45. The deck must still be in the list; its own weight is left as it
// was.
void CCarrierPanel::RebalanceForRemoved(INDEX iDeck) {
  for (INDEX i = 0; i < cp_ccpcdDecks.Count(); i++) {
    CCarrierCargoDeck *pccd = cp_ccpcdDecks[i];
    if (pccd->ccd_peniExtender != nullptr) guiTerminateNode(guiGetNode(pccd->ccd_peniExtender));
    pccd->ccd_peniExtender = nullptr;
  }
  const INDEX ct = cp_ccpcdDecks.Count();
  if (ct <= 1 || iDeck < 0 || iDeck >= ct) return;
  const FLOAT fShare = cp_ccpcdDecks[iDeck]->ccd_fSizeWeight / FLOAT(ct - 1);
  for (INDEX i = 0; i < ct; i++) {
    if (i == iDeck) continue;
    FLOAT &f = cp_ccpcdDecks[i]->ccd_fSizeWeight;
    f = f + fShare > 0.0f ? f + fShare : 0.0f;
  }
}

// Brings bars and placements in line with the shown decks, the weights and the direction. It can
// be called again after any change to these; bars still needed are kept.
void CCarrierPanel::LayoutDecks(void) {
  const GNodeDirection gnd = GetDirection();
  CDynamicContainer<CCarrierCargoDeck> apccdShown;
  FLOAT fSum = 0.0f;
  for (INDEX i = 0; i < cp_ccpcdDecks.Count(); i++) {
    if (cp_ccpcdDecks[i]->CountShownCargo() == 0) continue;
    apccdShown.Push(cp_ccpcdDecks[i]);
    fSum += cp_ccpcdDecks[i]->ccd_fSizeWeight;
  }
  const INDEX ctShown = apccdShown.Count();
  // Shares of nothing cannot be divided: the shown decks start again from
  // equal shares.
  if (ctShown > 0 && !(fSum > 0.0f)) {
    for (INDEX i = 0; i < ctShown; i++) apccdShown[i]->ccd_fSizeWeight = 1.0f / FLOAT(ctShown);
    fSum = 1.0f;
  }
  // The share used for the layout is kept apart from the weight. With weights 0.5, 0.25 and 0.25
  // and the first deck hidden, the other two get a half each, yet their weights stay, so the first
  // gets its half back when shown.
  for (INDEX i = 0; i < ctShown; i++) apccdShown[i]->ccd_fSizeWeightN = apccdShown[i]->ccd_fSizeWeight / fSum;
  for (INDEX i = 0; i < cp_ccpcdDecks.Count(); i++) {
    CCarrierCargoDeck *pccd = cp_ccpcdDecks[i];
    const INDEX iShown = apccdShown.Find(pccd);
    // A bar belongs to the deck before the boundary, so the last shown deck and hidden decks have
    // none.
    const BOOL bNeedsBar = ctShown > 1 && iShown >= 0 && iShown < ctShown - 1;
    if (!bNeedsBar && pccd->ccd_peniExtender != nullptr) {
      guiTerminateNode(guiGetNode(pccd->ccd_peniExtender));
      pccd->ccd_peniExtender = nullptr;
    } else if (bNeedsBar && pccd->ccd_peniExtender == nullptr) {
      IExtenderNode *peni = guiCreateExtenderNode(this, CGNodeRect::FromFixed(0, 0, 1, 1), gnd, IDENT());
      // Without a bar the deck is still placed, and the next layout tries to make one again.
      if (peni == nullptr) continue;
      IExtenderNode::SetInvisible(peni, TRUE);
      guiSubscribeEvent(guiGetNode(peni), Id("Message.ValueExtended"), this, &OnValueExtended, DESC);
      guiSubscribeEvent(guiGetNode(peni), Id("Message.ExtensionComplete"), this, &OnExtensionComplete, DESC);
      pccd->ccd_peniExtender = peni;
    }
  }
  FLOAT fRunning = 0.0f;
  for (INDEX i = 0; i < ctShown; i++) {
    CCarrierCargoDeck *pccd = apccdShown[i];
    // Boundaries are running sums of the shares. With shares 0.25 and 0.75 over 400 pixels the
    // boundary lies at 100: the first deck ends at 98 and the second begins at 102.
    const FLOAT fEnd = fRunning + pccd->ccd_fSizeWeightN;
    const BOOL bLast = i == ctShown - 1;
    if (pccd->ccd_peniExtender != nullptr) {
      const CGNCTarget gncBarEnd(nullptr, gnd == GND_VERTICAL ? GNS_TOP : GNS_LEFT, BAR_SIZE);
      guiApplyNodePlacement(guiGetNode(pccd->ccd_peniExtender),
                            Span(gnd, CGNCRatio(fEnd, -BAR_SIZE, GNCM_LOGICAL), gncBarEnd));
      // A bar kept from an earlier layout may have been made for the other direction, as after
      // docking to another side.
      IExtenderNode::SetDirection(pccd->ccd_peniExtender, gnd);
    }
    CGNodeRect rc;
    // The outer edges are tied to the panel's own edges and not to ratios, so rounding in the
    // running sum leaves no strip at the end.
    if (i == 0 && bLast) {
      rc = Span(gnd, CGNCFixed(0), CGNCGlued(0));
    } else if (i == 0) {
      rc = Span(gnd, CGNCFixed(0), CGNCRatio(fEnd, -BAR_SIZE, GNCM_LOGICAL));
    } else if (bLast) {
      rc = Span(gnd, CGNCRatio(fRunning, BAR_SIZE, GNCM_LOGICAL), CGNCGlued(0));
    } else {
      rc = Span(gnd, CGNCRatio(fRunning, BAR_SIZE, GNCM_LOGICAL), CGNCRatio(fEnd, -BAR_SIZE, GNCM_LOGICAL));
    }
    guiApplyNodePlacement(TabNode(pccd), rc);
    fRunning = fEnd;
  }
  guiInvalidateNodeLayout(this);
}

// Sees that decks with shown cargo have an active tab and that at most one cargo is asked to take
// activation, and that only while the panel itself is active. Decks are settled first by what they
// show now, then by the last-active list, then by the tab control's own choice.
void CCarrierPanel::SettleActiveTabs(void) {
  BOOL bClaimed = FALSE;
  const INDEX ctDecks = cp_ccpcdDecks.Count();
  CStaticStackArray<BOOL> abSettled;
  for (INDEX iDeck = 0; iDeck < ctDecks; iDeck++) {
    CCarrierCargoDeck *pccd = cp_ccpcdDecks[iDeck];
    IGuiNode *pgniPage = ITabControl::GetActivePage(pccd->ccd_ptciHolder);
    // Indexed like the deck list, so the order of the decks must hold for the whole method.
    abSettled.Push(pgniPage != nullptr);
    if (pgniPage == nullptr) continue;
    for (INDEX i = 0; i < pccd->ccd_ccpcCargo.Count(); i++) {
      CCarrierPanelCargo *pcpc = pccd->ccd_ccpcCargo[i];
      if (PageOf(pcpc) == pgniPage && IsActive(pcpc->cpc_hgnNode.Get())) bClaimed = TRUE;
    }
  }
  const BOOL bPanelActive = IsActive(this);
  // From the latest activated cargo back, so a deck without an active tab gets the one used last.
  // In an active panel with two such decks, the first one settled may take activation, and the
  // second only shows its tab because the claim is then set.
  for (INDEX iLast = cp_cgnLastActive.Count() - 1; iLast >= 0; iLast--) {
    CCarrierPanelCargo *pcpc = nullptr;
    CCarrierCargoDeck *pccd = FindDeckOfNode(cp_cgnLastActive[iLast], &pcpc);
    if (pccd == nullptr) continue;
    const INDEX iDeck = cp_ccpcdDecks.Find(pccd);
    if (abSettled[iDeck] || !pcpc->cpc_bVisible) continue;
    ActivateTabOf(pccd, pcpc, bClaimed || !bPanelActive);
    abSettled[iDeck] = TRUE;
    bClaimed = TRUE;
  }
  for (INDEX iDeck = 0; iDeck < ctDecks; iDeck++) {
    CCarrierCargoDeck *pccd = cp_ccpcdDecks[iDeck];
    if (pccd->CountShownCargo() == 0) continue;
    IGuiNode *pgniPage = ITabControl::GetActivePage(pccd->ccd_ptciHolder);
    if (pgniPage == nullptr) {
      const BOOL bWas = cp_bModifying;
      // An inactive panel sets the flag too; otherwise settling its tabs would draw activation
      // away from where it is.
      cp_bModifying = bClaimed || !bPanelActive;
      ITabControl::EnsureActiveTab(pccd->ccd_ptciHolder);
      cp_bModifying = bWas;
      bClaimed = TRUE;
      continue;
    }
    for (INDEX i = 0; i < pccd->ccd_ccpcCargo.Count(); i++) {
      CGuiNode *pgn = pccd->ccd_ccpcCargo[i]->cpc_hgnNode.Get();
      if (PageOf(pccd->ccd_ccpcCargo[i]) != pgniPage || pgn == nullptr) continue;
      // The deck has had its tab in front all along, so no tab change will lead to activation; it
      // is requested directly.
      if (!IsActive(pgn) && !bClaimed && bPanelActive) {
        RequestActivation(pgn);
        bClaimed = TRUE;
      }
    }
  }
}

// Steps from the active cargo to the next or previous shown one in the same deck, round the ends.
// Returns FALSE when no cargo of the panel is active.
BOOL CCarrierPanel::ShowNeighbour(INDEX iDirection) {
  CCarrierCargoDeck *pccd = nullptr;
  CGuiNode *pgnActive = nullptr;
  for (INDEX iDeck = 0; iDeck < cp_ccpcdDecks.Count() && pgnActive == nullptr; iDeck++) {
    CCarrierCargoDeck *pccdAt = cp_ccpcdDecks[iDeck];
    for (INDEX i = 0; i < pccdAt->ccd_ccpcCargo.Count() && pgnActive == nullptr; i++) {
      CGuiNode *pgn = pccdAt->ccd_ccpcCargo[i]->cpc_hgnNode.Get();
      if (pgn != nullptr && IsActive(pgn)) {
        pgnActive = pgn;
        pccd = pccdAt;
      }
    }
  }
  if (pgnActive == nullptr) return FALSE;
  CStaticStackArray<CGuiNode *> apgnShown;
  INDEX iPlace = -1;
  for (INDEX i = 0; i < pccd->ccd_ccpcCargo.Count(); i++) {
    if (!pccd->ccd_ccpcCargo[i]->cpc_bVisible) continue;
    CGuiNode *pgn = pccd->ccd_ccpcCargo[i]->cpc_hgnNode.Get();
    if (pgn == pgnActive) iPlace = apgnShown.Count();
    apgnShown.Push(pgn);
  }
  if (CODEGUARD_FAILS(iPlace >= 0)) return FALSE;
  const INDEX ct = apgnShown.Count();
  for (INDEX t = 1; t <= ct; t++) {
    // The remainder of a negative number is negative in C++, hence the added count: from place 0
    // of 3, one step back is -1, then 2. The last try comes round to the active node itself.
    const INDEX iCandidate = ((iPlace + t * iDirection) % ct + ct) % ct;
    CGuiNode *pgn = apgnShown[iCandidate];
    if (pgn != nullptr && guiGetActivationAugment(pgn) != nullptr) {
      RequestActivation(pgn);
      return TRUE;
    }
  }
  return FALSE;
}

void CCarrierPanel::SetBarMode(BOOL bBarMode) {
  // Compared as truth values, so 1 and 2 count as the same mode. Leaving early keeps the block and
  // unblock calls below in pairs.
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
  if (idMessage == Id("Message.NodeDocked") || idMessage == Id("Message.NodeUndocked")) {
    // Docking can change the direction that GetDirection reports, so the decks are placed anew.
    LayoutDecks();
    return TRUE;
  }
  if (idMessage == Id("Message.ActivateAnyCargo")) {
    SettleActiveTabs();
    return TRUE;
  }
  return CBasePanel::HandleMessage(idMessage);
}

BOOL CCarrierPanel::OnPreTerminate(void) {
  // Works on the first deck until none is left; each turn takes away a deck or a cargo record, so
  // the loop ends.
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
    // RemoveCargo sends a message whose receivers may free the node, so it is looked up again by
    // handle. The two FALSE arguments keep the removal from terminating the panel again or
    // scheduling activation for it.
    const ULONG hgn = hdlPointerToHandle(pgn);
    RemoveCargo(pgn, FALSE, FALSE);
    CGuiNode *pgnLeft = static_cast<CGuiNode *>(hdlHandleToPointer(hgn));
    // Removal has just given the node back to its old parent; it is terminated here so that cargo
    // ends with its panel.
    if (pgnLeft != nullptr && !guiIsNodeTerminated(pgnLeft)) guiTerminateNode(pgnLeft);
  }
  return TRUE;
}

// Takes the largest width and the largest height separately over all shown cargo: 300 by 100 and
// 200 by 150 give 300 by 150. Decks are not added up, and with nothing shown the result stays -1,
// -1.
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
    // A cargo marked this way is passed over unless active, and then counts as a reason for the
    // panel to stay.
    if (guiIsStateBlocked(pgn, Id("NodeState.CloseOnlyIfActive")) && !IsActive(pgn)) {
      bStays = TRUE;
      continue;
    }
    // TRUE from the close is taken to mean that the node remains, which is also what this method
    // reports for the panel.
    if (guiCloseNode(pgn, FALSE)) bStays = TRUE;
  }
  return bStays;
}

CCarrierCargoDeck *ICarrierPanel::AddCargo(ICarrierPanel *pcpi, CGuiNode *pgn, CCarrierCargoDeck *pccd,
                                           INDEX iDeckMode, CGuiNode *pgnReference, INDEX iCargoMode) {
  CCarrierPanel *pcp = Impl(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return nullptr;
  return pcp->AddCargo(pgn, pccd, iDeckMode, pgnReference, iCargoMode);
}

void ICarrierPanel::RemoveCargo(ICarrierPanel *pcpi, CGuiNode *pgn, BOOL bCloseWhenEmpty) {
  CCarrierPanel *pcp = Impl(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return;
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

// A node that is no cargo here gives -1 without a report; a handle that is no carrier panel gives
// -1 with one.
INDEX ICarrierPanel::GetDeckIndexOfNode(ICarrierPanel *pcpi, CGuiNode *pgn) {
  CCarrierPanel *pcp = Impl(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return -1;
  CCarrierCargoDeck *pccd = pcp->FindDeckOfNode(pgn);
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
  // Bar mode fixes the contents: cargo is neither received nor released in it. AddCargo and
  // RemoveCargo do not test this, so it is for callers to ask.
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
  // A child found under the identifier that is not a carrier panel also gives null.
  return pgnFound != nullptr ? guiAsCarrierPanel(pgnFound) : nullptr;
}

ICarrierPanel *guiAsCarrierPanel(CGuiNode *pgn) {
  if (pgn == nullptr) return nullptr;
  IGuiNode *pgni = guiGetNodeInterface(pgn);
  return guiIsObjectOfType(pgni, mdGetType<ICarrierPanel>()) ? static_cast<ICarrierPanel *>(pgni) : nullptr;
}

ITabItemControl *guiAsTabItemControl(CObject *pobj) {
  if (pobj == nullptr) return nullptr;
  // Takes either half of the pair: a handle is returned as it is, an implementation is exchanged
  // for its handle.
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
  // May be null for a valid index, when the node was freed while its record remained.
  return pccd->ccd_ccpcCargo[iCargo]->cpc_hgnNode.Get();
}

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
