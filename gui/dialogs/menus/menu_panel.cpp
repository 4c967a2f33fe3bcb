/*
 * Runs popup menus: a panel stacks its controls in rows, opens at most one sub-menu beside a
 * spawner and closes it again. Controls report selection, spawning and completion by messages, and
 * the panel's subscriptions turn these into weak handles for the highlighted control, the opened
 * spawner and the sub-menu. The first panel opened becomes the root, and the mouse, keyboard and
 * command regulators exist as long as it does. A panel has to be created, then filled, then
 * opened, because opening measures the controls. Termination runs down the chain, so a panel
 * closes its sub-menu before it goes itself.
 */
#include "gui/dialogs/menus/menu_panel.h"

#include <algorithm>
#include <cstring>

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/commands/accelerator_augment.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/layout/direction_augment.h"
#include "gui/augments/activation/hover_augment.h"
#include "gui/augments/activation/master_augment.h"
#include "gui/augments/decorators/scroll_decorator.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/core/input/command_router.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/window_augment.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_regulators.h"
#include "platform/window/window.h"

namespace {
const char *const DESC = "Desc.MenuPanel";
// A borderless popup; the window augment takes the visible bit itself.
constexpr ULONG MENU_WINDOW_FLAGS = WCF_POPUP | WCF_VISIBLE;
constexpr INDEX MENU_ROUTER_PRIORITY = 3000;
// Above the default node priority, and each sub-menu above its opener.
constexpr SLONG MENU_PRIORITY = 150000;
// Three nested menus get the priorities 150000, 150010 and 150020.
constexpr SLONG SUB_MENU_PRIORITY_STEP = 10;
// A control without a preference gets this row.
constexpr SLONG DEFAULT_ROW_WIDTH = 120;
constexpr SLONG DEFAULT_ROW_HEIGHT = 17;
// Where a sub-menu sits before it is opened beside its spawner.
constexpr SLONG SUB_MENU_FIRST_WIDTH = 100;
// Masters and parents form no cycles, but a walk never trusts that.
constexpr INDEX MAX_WALK_DEPTH = 64;

// The identifiers are matched by their text, so a spelling changed here no longer meets the
// senders and receivers that use the same text elsewhere.
struct PanelIdents {
  IDENT pi_idKind = IDENT::FromStaticText("Panel.Menu");
  IDENT pi_idBorder = IDENT::FromStaticText("Border.MenuPanel");
  IDENT pi_idHandler = IDENT::FromStaticText("CommandHandler.MenuPanel");
  IDENT pi_idActiveMenu = IDENT::FromStaticText("ActivationGroup.ActiveMenu");
  IDENT pi_idDefaultGroup = IDENT::FromStaticText("SelectionGroup.Default");
  IDENT pi_idOpenedGroup = IDENT::FromStaticText("SelectionGroup.OpenedMenuItem");
  IDENT pi_idSelected = IDENT::FromStaticText("Message.NodeSelected");
  IDENT pi_idDeselected = IDENT::FromStaticText("Message.NodeDeselected");
  IDENT pi_idGoal = IDENT::FromStaticText("Message.GoalAchieved");
  IDENT pi_idSpawn = IDENT::FromStaticText("Message.SpawnSubMenu");
  IDENT pi_idTerminate = IDENT::FromStaticText("Event.Terminate");
  IDENT pi_idActivate = IDENT::FromStaticText("Event.Activate");
  IDENT pi_idHierarchy = IDENT::FromStaticText("Message.ColapseMenuHierarchy");
  IDENT pi_idDestroyRequest = IDENT::FromStaticText("Message.DestroyMenuRequest");
  IDENT pi_idCollapseRequest = IDENT::FromStaticText("Message.ColapseMenuRequest");
};

// Built at the first call, so the identifiers do not depend on the order in which static objects
// of different source files are initialized.
const PanelIdents &Idents(void) {
  static const PanelIdents pi;
  return pi;
}

// The GUI's menu state: the root menu and, while it exists, the regulators.
struct MenuState {
  ULONG ms_hmpRoot = 0;  // weak handle of the root panel's implementation
  CMenuMouseRegulator *ms_pmmr = nullptr;
  CMenuKeyboardRegulator *ms_pmkr = nullptr;
  CMenuCommandRegulator *ms_pmcr = nullptr;
};

MenuState &State(void) {
  static MenuState ms;
  return ms;
}

CMenuPanel *PanelOf(IMenuPanel *pmpi) { return guiGetTypedImpl<CMenuPanel>(pmpi); }

// The type is checked before the cast, so a handle that does not lead to a node gives null.
// Callers read that null as "no such control".
CGuiNode *NodeOf(ULONG hgn) {
  CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(hgn));
  if (!guiIsObjectOfType(pobj, mdGetType<CGuiNode>())) return nullptr;
  return static_cast<CGuiNode *>(pobj);
}

// Zero stands for "none" in every handle field of the panel, and a null pointer maps to it.
ULONG HandleOf(CObject *pobj) { return pobj != nullptr ? hdlPointerToHandle(pobj) : 0; }

