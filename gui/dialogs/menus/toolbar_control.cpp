/*
 * Runs a bar of menu items that can be used by mouse and keyboard and has one sub-menu open at a
 * time. A filler supplies the items; they and the completer button report through subscribed
 * messages, and the handlers of those messages record which item is selected and which is opened.
 * Layout sizes the items along the bar and marks those that don't fit, which the completer's menu
 * then offers. Nodes are kept as handles that are resolved again at each use. Recreate drops the
 * items and fills the bar again from a copy of a filler.
 */
#include "gui/dialogs/menus/toolbar_control.h"

#include <algorithm>
#include <cmath>

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/commands/accelerator_augment.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/layout/direction_augment.h"
#include "gui/augments/state/enumerator_augment.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/augments/layout/logical_tracker_augment.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/augments/layout/size_desc_augment.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/type_registry.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_panel.h"
#include "gui/dialogs/menus/menu_spawner.h"
#include "gui/dialogs/menus/menu_templates.h"
#include "platform/window/keyboard_state.h"

namespace {
const char *const DESC = "Desc.ToolbarControl";
// Layout rounds its scratch arrays up to this step as well: for 17 items, (17 + 15) / 16 gives 2,
// so 32 places are reserved.
constexpr INDEX TOOLBAR_GROW_STEP = 16;
constexpr INDEX TOOLBAR_ROUTER_PRIORITY = 10000;
// Thickness of the completer's holder. While shown, it takes this length from the toolbar's client
// box, which Layout has to allow for.
constexpr SLONG COMPLETER_SIZE = 13;
// An item without a size description.
constexpr SLONG DEFAULT_MIN_WIDTH = 40;
constexpr SLONG DEFAULT_MIN_HEIGHT = 17;
// Used for an axis whose desired size is -1, that is, where the item gives none.
constexpr SLONG UNSIZED_WIDTH = 64;
constexpr SLONG UNSIZED_HEIGHT = 17;

struct ToolbarIdents {
  IDENT ti_idType = IDENT::FromStaticText("Control.Toolbar");
  IDENT ti_idHandler = IDENT::FromStaticText("CommandHandler.Toolbar");
  IDENT ti_idActiveToolbar = IDENT::FromStaticText("ActivationGroup.ActiveToolbar");
  IDENT ti_idDefaultGroup = IDENT::FromStaticText("SelectionGroup.Default");
  IDENT ti_idOpenedGroup = IDENT::FromStaticText("SelectionGroup.OpenedToolbarItem");
  IDENT ti_idMenuItems = IDENT::FromStaticText("EnumGroup.MenuItems");
  IDENT ti_idCustomize = IDENT::FromStaticText("Menu.Customize");
  IDENT ti_idAllItems = IDENT::FromStaticText("Menu.AllItemsList");
  IDENT ti_idSelected = IDENT::FromStaticText("Message.NodeSelected");
  IDENT ti_idDeselected = IDENT::FromStaticText("Message.NodeDeselected");
  IDENT ti_idSpawn = IDENT::FromStaticText("Message.SpawnSubMenu");
  IDENT ti_idGoal = IDENT::FromStaticText("Message.GoalAchieved");
  IDENT ti_idTerminate = IDENT::FromStaticText("Event.Terminate");
  IDENT ti_idDeactivate = IDENT::FromStaticText("Event.Deactivate");
  IDENT ti_idDestroyRequest = IDENT::FromStaticText("Message.DestroyMenuRequest");
  IDENT ti_idHierarchy = IDENT::FromStaticText("Message.ColapseMenuHierarchy");
  IDENT ti_idDirection = IDENT::FromStaticText("Message.DirectionChanged");
  IDENT ti_idLogicalSize = IDENT::FromStaticText("Message.LogicalSizeChanged");
  IDENT ti_idRecreate = IDENT::FromStaticText("Message.RecreateToolbar");
  IDENT ti_idAutoExecute = IDENT::FromStaticText("Message.AutoExecute");
  IDENT ti_idExecute = IDENT::FromStaticText("Message.Execute");
};

// Built on the first call and shared afterwards, so the names are turned into identifiers once and
// not during static initialization.
const ToolbarIdents &Idents(void) {
  static const ToolbarIdents ti;
  return ti;
}

CObject *ObjectOf(ULONG h) { return static_cast<CObject *>(hdlHandleToPointer(h)); }

// A handle that doesn't lead to a node gives null. Callers test the result at each use, because an
// item's node may end without the toolbar removing its entry.
CGuiNode *NodeOf(ULONG hgn) {
  CObject *pobj = ObjectOf(hgn);
  if (!guiIsObjectOfType(pobj, mdGetType<CGuiNode>())) return nullptr;
  return static_cast<CGuiNode *>(pobj);
}

// Null becomes 0, the value the toolbar's handle fields use for none.
ULONG HandleOf(CObject *pobj) { return pobj != nullptr ? hdlPointerToHandle(pobj) : 0; }

// The toolbar comes back as a plain pointer through fillers and command contexts, so its type is
// checked first; anything else gives null.
CToolbarControl2 *ToolbarOfUser(void *pvToolbar) {
  CObject *pobj = static_cast<CObject *>(pvToolbar);
  if (!guiIsObjectOfType(pobj, mdGetType<CToolbarControl2>())) return nullptr;
  return static_cast<CToolbarControl2 *>(pobj);
}

IMenuNode *HandleOfToolbar(CToolbarControl2 *ptc) { return static_cast<IMenuNode *>(guiGetObjectInterface(ptc)); }

// Calls the augment just when the state really changes. The selection handlers use this from
// inside selection messages, so without the test they could go on answering each other.
void SelectIn(CGuiNode *pgn, IDENT idGroup, BOOL bSelect) {
  ISelectionAugment *psa = guiGetSelectionAugment(pgn);
  if (psa == nullptr) return;
  if (ISelectionAugment::IsSelectedInGroup(psa, idGroup) == bSelect) return;
  if (bSelect) {
    ISelectionAugment::SelectInGroup(psa, idGroup);
  } else {
    ISelectionAugment::DeselectInGroup(psa, idGroup);
  }
}

// ---- subscriptions

ULONG OnItemSelectedEvent(void *pvToolbar, CGuiObject *pgo) {
  // The user pointer is the toolbar that SubscribeItem registered. The group isn't passed on here;
  // OnItemSelected reads its name from the arguments of the message.
  return static_cast<CToolbarControl2 *>(pvToolbar)->OnItemSelected(static_cast<CGuiNode *>(pgo));
}
ULONG OnItemDeselectedEvent(void *pvToolbar, CGuiObject *pgo) {
  return static_cast<CToolbarControl2 *>(pvToolbar)->OnItemDeselected(static_cast<CGuiNode *>(pgo));
}
ULONG OnItemSpawnEvent(void *pvToolbar, CGuiObject *pgo) {
  return static_cast<CToolbarControl2 *>(pvToolbar)->SpawnSubMenu(static_cast<CGuiNode *>(pgo));
}
ULONG OnItemGoalEvent(void *pvToolbar, CGuiObject *) {
  CToolbarControl2 *ptc = static_cast<CToolbarControl2 *>(pvToolbar);
  // The chosen command ran.
  ptc->Deactivate();
  return 1;
}

// Serves both the items and the completer's spawner, so the handlers can be called for a node that
// FindItem doesn't know.
void SubscribeItem(CToolbarControl2 *ptc, CGuiNode *pgn) {
  const ToolbarIdents &ti = Idents();
  guiSubscribeEvent(pgn, ti.ti_idSelected, ptc, &OnItemSelectedEvent, DESC);
  guiSubscribeEvent(pgn, ti.ti_idDeselected, ptc, &OnItemDeselectedEvent, DESC);
  guiSubscribeEvent(pgn, ti.ti_idSpawn, ptc, &OnItemSpawnEvent, DESC);
  guiSubscribeEvent(pgn, ti.ti_idGoal, ptc, &OnItemGoalEvent, DESC);
}

ULONG OnSubMenuTerminate(void *pvToolbar, CGuiObject *pgo) {
  CToolbarControl2 *ptc = static_cast<CToolbarControl2 *>(pvToolbar);
  // A message from some other panel must not clear the handle of the one that is open now.
  if (ptc->SubMenu() != pgo) return 0;
  ptc->tc_hmpiSubMenu = 0;
  CGuiNode *pgnOpened = ptc->Opened();
  if (pgnOpened != nullptr) {
    // The opened item gets the highlight back before it loses its opened mark. Keyboard navigation
    // goes on from one of the two, so without this the next arrow key would start again from an
    // end of the bar.
    if (ptc->IsActive() && ptc->Selected() != pgnOpened) ptc->SetSelectedItem(pgnOpened);
    SelectIn(pgnOpened, Idents().ti_idOpenedGroup, FALSE);
  }
  return 0;
}

ULONG OnSubMenuDestroyRequest(void *pvToolbar, CGuiObject *pgo) {
  CToolbarControl2 *ptc = static_cast<CToolbarControl2 *>(pvToolbar);
  if (CODEGUARD_FAILS(pgo != nullptr && ptc->SubMenu() == pgo)) return 0;
  ptc->CloseSubMenu();
  return 1;
}

ULONG OnSubMenuHierarchy(void *pvToolbar, CGuiObject *) {
  CToolbarControl2 *ptc = static_cast<CToolbarControl2 *>(pvToolbar);
  // The menu is closed while the toolbar is still active, so CloseSubMenu returns the highlight to
  // the opened item; the deactivation handling in HandleMessage can then drop it, unless the
  // cursor is over the item.
  if (ptc->SubMenu() != nullptr) ptc->CloseSubMenu();
  ptc->Deactivate();
  return 1;
}

// Both branches must list the same three messages with the same functions, or a panel keeps a
// subscription after CloseSubMenu has let go of it.
void SubscribeSubMenu(CToolbarControl2 *ptc, CMenuPanel *pmp, BOOL bSubscribe) {
  const ToolbarIdents &ti = Idents();
  if (bSubscribe) {
    guiSubscribeEvent(pmp, ti.ti_idTerminate, ptc, &OnSubMenuTerminate, DESC);
    guiSubscribeEvent(pmp, ti.ti_idDestroyRequest, ptc, &OnSubMenuDestroyRequest, DESC);
    guiSubscribeEvent(pmp, ti.ti_idHierarchy, ptc, &OnSubMenuHierarchy, DESC);
  } else {
    guiUnsubscribeEvent(pmp, ti.ti_idTerminate, ptc, &OnSubMenuTerminate);
    guiUnsubscribeEvent(pmp, ti.ti_idDestroyRequest, ptc, &OnSubMenuDestroyRequest);
    guiUnsubscribeEvent(pmp, ti.ti_idHierarchy, ptc, &OnSubMenuHierarchy);
  }
}

// ---- commands

CToolbarControl2 *ToolbarOfContext(void *pvContext) {
  // A context that isn't a toolbar is reported; the command functions then do nothing but still
  // return 1.
  CToolbarControl2 *ptc = ToolbarOfUser(pvContext);
  (void)CODEGUARD_FAILS(ptc != nullptr);
  return ptc;
}

ULONG GotoFirst(void *pvContext) {
  if (CToolbarControl2 *ptc = ToolbarOfContext(pvContext)) ptc->GotoFirstItem();
  return 1;
}
ULONG GotoLast(void *pvContext) {
  if (CToolbarControl2 *ptc = ToolbarOfContext(pvContext)) ptc->GotoLastItem();
  return 1;
}
ULONG GotoNext(void *pvContext) {
  if (CToolbarControl2 *ptc = ToolbarOfContext(pvContext)) ptc->GotoNextItem();
  return 1;
}
ULONG GotoPrev(void *pvContext) {
  if (CToolbarControl2 *ptc = ToolbarOfContext(pvContext)) ptc->GotoPrevItem();
  return 1;
}
ULONG ExecuteItem(void *pvContext) {
  CToolbarControl2 *ptc = ToolbarOfContext(pvContext);
  // With nothing highlighted no message is sent. That is the usual state while a sub-menu is open,
  // because SpawnSubMenu takes the highlight away.
  if (ptc != nullptr && ptc->Selected() != nullptr) guiSendMessage(ptc->Selected(), Idents().ti_idExecute);
  return 1;
}
ULONG CancelToolbar(void *pvContext) {
  CToolbarControl2 *ptc = ToolbarOfContext(pvContext);
  if (ptc != nullptr) {
    // The toolbar gives up its activation before the earlier one is restored; SpawnSubMenu keeps
    // the same order when it closes the menu of an item that is asked again.
    ptc->Deactivate();
    guiRestoreActivation(TRUE);
  }
  return 1;
}

// The handler goes with every stop of the GUI, the type record stays: each
// start makes it again when it is missing.
void guiRegisterToolbarCommands(void) {
  if (guiFindCommandHandler(Idents().ti_idHandler) != nullptr) return;
  CCommandHandler *pch = guiGetCommandHandler(Idents().ti_idHandler);
  const struct {
    const char *strCommand;
    const char *strTooltip;
    GuiCommandExecute pfExecute;
  } acmd[] = {
      {"Command.GotoFirstToolbarItem", "Goto first menu item", &GotoFirst},
      {"Command.GotoLastToolbarItem", "Goto last menu item", &GotoLast},
      {"Command.GotoNextToolbarItem", "Goto next menu item", &GotoNext},
      {"Command.GotoPrevToolbarItem", "Goto prev menu item", &GotoPrev},
      {"Command.ExecuteToolbarItem", "Execute active menu item", &ExecuteItem},
      {"Command.CancelToolbar", "Remove focus from toolbar", &CancelToolbar},
  };
  // Commands are registered before the shortcuts, which refer to them by name, so the names in the
  // two tables have to agree.
  for (const auto &cmd : acmd) guiRegisterCommand(pch, cmd.strCommand, cmd.strTooltip, "", cmd.pfExecute, nullptr);
  const struct {
    const char *strCommand;
    ULONG ulKey;
    CommandActivationEvent cae;
  } akey[] = {
      {"Command.GotoFirstToolbarItem", 134, CAE_KEYPRESS},     // Home
      {"Command.GotoLastToolbarItem", 135, CAE_KEYPRESS},      // End
      {"Command.GotoNextToolbarItem", 131, CAE_PRESSANDHELD},  // Arrow Right
      {"Command.GotoPrevToolbarItem", 130, CAE_PRESSANDHELD},  // Arrow Left
      {"Command.ExecuteToolbarItem", 101, CAE_KEYPRESS},       // Enter
      {"Command.ExecuteToolbarItem", 165, CAE_KEYPRESS},       // Num Enter
      {"Command.CancelToolbar", 96, CAE_PRESSANDHELD},         // Escape
  };
  for (const auto &key : akey) guiRegisterShortcut(pch, key.strCommand, "", key.ulKey, key.cae, nullptr);
}

void guiSetUpToolbarControl(IDENT, IGuiObject *pgoi) {
  CToolbarControl2 *ptc = guiGetTypedImpl<CToolbarControl2>(pgoi);
  if (CODEGUARD_FAILS(ptc != nullptr)) return;
  const ToolbarIdents &ti = Idents();
  // Toolbars share one command handler, found by its identifier; the command functions learn from
  // their context which toolbar is meant.
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(ptc), nullptr, TOOLBAR_ROUTER_PRIORITY, FALSE,
                                   ti.ti_idHandler, TRUE);
  IActivationAugment *paa = guiAddActivationAugment(ptc);
  IActivationAugment::AddGroup(paa, ti.ti_idActiveToolbar, TRUE);
  // Automatic activation is off for this group. OnItemSelected asks for activation itself once an
  // item is opened.
  IActivationAugment::SetAutoActivate(paa, ti.ti_idActiveToolbar, FALSE);
  IAcceleratorAugment::SetInfiltrateInParent(guiAddAcceleratorAugment(ptc), TRUE);
  guiAddLogicalTrackerAugment(ptc);
  IMenuAugment *pma = guiAddMenuAugment(ptc, ti.ti_idCustomize);
  IMenuAugment::SetAutoSpawn(pma, ti.ti_idCustomize);
  // A plain right press opens the customize menu; the right button with Control or Shift, or the
  // middle button alone, opens the list of all items. The double press is registered next to the
  // single one, so a quick second press opens the menu too.
  IMenuAugment::AddAutoSpawnEvent(pma, 0, MET_RMOUSE_DOWN, ti.ti_idCustomize);
  IMenuAugment::AddAutoSpawnEvent(pma, 0, MET_RMOUSE_DOWN2X, ti.ti_idCustomize);
  const CCustomMenuFiller cmf(ptc, &guiFillToolbarCustomizeMenu);
  IMenuAugment::SetMenuFiller(pma, &cmf, ti.ti_idCustomize);
  // This entry gets no filler yet, because a new toolbar has none; Recreate sets it whenever the
  // toolbar's filler is replaced.
  IMenuAugment::AddMenuEntry(pma, ti.ti_idAllItems);
  IMenuAugment::SetAutoSpawn(pma, ti.ti_idAllItems);
  const struct {
    ULONG ulKeys;
    MouseEventType met;
  } aev[] = {{0, MET_MMOUSE_DOWN},          {0, MET_MMOUSE_DOWN2X},       {WND_MOD_CONTROL, MET_RMOUSE_DOWN},
             {WND_MOD_CONTROL, MET_RMOUSE_DOWN2X}, {WND_MOD_SHIFT, MET_RMOUSE_DOWN}, {WND_MOD_SHIFT, MET_RMOUSE_DOWN2X}};
  for (const auto &ev : aev) IMenuAugment::AddAutoSpawnEvent(pma, ev.ulKeys, ev.met, ti.ti_idAllItems);
}

