/*
 * Keeps a list of named GUI nodes, assigned to named groups, and shows, hides and activates them
 * by group from commands, shortcuts and a View menu. Creating an environment makes it the current
 * one and gives it its default groups; the group commands look the current environment up again
 * when they run. Nodes are held by handle, so an entry can outlast its node, and lookups then give
 * null. The visible and undesired flags are stored in preserved data under the node's name and
 * read back when a node of that name is added.
 */
#include "gui/dialogs/devenv/devenv.h"

#include <cstdint>

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/docking/carrier_augment.h"
#include "gui/augments/docking/carrier_panel.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/type_registry.h"
#include "gui/dialogs/menus/menu_node.h"
#include "gui/dialogs/menus/menu_templates.h"
#include "gui/dialogs/preferences/preference_lookup.h"

namespace {
constexpr INDEX DEVENV_GROW_STEP = 16;
constexpr INDEX DEVENV_ROUTER_PRIORITY = 950;
const char *const PREFS_MODULE = "DovuvaDUZ";

struct DevEnvIdents {
  IDENT di_idType = IDENT::FromStaticText("Interface.DevEnv");
  IDENT di_idHandler = IDENT::FromStaticText("CommandHandler.DevEnvironment");
  IDENT di_idPData = IDENT::FromStaticText("PersistantData.DevEnv");
  IDENT di_idCloseState = IDENT::FromStaticText("NodeState.CloseOnlyIfActive");
  IDENT di_idPrefs = IDENT::FromStaticText("Gui/DevEnv");
  IDENT di_idViewMenu = IDENT::FromStaticText("ContextMenu.Application_View");
  IDENT di_idGroupsPart = IDENT::FromStaticText("CustomMenuPart.ListManagedGroups");
  IDENT di_idNodesPart = IDENT::FromStaticText("CustomMenuPart.ListManagedNodes");
  IDENT di_idActivate = IDENT::FromStaticText("Event.Activate");
  IDENT di_idDeleteIcon = IDENT::FromStaticText("Icon.Delete_Enabled");
  IDENT di_idCheckIcon = IDENT::FromStaticText("Icon.Check_Enabled");
};

// Made at the first call and shared from then on, so no IDENT is created while static objects are
// still being set up.
const DevEnvIdents &Idents(void) {
  static const DevEnvIdents di;
  return di;
}

// Weak handles: the environment and the preferences may go without telling.
ULONG &CurrentDevEnvHandle(void) {
  static ULONG hde = 0;
  return hde;
}

// A plain pointer, not a handle. Read it through guiGetDevEnvPrefs, which hands it out only while
// the preference section still has this very object.
CDevEnvPrefs *&RecordedPrefs(void) {
  static CDevEnvPrefs *pdep = nullptr;
  return pdep;
}

CDevEnv *DevEnvOf(IDevEnv *pde) { return guiGetTypedImpl<CDevEnv>(pde); }

// Null when the handle is empty or leads to something other than an environment. An environment
// that has terminated but can still be reached by its handle counts as none too.
CDevEnv *CurrentDevEnv(void) {
  CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(CurrentDevEnvHandle()));
  if (!guiIsObjectOfType(pobj, mdGetType<CDevEnv>())) return nullptr;
  CDevEnv *pde = static_cast<CDevEnv *>(pobj);
  return guiIsObjectTerminated(pde) ? nullptr : pde;
}

CGuiNode *NodeOfHandle(ULONG hgn) {
  CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(hgn));
  if (!guiIsObjectOfType(pobj, mdGetType<CGuiNode>())) return nullptr;
  return static_cast<CGuiNode *>(pobj);
}

// Asks the node itself whether it is hidden. den_bVisible holds what was last asked for, which can
// differ, for example for an undesired node in a shown group.
BOOL IsShownCandidate(const CDevEnvNode &den, CGuiNode *pgn) {
  return den.den_bAccessible && !den.den_bUndesired && pgn != nullptr && !guiIsNodeHiddenSelf(pgn);
}

// Step 7 of showing: the node's default group gets it unless it is active.
void ActivateInDefaultGroup(IActivationAugment *paa) {
  if (IActivationAugment::IsActiveInGroup(paa, IDENT())) return;
  IActivationAugment::RequestActivation(paa, IDENT());
}

// Blocks or unblocks the close-only-if-active state of the node to match
// the preference.
void ApplyCloseOnlyIfActive(CGuiNode *pgn, BOOL bCloseActiveTabOnly) {
  if (pgn == nullptr) return;
  const IDENT idState = Idents().di_idCloseState;
  // Returns when the node already matches, so running Apply repeatedly does not block or unblock
  // the same state twice.
  if (guiIsStateBlocked(pgn, idState) == bCloseActiveTabOnly) return;
  if (bCloseActiveTabOnly) {
    guiBlockState(pgn, idState);
  } else {
    guiUnblockState(pgn, idState);
  }
}