// Overwrites the three pointers without looking at them, so it may run only when no regulators are
// installed. guiOpenMenuPanel ensures this by calling it only where it has just found no root
// menu.
void InstallRegulators(void) {
  MenuState &ms = State();
  ms.ms_pmmr = new (mdGetType<CMenuMouseRegulator>()) CMenuMouseRegulator;
  ms.ms_pmkr = new (mdGetType<CMenuKeyboardRegulator>()) CMenuKeyboardRegulator;
  ms.ms_pmcr = new (mdGetType<CMenuCommandRegulator>()) CMenuCommandRegulator;
  IEventController::AddRegulator(guiGetMouseController(), ms.ms_pmmr, MENU_REGULATOR_PRIORITY, FALSE);
  IEventController::AddRegulator(guiGetKeyboardController(), ms.ms_pmkr, MENU_REGULATOR_PRIORITY, FALSE);
  IEventController::AddRegulator(guiGetCommandController(), ms.ms_pmcr, MENU_REGULATOR_PRIORITY, FALSE);
}

template <class R> void RemoveRegulator(IEventController *piec, R *&pr) {
  if (pr == nullptr) return;
  R *prGone = pr;
  // The shared pointer is cleared before the removal, so a nested call finds null and cannot
  // delete the regulator a second time.
  pr = nullptr;
  // A scope pushed over the menus (a modal run) may hold it below the top.
  if (piec != nullptr) IEventController::RemoveRegulatorFromAnyScope(piec, prGone);
  // The object is deleted even when its controller is already gone, since the menu state owns it.
  memDeleteObject(prGone);
}

void RemoveRegulators(void) {
  MenuState &ms = State();
  RemoveRegulator(guiGetMouseController(), ms.ms_pmmr);
  RemoveRegulator(guiGetKeyboardController(), ms.ms_pmkr);
  RemoveRegulator(guiGetCommandController(), ms.ms_pmcr);
}

// The nearest menu panel enclosing the node: its parent, its master, then
// the parent's chain and the master's chain.
CMenuPanel *EnclosingPanel(CGuiNode *pgn, INDEX iDepth) {
  // A sub-menu is a sibling of its opener, not a child, so the opener is usually found through the
  // master. The master is the spawner, which is no panel, but the spawner's parent is: the search
  // succeeds at depth 1. Beyond depth 64 the walk gives up with null.
  if (pgn == nullptr || iDepth > MAX_WALK_DEPTH) return nullptr;
  CGuiNode *pgnParent = guiGetNodeParent(pgn);
  CGuiNode *pgnMaster = guiGetNodeMaster(pgn);
  if (CMenuPanel *pmp = guiAsMenuPanel(pgnParent)) return pmp;
  if (CMenuPanel *pmp = guiAsMenuPanel(pgnMaster)) return pmp;
  if (CMenuPanel *pmp = EnclosingPanel(pgnParent, iDepth + 1)) return pmp;
  return EnclosingPanel(pgnMaster, iDepth + 1);
}

// Only asks for activation within the active-menu group; a panel without the augment is passed
// over.
void RequestPanelActivation(CMenuPanel *pmp) {
  IActivationAugment *paa = guiGetActivationAugment(pmp);
  if (paa != nullptr) IActivationAugment::RequestActivation(paa, Idents().pi_idActiveMenu);
}

// Subscriptions of a panel to its enrolled controls.
ULONG OnControlSelection(void *pvPanel, CGuiObject *pgo, BOOL bSelected) {
  CMenuPanel *pmp = static_cast<CMenuPanel *>(pvPanel);
  CGuiNode *pgnControl = static_cast<CGuiNode *>(pgo);
  // Argument 0 of the message names the selection group. The default group is the highlight, the
  // opened group marks the spawner whose sub-menu is showing, and other groups change neither
  // handle.
  const CString strGroup = guiGetArgumentString(0);
  if (CODEGUARD_FAILS(guiArgumentsOk() && !strGroup.IsEmpty())) return 0;
  const IDENT idGroup = IDENT::FromText(strGroup.Text());
  const PanelIdents &pi = Idents();
  if (bSelected) {
    // Selecting a different control closes the open sub-menu. Say spawner A is open and B gets
    // selected: CloseSubMenu highlights A again and clears its opened mark, then the code below
    // removes the highlight from A and records B.
    if (pmp->SubMenu() != nullptr && pmp->Opened() != pgnControl) pmp->CloseSubMenu(TRUE);
    if (idGroup == pi.pi_idDefaultGroup) {
      CGuiNode *pgnPrevious = pmp->Selected();
      // The old control is deselected while its handle is still recorded, because the deselection
      // branch below insists that the control it hears from is the recorded one.
      if (pgnPrevious != nullptr && pgnPrevious != pgnControl) pmp->SelectItem(nullptr);
      pmp->mp_hgnSelected = HandleOf(pgnControl);
    } else if (idGroup == pi.pi_idOpenedGroup) {
      // Only one spawner can be open. SpawnSubMenu closes the previous sub-menu, and with it the
      // previous mark, before it selects a new one in this group.
      if (CODEGUARD_FAILS(pmp->mp_hgnOpened == 0)) return 0;
      pmp->mp_hgnOpened = HandleOf(pgnControl);
    }
    return 0;
  }
  if (idGroup == pi.pi_idDefaultGroup) {
    // A deselection from a control that is not the recorded one is reported and leaves the handle
    // as it was.
    if (CODEGUARD_FAILS(pmp->Selected() == pgnControl)) return 0;
    pmp->mp_hgnSelected = 0;
  } else if (idGroup == pi.pi_idOpenedGroup) {
    if (CODEGUARD_FAILS(pmp->Opened() == pgnControl)) return 0;
    pmp->mp_hgnOpened = 0;
  }
  return 0;
}

ULONG OnControlSelected(void *pvPanel, CGuiObject *pgo) { return OnControlSelection(pvPanel, pgo, TRUE); }
ULONG OnControlDeselected(void *pvPanel, CGuiObject *pgo) { return OnControlSelection(pvPanel, pgo, FALSE); }