void guiRegisterToolbarControl(void) {
  guiRegisterToolbarCommands();
  guiRegisterObjectType(Idents().ti_idType, IDENT::FromText("Control.Base"),
                        &guiNewControlImplementation<CToolbarControl2>, &guiNewControlHandle<IToolbarControl>,
                        &guiSetUpToolbarControl, nullptr, &guiRegisterToolbarCommands);
}

// The size description of an item along the axis.
struct ItemSizing {
  NodeSizeDesc is_nsd = NSD_AUTO;
  // Pixels for NSD_FIXED, the weight for NSD_WEIGHT; Layout doesn't read it for NSD_AUTO.
  FLOAT is_fParam = 0.0f;
  SLONG is_slMin = 0;
  // Layout applies a maximum just when it is above 0, so -1 means no upper limit.
  SLONG is_slMax = -1;
  SLONG is_slDesired = 0;
};

// An item without a size description is sized automatically from its node's desired size, with a
// minimum of 40 by 17. A null node gives no desired size at all, so an entry whose node is gone
// still takes up to 64 along a horizontal bar.
ItemSizing ReadSizing(CGuiNode *pgn, BOOL bHorizontal) {
  ItemSizing is;
  Vector2l vMin = {DEFAULT_MIN_WIDTH, DEFAULT_MIN_HEIGHT};
  Vector2l vMax = {-1, -1};
  Vector2l vDesired = {-1, -1};
  ISizeDescAugment *psda = pgn != nullptr ? guiGetSizeDescAugment(pgn) : nullptr;
  if (psda != nullptr) {
    is.is_nsd = bHorizontal ? ISizeDescAugment::GetSizeDescH(psda) : ISizeDescAugment::GetSizeDescV(psda);
    is.is_fParam = bHorizontal ? ISizeDescAugment::GetParamH(psda) : ISizeDescAugment::GetParamV(psda);
    vMin = ISizeDescAugment::GetMinSize(psda);
    vMax = ISizeDescAugment::GetMaxSize(psda);
    vDesired = ISizeDescAugment::GetDesiredSize(psda);
  } else if (pgn != nullptr) {
    guiGetNodeDesiredSize(vDesired, pgn);
  }
  // Each axis is tested alone: a desired size of (90, -1) becomes (90, 17).
  if (vDesired.x == -1) vDesired.x = UNSIZED_WIDTH;
  if (vDesired.y == -1) vDesired.y = UNSIZED_HEIGHT;
  const SLONG slMin = bHorizontal ? vMin.x : vMin.y;
  // Layout compares sizes with the minimum directly, so the -1 for "none" has to become 0;
  // otherwise an item could be shrunk below zero.
  is.is_slMin = slMin == -1 ? 0 : slMin;
  is.is_slMax = bHorizontal ? vMax.x : vMax.y;
  is.is_slDesired = bHorizontal ? vDesired.x : vDesired.y;
  return is;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcToolbarControl, "ToolbarControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &guiRegisterToolbarControl, nullptr)

CToolbarControl2 *guiGetToolbarControl(IToolbarControl *ptc) { return guiGetTypedImpl<CToolbarControl2>(ptc); }

CToolbarControl2::CToolbarControl2(void) { tc_atiItems.SetGrowStep(TOOLBAR_GROW_STEP); }

CToolbarControl2::~CToolbarControl2(void) {
  if (tc_pmfFiller != nullptr) memDeleteObject(tc_pmfFiller);
  tc_pmfFiller = nullptr;
  // The entries hold handles and own nothing, so clearing them terminates no node.
  tc_atiItems.Clear();
}

// The index must be in range; the result is null when the entry's handle no longer leads to a
// node.
CGuiNode *CToolbarControl2::ItemNode(INDEX iItem) { return NodeOf(tc_atiItems[iItem].ti_hgn); }
CGuiNode *CToolbarControl2::Selected(void) { return NodeOf(tc_hgnSelected); }
CGuiNode *CToolbarControl2::Opened(void) { return NodeOf(tc_hgnOpened); }

// The handle belongs to the panel's interface object, so it is checked against the interface type
// first and then turned into the panel itself.
CMenuPanel *CToolbarControl2::SubMenu(void) {
  CObject *pobj = ObjectOf(tc_hmpiSubMenu);
  if (!guiIsObjectOfType(pobj, mdGetType<IMenuPanel>())) return nullptr;
  return guiGetTypedImpl<CMenuPanel>(static_cast<IMenuPanel *>(pobj));
}

BOOL CToolbarControl2::IsActive(void) {
  IActivationAugment *paa = guiGetActivationAugment(this);
  return paa != nullptr && IActivationAugment::IsActiveInGroup(paa, IDENT());
}

void CToolbarControl2::Deactivate(void) {
  IActivationAugment *paa = guiGetActivationAugment(this);
  // On a toolbar that isn't active this does nothing, so the handlers may call it without asking
  // first.
  if (paa != nullptr && IActivationAugment::IsActiveInGroup(paa, IDENT())) guiDeactivateNode(paa, nullptr, IDENT());
}

BOOL CToolbarControl2::IsHorizontal(void) { return TRUE; }
INDEX CToolbarControl2::GetItemCount(void) { return tc_atiItems.Count(); }
void CToolbarControl2::SelectItem(CGuiNode *pgnControl) { SetSelectedItem(pgnControl); }

void CToolbarControl2::OnCreate(void) {
  CMenuNode::OnCreate();
  // The completer is a strip at the end of the bar, filled by a spawner button. It starts on the
  // right; Layout moves it to the side that suits the direction.
  IHolderDecorator *phd = guiCreateHolderDecorator(this, GNS_RIGHT, COMPLETER_SIZE, IDENT());
  CGuiNode *pgnHolder = guiGetNode(phd);
  if (CODEGUARD_FAILS(pgnHolder != nullptr)) return;
  tc_hhdiCompleter = HandleOf(phd);
  // The filler carries this toolbar as its user pointer, so a menu opened from it depends on the
  // toolbar being alive.
  const CCustomMenuFiller cmf(this, &guiFillToolbarCompleterMenu);
  IMenuSpawner *pms = guiCreateMenuSpawner(
      pgnHolder, CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCGlued(0)), &cmf, IDENT());
  CGuiNode *pgnSpawner = guiGetNode(pms);
  if (CODEGUARD_FAILS(pgnSpawner != nullptr)) return;
  tc_hmsiCompleter = HandleOf(pms);
  // The completer reports like an item but isn't entered in tc_atiItems, so it is neither sized
  // nor placed with the items; navigation adds it through GetCompleter.
  SubscribeItem(this, pgnSpawner);
  // Nothing is cut off yet: the completer waits for the first layout.
  guiHideNode(pgnHolder);
}