// Every write through a data path (the preferences dialog's edits): one that
// reaches into the current preferences takes effect at once.
void OnDataPathWritten(void *, CDataType *, void *pvMember, CDataType *, void *pvOwner) {
  CDevEnvPrefs *pdep = guiGetDevEnvPrefs();
  if (pdep == nullptr) return;
  // The comparison below is by address alone, so the cast to CObject settles which address stands
  // for the object before the type is dropped.
  void *pvPrefs = static_cast<CObject *>(pdep);
  // The first test catches a write to a member of the preferences, the second a write of the whole
  // object.
  if (pvOwner == pvPrefs || pvMember == pvPrefs) pdep->Apply();
}

CString GroupCommand(const char *strFormat, IDENT idGroup) { return strPrintF(strFormat, idGroup.GetText()); }

// Reads the group from argument 0; a failed read is a report.
BOOL ReadGroupArgument(IDENT &idGroup) {
  const CString strGroup = guiGetArgumentString(0);
  // Checked after the read, since it is the read that can fail. On failure idGroup keeps the
  // caller's value.
  if (CODEGUARD_FAILS(guiArgumentsOk())) return FALSE;
  idGroup = IDENT::FromText(strGroup.Text());
  return TRUE;
}

// Answers 1 if the current environment knows the group, and 0 if there is no environment, no
// readable argument or no such group.
ULONG ExecuteShowManagedGroup(void *) {
  CDevEnv *pde = CurrentDevEnv();
  if (pde == nullptr) return 0;
  IDENT idGroup;
  if (!ReadGroupArgument(idGroup)) return 0;
  return pde->ShowGroup(idGroup) ? 1 : 0;
}

ULONG ExecuteHideManagedGroup(void *) {
  CDevEnv *pde = CurrentDevEnv();
  if (pde == nullptr) return 0;
  IDENT idGroup;
  if (!ReadGroupArgument(idGroup)) return 0;
  return pde->HideGroup(idGroup) ? 1 : 0;
}

ULONG guiExecuteToggleManagedGroup(void *) {
  CDevEnv *pde = CurrentDevEnv();
  if (pde == nullptr) return 0;
  IDENT idGroup;
  if (!ReadGroupArgument(idGroup)) return 0;
  IDevEnv::ToggleManagedGroup(static_cast<IDevEnv *>(guiGetObjectInterface(pde)), idGroup);
  // ToggleManagedGroup has no result to pass on, so 1 means that the argument was read and the
  // toggle was called.
  return 1;
}

// Looked up at each use instead of being kept, because the handler does not outlive a stop of the
// GUI while this code does.
CCommandHandler *DevEnvHandler(void) {
  CCommandHandler *pch = guiFindCommandHandler(Idents().di_idHandler);
  return pch != nullptr ? pch : guiGetCommandHandler(Idents().di_idHandler);
}

// A managed node gaining the activation of its default group.
ULONG OnManagedNodeActivated(void *pvDevEnv, CGuiObject *pgo) {
  // pvDevEnv is no address: AddManagedNode packed the environment's handle into it. A node that
  // outlives its environment thus finds no object here instead of following a dead pointer.
  CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(ULONG(reinterpret_cast<uintptr_t>(pvDevEnv))));
  if (!guiIsObjectOfType(pobj, mdGetType<CDevEnv>())) return 0;
  CDevEnv *pde = static_cast<CDevEnv *>(pobj);
  if (!guiIsObjectOfType(pgo, mdGetType<CGuiNode>())) return 0;
  const INDEX iNode = pde->FindNode(static_cast<CGuiNode *>(pgo));
  if (iNode >= 0) pde->NoteActivated(iNode);
  return 0;
}

// ---- the type

CGuiObject *NewDevEnv(void) { return new (mdGetType<CDevEnv>()) CDevEnv; }
IGuiObject *NewDevEnvHandle(void) { return new (mdGetType<IDevEnv>()) IDevEnv; }

// One row of the default table. dg_strInfo becomes the group's text in the View menu, and dg_ulKey
// the shortcut of its toggle command.
struct DefaultGroup {
  const char *dg_strGroup;
  const char *dg_strInfo;
  ULONG dg_ulKey;
  GNodeSide dg_gns;
};