// An item executed, or a check toggled and closing: the whole chain goes.
ULONG OnGoalAchieved(void *pvPanel, CGuiObject *) {
  CMenuPanel *pmp = static_cast<CMenuPanel *>(pvPanel);
  // Firing first lets the outer menus close from the root. If sub-menu S of root R gets here, R's
  // handler closes S and then terminates R, so S is already terminated when the call returns. A
  // root has no opener listening and terminates itself below.
  guiFireEvent(pmp, Idents().pi_idHierarchy);
  if (!guiIsNodeTerminated(pmp)) guiTerminateNode(pmp);
  // Comes last, when the whole chain is closed, so that activation does not return to a menu that
  // is about to go.
  guiRestoreActivation(FALSE);
  return 1;
}

ULONG OnSpawnSubMenu(void *pvPanel, CGuiObject *pgo) {
  return static_cast<CMenuPanel *>(pvPanel)->SpawnSubMenu(static_cast<CGuiNode *>(pgo));
}

// Subscriptions of a panel to its open sub-menu.
ULONG OnSubMenuTerminate(void *pvPanel, CGuiObject *pgo) {
  CMenuPanel *pmp = static_cast<CMenuPanel *>(pvPanel);
  // Reached when a sub-menu ends without CloseSubMenu, which drops this subscription before it
  // terminates the panel.
  if (pmp->SubMenu() == pgo) pmp->mp_hmpiSubMenu = 0;
  return 0;
}

ULONG OnSubMenuRequest(void *pvPanel, CGuiObject *pgo) {
  CMenuPanel *pmp = static_cast<CMenuPanel *>(pvPanel);
  // The request counts only if it comes from the current sub-menu; one from a panel already
  // replaced is reported and refused.
  if (CODEGUARD_FAILS(pgo != nullptr && pmp->SubMenu() == pgo)) return 0;
  pmp->CloseSubMenu(TRUE);
  return 1;
}

// The collapse climbs from the innermost menu to the root.
ULONG OnSubMenuHierarchy(void *pvPanel, CGuiObject *) {
  CMenuPanel *pmp = static_cast<CMenuPanel *>(pvPanel);
  // The panel's own event goes out before anything is closed, so the call nests up to the root and
  // the closing starts there.
  guiFireEvent(pmp, Idents().pi_idHierarchy);
  // With R over S1 over S2, R closes S1, and the termination of S1 closes S2. Back in the handler
  // of S1 nothing is left to do.
  if (guiIsNodeTerminated(pmp)) return 1;
  if (pmp->SubMenu() != nullptr) pmp->CloseSubMenu(FALSE);
  guiTerminateNode(pmp);
  return 1;
}

// These four subscriptions must match the four in UnsubscribeSubMenu. One left behind would still
// call this panel while CloseSubMenu terminates the sub-menu.
void SubscribeSubMenu(CMenuPanel *pmp, CMenuPanel *pmpSub) {
  const PanelIdents &pi = Idents();
  guiSubscribeEvent(pmpSub, pi.pi_idTerminate, pmp, &OnSubMenuTerminate, DESC);
  guiSubscribeEvent(pmpSub, pi.pi_idDestroyRequest, pmp, &OnSubMenuRequest, DESC);
  guiSubscribeEvent(pmpSub, pi.pi_idCollapseRequest, pmp, &OnSubMenuRequest, DESC);
  guiSubscribeEvent(pmpSub, pi.pi_idHierarchy, pmp, &OnSubMenuHierarchy, DESC);
}

void UnsubscribeSubMenu(CMenuPanel *pmp, CMenuPanel *pmpSub) {
  const PanelIdents &pi = Idents();
  guiUnsubscribeEvent(pmpSub, pi.pi_idTerminate, pmp, &OnSubMenuTerminate);
  guiUnsubscribeEvent(pmpSub, pi.pi_idDestroyRequest, pmp, &OnSubMenuRequest);
  guiUnsubscribeEvent(pmpSub, pi.pi_idCollapseRequest, pmp, &OnSubMenuRequest);
  guiUnsubscribeEvent(pmpSub, pi.pi_idHierarchy, pmp, &OnSubMenuHierarchy);
}

// Attaches the parts the other functions look up later: RequestPanelActivation needs the
// activation group added here, and guiCreateMenuPanel sets the master on the master augment.
void BeginPanelCreation(IDENT, IGuiObject *pgoi) {
  CMenuPanel *pmp = guiGetTypedImpl<CMenuPanel>(pgoi);
  if (CODEGUARD_FAILS(pmp != nullptr)) return;
  const PanelIdents &pi = Idents();
  IWindowAugment *pwa = guiAddWindowAugment(pmp);
  IWindowAugment::CreateWindow(pwa, MENU_WINDOW_FLAGS, "Menu", TRUE);
  IWindowAugment::CreateCanvas(pwa);
  IActivationAugment::AddGroup(guiAddActivationAugment(pmp), pi.pi_idActiveMenu, TRUE);
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(pmp), guiGetGlobalCommandRouter(), MENU_ROUTER_PRIORITY,
                                   FALSE, pi.pi_idHandler, TRUE);
  IDirectionAugment::SetDirection(guiAddDirectionAugment(pmp, GND_VERTICAL), GND_VERTICAL);
  guiAddHoverAugment(pmp);
  guiCreateBorderDecorator(pmp, pi.pi_idBorder, FALSE, IDENT());
  guiCreateScrollDecorator(pmp, SB_ONDEMAND, SB_ONDEMAND, IDENT());
  guiAddAcceleratorAugment(pmp);
  guiAddMasterAugment(pmp);
  guiAddCursorAugment(pmp, IDENT::FromText("Cursor.Arrow"));
}