void CToolbarControl2::OnInitialize(void) {
  CMenuNode::OnInitialize();
  // A direction given before initialization is kept. Layout reads the augment, so one has to exist
  // from here on.
  if (guiGetDirectionAugment(this) == nullptr) guiAddDirectionAugment(this, GND_HORIZONTAL);
}

BOOL CToolbarControl2::OnPreTerminate(void) {
  // The panel is a child of the root node and not of the toolbar, so it is closed here by hand,
  // which also ends its subscriptions to this toolbar.
  if (SubMenu() != nullptr) CloseSubMenu();
  CMenuNode::OnPreTerminate();
  return TRUE;
}

BOOL CToolbarControl2::AddMenuControl(CGuiNode *pgnControl) {
  if (CODEGUARD_FAILS(pgnControl != nullptr)) return FALSE;
  if (CODEGUARD_FAILS(guiGetNodeParent(pgnControl) == this)) return FALSE;
  // A node entered twice would take two places in the layout and be subscribed a second time.
  if (CODEGUARD_FAILS(FindItem(pgnControl) < 0)) return FALSE;
  CToolbarItem &ti = tc_atiItems.Push();
  ti = CToolbarItem();
  ti.ti_hgn = HandleOf(pgnControl);
  SubscribeItem(this, pgnControl);
  return TRUE;
}