// The begin-creation callback: the routing of the new environment, its
// default groups, and it becomes the current one.
void guiAddDefaultManagedGroups(IDENT, IGuiObject *pgoi) {
  CDevEnv *pde = guiGetTypedImpl<CDevEnv>(pgoi);
  if (CODEGUARD_FAILS(pde != nullptr)) return;
  ICommandRouterAugment *pcra = guiAddCommandRouterAugment(pde);
  ICommandRouterAugment::AddRouter(pcra, guiGetGlobalCommandRouter(), DEVENV_ROUTER_PRIORITY, TRUE,
                                   Idents().di_idHandler, FALSE);
  ICommandRouterAugment::ConnectRouters(pcra, IDENT());
  // A newer environment takes the place of an older one here, which is why OnTerminate compares
  // handles before it clears this.
  CurrentDevEnvHandle() = hdlPointerToHandle(pde);
  // Removed when the environment terminates.
  guiAddDataPathObserver(&OnDataPathWritten, nullptr);
  static const DefaultGroup adg[] = {
      {"ManagedGroup.Property", "Property group", 0x40000061, GNS_LEFT},
      {"ManagedGroup.Output", "Output group", 0x40000012, GNS_BOTTOM},
      {"ManagedGroup.CommandBar", "Command bar group", 0x40000015, GNS_RIGHT},
      {"ManagedGroup.MainAppToolbar", "App toolbar group", 0x60000019, GNS_TOP},
      {"ManagedGroup.MainAppStatusbar", "App status bar group", 0x6000001a, GNS_BOTTOM},
  };
  for (const DefaultGroup &dg : adg) {
    IDevEnv::AddManagedGroup(static_cast<IDevEnv *>(pgoi), IDENT::FromText(dg.dg_strGroup), dg.dg_strInfo, dg.dg_ulKey,
                             dg.dg_gns, GNO_EXACT, IDENT());
  }
}

CBasePreferences *NewDevEnvPrefs(void) { return new (mdGetType<CDevEnvPrefs>()) CDevEnvPrefs; }

// The preference section owns its object: the newest is recorded, none is
// deleted here.
void guiSetDevEnvPrefs(CBasePreferences *pbp) {
  // An object of another type clears the record, and guiGetDevEnvPrefs then answers null.
  RecordedPrefs() = guiIsObjectOfType(pbp, mdGetType<CDevEnvPrefs>()) ? static_cast<CDevEnvPrefs *>(pbp) : nullptr;
  // The values read from the profile take effect on the nodes managed now.
  if (RecordedPrefs() != nullptr) RecordedPrefs()->Apply();
}

// What every start of the GUI needs again: the View menu's template in the
// new store and the preference section.
void SetUpDevEnvRun(void) {
  CMenuTemplate mt;
  mt.AddSection("Groups");
  // The template names the part by IDENT alone; guiSetUpDevEnvType ties that IDENT to the function
  // that fills it. The order of the calls here is the order of the menu.
  mt.AddRegisteredPart(Idents().di_idGroupsPart);
  mt.AddSection("Individual");
  mt.AddRegisteredPart(Idents().di_idNodesPart);
  mt.AddSeparator();
  mt.AddItem("&Manage...", IDENT(), nullptr, IDENT());
  guiRegisterMenuTemplate(&mt, 1, Idents().di_idViewMenu);
  guiRegisterPreferenceSection(Idents().di_idPrefs, PREFS_MODULE, &NewDevEnvPrefs, &guiSetDevEnvPrefs, nullptr);
}

// The one-time set-up of the type: the View menu's registered parts, which
// live as long as the process.
void guiSetUpDevEnvType(void) {
  guiRegisterMenuPart(Idents().di_idGroupsPart, nullptr, &guiFillManagedGroupsMenu);
  guiRegisterMenuPart(Idents().di_idNodesPart, nullptr, &guiFillManagedNodesMenu);
}

// The type record and the registered parts outlive a stop of the GUI; the
// store, the preferences and the command handlers do not.
void guiRegisterDevEnv(void) {
  guiRegisterObjectType(Idents().di_idType, IDENT(), &NewDevEnv, &NewDevEnvHandle, &guiAddDefaultManagedGroups, nullptr,
                        &guiSetUpDevEnvType);
  SetUpDevEnvRun();
  DevEnvHandler();
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcDevEnv, "DevEnv", "DovuvaDUZ", 0, 100, SST_AUTOMATIC, &guiRegisterDevEnv, nullptr)

// ---- records

CDevEnvPData::CDevEnvPData(void) { depd_amnpdNodes.SetGrowStep(DEVENV_GROW_STEP); }

CDevEnvPrefs::CDevEnvPrefs(void) { SetDefaults(); }

void CDevEnvPrefs::SetDefaults(void) {
  m_bCloseActiveTabOnly = FALSE;
  m_nhmToggleStyle = NTS_VISIBLE;
  m_gtsToggleStyle = GTS_NOTHING;
  // The constructor comes through here too, so a new object puts its defaults on the nodes managed
  // now. guiSetDevEnvPrefs applies again once the object is recorded. Without a current
  // environment this does nothing.
  Apply();
}