// A raised frame, outer line first.
void RegisterPanelBorder(void) {
  // Runs at each start, so a border that is already registered is kept and gets no second pair of
  // lines.
  if (guiFindBorder(Idents().pi_idBorder) != nullptr) return;
  CGuiBorder *pgb = guiRegisterBorder(Idents().pi_idBorder);
  guiAddBorderLine(pgb, 0xFFD4D0C8u, 0xFFD4D0C8u, 0xFF404040u, 0xFF404040u);
  guiAddBorderLine(pgb, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF808080u, 0xFF808080u);
}

void SetUpPanelClass(void) {
  guiRegisterMenuPanelCommands();
  RegisterPanelBorder();
}

// The command handler goes with every stop of the GUI, the type record
// stays: each start makes what is missing again.
void StartMenuPanel(void) {
  SetUpPanelClass();
  guiRegisterObjectType(
      Idents().pi_idKind, IDENT::FromText("Node.Menu"),
      [](void) -> CGuiObject * { return new (mdGetType<CMenuPanel>()) CMenuPanel; },
      [](void) -> IGuiObject * { return new (mdGetType<IMenuPanel>()) IMenuPanel; }, &BeginPanelCreation, nullptr,
      &SetUpPanelClass);
}

// The regulators need no clean-up here, since they leave with the root panel in OnPreTerminate.
void StopMenuPanel(void) {}

// Shifts the rectangle back into the bounds along the axes named, then
// clamps it into them.
Box2l FitInto(Box2l box, const Box2l &boxBounds, BOOL bSlideX, BOOL bSlideY) {
  // Each value is how far the box sticks out past one edge, or 0. With bounds of 0 to 800, a box
  // from 750 to 900 has slRight 100 and slides to 650 to 800.
  const SLONG slLeft = std::max<SLONG>(0, boxBounds.x0 - box.x0);
  const SLONG slTop = std::max<SLONG>(0, boxBounds.y0 - box.y0);
  const SLONG slRight = std::max<SLONG>(0, box.x1 - boxBounds.x1);
  const SLONG slBottom = std::max<SLONG>(0, box.y1 - boxBounds.y1);
  if (bSlideX) {
    box.x0 += slLeft - slRight;
    box.x1 += slLeft - slRight;
  }
  if (bSlideY) {
    box.y0 += slTop - slBottom;
    box.y1 += slTop - slBottom;
  }
  // Without a slide the clamp cuts the box, so 750 to 900 becomes 750 to 800; PlaceBeside detects
  // a lack of room by this loss. std::clamp requires ordered bounds, x0 not above x1 and y0 not
  // above y1.
  box.x0 = std::clamp(box.x0, boxBounds.x0, boxBounds.x1);
  box.x1 = std::clamp(box.x1, boxBounds.x0, boxBounds.x1);
  box.y0 = std::clamp(box.y0, boxBounds.y0, boxBounds.y1);
  box.y1 = std::clamp(box.y1, boxBounds.y0, boxBounds.y1);
  return box;
}

// The panel's box beside the anchor (parent client coordinates) for a
// panel of W x H within the bounds: on the side when it fits across the
// opening direction, else on the opposite side.
Box2l PlaceBeside(const Box2l &a, GNodeSide gns, SLONG slW, SLONG slH, const Box2l &boxBounds) {
  Box2l boxPrimary = a, boxAlternative = a;
  // TRUE for the left and right sides, where the panel may slide up or down along the anchor. For
  // top and bottom it slides sideways instead.
  BOOL bVerticalSlide = TRUE;
  switch (gns) {
    case GNS_LEFT:
      boxPrimary = {a.x0 - slW, a.y0, a.x0, a.y0 + slH};
      boxAlternative = {a.x1, a.y0, a.x1 + slW, a.y0 + slH};
      break;
    case GNS_TOP:
      boxPrimary = {a.x0, a.y0 - slH, a.x0 + slW, a.y0};
      boxAlternative = {a.x0, a.y1, a.x0 + slW, a.y1 + slH};
      bVerticalSlide = FALSE;
      break;
    case GNS_RIGHT:
      boxPrimary = {a.x1, a.y0, a.x1 + slW, a.y0 + slH};
      boxAlternative = {a.x0 - slW, a.y0, a.x0, a.y0 + slH};
      break;
    case GNS_BOTTOM:
      boxPrimary = {a.x0, a.y1, a.x0 + slW, a.y1 + slH};
      boxAlternative = {a.x0, a.y0 - slH, a.x0 + slW, a.y0};
      bVerticalSlide = FALSE;
      break;
  }
  const Box2l boxFitted = FitInto(boxPrimary, boxBounds, !bVerticalSlide, bVerticalSlide);
  // Only the size across the opening direction decides. With bounds 0 to 800, an anchor from 600
  // to 700 and a panel 150 wide opening right, 700 to 850 is cut to a width of 100, so the panel
  // goes left, to 450 to 600.
  const BOOL bWhole = bVerticalSlide ? boxFitted.x1 - boxFitted.x0 == slW : boxFitted.y1 - boxFitted.y0 == slH;
  if (bWhole) return boxFitted;
  // The last choice may slide along both axes, so where neither side has room the panel covers
  // part of the anchor rather than being cut at the bounds.
  return FitInto(boxAlternative, boxBounds, TRUE, TRUE);
}