INDEX CToolbarControl2::FindItem(CGuiNode *pgn) {
  // Null is turned away first: an entry whose node is gone resolves to null as well and would
  // otherwise match.
  if (pgn == nullptr) return -1;
  for (INDEX i = 0; i < tc_atiItems.Count(); i++) {
    if (ItemNode(i) == pgn) return i;
  }
  return -1;
}

INDEX CToolbarControl2::FindItemByEnumIndex(INDEX iEnum) {
  for (INDEX i = 0; i < tc_atiItems.Count(); i++) {
    CGuiNode *pgn = ItemNode(i);
    // Goes by the number in the menu item group and not by the array index, since the completer's
    // menu pairs its own controls with the toolbar's items by this number.
    if (pgn != nullptr && guiGetEnumClientNumber(pgn, Idents().ti_idMenuItems) == iEnum) return i;
  }
  return -1;
}

CGuiNode *CToolbarControl2::GetCompleter(void) {
  CObject *pobjSpawner = ObjectOf(tc_hmsiCompleter);
  CObject *pobjHolder = ObjectOf(tc_hhdiCompleter);
  if (!guiIsObjectOfType(pobjSpawner, mdGetType<IMenuSpawner>())) return nullptr;
  if (!guiIsObjectOfType(pobjHolder, mdGetType<IHolderDecorator>())) return nullptr;
  CGuiNode *pgnHolder = guiGetNode(static_cast<IGuiObject *>(pobjHolder));
  // While the holder is hidden there is no completer, so keyboard navigation can't land on a
  // button that isn't shown.
  if (pgnHolder == nullptr || guiIsNodeHidden(pgnHolder)) return nullptr;
  return guiGetNode(static_cast<IGuiObject *>(pobjSpawner));
}