// Works with this object's own values, recorded or not. Only the close preference is pushed to the
// nodes; m_gtsToggleStyle is read when ShowGroup runs.
void CDevEnvPrefs::Apply(void) {
  CDevEnv *pde = CurrentDevEnv();
  if (pde == nullptr) return;
  CStaticStackArray<CGuiNode *> apgn;
  IDevEnv::GetManagedNodes(static_cast<IDevEnv *>(guiGetObjectInterface(pde)), apgn);
  // The list can hold nulls for nodes that are gone; ApplyCloseOnlyIfActive passes over them.
  for (INDEX i = 0; i < apgn.Count(); i++) ApplyCloseOnlyIfActive(apgn[i], m_bCloseActiveTabOnly);
}

// ---- the environment

CDevEnv::CDevEnv(void) {
  de_adenNodes.SetGrowStep(DEVENV_GROW_STEP);
  de_adegGroups.SetGrowStep(DEVENV_GROW_STEP);
  de_aiLastActive.SetGrowStep(DEVENV_GROW_STEP);
}

BOOL CDevEnv::HandleMessage(IDENT) { return FALSE; }
BOOL CDevEnv::OnPreTerminate(void) { return FALSE; }

BOOL CDevEnv::OnTerminate(void) {
  // Cleared only if it is still this environment's handle, so ending an old environment leaves a
  // newer one current.
  if (CurrentDevEnvHandle() == hdlPointerToHandle(this)) CurrentDevEnvHandle() = 0;
  guiRemoveDataPathObserver(&OnDataPathWritten, nullptr);
  return FALSE;
}

BOOL CDevEnv::OnDestroyed(void) { return FALSE; }

// iNode must be a valid index into de_adenNodes. The result is null once the node is gone, though
// its entry stays.
CGuiNode *CDevEnv::NodeAt(INDEX iNode) { return NodeOfHandle(de_adenNodes[iNode].den_hgnNode); }

INDEX CDevEnv::FindNode(CGuiNode *pgn) {
  // Without this test a null would match the first entry whose node is gone, since NodeAt gives
  // null for it.
  if (pgn == nullptr) return -1;
  for (INDEX i = 0; i < de_adenNodes.Count(); i++) {
    if (NodeAt(i) == pgn) return i;
  }
  return -1;
}

// The result points into de_adegGroups, so use it before another group is pushed.
CDevEnvGroup *CDevEnv::FindGroup(IDENT idGroup) {
  for (INDEX i = 0; i < de_adegGroups.Count(); i++) {
    if (de_adegGroups[i].deg_idGroup == idGroup) return &de_adegGroups[i];
  }
  return nullptr;
}

// Copies the node's two flags to the preserved data. An entry with the same name is overwritten
// and a new one is pushed only when none matches, so repeated calls do not pile up entries. The
// node must be managed and alive, which is why the callers test for null first.
void CDevEnv::StoreNodeState(CGuiNode *pgn) {
  const INDEX iNode = FindNode(pgn);
  if (CODEGUARD_FAILS(iNode >= 0)) return;
  const CDevEnvNode &den = de_adenNodes[iNode];
  // TRUE has the record made at the first store. AddManagedNode passes FALSE, as reading has no
  // need to create one.
  CDevEnvPData *pdepd = guiGetDevEnvPData(guiGetPreservedData(), Idents().di_idPData, TRUE);
  if (pdepd == nullptr) return;
  CStaticStackArray<CManagedNodePData> &amnpd = pdepd->depd_amnpdNodes;
  for (INDEX i = 0; i < amnpd.Count(); i++) {
    if (amnpd[i].pmnd_idNode != den.den_idName) continue;
    amnpd[i].pmnd_bVisible = den.den_bVisible;
    amnpd[i].pmnd_bUndesired = den.den_bUndesired;
    return;
  }
  CManagedNodePData &mnpd = amnpd.Push();
  mnpd.pmnd_idNode = den.den_idName;
  mnpd.pmnd_bVisible = den.den_bVisible;
  mnpd.pmnd_bUndesired = den.den_bUndesired;
}

// FALSE means an unknown group; a group without nodes still answers TRUE.
BOOL CDevEnv::HideGroup(IDENT idGroup) {
  if (FindGroup(idGroup) == nullptr) return FALSE;
  for (INDEX i = 0; i < de_adenNodes.Count(); i++) {
    if (de_adenNodes[i].den_idGroup != idGroup) continue;
    CGuiNode *pgn = NodeAt(i);
    // Cleared for inaccessible and undesired nodes as well, so the group's state is remembered for
    // all its entries. IsShownCandidate does not look at this flag and can still tell below
    // whether there is something to hide.
    de_adenNodes[i].den_bVisible = FALSE;
    if (pgn != nullptr) StoreNodeState(pgn);
    if (IsShownCandidate(de_adenNodes[i], pgn)) guiHideNode(pgn);
  }
  // Called once after the loop, when the whole group is hidden, so that the activation isn't
  // settled while some of its nodes are still waiting to be hidden.
  guiRestoreActivation(FALSE);
  return TRUE;
}

