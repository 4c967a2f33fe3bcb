/*
 * Makes a GUI node a member of activation groups and turns the node's events into activation
 * requests. The augment holds the list of groups and, once attached, subscribes to the node's
 * events: some end its activation, hovering and mouse presses ask for it, and a priority query is
 * answered with the boosts of the active groups. The static functions of the interface find the
 * implementation behind it and read or change its groups, while the requests themselves are handed
 * on to the activation functions. A group has to be added before its options can be set.
 */
#include "gui/augments/activation/activation_augment.h"

#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/panels/node_preview.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"

namespace {
const char *const DESC = "Desc.ActivationAugment";

// Registration, lookup and creation all go through this one identifier, so they cannot drift
// apart.
IDENT Kind(void) { return IDENT::FromText("Augment.Activation"); }

// The identifiers are members so that SUBSCRIPTIONS can refer to them by member pointer before an
// instance exists.
struct ActivationEvents {
  IDENT ae_idPreTerminate = IDENT::FromStaticText("Event.PreTerminate");
  IDENT ae_idBecomeHidden = IDENT::FromStaticText("Event.BecomeHidden");
  IDENT ae_idNodeLocked = IDENT::FromStaticText("Message.NodeLocked");
  IDENT ae_idHoverGained = IDENT::FromStaticText("Message.HoverStatusGained");
  IDENT ae_idBoost = IDENT::FromStaticText("Message.BoostNodePriority");
  IDENT ae_idPreMouse = IDENT::FromStaticText("Event.PreMouse_Handle");
};

// Built on the first call, not at program load, and shared by attaching and detaching.
const ActivationEvents &Events(void) {
  static const ActivationEvents ae;
  return ae;
}

// The name must match the one guiToggleActiveNodePreview uses when it gives active nodes their
// border.
void SetUpActivationClass(void) {
  const IDENT idBorder = IDENT::FromText("Border.ActiveNodePreview");
  // The border registry outlives a GUI stop; the class set-up runs again at
  // the next start.
  if (guiFindBorder(idBorder) != nullptr) return;
  CGuiBorder *pgb = guiRegisterBorder(idBorder);
  if (pgb != nullptr) guiAddBorderLine(pgb, 0xFFE32727u, 0xFFE32727u, 0xFFE32727u, 0xFFE32727u);
}

void StartActivationAugment(void) {
  guiRegisterAugmentType<CActivationAugment, IActivationAugment>(Kind(), &SetUpActivationClass);
}

// Callers hold the interface, but the groups live in the implementation; HandleOf goes the other
// way.
CActivationAugment *ImplOf(IActivationAugment *paa) { return guiAugmentOf<CActivationAugment>(paa); }

IActivationAugment *HandleOf(CActivationAugment *paa) {
  return static_cast<IActivationAugment *>(guiGetAugmentInterface(paa));
}

// The augment behind a subscription, when it is still the node's own.
CActivationAugment *OwnAugment(void *pvAugment, CGuiObject *pgo) {
  // The subscription's pointer is just compared here, never followed, and the object is tested to
  // be a node before it is cast. An augment that the node has since lost or exchanged therefore
  // gives null.
  CActivationAugment *paa = static_cast<CActivationAugment *>(pvAugment);
  CGuiNode *pgn = guiIsObjectOfType(pgo, mdGetType<CGuiNode>()) ? static_cast<CGuiNode *>(pgo) : nullptr;
  CActivationAugment *paaNode = pgn != nullptr ? guiGetActivationAugmentImpl(pgn) : nullptr;
  return paaNode == paa ? paa : nullptr;
}

// A node that terminates, hides or is locked leaves every group it is
// active in, with no successor.
ULONG OnLoseActivation(void *pvAugment, CGuiObject *pgo) {
  CActivationAugment *paa = OwnAugment(pvAugment, pgo);
  if (CODEGUARD_FAILS(paa != nullptr)) return FALSE;
  // By index, each identifier copied: a handler may add groups.
  for (INDEX i = 0; i < paa->aa_aagGroups.Count(); i++) {
    if (!paa->aa_aagGroups[i].ag_bState) continue;
    // Adding a group may move the array's elements, so a reference into it could dangle while
    // guiDeactivateNode runs.
    const IDENT idGroup = paa->aa_aagGroups[i].ag_idGroup;
    guiDeactivateNode(HandleOf(paa), nullptr, idGroup);
  }
  return TRUE;
}

// Asks for activation in each hover group where the node is not yet active, unless the group's
// present active node has a grip on it.
ULONG OnHoverGained(void *pvAugment, CGuiObject *pgo) {
  CActivationAugment *paa = static_cast<CActivationAugment *>(pvAugment);
  CGuiNode *pgn = paa->gna_pgnNode;
  if (pgn == nullptr || pgn != pgo) return FALSE;
  // A copy, so that the loop and its reference do not depend on what the requests do to the
  // augment's own array.
  CStaticStackArray<CActivationGroup> aag = paa->aa_aagGroups;
  for (INDEX i = 0; i < aag.Count(); i++) {
    const CActivationGroup &ag = aag[i];
    if (!ag.ag_bHoverAutoActivate || ag.ag_bState) continue;
    // A group without an active node gives null here, which is passed on as null, so there is no
    // grip and the request goes ahead.
    CActivationAugment *paaActive = guiGetActivationAugmentImpl(guiGetActiveNodeInGroup(ag.ag_idGroup));
    const CActivationGroup *pagActive = paaActive != nullptr ? paaActive->FindGroup(ag.ag_idGroup) : nullptr;
    if (pagActive != nullptr && pagActive->ag_bActivationGrip) continue;
    guiRequestActivation(pgn, ag.ag_idGroup);
  }
  return TRUE;
}

// The first argument points to the caller's number, and the boosts are added to it in place. From
// 10, with active groups boosting by 5 and 2 and an inactive one by 100, it becomes 17.
ULONG OnBoostPriority(void *pvAugment, CGuiObject *) {
  CActivationAugment *paa = static_cast<CActivationAugment *>(pvAugment);
  const CMetaPointer mp = guiGetArgumentPointer(0);
  const BOOL bRead = guiArgumentsOk();
  if (CODEGUARD_FAILS(bRead && mp.mp_pdtType == mdGetType<INDEX>() && mp.mp_pvObject != nullptr)) return FALSE;
  INDEX &iPriority = *static_cast<INDEX *>(mp.mp_pvObject);
  for (INDEX i = 0; i < paa->aa_aagGroups.Count(); i++) {
    if (paa->aa_aagGroups[i].ag_bState) iPriority += paa->aa_aagGroups[i].ag_iPriorityBoost;
  }
  return TRUE;
}

// Double clicks count as presses, so the second press of a quick pair is not lost; releases and
// moves are left out.
BOOL IsButtonPress(MouseEventType met) {
  return met == MET_LMOUSE_DOWN || met == MET_LMOUSE_DOWN2X || met == MET_RMOUSE_DOWN || met == MET_RMOUSE_DOWN2X ||
         met == MET_MMOUSE_DOWN || met == MET_MMOUSE_DOWN2X;
}

// Records proposals and activates nothing itself. The result is TRUE for a button press on the
// augment's own node, even when no group was proposed.
ULONG OnPreMouse(void *pvAugment, CGuiObject *pgo, MouseEventType met, Vector2l *) {
  if (!IsButtonPress(met)) return FALSE;
  CActivationAugment *paa = static_cast<CActivationAugment *>(pvAugment);
  CGuiNode *pgn = paa->gna_pgnNode;
  if (pgn == nullptr || pgn != pgo) return FALSE;
  IMouseController *pimc = guiGetMouseController();
  // Without a mouse controller, or when it does not allow the node this event, nothing is
  // proposed.
  if (pimc == nullptr || !pimc->IsNodeAllowed(pgn, met)) return TRUE;
  for (INDEX i = 0; i < paa->aa_aagGroups.Count(); i++) {
    if (paa->aa_aagGroups[i].ag_bMouseAutoActivate) guiRecordActivationProposal(pgn, paa->aa_aagGroups[i].ag_idGroup);
  }
  return TRUE;
}

// The event is named by member pointer, not by value, so the constant table needs no identifiers
// when it is initialised.
struct SimpleSubscription {
  IDENT ActivationEvents::*ss_pid;
  GuiSimpleCallback ss_pf;
};
// Attaching and detaching both walk this table, so a row added here is subscribed and unsubscribed
// alike. The mouse event takes a different callback signature and is handled beside it.
const SimpleSubscription SUBSCRIPTIONS[] = {
    {&ActivationEvents::ae_idPreTerminate, &OnLoseActivation},
    {&ActivationEvents::ae_idBecomeHidden, &OnLoseActivation},
    {&ActivationEvents::ae_idNodeLocked, &OnLoseActivation},
    {&ActivationEvents::ae_idHoverGained, &OnHoverGained},
    {&ActivationEvents::ae_idBoost, &OnBoostPriority},
};

// The option setters and getters take the group as given: the empty
// identifier names no group there.
CActivationGroup *GroupOf(CActivationAugment *paa, IDENT idGroup) {
  // FindGroup would pass the empty identifier through ResolveGroup, so it is turned away first. On
  // null the setters change nothing and the getters answer FALSE.
  return paa != nullptr && idGroup != IDENT() ? paa->FindGroup(idGroup) : nullptr;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcActivationAugment, "ActivationAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartActivationAugment, &guiStopActivationEngine)

CActivationAugment::CActivationAugment(void) {
  goa_idIdentifier = Kind();
  aa_aagGroups.SetGrowStep(16);
  aa_ntaActive.SetGrowStep(16);
}

// Reports groups left active but deactivates nothing; that is the work of OnLoseActivation while
// the augment is still on its node.
CActivationAugment::~CActivationAugment(void) {
  for (INDEX i = 0; i < aa_aagGroups.Count(); i++) {
    if (aa_aagGroups[i].ag_bState) {
      conWarning("There is active node in '%1' group.\n", aa_aagGroups[i].ag_idGroup.GetText());
    }
  }
}

// The callbacks cast the untyped pointer straight back to CActivationAugment, so it has to be this
// object's pointer of exactly that type.
BOOL CActivationAugment::OnAttachedToNode(CGuiNode *pgn) {
  const ActivationEvents &ae = Events();
  for (const SimpleSubscription &ss : SUBSCRIPTIONS) guiSubscribeEvent(pgn, ae.*ss.ss_pid, this, ss.ss_pf, DESC);
  guiSubscribeMouseEvent(pgn, ae.ae_idPreMouse, this, &OnPreMouse, DESC);
  return TRUE;
}

// Names the same event, object and callback as the subscription did; one left behind would be
// called with a pointer to an augment that may be gone.
void CActivationAugment::OnDetachedFromNode(CGuiNode *pgn) {
  const ActivationEvents &ae = Events();
  for (const SimpleSubscription &ss : SUBSCRIPTIONS) guiUnsubscribeEvent(pgn, ae.*ss.ss_pid, this, ss.ss_pf);
  guiUnsubscribeMouseEvent(pgn, ae.ae_idPreMouse, this, &OnPreMouse);
}

// The result points into the array, so it must not be kept across a call that may add groups. It
// is null when the identifier is still empty after resolving or the node is not in the group.
CActivationGroup *CActivationAugment::FindGroup(IDENT idGroup) {
  const IDENT id = ResolveGroup(idGroup);
  if (id == IDENT()) return nullptr;
  for (INDEX i = 0; i < aa_aagGroups.Count(); i++) {
    if (aa_aagGroups[i].ag_idGroup == id) return &aa_aagGroups[i];
  }
  return nullptr;
}

// The identifier is compared as given, without resolving. A duplicate is refused before the
// default is touched, so bMakeDefault has no effect for a group already present.
void IActivationAugment::AddGroup(IActivationAugment *paa, IDENT idGroup, BOOL bMakeDefault) {
  CActivationAugment *paaImpl = ImplOf(paa);
  if (CODEGUARD_FAILS(paaImpl != nullptr && idGroup != IDENT())) return;
  for (INDEX i = 0; i < paaImpl->aa_aagGroups.Count(); i++) {
    if (CODEGUARD_FAILS(paaImpl->aa_aagGroups[i].ag_idGroup != idGroup)) return;
  }
  CActivationGroup ag;
  ag.ag_idGroup = idGroup;
  paaImpl->aa_aagGroups.Push(ag);
  if (bMakeDefault) paaImpl->aa_idDefaultGroup = idGroup;
  // Runs for each node that adds the group, so the same identifier can arrive here many times.
  guiAddActivationGroupRecord(idGroup);
}

// The empty identifier is also the answer when the check on the augment fails.
IDENT IActivationAugment::GetDefaultGroup(IActivationAugment *paa) {
  CActivationAugment *paaImpl = ImplOf(paa);
  if (CODEGUARD_FAILS(paaImpl != nullptr)) return IDENT();
  return paaImpl->aa_idDefaultGroup;
}

// Unlike the option getters, this hands an empty identifier on to FindGroup, which resolves it.
BOOL IActivationAugment::IsActiveInGroup(IActivationAugment *paa, IDENT idGroup) {
  CActivationAugment *paaImpl = ImplOf(paa);
  if (CODEGUARD_FAILS(paaImpl != nullptr)) return FALSE;
  const CActivationGroup *pag = paaImpl->FindGroup(idGroup);
  return pag != nullptr && pag->ag_bState;
}

// Needs an attached augment, since the request is made for the node. The group is resolved first,
// as the default belongs to this augment.
void IActivationAugment::RequestActivation(IActivationAugment *paa, IDENT idGroup) {
  CActivationAugment *paaImpl = ImplOf(paa);
  if (CODEGUARD_FAILS(paaImpl != nullptr && paaImpl->gna_pgnNode != nullptr)) return;
  guiRequestActivation(paaImpl->gna_pgnNode, paaImpl->ResolveGroup(idGroup));
}

void IActivationAugment::ForgetHistory(IActivationAugment *paa, IDENT idGroup) {
  CActivationAugment *paaImpl = ImplOf(paa);
  if (CODEGUARD_FAILS(paaImpl != nullptr)) return;
  guiForgetActivationHistory(paaImpl->gna_pgnNode, paaImpl->ResolveGroup(idGroup));
}

// Stores the option and does no more; like the setters that follow, it neither activates nor
// deactivates a node at this moment.
void IActivationAugment::SetAutoActivate(IActivationAugment *paa, IDENT idGroup, BOOL b) {
  CActivationGroup *pag = GroupOf(ImplOf(paa), idGroup);
  if (CODEGUARD_FAILS(pag != nullptr)) return;
  pag->ag_bAutoActivate = b;
}

void IActivationAugment::SetHierarchyOnly(IActivationAugment *paa, IDENT idGroup, BOOL b) {
  CActivationGroup *pag = GroupOf(ImplOf(paa), idGroup);
  if (CODEGUARD_FAILS(pag != nullptr)) return;
  pag->ag_bHierarchyOnly = b;
}

// Read when the next hover event arrives, so a node already under the mouse is not activated by
// this call.
void IActivationAugment::SetHoverAutoActivate(IActivationAugment *paa, IDENT idGroup, BOOL b) {
  CActivationGroup *pag = GroupOf(ImplOf(paa), idGroup);
  if (CODEGUARD_FAILS(pag != nullptr)) return;
  pag->ag_bHoverAutoActivate = b;
}

// Has an effect while this node is the active one of the group: it then keeps hovering from
// requesting activation for another node, whereas mouse proposals do not look at it.
void IActivationAugment::SetActivationGrip(IActivationAugment *paa, IDENT idGroup, BOOL b) {
  CActivationGroup *pag = GroupOf(ImplOf(paa), idGroup);
  if (CODEGUARD_FAILS(pag != nullptr)) return;
  pag->ag_bActivationGrip = b;
}

// Counts while the node is active in the group; the value is added as it is, so a negative one
// lowers the priority.
void IActivationAugment::SetPriorityBoost(IActivationAugment *paa, IDENT idGroup, INDEX iBoost) {
  CActivationGroup *pag = GroupOf(ImplOf(paa), idGroup);
  if (CODEGUARD_FAILS(pag != nullptr)) return;
  pag->ag_iPriorityBoost = iBoost;
}

// FALSE can mean that the option is off or that the node has no such group.
BOOL IActivationAugment::GetAutoActivate(IActivationAugment *paa, IDENT idGroup) {
  CActivationGroup *pag = GroupOf(ImplOf(paa), idGroup);
  if (CODEGUARD_FAILS(pag != nullptr)) return FALSE;
  return pag->ag_bAutoActivate;
}

BOOL IActivationAugment::GetAutoDeactivate(IActivationAugment *paa, IDENT idGroup) {
  CActivationGroup *pag = GroupOf(ImplOf(paa), idGroup);
  if (CODEGUARD_FAILS(pag != nullptr)) return FALSE;
  return pag->ag_bAutoDeactivate;
}

BOOL IActivationAugment::GetActivationGrip(IActivationAugment *paa, IDENT idGroup) {
  CActivationGroup *pag = GroupOf(ImplOf(paa), idGroup);
  if (CODEGUARD_FAILS(pag != nullptr)) return FALSE;
  return pag->ag_bActivationGrip;
}

IActivationAugment *guiGetActivationAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<IActivationAugment>(pgn, Kind());
}

// Can be called repeatedly: a node that has the augment gets it back with its groups and options
// kept.
IActivationAugment *guiAddActivationAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  IActivationAugment *paa = guiGetActivationAugment(pgn);
  if (paa != nullptr) return paa;
  paa = guiCreateAttachedAugment<IActivationAugment>(pgn, Kind());
  if (CODEGUARD_FAILS(paa != nullptr)) return nullptr;
  return paa;
}