void CToolbarControl2::Layout(void) {
  if (guiIsNodeHidden(this)) return;
  const BOOL bHorizontal = IDirectionAugment::GetDirection(guiGetDirectionAugment(this)) != GND_VERTICAL;
  CObject *pobjHolder = ObjectOf(tc_hhdiCompleter);
  IHolderDecorator *phd = guiIsObjectOfType(pobjHolder, mdGetType<IHolderDecorator>())
                              ? static_cast<IHolderDecorator *>(pobjHolder)
                              : nullptr;
  CObject *pobjSpawner = ObjectOf(tc_hmsiCompleter);
  IMenuSpawner *pms =
      guiIsObjectOfType(pobjSpawner, mdGetType<IMenuSpawner>()) ? static_cast<IMenuSpawner *>(pobjSpawner) : nullptr;
  const GNodeSide gnsEnd = bHorizontal ? GNS_RIGHT : GNS_BOTTOM;
  // Side and spawn direction are set again on each layout, so a change of direction needs nothing
  // more than a new layout.
  if (phd != nullptr) IHolderDecorator::SetSide(phd, gnsEnd);
  if (pms != nullptr) IMenuSpawner::SetSpawnSide(pms, gnsEnd);

  const INDEX ct = tc_atiItems.Count();
  // Scratch space rounded up to the grow step, as the items grow.
  const INDEX ctScratch = (ct + TOOLBAR_GROW_STEP - 1) / TOOLBAR_GROW_STEP * TOOLBAR_GROW_STEP;
  CStaticStackArray<SLONG> aslMin, aslMax, aslSize;
  CStaticStackArray<BOOL> abWeighted;
  CStaticStackArray<FLOAT> afWeight;
  aslMin.Reserve(ctScratch);
  aslMax.Reserve(ctScratch);
  aslSize.Reserve(ctScratch);
  abWeighted.Reserve(ctScratch);
  afWeight.Reserve(ctScratch);
  SLONG slFixedSum = 0;
  INDEX ctWeighted = 0;
  FLOAT fWeightSum = 0.0f;
  for (INDEX i = 0; i < ct; i++) {
    const ItemSizing is = ReadSizing(ItemNode(i), bHorizontal);
    aslMin.Push(is.is_slMin);
    aslMax.Push(is.is_slMax);
    aslSize.Push(-1);
    abWeighted.Push(FALSE);
    afWeight.Push(-1.0f);
    // Fixed and automatic items get their size at once and add to slFixedSum. Weighted items stay
    // at -1 until the length left over for them is known.
    switch (is.is_nsd) {
      case NSD_FIXED:
        aslSize[i] = SLONG(is.is_fParam);
        slFixedSum = SLONG(FLOAT(slFixedSum) + is.is_fParam);
        break;
      case NSD_WEIGHT:
        abWeighted[i] = TRUE;
        afWeight[i] = is.is_fParam;
        ctWeighted++;
        fWeightSum += is.is_fParam;
        break;
      case NSD_AUTO:
        aslSize[i] = is.is_slDesired;
        slFixedSum += is.is_slDesired;
        break;
    }
  }
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  const SLONG slAvail = bHorizontal ? boxClient.x1 - boxClient.x0 : boxClient.y1 - boxClient.y0;
  for (INDEX i = 0; i < ct; i++) {
    if (aslMax[i] > 0) aslSize[i] = std::min(aslSize[i], aslMax[i]);
  }
  if (ctWeighted > 0) {
    // The other items are served first; when they already need more than there is, the weighted
    // ones share 0 and not a negative length.
    const SLONG slRest = std::max<SLONG>(slAvail - slFixedSum, 0);
    for (INDEX i = 0; i < ct; i++) {
      if (!abWeighted[i]) continue;
      // An item's share of the rest lies between none and all of it; weights
      // that sum to nothing (or are no numbers) share nothing.
      FLOAT fShare = fWeightSum > 0.0f ? afWeight[i] / fWeightSum : 0.0f;
      // The test is negated so that a share that is not a number becomes 0 too; it would pass a
      // plain "less than or equal to 0".
      if (!(fShare > 0.0f)) fShare = 0.0f;
      if (fShare > 1.0f) fShare = 1.0f;
      // The fraction is cut off. With 200 available, a fixed item of 50 and an automatic one of 64
      // leave 86, so weights 1 and 3 get 21 and 64, and one pixel stays unused.
      aslSize[i] = SLONG(FLOAT(slRest) * fShare);
    }
  }
  SLONG slTotal = 0;
  for (INDEX i = 0; i < ct; i++) {
    // The minimum is applied last and so wins over the maximum and the share. The total can
    // therefore exceed the available length, and the loop below takes back what it can.
    aslSize[i] = std::max(aslSize[i], aslMin[i]);
    slTotal += aslSize[i];
  }
  // One pixel per item and pass, until it fits or nothing gives.
  SLONG slExcess = std::max<SLONG>(slTotal - slAvail, 0);
  // Taking one pixel in turn spreads the loss over the items that can still give. Sizes 50, 50 and
  // 20 with minimums 40, 20 and 20 in a length of 100 have an excess of 20; ten passes take one
  // pixel each from the first two and end at 40, 40 and 20.
  while (slExcess > 0) {
    BOOL bTook = FALSE;
    for (INDEX i = 0; i < ct && slExcess > 0; i++) {
      if (aslSize[i] <= aslMin[i]) continue;
      aslSize[i]--;
      slExcess--;
      bTook = TRUE;
    }
    // A pass that took nothing means that the items are all at their minimum. The rest of the
    // excess stays, and the last items run past the end.
    if (!bTook) break;
  }
  SLONG slOffset = 0;
  for (INDEX i = 0; i < ct; i++) {
    const SLONG s = aslSize[i];
    CGuiNode *pgn = ItemNode(i);
    if (pgn != nullptr) {
      if (bHorizontal) {
        guiApplyNodePlacement(pgn,
                              CGNodeRect(CGNCFixed(slOffset), CGNCFixed(0), CGNCFixed(slOffset + s), CGNCGlued(0)));
      } else {
        guiApplyNodePlacement(pgn,
                              CGNodeRect(CGNCFixed(0), CGNCFixed(slOffset), CGNCGlued(0), CGNCFixed(slOffset + s)));
      }
    }
    CToolbarItem &ti = tc_atiItems[i];
    // An item is visible when it starts inside the bar and occluded when it ends outside, so one
    // can be both. Three items of 40 in a length of 100 start at 0, 40 and 80: the third is shown
    // but cut off at 120. A fourth would start at 120 and be hidden.
    const BOOL bVisible = slOffset < slAvail;
    // Compared with the flag of the last layout, so a node is shown or hidden just when its state
    // changes.
    if (pgn != nullptr && bVisible != ti.ti_bVisible) {
      if (bVisible) {
        guiShowNode(pgn);
      } else {
        guiHideNode(pgn);
      }
    }
    ti.ti_bVisible = bVisible;
    ti.ti_bOccluded = slOffset + s > slAvail;
    ti.ti_slSize = s;
    ti.ti_slOffset = slOffset;
    slOffset += s;
  }
  CGuiNode *pgnHolder = phd != nullptr ? guiGetNode(phd) : nullptr;
  if (pgnHolder == nullptr) return;
  const BOOL bHolderShown = !guiIsNodeHiddenSelf(pgnHolder);
  // Measures the bar as if the completer were absent, by adding the length it takes now. With 187
  // left beside a holder of 13 the full length is 200, so items of 195 in all hide the completer;
  // compared with 187 they would keep it shown for no need.
  const SLONG slFull = slAvail + (bHolderShown ? IHolderDecorator::GetSize(phd) : 0);
  // Without a filler the completer would have no items to offer, so it stays hidden even when
  // items are cut off.
  const BOOL bShow = tc_pmfFiller != nullptr && slOffset > slFull;
  if (bShow == bHolderShown) return;
  if (bShow) {
    guiShowNode(pgnHolder);
  } else {
    guiHideNode(pgnHolder);
  }
  // The client length changed with the holder: once more with the new one.
  if (tc_bLayingOut) return;
  // The flag limits the repeat to one level: the inner call may still switch the holder but
  // returns before starting another. Without it, two lengths that each ask for the other could
  // recurse without end.
  tc_bLayingOut = TRUE;
  guiRunResizePass();
  Layout();
  tc_bLayingOut = FALSE;
}