// Works in three stages: shows the nodes that are wanted, falls back on the toggle style if that
// showed none, then moves the activation into the group. A known group answers TRUE even if
// nothing could be shown or activated.
BOOL CDevEnv::ShowGroup(IDENT idGroup) {
  if (FindGroup(idGroup) == nullptr) return FALSE;
  INDEX ctShown = 0;
  for (INDEX i = 0; i < de_adenNodes.Count(); i++) {
    if (de_adenNodes[i].den_idGroup != idGroup) continue;
    CGuiNode *pgn = NodeAt(i);
    de_adenNodes[i].den_bVisible = TRUE;
    if (pgn != nullptr) StoreNodeState(pgn);
    const CDevEnvNode &den = de_adenNodes[i];
    // The counterpart of IsShownCandidate, for nodes that are hidden now. ctShown therefore counts
    // the nodes this call brings up; a group already in full view leaves it at 0 and reaches the
    // fallbacks below too.
    if (den.den_bAccessible && !den.den_bUndesired && pgn != nullptr && guiIsNodeHiddenSelf(pgn)) {
      guiShowNode(pgn);
      ctShown++;
    }
  }
  CDevEnvPrefs *pdep = guiGetDevEnvPrefs();
  // Without preferences neither fallback runs.
  const GroupToggleStyle gts = pdep != nullptr ? pdep->m_gtsToggleStyle : GTS_NOTHING;
  if (ctShown == 0 && gts == GTS_ENABLE_LAST) {
    // The newest activation is at the end, so the search runs backwards: with {2, 0, 5} node 5 is
    // tried first, then 0, then 2. Undesired nodes are accepted here, and the first match in the
    // group loses that mark and is shown.
    for (INDEX j = de_aiLastActive.Count() - 1; j >= 0; j--) {
      const INDEX i = de_aiLastActive[j];
      if (i < 0 || i >= de_adenNodes.Count()) continue;
      CDevEnvNode &den = de_adenNodes[i];
      if (den.den_idGroup != idGroup || !den.den_bAccessible) continue;
      den.den_bUndesired = FALSE;
      if (CGuiNode *pgn = NodeAt(i)) guiShowNode(pgn);
      ctShown = 1;
      break;
    }
  }
  // Takes the undesired mark off every accessible node of the group, whether or not it was ever
  // active.
  if (ctShown == 0 && gts == GTS_ENABLE_ALL) {
    for (INDEX i = 0; i < de_adenNodes.Count(); i++) {
      CDevEnvNode &den = de_adenNodes[i];
      if (den.den_idGroup != idGroup || !den.den_bAccessible) continue;
      den.den_bUndesired = FALSE;
      if (CGuiNode *pgn = NodeAt(i)) guiShowNode(pgn);
    }
  }
  // The activation goes to the group's most recently active node, else to
  // its first usable one.
  for (INDEX j = de_aiLastActive.Count() - 1; j >= 0; j--) {
    const INDEX i = de_aiLastActive[j];
    if (i < 0 || i >= de_adenNodes.Count()) continue;
    const CDevEnvNode &den = de_adenNodes[i];
    if (den.den_idGroup != idGroup || !den.den_bAccessible || den.den_bUndesired) continue;
    IActivationAugment *paa = guiGetActivationAugment(NodeAt(i));
    if (paa == nullptr) continue;
    ActivateInDefaultGroup(paa);
    return TRUE;
  }
  // Reached when no usable node of the group has an activation on record. The nodes are tried in
  // the order in which they were added.
  for (INDEX i = 0; i < de_adenNodes.Count(); i++) {
    const CDevEnvNode &den = de_adenNodes[i];
    if (den.den_idGroup != idGroup || !den.den_bAccessible || den.den_bUndesired) continue;
    CGuiNode *pgn = NodeAt(i);
    if (pgn == nullptr) continue;
    ICarrierAugment *pca = guiGetCarrierAugment(pgn);
    // A carried node is activated through its carrier panel, and the search ends here even if the
    // panel has no activation augment.
    if (pca != nullptr && ICarrierAugment::IsCarried(pca)) {
      // The carrier panel: the node's parent is a page of the panel's deck.
      CGuiNode *pgnPanel = guiGetNode(ICarrierAugment::GetCarrier(pca));
      IActivationAugment *paaPanel = guiGetActivationAugment(pgnPanel);
      if (paaPanel != nullptr) IActivationAugment::RequestActivation(paaPanel, IDENT());
      return TRUE;
    }
    IActivationAugment *paa = guiGetActivationAugment(pgn);
    if (paa == nullptr) continue;
    ActivateInDefaultGroup(paa);
    return TRUE;
  }
  return TRUE;
}