// Accepts a null node, so the result of guiGetActiveNodeInGroup can be passed in directly.
CActivationAugment *guiGetActivationAugmentImpl(CGuiNode *pgn) {
  return pgn != nullptr ? ImplOf(guiGetActivationAugment(pgn)) : nullptr;
}

// Answers FALSE for a null node without a failed check, where IsActiveInGroup insists on an
// augment.
BOOL guiIsNodeActiveInGroup(CGuiNode *pgn, IDENT idGroup) {
  CActivationAugment *paa = guiGetActivationAugmentImpl(pgn);
  const CActivationGroup *pag = paa != nullptr ? paa->FindGroup(idGroup) : nullptr;
  return pag != nullptr && pag->ag_bState;
}

// Flips the switch first, then brings the nodes active at this moment into line with it. Nodes
// activated later are not handled here.
void guiToggleActiveNodePreview(void) {
  const BOOL bOn = !guiIsActiveNodePreviewOn();
  guiSetActiveNodePreview(bOn);
  CStaticStackArray<IDENT> aidGroups;
  guiListActivationGroups(aidGroups);
  for (INDEX i = 0; i < aidGroups.Count(); i++) {
    // A node active in several groups comes up once for each of them.
    CGuiNode *pgn = guiGetActiveNodeInGroup(aidGroups[i]);
    if (pgn == nullptr) continue;
    if (bOn) {
      guiGivePreviewBorder(pgn, IDENT::FromText("Border.ActiveNodePreview"),
                           IDENT::FromText("Ident.ActiveNodePreview"));
    } else {
      // Must name the same identifier as the call above, so that the border taken is the one that
      // was given.
      guiTakePreviewBorder(pgn, IDENT::FromText("Ident.ActiveNodePreview"));
    }
  }
}