void CToolbarControl2::Recreate(const CMenuFiller *pmf) {
  if (SubMenu() != nullptr) CloseSubMenu();
  for (INDEX i = tc_atiItems.Count() - 1; i >= 0; i--) {
    CGuiNode *pgn = ItemNode(i);
    // The entry goes before its node is terminated, so nothing that runs during the termination
    // finds it in the list. Going backwards keeps the remaining indices right.
    tc_atiItems.RemoveAt(i);
    if (pgn != nullptr && !guiIsNodeTerminated(pgn)) guiTerminateNode(pgn);
  }
  // Numbering starts afresh, so that the new items' numbers can match those of the same items in
  // the completer's menu.
  guiResetEnumHostNumber(this, Idents().ti_idMenuItems);
  CMenuFiller *pmfOld = tc_pmfFiller;
  // Cloned before the old filler is deleted, so a caller may pass the very filler the toolbar
  // holds. Null leaves the toolbar empty.
  tc_pmfFiller = pmf != nullptr ? pmf->Clone() : nullptr;
  if (pmfOld != nullptr) memDeleteObject(pmfOld);
  if (tc_pmfFiller != nullptr) tc_pmfFiller->Fill(HandleOfToolbar(this));
  IMenuAugment *pma = guiGetMenuAugment(this);
  if (pma != nullptr) IMenuAugment::SetMenuFiller(pma, tc_pmfFiller, Idents().ti_idAllItems);
  Layout();
}

void CToolbarControl2::SetSelectedItem(CGuiNode *pgnItem) {
  CGuiNode *pgnSelected = Selected();
  if (pgnItem == pgnSelected) return;
  // The selected handle isn't written here. The two calls lead to OnItemDeselected and
  // OnItemSelected, which update it, so null simply removes the highlight.
  if (pgnSelected != nullptr) SelectIn(pgnSelected, Idents().ti_idDefaultGroup, FALSE);
  if (pgnItem != nullptr) SelectIn(pgnItem, Idents().ti_idDefaultGroup, TRUE);
}

namespace {
// The positions of keyboard navigation: the items, then the completer.
void NavigationPositions(CToolbarControl2 *ptc, CStaticStackArray<CGuiNode *> &apgn) {
  // An entry whose node is gone puts a null in the list; IsSelectable turns it down.
  for (INDEX i = 0; i < ptc->tc_atiItems.Count(); i++) apgn.Push(ptc->ItemNode(i));
  if (CGuiNode *pgnCompleter = ptc->GetCompleter()) apgn.Push(pgnCompleter);
}

BOOL IsSelectable(CToolbarControl2 *ptc, CGuiNode *pgn) {
  if (pgn == nullptr) return FALSE;
  // Tested before FindItem, because the completer isn't an entry there and would be reported as an
  // error.
  if (pgn == ptc->GetCompleter()) return TRUE;
  const INDEX iItem = ptc->FindItem(pgn);
  if (CODEGUARD_FAILS(iItem >= 0)) return FALSE;
  // Items that are even partly cut off are skipped, as they are offered in the completer's menu;
  // so are nodes that can't be selected, having no selection augment.
  return guiGetSelectionAugment(pgn) != nullptr && !ptc->tc_atiItems[iItem].ti_bOccluded;
}

// Walks from the start (exclusive; -1: from the first or last position) in
// the direction, wrapping, visiting each position once.
void Navigate(CToolbarControl2 *ptc, BOOL bForward, BOOL bFromCurrent) {
  CStaticStackArray<CGuiNode *> apgn;
  NavigationPositions(ptc, apgn);
  const INDEX ct = apgn.Count();
  if (ct == 0) return;
  INDEX iStart = -1;
  if (bFromCurrent) {
    // The opened item comes first, because opening its menu took its highlight away.
    CGuiNode *pgnCurrent = ptc->Opened() != nullptr ? ptc->Opened() : ptc->Selected();
    for (INDEX i = 0; i < ct && pgnCurrent != nullptr; i++) {
      // When the current node isn't in the list, the start stays at -1 and the walk begins at an
      // end of the bar.
      if (apgn[i] == pgnCurrent) iStart = i;
    }
  }
  for (INDEX k = 0; k < ct; k++) {
    INDEX i;
    if (iStart < 0) {
      i = bForward ? k : ct - 1 - k;
    } else {
      // Adding 2 * ct keeps the left side of the remainder positive. With 4 positions, going back
      // from 0 gives (0 - 1 - 0 + 8) % 4 = 3, the last one, and then 2 and 1.
      i = bForward ? (iStart + 1 + k) % ct : (iStart - 1 - k + 2 * ct) % ct;
      // The walk is back where it began, so nothing else can be selected and the selection stays
      // as it is.
      if (i == iStart) return;
    }
    if (!IsSelectable(ptc, apgn[i])) continue;
    ptc->SetSelectedItem(apgn[i]);
    return;
  }
}
}  // namespace