// Moves the node to the end of the history: {0, 1, 2} with node 0 becomes {1, 2, 0}. An index thus
// appears at most once and the list can't outgrow the nodes. The entries are positions in
// de_adenNodes, so removing or reordering nodes there would make them point at the wrong ones.
void CDevEnv::NoteActivated(INDEX iNode) {
  // Runs backwards because RemoveAt shifts the entries behind j, which have been looked at
  // already.
  for (INDEX j = de_aiLastActive.Count() - 1; j >= 0; j--) {
    if (de_aiLastActive[j] == iNode) de_aiLastActive.RemoveAt(j);
  }
  de_aiLastActive.Push(iNode);
}

// ---- operations

void IDevEnv::AddManagedGroup(IDevEnv *pdei, IDENT idGroup, const char *strInfo, ULONG ulKey, GNodeSide gns,
                              GNodeOrder gno, IDENT idDockTo) {
  CDevEnv *pde = DevEnvOf(pdei);
  if (CODEGUARD_FAILS(pde != nullptr)) return;
  if (CODEGUARD_FAILS(idGroup != IDENT())) return;
  // Adding a known group again changes nothing: the first text, key and docking values stay, and
  // its commands are not registered a second time by this environment.
  if (pde->FindGroup(idGroup) != nullptr) return;
  CCommandHandler *pch = DevEnvHandler();
  const CString strShow = GroupCommand("Command.ShowManagedGroup[%1]", idGroup);
  const CString strHide = GroupCommand("Command.HideManagedGroup[%1]", idGroup);
  const CString strToggle = GroupCommand("Command.ToggleManagedGroup[%1]", idGroup);
  guiRegisterCommand(pch, strShow.Text(), GroupCommand("Show all nodes in %1 group", idGroup).Text(), "",
                     &ExecuteShowManagedGroup, nullptr);
  guiRegisterCommand(pch, strHide.Text(), GroupCommand("Hide all nodes in %1 group", idGroup).Text(), "",
                     &ExecuteHideManagedGroup, nullptr);
  guiRegisterCommand(pch, strToggle.Text(), GroupCommand("Toggle all nodes in %1 group", idGroup).Text(), "",
                     &guiExecuteToggleManagedGroup, nullptr);
  // The command functions read the group from argument 0, not from the command's name, so the
  // shortcut has to carry the group's text as its argument.
  const CCmdArgHolder cah = CCmdArgHolder::FromString(idGroup.GetText());
  guiRegisterShortcut(pch, strToggle.Text(), "", ulKey, CAE_KEYPRESS, cah.cah_pcalList);
  CDevEnvGroup &deg = pde->de_adegGroups.Push();
  deg.deg_idGroup = idGroup;
  deg.deg_idDockToGroup = idDockTo;
  deg.deg_gnsDock = gns;
  deg.deg_gnoOrder = gno;
  // A null text is stored as an empty one, so the menu can use it without a test.
  deg.deg_strInfo = strInfo != nullptr ? strInfo : "";
}

void IDevEnv::ToggleManagedGroup(IDevEnv *pdei, IDENT idGroup) {
  CDevEnv *pde = DevEnvOf(pdei);
  if (CODEGUARD_FAILS(pde != nullptr)) return;
  if (CODEGUARD_FAILS(pde->FindGroup(idGroup) != nullptr)) return;
  // One node in view is enough to make this a hide: with one of three nodes showing, the first
  // toggle hides the group and the next one shows it.
  INDEX ctShowing = 0;
  for (INDEX i = 0; i < pde->de_adenNodes.Count(); i++) {
    const CDevEnvNode &den = pde->de_adenNodes[i];
    if (den.den_idGroup == idGroup && IsShownCandidate(den, pde->NodeAt(i))) ctShowing++;
  }
  if (ctShowing > 0) {
    pde->HideGroup(idGroup);
  } else {
    pde->ShowGroup(idGroup);
  }
}

// Appends to apgn without clearing it. One pointer is pushed per entry, null where the node is
// gone, so callers must test each.
void IDevEnv::GetManagedNodes(IDevEnv *pdei, CStaticStackArray<CGuiNode *> &apgn) {
  CDevEnv *pde = DevEnvOf(pdei);
  if (CODEGUARD_FAILS(pde != nullptr)) return;
  for (INDEX i = 0; i < pde->de_adenNodes.Count(); i++) apgn.Push(pde->NodeAt(i));
}