// Stacks the controls top to bottom and sizes the panel's client area to
// them, at least as wide as the anchor.
void LayOutControls(CMenuPanel *pmp, SLONG slMinWidth) {
  SLONG slTop = 0;
  SLONG slWidth = slMinWidth;
  for (INDEX i = 0; i < pmp->mp_ahgnControls.Count(); i++) {
    CGuiNode *pgn = pmp->ControlAt(i);
    // A control whose handle no longer leads to a node takes up no row.
    if (pgn == nullptr) continue;
    Vector2l vSize;
    guiGetNodeDesiredSize(vSize, pgn);
    // A desired size of -1 means no preference, and each axis is replaced on its own.
    if (vSize.x == -1) vSize.x = DEFAULT_ROW_WIDTH;
    if (vSize.y == -1) vSize.y = DEFAULT_ROW_HEIGHT;
    // The right edge is glued, not fixed, because the panel's final width is known only after the
    // loop. Rows of 17 and 20 start at 0 and 17 and give a client height of 37.
    guiApplyNodePlacement(pgn, CGNodeRect(CGNCFixed(0), CGNCFixed(slTop), CGNCGlued(0), CGNCFixed(slTop + vSize.y)));
    slTop += vSize.y;
    slWidth = std::max(slWidth, vSize.x);
  }
  // The first sizing still sees the scroll bars of the unsized panel in its
  // decoration; the second, with the content fitting, sizes without them.
  guiSetNodeClientSize(pmp, {slWidth, slTop});
  guiSetNodeClientSize(pmp, {slWidth, slTop});
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMenuPanel, "MenuPanel", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartMenuPanel,
            &StopMenuPanel)

CMenuPanel *guiAsMenuPanel(CGuiNode *pgn) {
  return guiIsObjectOfType(pgn, mdGetType<CMenuPanel>()) ? static_cast<CMenuPanel *>(pgn) : nullptr;
}

CMenuPanel::CMenuPanel(void) { mp_ahgnControls.SetGrowStep(16); }

// These resolve the stored handle at each call, so the result can turn null between two calls when
// the node has gone. ControlAt expects an index below the count of the list.
CGuiNode *CMenuPanel::ControlAt(INDEX i) { return NodeOf(mp_ahgnControls[i]); }
CGuiNode *CMenuPanel::Selected(void) { return NodeOf(mp_hgnSelected); }
CGuiNode *CMenuPanel::Opened(void) { return NodeOf(mp_hgnOpened); }

CMenuPanel *CMenuPanel::SubMenu(void) {
  // This handle belongs to the interface object, while the other fields hold handles of
  // implementation nodes. The cast to IMenuPanel has no type check of its own, so nothing but an
  // IMenuPanel's handle may be stored in mp_hmpiSubMenu.
  return PanelOf(static_cast<IMenuPanel *>(static_cast<CObject *>(hdlHandleToPointer(mp_hmpiSubMenu))));
}

BOOL CMenuPanel::AddMenuControl(CGuiNode *pgnControl) {
  if (CODEGUARD_FAILS(pgnControl != nullptr && guiGetNodeParent(pgnControl) == this)) return FALSE;
  const ULONG hgn = HandleOf(pgnControl);
  for (INDEX i = 0; i < mp_ahgnControls.Count(); i++) {
    // A control listed twice would be subscribed and laid out twice, so a repeated one is reported
    // and refused.
    if (CODEGUARD_FAILS(mp_ahgnControls[i] != hgn)) return FALSE;
  }
  mp_ahgnControls.Push(hgn);
  const PanelIdents &pi = Idents();
  guiSubscribeEvent(pgnControl, pi.pi_idSelected, this, &OnControlSelected, DESC);
  guiSubscribeEvent(pgnControl, pi.pi_idDeselected, this, &OnControlDeselected, DESC);
  guiSubscribeEvent(pgnControl, pi.pi_idGoal, this, &OnGoalAchieved, DESC);
  guiSubscribeEvent(pgnControl, pi.pi_idSpawn, this, &OnSpawnSubMenu, DESC);
  return TRUE;
}

// Works only on the selection augments and never writes mp_hgnSelected; the messages they raise do
// that in OnControlSelection. Null clears the highlight. A control without a selection augment
// also leaves the panel with none.
void CMenuPanel::SelectItem(CGuiNode *pgnControl) {
  CGuiNode *pgnSelected = Selected();
  if (pgnControl == pgnSelected) return;
  const IDENT idGroup = Idents().pi_idDefaultGroup;
  if (pgnSelected != nullptr) {
    ISelectionAugment *psa = guiGetSelectionAugment(pgnSelected);
    if (psa != nullptr && ISelectionAugment::IsSelectedInGroup(psa, idGroup)) {
      ISelectionAugment::DeselectInGroup(psa, idGroup);
    }
  }
  if (pgnControl == nullptr) return;
  ISelectionAugment *psa = guiGetSelectionAugment(pgnControl);
  if (psa != nullptr && !ISelectionAugment::IsSelectedInGroup(psa, idGroup)) {
    ISelectionAugment::SelectInGroup(psa, idGroup);
  }
}

INDEX CMenuPanel::GetItemCount(void) { return mp_ahgnControls.Count(); }