void CToolbarControl2::GotoFirstItem(void) { Navigate(this, TRUE, FALSE); }
void CToolbarControl2::GotoLastItem(void) { Navigate(this, FALSE, FALSE); }
void CToolbarControl2::GotoNextItem(void) { Navigate(this, TRUE, TRUE); }
void CToolbarControl2::GotoPrevItem(void) { Navigate(this, FALSE, TRUE); }

CMenuPanel *CToolbarControl2::CreateSubMenu(void) {
  IMenuPanel *pmpi = guiCreateMenuPanel(guiGetRootNode(), CGNodeRect::FromFixed(0, 0, 10, 10), this, IDENT());
  CMenuPanel *pmp = guiGetTypedImpl<CMenuPanel>(pmpi);
  if (pmp == nullptr) return nullptr;
  IMenuPanel::SetAllowMasterAccess(pmpi, TRUE);
  // The handle is stored before subscribing, since the handlers compare their sender with
  // SubMenu().
  tc_hmpiSubMenu = HandleOf(pmpi);
  SubscribeSubMenu(this, pmp, TRUE);
  return pmp;
}

void CToolbarControl2::CloseSubMenu(void) {
  CMenuPanel *pmp = SubMenu();
  if (CODEGUARD_FAILS(pmp != nullptr)) return;
  // Unsubscribed before the panel is terminated, so that OnSubMenuTerminate doesn't run in the
  // middle of this. The steps after it do the same work: clear the handle, return the highlight
  // and remove the opened mark.
  SubscribeSubMenu(this, pmp, FALSE);
  guiTerminateNode(pmp);
  tc_hmpiSubMenu = 0;
  CGuiNode *pgnOpened = Opened();
  if (pgnOpened == nullptr) return;
  if (IsActive() && Selected() != pgnOpened) SetSelectedItem(pgnOpened);
  SelectIn(pgnOpened, Idents().ti_idOpenedGroup, FALSE);
}

ULONG CToolbarControl2::SpawnSubMenu(CGuiNode *pgnItem) {
  MenuSpawnRequest msr;
  if (!guiReadMenuSpawnRequest(msr)) return 0;
  // Asking for the item whose menu is open closes that menu, so a second click works as a toggle.
  if (Opened() == pgnItem && pgnItem != nullptr) {
    if (SubMenu() != nullptr) CloseSubMenu();
    Deactivate();
    guiRestoreActivation(TRUE);
    // An empty pointer together with the result 1 takes the request without giving a menu; with 0
    // the spawner would open a stand-alone one.
    guiPushArgumentPointer(CMetaPointer());
    return 1;
  }
  if (SubMenu() != nullptr) CloseSubMenu();
  // The old menu has to be closed by now, because OnItemSelected accepts a new opened item just
  // when none is recorded. This call also makes the toolbar active through that handler.
  SelectIn(pgnItem, Idents().ti_idOpenedGroup, TRUE);
  // An item is shown either as opened or as highlighted; CloseSubMenu gives the highlight back
  // later if the toolbar is still active.
  if (CGuiNode *pgnSelected = Selected()) SelectIn(pgnSelected, Idents().ti_idDefaultGroup, FALSE);
  CMenuPanel *pmp = CreateSubMenu();
  if (pmp == nullptr) return 0;
  return guiAnswerMenuSpawnRequest(static_cast<IMenuPanel *>(guiGetObjectInterface(pmp)), msr);
}

ULONG CToolbarControl2::OnItemSelected(CGuiNode *pgnItem) {
  const CString strGroup = guiGetArgumentString(0);
  if (CODEGUARD_FAILS(guiArgumentsOk() && !strGroup.IsEmpty())) return 0;
  const IDENT idGroup = IDENT::FromText(strGroup.Text());
  BOOL bMenuWasOpen = FALSE;
  CGuiNode *pgnOpened = Opened();
  // With A open and B selected, CloseSubMenu first highlights A again, which calls this method for
  // A, and then clears the opened handle. Back here, A is the previous selection and loses its
  // highlight, B is recorded, and B is told to open its own menu.
  if (pgnOpened != nullptr && pgnOpened != pgnItem) {
    if (SubMenu() != nullptr) CloseSubMenu();
    bMenuWasOpen = TRUE;
  }
  const ToolbarIdents &ti = Idents();
  if (idGroup == ti.ti_idDefaultGroup) {
    CGuiNode *pgnPrevious = Selected();
    // The old item is deselected before the new handle is written, because OnItemDeselected sets
    // the handle to 0.
    if (pgnPrevious != nullptr && pgnPrevious != pgnItem) SelectIn(pgnPrevious, ti.ti_idDefaultGroup, FALSE);
    tc_hgnSelected = HandleOf(pgnItem);
    // Moving along an open toolbar opens the next item's menu.
    if (bMenuWasOpen) guiSendMessage(pgnItem, ti.ti_idAutoExecute);
  } else if (idGroup == ti.ti_idOpenedGroup) {
    if (CODEGUARD_FAILS(Opened() == nullptr)) return 0;
    tc_hgnOpened = HandleOf(pgnItem);
    // An open menu needs an active toolbar: CloseSubMenu returns the highlight just while the
    // toolbar is active.
    if (!IsActive()) {
      IActivationAugment *paa = guiGetActivationAugment(this);
      if (paa != nullptr) IActivationAugment::RequestActivation(paa, IDENT());
    }
  }
  return 1;
}

ULONG CToolbarControl2::OnItemDeselected(CGuiNode *pgnItem) {
  const CString strGroup = guiGetArgumentString(0);
  if (CODEGUARD_FAILS(guiArgumentsOk() && !strGroup.IsEmpty())) return 0;
  const IDENT idGroup = IDENT::FromText(strGroup.Text());
  const ToolbarIdents &ti = Idents();
  if (idGroup == ti.ti_idDefaultGroup) {
    // Cleared just if this item is still the recorded one, so a late message can't wipe a newer
    // selection.
    if (Selected() == pgnItem) tc_hgnSelected = 0;
  } else if (idGroup == ti.ti_idOpenedGroup) {
    if (CODEGUARD_FAILS(Opened() == pgnItem)) return 0;
    tc_hgnOpened = 0;
  }
  return 1;
}