// The group need not exist yet: idGroup is stored as given, and a group added later finds the node
// by it.
void IDevEnv::AddManagedNode(IDevEnv *pdei, IDENT idName, IDENT idGroup, const char *strInfo, CGuiNode *pgn,
                             BOOL bAccessible) {
  CDevEnv *pde = DevEnvOf(pdei);
  if (CODEGUARD_FAILS(pde != nullptr)) return;
  if (CODEGUARD_FAILS(pgn != nullptr && idName != IDENT())) return;
  for (INDEX i = 0; i < pde->de_adenNodes.Count(); i++) {
    // Names must be unique, because the preserved flags are matched by name; a second node under a
    // used name is refused.
    if (CODEGUARD_FAILS(pde->de_adenNodes[i].den_idName != idName)) return;
  }
  CDevEnvNode &den = pde->de_adenNodes.Push();
  den.den_idName = idName;
  den.den_idGroup = idGroup;
  den.den_bAccessible = bAccessible;
  den.den_strInfo = strInfo != nullptr ? strInfo : "";
  den.den_hgnNode = hdlPointerToHandle(pgn);
  CDevEnvPData *pdepd = guiGetDevEnvPData(guiGetPreservedData(), Idents().di_idPData, FALSE);
  if (pdepd != nullptr) {
    for (INDEX i = 0; i < pdepd->depd_amnpdNodes.Count(); i++) {
      const CManagedNodePData &mnpd = pdepd->depd_amnpdNodes[i];
      if (mnpd.pmnd_idNode != idName) continue;
      // Restores the flags alone; the node itself is neither shown nor hidden here. Without a
      // stored entry they keep their initial values.
      den.den_bVisible = mnpd.pmnd_bVisible;
      den.den_bUndesired = mnpd.pmnd_bUndesired;
      break;
    }
  }
  // Passes the handle in place of the pointer, for OnManagedNodeActivated to unpack and check.
  void *pvDevEnv = reinterpret_cast<void *>(uintptr_t(hdlPointerToHandle(pde)));
  guiSubscribeEvent(pgn, Idents().di_idActivate, pvDevEnv, &OnManagedNodeActivated, "Desc.DevEnv");
  // A node managed after the preference was read or changed follows it too.
  if (CDevEnvPrefs *pdep = guiGetDevEnvPrefs()) ApplyCloseOnlyIfActive(pgn, pdep->m_bCloseActiveTabOnly);
}

CDevEnvPData *guiGetDevEnvPData(CCustomDataHolder *pcdh, IDENT idIdentifier, BOOL bCreate) {
  return guiFindOrAddCustomData<CDevEnvPData>(pcdh, idIdentifier, bCreate);
}

IDevEnv *guiCreateDevEnv(void) {
  IGuiObject *pgoi = guiCreateObject(Idents().di_idType);
  // Ends an object of some other type instead of handing it out, and the guard below then reports
  // the failure.
  if (pgoi != nullptr && !guiIsObjectOfType(pgoi, mdGetType<IDevEnv>())) {
    guiTerminateObject(guiGetObjectImpl(pgoi));
    pgoi = nullptr;
  }
  if (CODEGUARD_FAILS(pgoi != nullptr)) return nullptr;
  // Beginning the creation runs guiAddDefaultManagedGroups, so the environment is current and has
  // its default groups before the caller gets it.
  guiBeginObjectCreation(pgoi);
  guiEndObjectCreation(pgoi);
  return static_cast<IDevEnv *>(pgoi);
}

IDevEnv *guiGetCurrentDevEnv(void) {
  CDevEnv *pde = CurrentDevEnv();
  return pde != nullptr ? static_cast<IDevEnv *>(guiGetObjectInterface(pde)) : nullptr;
}

CDevEnvPrefs *guiGetDevEnvPrefs(void) {
  CDevEnvPrefs *pdep = RecordedPrefs();
  // The recorded pointer is only compared here, not followed, so it does no harm if its object has
  // gone and the section holds another or none.
  if (pdep == nullptr || guiFindSectionPreferences(PREFS_MODULE, Idents().di_idPrefs) != pdep) return nullptr;
  return pdep;
}

// ---- the View menu

SLONG guiFillManagedGroupsMenu(void *, IMenuNode *pmn) {
  CDevEnv *pde = CurrentDevEnv();
  if (CODEGUARD_FAILS(pde != nullptr)) return 0;
  for (INDEX iGroup = 0; iGroup < pde->de_adegGroups.Count(); iGroup++) {
    const CDevEnvGroup &deg = pde->de_adegGroups[iGroup];
    // Groups without an accessible node are left out of the menu. Hidden and undesired nodes
    // count, since the item is a way to bring a group back.
    INDEX ctAccessible = 0;
    for (INDEX i = 0; i < pde->de_adenNodes.Count(); i++) {
      const CDevEnvNode &den = pde->de_adenNodes[i];
      if (den.den_idGroup == deg.deg_idGroup && den.den_bAccessible) ctAccessible++;
    }
    if (ctAccessible == 0) continue;
    const CCmdArgHolder cah = CCmdArgHolder::FromString(deg.deg_idGroup.GetText());
    // Has to come out the same as the name registered in AddManagedGroup, because the menu item
    // refers to the command by this text.
    const CString strCommand = GroupCommand("Command.ToggleManagedGroup[%1]", deg.deg_idGroup);
    IMenuNode::AddItem(pmn, deg.deg_strInfo.Text(), IDENT::FromText(strCommand.Text()), cah.cah_pcalList, IDENT());
  }
  return 1;
}