void CMenuPanel::CloseSubMenu(BOOL bRestore) {
  CMenuPanel *pmpSub = SubMenu();
  if (CODEGUARD_FAILS(pmpSub != nullptr)) return;
  // Subscriptions go first and the handle next, so whatever the termination sets off finds no
  // sub-menu here and cannot start a second close.
  UnsubscribeSubMenu(this, pmpSub);
  mp_hmpiSubMenu = 0;
  guiTerminateNode(pmpSub);
  CGuiNode *pgnOpened = Opened();
  if (pgnOpened != nullptr) {
    // The highlight returns to the spawner, so keyboard movement goes on from there.
    if (Selected() != pgnOpened) SelectItem(pgnOpened);
    ISelectionAugment *psa = guiGetSelectionAugment(pgnOpened);
    if (psa != nullptr && ISelectionAugment::IsSelectedInGroup(psa, Idents().pi_idOpenedGroup)) {
      // mp_hgnOpened is not cleared here but by the deselection message, which OnControlSelection
      // receives.
      ISelectionAugment::DeselectInGroup(psa, Idents().pi_idOpenedGroup);
    }
  }
  // Callers pass FALSE when this panel has just been activated, is terminating, or is about to
  // open another sub-menu.
  if (bRestore) RequestPanelActivation(this);
}

ULONG CMenuPanel::SpawnSubMenu(CGuiNode *pgnSpawner) {
  MenuSpawnRequest msr;
  if (!guiReadMenuSpawnRequest(msr)) return 0;
  // A repeated request from the spawner already open is answered with the existing panel, which is
  // neither filled nor placed again.
  if (Opened() == pgnSpawner) {
    CMenuPanel *pmpSub = SubMenu();
    guiPushArgumentPointer(
        CMetaPointer(mdGetType<IMenuPanel>(), pmpSub != nullptr ? guiGetObjectInterface(pmpSub) : nullptr));
    return 1;
  }
  if (SubMenu() != nullptr) CloseSubMenu(TRUE);
  ISelectionAugment *psa = guiGetSelectionAugment(pgnSpawner);
  if (psa != nullptr && !ISelectionAugment::IsSelectedInGroup(psa, Idents().pi_idOpenedGroup)) {
    // The message raised by this call is what records the spawner in mp_hgnOpened.
    ISelectionAugment::SelectInGroup(psa, Idents().pi_idOpenedGroup);
  }
  // The spawner keeps its opened mark, while the highlight is dropped until the sub-menu closes.
  SelectItem(nullptr);
  // The selection calls above run message handlers, so the slot is checked again before a new
  // handle is written over it.
  if (SubMenu() != nullptr) CloseSubMenu(FALSE);
  Box2l boxThis;
  // This box is only a first position to the right of the panel; guiOpenMenuPanel computes the
  // real one from the anchor.
  guiGetNodeAbsoluteBox(boxThis, this);
  IMenuPanel *pmpiSub =
      guiCreateMenuPanel(guiGetNodeParent(this),
                         CGNodeRect::FromFixed(boxThis.x1, boxThis.y0, boxThis.x1 + SUB_MENU_FIRST_WIDTH, boxThis.y1),
                         pgnSpawner, IDENT());
  CMenuPanel *pmpSub = PanelOf(pmpiSub);
  if (pmpSub == nullptr) return 0;
  // Handle and subscriptions must be in place before the request is answered: guiOpenMenuPanel
  // walks the SubMenu links from the root to decide whether the new panel belongs to the open
  // chain.
  mp_hmpiSubMenu = HandleOf(pmpiSub);
  SubscribeSubMenu(this, pmpSub);
  return guiAnswerMenuSpawnRequest(pmpiSub, msr);
}

BOOL CMenuPanel::HandleMessage(IDENT idMessage) {
  if (idMessage == Idents().pi_idActivate) {
    // The user came back to this menu: what it had open below goes.
    if (SubMenu() != nullptr) CloseSubMenu(FALSE);
    return TRUE;
  }
  // Messages other than the activation are left to the base class.
  return CMenuNode::HandleMessage(idMessage);
}

BOOL CMenuPanel::OnPreTerminate(void) {
  // Closing the sub-menu runs this same function there, so a chain is taken down from the
  // innermost panel outwards.
  if (SubMenu() != nullptr) CloseSubMenu(FALSE);
  if (guiGetRootMenu() == this) {
    // Both steps belong together: with the root handle at 0, the next guiOpenMenuPanel sees no
    // root and installs new regulators.
    State().ms_hmpRoot = 0;
    RemoveRegulators();
  }
  CMenuNode::OnPreTerminate();
  return TRUE;
}

void CMenuPanel::ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) {
  guiGetChildrenExtent(vOut, this, boxClient);
}

SLONG CMenuPanel::GetPriority(void) {
  // Asks the enclosing panel for its own priority, so each level adds 10 to the one before. The
  // maximum keeps a sub-menu from falling below the base value.
  CMenuPanel *pmpEnclosing = EnclosingPanel(this, 0);
  if (pmpEnclosing == nullptr) return MENU_PRIORITY;
  return std::max(MENU_PRIORITY, pmpEnclosing->GetPriority() + SUB_MENU_PRIORITY_STEP);
}

void IMenuPanel::SelectNextItem(IMenuPanel *pmp) {
  CMenuPanel *pmpImpl = PanelOf(pmp);
  if (CODEGUARD_FAILS(pmpImpl != nullptr)) return;
  guiGotoNextMenuItem(pmpImpl);
}

void IMenuPanel::SetAllowMasterAccess(IMenuPanel *pmp, BOOL bAllow) {
  CMenuPanel *pmpImpl = PanelOf(pmp);
  if (CODEGUARD_FAILS(pmpImpl != nullptr)) return;
  pmpImpl->mp_bAllowMasterAccess = bAllow;
}