BOOL CToolbarControl2::HandleMessage(IDENT idMessage) {
  const ToolbarIdents &ti = Idents();
  if (idMessage == ti.ti_idDeactivate) {
    CGuiNode *pgnSelected = Selected();
    // An item under the cursor keeps its highlight, since the mouse is still on it.
    if (pgnSelected != nullptr && !guiIsCursorOverNode(pgnSelected)) {
      SelectIn(pgnSelected, ti.ti_idDefaultGroup, FALSE);
    }
    return TRUE;
  }
  if (idMessage == ti.ti_idDirection || idMessage == ti.ti_idLogicalSize) {
    Layout();
    return TRUE;
  }
  if (idMessage == ti.ti_idRecreate) {
    // Recreate is given a copy, so its argument stays valid while it replaces and deletes the
    // toolbar's own filler.
    CMenuFiller *pmfClone = tc_pmfFiller != nullptr ? tc_pmfFiller->Clone() : nullptr;
    Recreate(pmfClone);
    if (pmfClone != nullptr) memDeleteObject(pmfClone);
    return TRUE;
  }
  return CMenuNode::HandleMessage(idMessage);
}

// ---- menus

SLONG guiAddToolbarCustomizeItems(void *pvToolbar, IMenuNode *pmn) {
  CToolbarControl2 *ptc = ToolbarOfUser(pvToolbar);
  if (CODEGUARD_FAILS(ptc != nullptr)) return 0;
  if (ptc->tc_pmfFiller == nullptr) return 1;
  // Just a toolbar filled from a named template has a layout in the preferences to edit, so the
  // command is left out for other fillers.
  if (guiIsObjectOfType(ptc->tc_pmfFiller, mdGetType<CContextMenuFiller>())) {
    IMenuNode::AddItem(pmn, "&Customize toolbar...", IDENT::FromText("Command.OpenPreferences"), nullptr, IDENT());
  }
  // The message goes to the toolbar, where HandleMessage calls Recreate; a toolbar filled from a
  // template then picks up the layout that is current by then.
  IMenuNode::AddMessageItem(pmn, "&Recreate toolbar", Idents().ti_idRecreate, nullptr, ptc, IDENT());
  return 1;
}

SLONG guiFillToolbarCustomizeMenu(void *pvToolbar, IMenuNode *pmn) {
  CToolbarControl2 *ptc = ToolbarOfUser(pvToolbar);
  if (CODEGUARD_FAILS(ptc != nullptr)) return 0;
  guiAddToolbarCustomizeItems(ptc, pmn);
  if (ptc->tc_pmfFiller == nullptr) return 1;
  // The separator divides the customize entries from the toolbar's own items, which follow so that
  // they can be reached from this menu too.
  if (IMenuNode::GetItemCount(pmn) > 0) IMenuNode::AddSeparator(pmn);
  IMenuNode::Fill(pmn, ptc->tc_pmfFiller);
  return 1;
}

SLONG guiFillToolbarCompleterMenu(void *pvToolbar, IMenuNode *pmn) {
  CToolbarControl2 *ptc = ToolbarOfUser(pvToolbar);
  if (CODEGUARD_FAILS(ptc != nullptr)) return 0;
  if (ptc->tc_pmfFiller != nullptr) IMenuNode::Fill(pmn, ptc->tc_pmfFiller);
  // Controls can be taken out again just from a panel; another kind of menu node keeps the full
  // list.
  if (guiGetTypedImpl<CMenuPanel>(pmn) != nullptr) {
    IMenuPanel *pmp = static_cast<IMenuPanel *>(pmn);
    CStaticStackArray<CGuiNode *> apgn;
    IMenuPanel::GetMenuControls(pmp, apgn);
    for (INDEX i = apgn.Count() - 1; i >= 0; i--) {
      const INDEX iItem = ptc->FindItemByEnumIndex(guiGetEnumClientNumber(apgn[i], Idents().ti_idMenuItems));
      // The menu was filled with all the items, and those that fit on the bar are now removed. Of
      // five items with the last two cut off, two stay. A control with no counterpart on the
      // toolbar stays as well.
      if (iItem >= 0 && !ptc->tc_atiItems[iItem].ti_bOccluded) IMenuPanel::RemoveMenuControl(pmp, apgn[i]);
    }
  }
  // Counted after the removal, so the menu doesn't begin with a separator when no item is left.
  if (IMenuNode::GetItemCount(pmn) > 0) IMenuNode::AddSeparator(pmn);
  const CCustomMenuFiller cmf(ptc, &guiAddToolbarCustomizeItems);
  IMenuNode::AddSpawner(pmn, "&Customize toolbar", &cmf);
  return 1;
}

IToolbarControl *guiCreateToolbarControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode) {
  return guiCreateNodeOfKind<IToolbarControl>(pgnParent, Idents().ti_idType, [&](IToolbarControl *, CGuiNode *pgn) {
    guiSetNodeIdentifier(pgn, idNode);
    guiApplyNodePlacement(pgn, rcPlacement);
  });
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  // The handles name live objects of this run and are therefore not saved; sizes, offsets and the
  // two flags are worked out again by Layout.
  MD_STRUCT(CToolbarItem, 1)
    MD_MEMBER(SLONG, ti_slSize, 1, 0)
    MD_MEMBER(SLONG, ti_slOffset, 2, 0)
    MD_MEMBER(BOOL, ti_bVisible, 3, 0)
    MD_MEMBER(BOOL, ti_bOccluded, 4, 0)
    MD_MEMBER(ULONG, ti_hgn, 5, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(IToolbarControl, IMenuNode, 1)
  MD_END_CLASS()
  MD_CLASS(CToolbarControl2, CMenuNode, 1)
    MD_MEMBER(ULONG, tc_hmpiSubMenu, 1, SMF_DONTSAVE)
    MD_MEMBER(ULONG, tc_hgnSelected, 2, SMF_DONTSAVE)
    MD_MEMBER(ULONG, tc_hgnOpened, 3, SMF_DONTSAVE)
    MD_MEMBER(CMenuFiller *, tc_pmfFiller, 4, SMF_OWNED)
    MD_MEMBER(ULONG, tc_hmsiCompleter, 5, SMF_DONTSAVE)
    MD_MEMBER(ULONG, tc_hhdiCompleter, 6, SMF_DONTSAVE)
    MD_MEMBER(CStaticStackArray<CToolbarItem>, tc_atiItems, 7, SMF_DONTSAVE)
  MD_END_CLASS()
}  // clang-format on