SLONG guiFillManagedNodesMenu(void *, IMenuNode *pmn) {
  CDevEnv *pde = CurrentDevEnv();
  if (CODEGUARD_FAILS(pde != nullptr)) return 0;
  for (INDEX i = 0; i < pde->de_adenNodes.Count(); i++) {
    const CDevEnvNode &den = pde->de_adenNodes[i];
    if (!den.den_bAccessible) continue;
    // Undesired wins over visible: a node with both marks gets the delete icon, a visible one the
    // check, and one with neither no icon. The check follows den_bVisible, not what is on screen.
    const IDENT idIcon = den.den_bUndesired ? Idents().di_idDeleteIcon
                         : den.den_bVisible ? Idents().di_idCheckIcon
                                            : IDENT();
    const CCmdArgHolder cah = CCmdArgHolder::FromString(den.den_idName.GetText());
    const CString strCommand = GroupCommand("Command.ToggleManagedNode[%1]", den.den_idName);
    IMenuNode::AddItem(pmn, den.den_strInfo.Text(), IDENT::FromText(strCommand.Text()), cah.cah_pcalList, idIcon);
  }
  return 1;
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  // In the tables below, den_hgnNode and the three arrays of CDevEnv are marked SMF_DONTSAVE. What
  // is kept of a node is its CManagedNodePData entry, a name and two flags, which AddManagedNode
  // matches by name.
  MD_ENUM(GNodeOrder, 0)
    MD_VALUE(GNO_PREV, "Previous")
    MD_VALUE(GNO_NEXT, "Next")
    MD_VALUE(GNO_EXACT, "Exact")
  MD_END_ENUM()
  MD_ENUM(NodeToggleStyle, 0)
    MD_VALUE(NTS_ACTIVE, "Only when panel is active")
    MD_VALUE(NTS_VISIBLE, "Only when panel is in visible tab")
    MD_VALUE(NTS_ALWAYS, "Always")
  MD_END_ENUM()
  MD_ENUM(GroupToggleStyle, 0)
    MD_VALUE(GTS_NOTHING, "Do nothing")
    MD_VALUE(GTS_ENABLE_LAST, "Enable and show last active panel")
    MD_VALUE(GTS_ENABLE_ALL, "Enable and show all panels from group")
  MD_END_ENUM()
  MD_STRUCT(CDevEnvNode, 1)
    MD_MEMBER(IDENT, den_idName, 1, 0)
    MD_MEMBER(IDENT, den_idGroup, 2, 0)
    MD_MEMBER(BOOL, den_bAccessible, 3, 0)
    MD_MEMBER(BOOL, den_bVisible, 4, 0)
    MD_MEMBER(BOOL, den_bUndesired, 5, 0)
    MD_MEMBER(BOOL, den_bShared, 6, 0)
    MD_MEMBER(CString, den_strInfo, 7, 0)
    MD_MEMBER(ULONG, den_hgnNode, 8, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_STRUCT(CDevEnvGroup, 1)
    MD_MEMBER(IDENT, deg_idGroup, 1, 0)
    MD_MEMBER(IDENT, deg_idDockToGroup, 2, 0)
    MD_MEMBER(GNodeSide, deg_gnsDock, 3, 0)
    MD_MEMBER(GNodeOrder, deg_gnoOrder, 4, 0)
    MD_MEMBER(CString, deg_strInfo, 5, 0)
  MD_END_CLASS()
  MD_STRUCT(CManagedNodePData, 1)
    MD_MEMBER(IDENT, pmnd_idNode, 1, 0)
    MD_MEMBER(BOOL, pmnd_bVisible, 2, 0)
    MD_MEMBER(BOOL, pmnd_bUndesired, 3, 0)
  MD_END_CLASS()
  MD_CLASS(CDevEnvPData, CCustomData, 1)
    MD_MEMBER(CStaticStackArray<CManagedNodePData>, depd_amnpdNodes, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CDevEnvPrefs, CBasePreferences, 3)
    MD_MEMBER(BOOL, m_bCloseActiveTabOnly, 1, 0)
    MD_MEMBER(NodeToggleStyle, m_nhmToggleStyle, 2, 0)
    MD_MEMBER(GroupToggleStyle, m_gtsToggleStyle, 3, 0)
  MD_END_CLASS()
  MD_CLASS(IDevEnv, IGuiObject, 1)
  MD_END_CLASS()
  MD_CLASS(CDevEnv, CGuiObject, 1)
    MD_MEMBER(CStaticStackArray<CDevEnvNode>, de_adenNodes, 1, SMF_DONTSAVE)
    MD_MEMBER(CStaticStackArray<CDevEnvGroup>, de_adegGroups, 2, SMF_DONTSAVE)
    MD_MEMBER(CStaticStackArray<INDEX>, de_aiLastActive, 3, SMF_DONTSAVE)
  MD_END_CLASS()
}  // clang-format on