void IMenuPanel::RemoveMenuControl(IMenuPanel *pmp, CGuiNode *pgnControl) {
  CMenuPanel *pmpImpl = PanelOf(pmp);
  if (CODEGUARD_FAILS(pmpImpl != nullptr)) return;
  const ULONG hgn = HandleOf(pgnControl);
  CStaticStackArray<ULONG> &ahgn = pmpImpl->mp_ahgnControls;
  for (INDEX i = 0; i < ahgn.Count(); i++) {
    // A null control has handle 0 and matches no entry, so it ends at the report after the loop,
    // as does a control that is not in the list.
    if (hgn == 0 || ahgn[i] != hgn) continue;
    // The entry leaves the list before the control is terminated, so code run by the termination
    // no longer finds it there. The return is needed because the indices have shifted.
    ahgn.RemoveAt(i);
    guiTerminateNode(pgnControl);
    return;
  }
  (void)CODEGUARD_FAILS(FALSE);
}

void IMenuPanel::GetMenuControls(IMenuPanel *pmp, CStaticStackArray<CGuiNode *> &apgn) {
  CMenuPanel *pmpImpl = PanelOf(pmp);
  if (CODEGUARD_FAILS(pmpImpl != nullptr)) return;
  // Appends to the caller's array without emptying it, and leaves out controls that no longer
  // exist.
  for (INDEX i = 0; i < pmpImpl->mp_ahgnControls.Count(); i++) {
    CGuiNode *pgn = pmpImpl->ControlAt(i);
    if (pgn != nullptr) apgn.Push(pgn);
  }
}

// Creates the panel with its identifier, placement and master, but neither fills nor opens it.
// Until guiOpenMenuPanel runs, it cannot become the root.
IMenuPanel *guiCreateMenuPanel(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, CGuiNode *pgnMaster, IDENT idNode) {
  return guiCreateNodeOfKind<IMenuPanel>(pgnParent, Idents().pi_idKind, [&](IMenuPanel *, CGuiNode *pgn) {
    guiSetNodeIdentifier(pgn, idNode);
    guiApplyNodePlacement(pgn, rcPlacement);
    IMasterAugment::SetMaster(guiGetMasterAugment(pgn), pgnMaster);
  });
}

// The type has to be exactly Box2l, because guiReadMenuSpawnRequest reads the object through a
// plain cast.
BOOL guiIsMenuAnchor(const CMetaPointer &mpAnchor) {
  return mpAnchor.mp_pvObject != nullptr && mpAnchor.mp_pdtType != nullptr && mpAnchor.mp_pdtType == mdGetType<Box2l>();
}

BOOL guiReadMenuSpawnRequest(MenuSpawnRequest &msr) {
  const CMetaPointer mpFiller = guiGetArgumentPointer(0);
  const CMetaPointer mpAnchor = guiGetArgumentPointer(1);
  const INDEX iSide = guiGetArgumentIndex(2);
  const INDEX iKeyboard = guiGetArgumentIndex(3);
  // One check after all four reads covers them together. The side is tested as a number before it
  // is turned into a GNodeSide.
  if (CODEGUARD_FAILS(guiArgumentsOk() && guiIsMenuAnchor(mpAnchor) && iSide >= GNS_LEFT && iSide <= GNS_BOTTOM)) {
    return FALSE;
  }
  const BOOL bFiller =
      mpFiller.mp_pvObject != nullptr && CDataType::IsDerivedFrom(mpFiller.mp_pdtType, mdGetType<CMenuFiller>());
  // A missing filler or an object of another type is no failure: the request goes on with null and
  // nothing is filled in. The anchor is copied, whereas the filler remains the sender's object.
  msr.msr_pmfFiller = bFiller ? static_cast<CMenuFiller *>(mpFiller.mp_pvObject) : nullptr;
  msr.msr_boxAnchor = *static_cast<const Box2l *>(mpAnchor.mp_pvObject);
  msr.msr_gnsSide = GNodeSide(iSide);
  msr.msr_bKeyboard = iKeyboard == 1;
  return TRUE;
}

ULONG guiAnswerMenuSpawnRequest(IMenuPanel *pmpSub, const MenuSpawnRequest &msr) {
  // A request made by keyboard also highlights the first item.
  guiFillAndOpenMenuPanel(pmpSub, msr.msr_pmfFiller, msr.msr_boxAnchor, msr.msr_gnsSide, msr.msr_bKeyboard);
  guiPushArgumentPointer(CMetaPointer(mdGetType<IMenuPanel>(), pmpSub));
  return 1;
}