// The two node handles are marked SMF_DONTSAVE but their group identifiers are not, so a saved
// record keeps the group without the node.
MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CActivationGroup, 1)
    MD_MEMBER(IDENT, ag_idGroup, 1, 0)
    MD_MEMBER(BOOL, ag_bState, 2, 0)
    MD_MEMBER(BOOL, ag_bAutoActivate, 3, 0)
    MD_MEMBER(BOOL, ag_bAutoDeactivate, 4, 0)
    MD_MEMBER(BOOL, ag_bHierarchyOnly, 5, 0)
    MD_MEMBER(BOOL, ag_bMouseAutoActivate, 6, 0)
    MD_MEMBER(BOOL, ag_bHoverAutoActivate, 7, 0)
    MD_MEMBER(BOOL, ag_bActivationGrip, 8, 0)
    MD_MEMBER(INDEX, ag_iPriorityBoost, 9, 0)
  MD_END_CLASS()
  MD_STRUCT(CNodeToActivate, 1)
    MD_MEMBER(IDENT, nta_idGroup, 1, 0)
    MD_MEMBER(ULONG, nta_hgnNode, 2, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_STRUCT(CActiveNode, 1)
    MD_MEMBER(IDENT, an_idGroup, 1, 0)
    MD_MEMBER(ULONG, an_ulActivationAge, 2, 0)
    MD_MEMBER(ULONG, an_hgnNode, 3, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(IActivationAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CActivationAugment, CGNAugment, 1)
    MD_MEMBER(IDENT, aa_idDefaultGroup, 1, 0)
    MD_MEMBER(CStaticStackArray<CActivationGroup>, aa_aagGroups, 2, 0)
    MD_MEMBER(CStaticStackArray<CNodeToActivate>, aa_ntaActive, 3, 0)
  MD_END_CLASS()
}