void guiOpenMenuPanel(IMenuPanel *pmpi, const Box2l &boxAnchor, GNodeSide gns) {
  CMenuPanel *pmp = PanelOf(pmpi);
  if (CODEGUARD_FAILS(pmp != nullptr)) return;
  if (CODEGUARD_FAILS(gns >= GNS_LEFT && gns <= GNS_BOTTOM)) return;
  // Opening a menu that has nothing to do with the open ones closes them.
  CMenuPanel *pmpRoot = guiGetRootMenu();
  if (pmpRoot != nullptr) {
    BOOL bInChain = FALSE;
    CMenuPanel *pmpChain = pmpRoot;
    // A panel belongs to the open menus if it is a link of the chain or if the root is found among
    // its masters. Otherwise the old root is terminated with all its sub-menus.
    for (INDEX i = 0; pmpChain != nullptr && i < MAX_WALK_DEPTH; i++, pmpChain = pmpChain->SubMenu()) {
      if (pmpChain == pmp) bInChain = TRUE;
    }
    if (!bInChain && !guiFindMasterNode(pmp, pmpRoot, TRUE)) guiTerminateNode(pmpRoot);
  }
  // Also true just after the termination above, since OnPreTerminate cleared the root handle.
  if (guiGetRootMenu() == nullptr) {
    State().ms_hmpRoot = HandleOf(pmp);
    InstallRegulators();
  }
  Box2l a = boxAnchor;
  CGuiNode *pgnParent = guiGetNodeParent(pmp);
  if (pgnParent != nullptr) {
    Vector2l v;
    // The anchor arrives in root coordinates. Only its corner is converted and the size is added
    // back: with the parent's client origin at (100, 50), {300, 200, 380, 220} becomes {200, 150,
    // 280, 170}.
    guiRootToClient(v, pgnParent, {boxAnchor.x0, boxAnchor.y0});
    a = Box2l{v.x, v.y, v.x + (boxAnchor.x1 - boxAnchor.x0), v.y + (boxAnchor.y1 - boxAnchor.y0)};
  }
  // Without a row the layout would give a client height of 0, so an empty menu gets a single
  // placeholder item.
  if (pmp->GetItemCount() == 0) IMenuNode::AddItem(pmpi, "(empty)", IDENT(), nullptr, IDENT());
  LayOutControls(pmp, a.x1 - a.x0);
  Box2l boxPanel;
  // Read after the layout, because placing needs the panel's outer size and the layout set only
  // the client size.
  guiGetNodeAbsoluteBox(boxPanel, pmp);
  // The bounds are the parent's client area.
  Box2l boxBounds = a;
  if (pgnParent != nullptr) {
    Box2l boxClient;
    guiGetNodeClientBox(boxClient, pgnParent);
    // Starts at 0, 0 because the anchor is by now in the parent's client coordinates.
    boxBounds = Box2l{0, 0, boxClient.x1 - boxClient.x0, boxClient.y1 - boxClient.y0};
  }
  guiSetNodeBox(pmp, PlaceBeside(a, gns, boxPanel.x1 - boxPanel.x0, boxPanel.y1 - boxPanel.y0, boxBounds));
  RequestPanelActivation(pmp);
}

IMenuPanel *guiSpawnMenuPanel(CGuiNode *pgnParent, CMenuFiller *pmf, CGuiNode *pgnMaster, const Box2l &boxAnchor,
                              GNodeSide gns, BOOL bSelectFirst) {
  // The 10 by 10 box is provisional; opening replaces it.
  IMenuPanel *pmp = guiCreateMenuPanel(pgnParent, CGNodeRect::FromFixed(0, 0, 10, 10), pgnMaster, IDENT());
  if (pmp == nullptr) return nullptr;
  guiFillAndOpenMenuPanel(pmp, pmf, boxAnchor, gns, bSelectFirst);
  return pmp;
}

void guiFillAndOpenMenuPanel(IMenuPanel *pmp, CMenuFiller *pmf, const Box2l &boxAnchor, GNodeSide gns,
                             BOOL bSelectFirst) {
  // Filling comes before opening, since opening measures the rows and would add the placeholder to
  // an empty panel. The first item is selected only once the panel is open.
  if (pmf != nullptr) pmf->Fill(pmp);
  guiOpenMenuPanel(pmp, boxAnchor, gns);
  if (bSelectFirst) IMenuPanel::SelectNextItem(pmp);
}

CMenuPanel *guiGetRootMenu(void) {
  CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(State().ms_hmpRoot));
  // Null when no menu is open or the stored handle no longer leads to a menu panel.
  if (!guiIsObjectOfType(pobj, mdGetType<CMenuPanel>())) return nullptr;
  return static_cast<CMenuPanel *>(pobj);
}

IMenuPanel *guiGetRootMenuPanel(void) {
  CMenuPanel *pmp = guiGetRootMenu();
  return pmp != nullptr ? static_cast<IMenuPanel *>(guiGetObjectInterface(pmp)) : nullptr;
}

IMenuPanel *guiGetInnermostMenuPanel(void) {
  CMenuPanel *pmp = guiGetRootMenu();
  if (pmp == nullptr) return nullptr;
  // Tests the raw handle, so a link that is set but leads nowhere is reported and the last panel
  // reached is the answer.
  for (INDEX i = 0; i < MAX_WALK_DEPTH && pmp->mp_hmpiSubMenu != 0; i++) {
    CMenuPanel *pmpSub = pmp->SubMenu();
    if (CODEGUARD_FAILS(pmpSub != nullptr)) break;
    pmp = pmpSub;
  }
  return static_cast<IMenuPanel *>(guiGetObjectInterface(pmp));
}

// The handles mean something only while their objects live, so they are marked as not saved; the
// list of controls is not declared here.
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IMenuPanel, IMenuNode, 1)
  MD_END_CLASS()
  MD_CLASS(CMenuPanel, CMenuNode, 1)
    MD_MEMBER(BOOL, mp_bAllowMasterAccess, 1, 0)
    MD_MEMBER(ULONG, mp_hmpiSubMenu, 2, SMF_DONTSAVE)
    MD_MEMBER(ULONG, mp_hgnSelected, 3, SMF_DONTSAVE)
    MD_MEMBER(ULONG, mp_hgnOpened, 4, SMF_DONTSAVE)
  MD_END_CLASS()
}
