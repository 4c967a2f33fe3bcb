/*
 * Keeps nodes docked along the four sides of a target node and remembers their arrangement in the
 * preserved data. Docking wraps the node in a panel of its own inside the target, while one live
 * record holds what is needed to put the node back. Events of the node, the resize edge and the
 * target all find their way back through that record, so it must exist before they are subscribed
 * and go only after they are unsubscribed. The dock source learns of each change by message, and
 * persistence must wait for that. Restoring replays a remembered record through ordinary docking.
 */
#include "gui/augments/docking/dock_target_augment.h"

#include "core/ident/ident_text.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/docking/dock_panel.h"
#include "gui/augments/docking/dock_source_augment.h"
#include "gui/augments/panels/extender_node.h"
#include "gui/augments/state/identifier_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_layout.h"

namespace {
const char *const DESC = "Desc.DockTargetAugment";
// Bounds the loops over gndta_Lists, which are indexed directly by the GNodeSide value.
constexpr INDEX SIDE_COUNT = 4;
constexpr SLONG EXTENDER_SIZE = 5;

// Registration, the constructor and the lookups must agree on this identifier, or the augment
// would not be found on its node.
IDENT Kind(void) { return IDENT::FromText("Augment.DockTarget"); }

void StartDockTargetAugment(void) { guiRegisterAugmentType<CDockTargetAugment, IDockTargetAugment>(Kind()); }

// Guards the use of a side as an index into gndta_Lists. It also rejects -1, the "not found"
// answer of FindNode.
BOOL IsSide(INDEX iSide) { return iSide >= 0 && iSide < SIDE_COUNT; }

CGuiNode *PanelNode(IDockPanel *pdpi) { return pdpi != nullptr ? guiGetNode(pdpi) : nullptr; }

// The side's axis: widths for the left and right, heights for the top and
// bottom.
SLONG ExtentOnSide(CGuiNode *pgn, GNodeSide gns) {
  Box2l box;
  guiGetNodeAbsoluteBox(box, pgn);
  return gns == GNS_LEFT || gns == GNS_RIGHT ? box.x1 - box.x0 : box.y1 - box.y0;
}

// A panel is at most half as thick as its target.
SLONG ClampToHalf(SLONG slSize, SLONG slTargetExtent) {
  // A node 300 wide docked to the left of a target 500 wide gets 250. The test against zero comes
  // last, so a negative extent also ends as 0.
  const SLONG slHalf = slTargetExtent / 2;
  if (slSize > slHalf) slSize = slHalf;
  if (slSize < 0) slSize = 0;
  return slSize;
}

// The resize edge sits on the panel's inner side: a panel at the left has it at its right. A value
// that is no side comes back unchanged.
GNodeSide Opposite(GNodeSide gns) {
  switch (gns) {
    case GNS_LEFT: return GNS_RIGHT;
    case GNS_TOP: return GNS_BOTTOM;
    case GNS_RIGHT: return GNS_LEFT;
    case GNS_BOTTOM: return GNS_TOP;
  }
  return gns;
}

// The target's record of remembered docked nodes; made when missing and
// asked to, else null.
CDockTargetPData *TargetPData(IDENT idTarget, BOOL bCreate) {
  // The key is the target's own full identifier, so each target has a separate record, while the
  // dock source keeps all nodes under one fixed identifier.
  return guiFindOrAddCustomData<CDockTargetPData>(guiGetPreservedData(), idTarget, bCreate);
}

// Sends the message to the docked node with the node and the target.
void SendDockMessage(CGuiNode *pgn, CGuiNode *pgnTarget, const char *strMessage) {
  // The order is a contract with the dock source's ReadNotification: argument 0 is the docked
  // node, argument 1 the target. Each push of an argument frame needs its pop.
  guiPushArguments();
  guiPushArgumentPointer(CMetaPointer(mdGetType<CGuiNode>(), static_cast<CObject *>(pgn)));
  guiPushArgumentPointer(CMetaPointer(mdGetType<CGuiNode>(), static_cast<CObject *>(pgnTarget)));
  guiSendMessage(pgn, Id(strMessage));
  guiPopArguments();
}

// The target augment's implementation of the node's current dock target;
// each missing link is its own report.
CDockTargetAugment *CurrentTarget(CGuiNode *pgn) {
  // The link followed here is set by the dock source on Message.NodeDocked_internal and cleared on
  // Message.NodeUndocked_internal, so this works only between those two messages.
  IDockSourceAugment *pdsa = guiGetDockSourceAugment(pgn);
  if (CODEGUARD_FAILS(pdsa != nullptr)) return nullptr;
  CGuiNode *pgnTarget = IDockSourceAugment::GetTargetNode(pdsa);
  if (CODEGUARD_FAILS(pgnTarget != nullptr)) return nullptr;
  IDockTargetAugment *pdta = guiGetDockTargetAugment(pgnTarget);
  if (CODEGUARD_FAILS(pdta != nullptr)) return nullptr;
  CDockTargetAugment *pdtaImpl = guiAugmentOf<CDockTargetAugment>(pdta);
  if (CODEGUARD_FAILS(pdtaImpl != nullptr)) return nullptr;
  return pdtaImpl;
}

// The panel follows the visibility of its node, so that no visible panel is left around a hidden
// one. The subscription passes the augment as pvAugment and the docked node as pgo.
ULONG OnDockedNodeShow(void *pvAugment, CGuiObject *pgo) {
  CDockTargetAugment *pdta = static_cast<CDockTargetAugment *>(pvAugment);
  INDEX iIndex = -1;
  const INDEX iSide = pdta->FindNode(static_cast<CGuiNode *>(pgo), iIndex);
  if (CODEGUARD_FAILS(iSide >= 0)) return FALSE;
  guiShowNode(PanelNode(pdta->gndta_Lists[iSide].dnl_adnNodes[iIndex].dn_pdpiDockPanel));
  return TRUE;
}

ULONG OnDockedNodeHide(void *pvAugment, CGuiObject *pgo) {
  CDockTargetAugment *pdta = static_cast<CDockTargetAugment *>(pvAugment);
  INDEX iIndex = -1;
  const INDEX iSide = pdta->FindNode(static_cast<CGuiNode *>(pgo), iIndex);
  if (CODEGUARD_FAILS(iSide >= 0)) return FALSE;
  guiHideNode(PanelNode(pdta->gndta_Lists[iSide].dnl_adnNodes[iIndex].dn_pdpiDockPanel));
  return TRUE;
}

// A docked node that ends is undocked like any other, which removes its record, its subscriptions
// and its panel.
ULONG OnDockedNodeTerminate(void *pvAugment, CGuiObject *pgo) {
  static_cast<CDockTargetAugment *>(pvAugment)->Undock(static_cast<CGuiNode *>(pgo));
  return TRUE;
}

ULONG OnExtenderValueExtended(void *pvAugment, CGuiObject *pgo) {
  CDockTargetAugment *pdta = static_cast<CDockTargetAugment *>(pvAugment);
  const INDEX iStep = guiGetArgumentIndex(0);
  guiGetArgumentIndex(1);
  if (CODEGUARD_FAILS(guiArgumentsOk())) return FALSE;
  // An extender without a record is no error; there is just nothing to resize.
  CDockedNode *pdn = pdta->FindByExtender(static_cast<CGuiNode *>(pgo));
  if (pdn == nullptr) return TRUE;
  const GNodeSide gns = IDockPanel::GetSide(pdn->dn_pdpiDockPanel);
  const SLONG slSize = IDockPanel::GetSize(pdn->dn_pdpiDockPanel);
  // The edge faces the target's middle, so a positive step widens a left or top panel and narrows
  // a right or bottom one. With size 100 and step 7, a left panel becomes 107 and a right one 93.
  const BOOL bGrows = gns == GNS_LEFT || gns == GNS_TOP;
  CGuiNode *pgnDocked = pdn->dn_hgnNode.Get();
  IDockPanel::SetSize(pdn->dn_pdpiDockPanel, bGrows ? slSize + iStep : slSize - iStep);
  // The new thickness is remembered at once, not only at the next docking.
  pdta->Save(pgnDocked);
  return TRUE;
}

// Frees the docked nodes before the target goes, so they are moved out of their panels. Undock
// writes nothing to the preserved data, so the remembered arrangement is not erased by this.
ULONG OnTargetTerminate(void *pvAugment, CGuiObject *) {
  CDockTargetAugment *pdta = static_cast<CDockTargetAugment *>(pvAugment);
  for (INDEX iSide = 0; iSide < SIDE_COUNT; iSide++) {
    CStaticStackArray<CDockedNode> &adn = pdta->gndta_Lists[iSide].dnl_adnNodes;
    // Backwards, because Undock removes the record at i and shifts the later ones down.
    for (INDEX i = adn.Count() - 1; i >= 0; i--) {
      // Undock sends messages whose handlers may undock further nodes, so the list can shrink by
      // more than one record in a step.
      if (i >= adn.Count()) continue;
      CGuiNode *pgn = adn[i].dn_hgnNode.Get();
      if (pgn != nullptr) {
        pdta->Undock(pgn);
      } else {
        // The node went without a word: only its record is left.
        adn.RemoveAt(i);
      }
    }
  }
  return TRUE;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcDockTargetAugment, "DockTargetAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartDockTargetAugment, nullptr)

INDEX CDockTargetPData::Find(IDENT idIdentifier) const {
  // Identifiers are unique in the list because Save removes a node's old record before it inserts
  // the new one. The position found also carries the order of the panels.
  for (INDEX i = 0; i < dtpd_andspdSources.Count(); i++) {
    if (dtpd_andspdSources[i].ndspd_idIdentifier == idIdentifier) return i;
  }
  return -1;
}

CDockTargetAugment::CDockTargetAugment(void) { goa_idIdentifier = Kind(); }

BOOL CDockTargetAugment::OnAttachedToNode(CGuiNode *pgn) {
  // Only the target's own end is watched from here; the events of docked nodes are subscribed one
  // by one in Dock.
  guiSubscribeEvent(pgn, Id("Event.Terminate"), this, &OnTargetTerminate, DESC);
  return TRUE;
}

void CDockTargetAugment::OnDetachedFromNode(CGuiNode *pgn) {
  guiUnsubscribeEvent(pgn, Id("Event.Terminate"), this, &OnTargetTerminate);
}

// Answers the side and, through iIndex, the place in that side's list; both are -1 when the node
// is not docked here. The pair holds only until the list next changes.
INDEX CDockTargetAugment::FindNode(CGuiNode *pgn, INDEX &iIndex) const {
  iIndex = -1;
  // A record whose node is gone yields null from its handle, so a null argument would otherwise
  // match that dead record.
  if (pgn == nullptr) return -1;
  for (INDEX iSide = 0; iSide < SIDE_COUNT; iSide++) {
    const CStaticStackArray<CDockedNode> &adn = gndta_Lists[iSide].dnl_adnNodes;
    for (INDEX i = 0; i < adn.Count(); i++) {
      if (adn[i].dn_hgnNode.Get() == pgn) {
        iIndex = i;
        return iSide;
      }
    }
  }
  return -1;
}

// The pointer returned points into the list and must not be kept across a Push or RemoveAt.
CDockedNode *CDockTargetAugment::FindByPanel(CGuiNode *pgnPanel) {
  for (INDEX iSide = 0; iSide < SIDE_COUNT; iSide++) {
    CStaticStackArray<CDockedNode> &adn = gndta_Lists[iSide].dnl_adnNodes;
    for (INDEX i = adn.Count() - 1; i >= 0; i--) {
      if (PanelNode(adn[i].dn_pdpiDockPanel) == pgnPanel) return &adn[i];
    }
  }
  return nullptr;
}

CDockedNode *CDockTargetAugment::FindByExtender(CGuiNode *pgnExtender) {
  for (INDEX iSide = 0; iSide < SIDE_COUNT; iSide++) {
    CStaticStackArray<CDockedNode> &adn = gndta_Lists[iSide].dnl_adnNodes;
    for (INDEX i = 0; i < adn.Count(); i++) {
      // A node docked without resizing has no extender, so the null test must come before the node
      // is asked for.
      if (adn[i].dn_peniExtender != nullptr && guiGetNode(adn[i].dn_peniExtender) == pgnExtender) return &adn[i];
    }
  }
  return nullptr;
}

// Builds the panel, records the node, moves it in, then subscribes and announces, in that order.
// On a failed check it reports and returns without a result, so callers find out by looking
// whether the node is docked.
void CDockTargetAugment::Dock(CGuiNode *pgn, GNodeSide gns, CGuiNode *pgnBefore, BOOL bPersist) {
  CGuiNode *pgnTarget = gna_pgnNode;
  IDockSourceAugment *pdsa = guiGetDockSourceAugment(pgn);
  if (CODEGUARD_FAILS(pdsa != nullptr && pgnTarget != nullptr)) return;
  if (CODEGUARD_FAILS(IsSide(gns))) return;
  // A node docked elsewhere leaves that target first, and its record there.
  CGuiNode *pgnOldTarget = IDockSourceAugment::GetTargetNode(pdsa);
  if (pgnOldTarget != nullptr) {
    IDockTargetAugment *pdtaOld = guiGetDockTargetAugment(pgnOldTarget);
    IDockSourceAugment::Undock(pdsa);
    // After the undocking the old target no longer finds the node, so its Save only drops the
    // remembered record. This also covers docking again to the same target.
    if (bPersist) IDockTargetAugment::SaveDockedNode(pdtaOld, pgn);
  }
  const BOOL bResize = IDockSourceAugment::GetDockedResize(pdsa);
  // Measured while the node still has its own placement; further down it is made to fill the
  // panel, whose thickness comes from here.
  const SLONG slSize = ClampToHalf(ExtentOnSide(pgn, gns), ExtentOnSide(pgnTarget, gns));

  IDockPanel *pdpi = guiCreateDockPanel(pgnTarget, gns, slSize, IDENT());
  if (CODEGUARD_FAILS(pdpi != nullptr)) return;
  CGuiNode *pgnPanel = guiGetNode(pdpi);
  CDockedNode dn;
  dn.dn_pdpiDockPanel = pdpi;
  dn.dn_hgnNode = pgn;
  // Parent and placement must be taken before the node moves into the panel, since Undock puts
  // both back from this record.
  dn.dn_hgnParent = guiGetNodeParent(pgn);
  dn.dn_rcOldPlacement = guiGetNodePlacement(pgn);
  CStaticStackArray<CDockedNode> &adn = gndta_Lists[gns].dnl_adnNodes;
  adn.Push(dn);
  const INDEX iRecord = adn.Count() - 1;

  if (bResize) {
    // Panels at the left and right change in width, those at the top and bottom in height.
    const GNodeDirection gnd = gns == GNS_LEFT || gns == GNS_RIGHT ? GND_HORIZONTAL : GND_VERTICAL;
    IExtenderNode *peni = guiCreateExtenderNode(pgnPanel, grcFullArea, gnd, IDENT());
    adn[iRecord].dn_peniExtender = peni;
    if (peni != nullptr) {
      IExtenderNode::SetDecoratorMode(peni, TRUE);
      IExtenderNode::SetSide(peni, Opposite(gns));
      IExtenderNode::SetSize(peni, EXTENDER_SIZE);
      guiSubscribeEvent(guiGetNode(peni), Id("Message.ValueExtended"), this, &OnExtenderValueExtended, DESC);
    }
  }

  // From here on the node fills its panel, so the panel alone decides its size.
  guiSetNodeParent(pgn, pgnPanel);
  guiApplyNodePlacement(pgn, grcFullArea);
  if (pgnBefore != nullptr) {
    const CDockedNode *pdnBefore = nullptr;
    INDEX iBefore = -1;
    const INDEX iSideBefore = FindNode(pgnBefore, iBefore);
    // A pgnBefore that is not docked to this target is ignored, and the panel keeps the order it
    // was created with.
    if (iSideBefore >= 0) pdnBefore = &gndta_Lists[iSideBefore].dnl_adnNodes[iBefore];
    if (pdnBefore != nullptr) guiSetNodeOrder(pgnPanel, PanelNode(pdnBefore->dn_pdpiDockPanel));
  }
  // The handlers look the node up with FindNode and report a missing record, so these come after
  // the Push.
  guiSubscribeEvent(pgn, Id("Event.Show"), this, &OnDockedNodeShow, DESC);
  guiSubscribeEvent(pgn, Id("Event.Hide"), this, &OnDockedNodeHide, DESC);
  guiSubscribeEvent(pgn, Id("Event.Terminate"), this, &OnDockedNodeTerminate, DESC);
  // The internal message goes first because the dock source sets its target on it. Listeners to
  // the second message can then already ask for the target node.
  SendDockMessage(pgn, pgnTarget, "Message.NodeDocked_internal");
  SendDockMessage(pgn, pgnTarget, "Message.NodeDocked");
  // Must follow the internal message: StorePersistentData asks the source for its target and would
  // otherwise remember the node as floating. With a target set it comes back to Save here.
  if (bPersist) IDockSourceAugment::StorePersistentData(pdsa);
}

// Reverses Dock. It leaves the remembered records alone; a caller that wants the node forgotten
// calls SaveDockedNode afterwards, as the drag does.
void CDockTargetAugment::Undock(CGuiNode *pgn) {
  CGuiNode *pgnTarget = gna_pgnNode;
  INDEX iIndex = -1;
  const INDEX iSide = FindNode(pgn, iIndex);
  if (CODEGUARD_FAILS(iSide >= 0 && pgnTarget != nullptr)) return;
  guiUnsubscribeEvent(pgn, Id("Event.Show"), this, &OnDockedNodeShow);
  guiUnsubscribeEvent(pgn, Id("Event.Hide"), this, &OnDockedNodeHide);
  guiUnsubscribeEvent(pgn, Id("Event.Terminate"), this, &OnDockedNodeTerminate);
  // A copy, because the list entry is removed on the next line while parent, placement and panel
  // are still needed below.
  const CDockedNode dn = gndta_Lists[iSide].dnl_adnNodes[iIndex];
  gndta_Lists[iSide].dnl_adnNodes.RemoveAt(iIndex);
  // The source accepts this only while its target is still this augment, and clears it then, so
  // the second message finds the node already floating.
  SendDockMessage(pgn, pgnTarget, "Message.NodeUndocked_internal");
  SendDockMessage(pgn, pgnTarget, "Message.NodeUndocked");

  CGuiNode *pgnParent = dn.dn_hgnParent.Get();
  // The former parent may have ended while the node was docked; the root then takes the node in.
  if (pgnParent != nullptr && !guiIsNodeTerminated(pgnParent)) {
    guiSetNodeParent(pgn, pgnParent);
  } else {
    CGuiNode *pgnRoot = guiGetRootNode();
    if (pgnRoot != nullptr && !guiIsNodeTerminated(pgnRoot)) guiSetNodeParent(pgn, pgnRoot);
  }
  // The node keeps the thickness its panel had, a resize by the user
  // included.
  CGNodeRect rc = dn.dn_rcOldPlacement;
  // Read while the panel still exists. Only the extent across the docked side is replaced: a left
  // panel dragged from 200 to 260 leaves the node 260 wide with its old height.
  const SLONG slSize = IDockPanel::GetSize(dn.dn_pdpiDockPanel);
  switch (IDockPanel::GetSide(dn.dn_pdpiDockPanel)) {
    case GNS_LEFT:
    case GNS_RIGHT: rc.SetX1(CGNCTarget(nullptr, GNS_LEFT, slSize)); break;
    case GNS_TOP:
    case GNS_BOTTOM: rc.SetY1(CGNCTarget(nullptr, GNS_TOP, slSize)); break;
  }
  guiApplyNodePlacement(pgn, rc);
  CGuiNode *pgnPanel = PanelNode(dn.dn_pdpiDockPanel);
  // Last, after the node has moved out, so that it is no longer a child of the panel that ends.
  if (pgnPanel != nullptr && !guiIsNodeTerminated(pgnPanel)) guiTerminateNode(pgnPanel);
}

// Rewrites the node's remembered record from its live state. Without a full identifier for both
// node and target nothing is stored.
void CDockTargetAugment::Save(CGuiNode *pgn) {
  CGuiNode *pgnTarget = gna_pgnNode;
  if (pgn == nullptr || pgnTarget == nullptr) return;
  const IDENT idTarget = guiGetNodeFullIdentifier(pgnTarget);
  const IDENT idNode = guiGetNodeFullIdentifier(pgn);
  if (idTarget == IDENT() || idNode == IDENT()) return;
  CDockTargetPData *pdtpd = TargetPData(idTarget, TRUE);
  if (pdtpd == nullptr) return;
  CStaticStackArray<CNodeDockSourcePData> &ar = pdtpd->dtpd_andspdSources;
  const INDEX iOld = pdtpd->Find(idNode);
  // Removed before the search for the new place, so the positions found below are already those of
  // the shortened list.
  if (iOld >= 0) ar.RemoveAt(iOld);
  INDEX iIndex = -1;
  const INDEX iSide = FindNode(pgn, iIndex);
  // For a node no longer docked here the removal above was the whole job; this is how a target
  // forgets a node.
  if (iSide < 0) return;

  // The docked nodes in the order of their panels among the target's
  // children.
  CStaticStackArray<CGuiNode *> apgnChildren;
  guiGetChildren(pgnTarget, apgnChildren);
  CStaticStackArray<CGuiNode *> apgnDocked;
  for (INDEX i = 0; i < apgnChildren.Count(); i++) {
    // Children that are not dock panels give null and are passed over. The lists per side cannot
    // give this order, as it runs across all four sides.
    const CDockedNode *pdn = FindByPanel(apgnChildren[i]);
    if (pdn != nullptr) apgnDocked.Push(pdn->dn_hgnNode.Get());
  }
  INDEX iAt = -1;
  for (INDEX i = 0; i < apgnDocked.Count(); i++) {
    if (apgnDocked[i] == pgn) iAt = i;
  }
  if (CODEGUARD_FAILS(iAt >= 0)) return;
  // Just after the nearest remembered node whose panel lies before.
  INDEX iInsert = 0;
  // With panels A, B, C and records A, B, saving C inserts at 2. If B was never remembered, the
  // search goes on to A and inserts at 1; with no remembered node before it, the record goes to 0.
  for (INDEX i = iAt - 1; i >= 0; i--) {
    if (apgnDocked[i] == nullptr) continue;
    const IDENT idBefore = guiGetNodeFullIdentifier(apgnDocked[i]);
    const INDEX iRecord = idBefore != IDENT() ? pdtpd->Find(idBefore) : -1;
    if (iRecord >= 0) {
      iInsert = iRecord + 1;
      break;
    }
  }
  CNodeDockSourcePData ndspd;
  ndspd.ndspd_idIdentifier = idNode;
  ndspd.ndspd_slSize = IDockPanel::GetSize(gndta_Lists[iSide].dnl_adnNodes[iIndex].dn_pdpiDockPanel);
  ndspd.ndspd_gnsSide = GNodeSide(iSide);
  ar.InsertAt(iInsert) = ndspd;
}

// Docks the node as its record says. FALSE means there was no usable record or the docking did not
// take place.
BOOL CDockTargetAugment::Restore(CGuiNode *pgn) {
  CGuiNode *pgnTarget = gna_pgnNode;
  if (pgn == nullptr || pgnTarget == nullptr) return FALSE;
  const IDENT idTarget = guiGetNodeFullIdentifier(pgnTarget);
  const IDENT idNode = guiGetNodeFullIdentifier(pgn);
  if (idTarget == IDENT() || idNode == IDENT()) return FALSE;
  CDockTargetPData *pdtpd = TargetPData(idTarget, FALSE);
  if (pdtpd == nullptr) return FALSE;
  const INDEX iRecord = pdtpd->Find(idNode);
  if (iRecord < 0) return FALSE;
  // A copy, so the side and size stay valid whatever the docking does to the stored list.
  const CNodeDockSourcePData ndspd = pdtpd->dtpd_andspdSources[iRecord];
  // The record comes from the preferences file: a side that is none is
  // ignored.
  if (!IsSide(ndspd.ndspd_gnsSide)) return FALSE;
  CGuiNode *pgnBefore = nullptr;
  // Looks for the first later record whose node is docked already, so nodes may be restored in any
  // order. With records A, B, C and A and C docked, restoring B finds C; with only A docked,
  // pgnBefore stays null.
  for (INDEX i = iRecord + 1; i < pdtpd->dtpd_andspdSources.Count() && pgnBefore == nullptr; i++) {
    const IDENT idLater = pdtpd->dtpd_andspdSources[i].ndspd_idIdentifier;
    for (INDEX iSide = 0; iSide < SIDE_COUNT && pgnBefore == nullptr; iSide++) {
      const CStaticStackArray<CDockedNode> &adn = gndta_Lists[iSide].dnl_adnNodes;
      for (INDEX j = 0; j < adn.Count(); j++) {
        CGuiNode *pgnDocked = adn[j].dn_hgnNode.Get();
        if (pgnDocked != nullptr && guiGetNodeFullIdentifier(pgnDocked) == idLater) {
          pgnBefore = pgnDocked;
          break;
        }
      }
    }
  }
  // Without persistence, because Dock would otherwise save the thickness taken from the node's
  // present extent over the remembered one.
  guiDockNode(pgnTarget, pgn, ndspd.ndspd_gnsSide, pgnBefore, FALSE);
  INDEX iIndex = -1;
  const INDEX iSide = FindNode(pgn, iIndex);
  // guiDockNode returns nothing, so a refusal shows only in the missing record.
  if (iSide < 0) return FALSE;
  // Held to what a new dock may take: at most half the target.
  IDockPanel *pdpi = gndta_Lists[iSide].dnl_adnNodes[iIndex].dn_pdpiDockPanel;
  // Replaces the thickness Dock derived from the node. A remembered 300 becomes 200 if the target
  // is now only 400 wide.
  IDockPanel::SetSize(pdpi, ClampToHalf(ndspd.ndspd_slSize, ExtentOnSide(pgnTarget, ndspd.ndspd_gnsSide)));
  return TRUE;
}

void IDockTargetAugment::SaveDockedNode(IDockTargetAugment *pdta, CGuiNode *pgn) {
  CDockTargetAugment *pdtaImpl = guiAugmentOf<CDockTargetAugment>(pdta);
  if (CODEGUARD_FAILS(pdtaImpl != nullptr)) return;
  pdtaImpl->Save(pgn);
}

BOOL IDockTargetAugment::RestoreDockedNode(IDockTargetAugment *pdta, CGuiNode *pgn) {
  CDockTargetAugment *pdtaImpl = guiAugmentOf<CDockTargetAugment>(pdta);
  if (CODEGUARD_FAILS(pdtaImpl != nullptr)) return FALSE;
  return pdtaImpl->Restore(pgn);
}

IDockTargetAugment *guiGetDockTargetAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<IDockTargetAugment>(pgn, Kind());
}

IDockTargetAugment *guiAddDockTargetAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // A node carries at most one dock target augment; a second request is reported and gets null,
  // not the existing one.
  if (CODEGUARD_FAILS(guiGetDockTargetAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IDockTargetAugment>(pgn, Kind());
}

void guiDockNode(CGuiNode *pgnTarget, CGuiNode *pgn, GNodeSide gns, CGuiNode *pgnBefore, BOOL bPersist) {
  if (CODEGUARD_FAILS(pgnTarget != nullptr && pgn != nullptr)) return;
  CDockTargetAugment *pdta = guiAugmentOf<CDockTargetAugment>(guiGetDockTargetAugment(pgnTarget));
  if (CODEGUARD_FAILS(pdta != nullptr)) return;
  pdta->Dock(pgn, gns, pgnBefore, bPersist);
}

// A node that is not docked is reported by CurrentTarget and left as it is.
void guiUndockNode(CGuiNode *pgn) {
  CDockTargetAugment *pdta = CurrentTarget(pgn);
  if (pdta != nullptr) pdta->Undock(pgn);
}

IDockPanel *guiGetNodeDockPanel(CGuiNode *pgn) {
  CDockTargetAugment *pdta = CurrentTarget(pgn);
  if (pdta == nullptr) return nullptr;
  INDEX iIndex = -1;
  const INDEX iSide = pdta->FindNode(pgn, iIndex);
  return iSide >= 0 ? pdta->gndta_Lists[iSide].dnl_adnNodes[iIndex].dn_pdpiDockPanel : nullptr;
}

INDEX guiGetNodeDockSide(CGuiNode *pgn) {
  CDockTargetAugment *pdta = CurrentTarget(pgn);
  if (pdta == nullptr) return -1;
  INDEX iIndex = -1;
  // The index of the list is the GNodeSide value itself, so FindNode's answer needs no conversion;
  // -1 stands for not docked.
  return pdta->FindNode(pgn, iIndex);
}

MD_DECLARATIONS(DovuvaDuz) {
  // Identifiers, size and side are enough to dock a node again, so the remembered record holds no
  // pointers. The live lists of CDockTargetAugment are not declared as members below; docking
  // fills them anew.
  MD_STRUCT(CNodeDockSourcePData, 1)
    MD_MEMBER(IDENT, ndspd_idIdentifier, 1, 0)
    MD_MEMBER(SLONG, ndspd_slSize, 2, 0)
    MD_MEMBER(GNodeSide, ndspd_gnsSide, 3, 0)
  MD_END_CLASS()
  MD_CLASS(CDockTargetPData, CCustomData, 1)
    MD_MEMBER(CStaticStackArray<CNodeDockSourcePData>, dtpd_andspdSources, 1, 0)
  MD_END_CLASS()
  MD_CLASS(IDockTargetAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CDockTargetAugment, CGNAugment, 1)
  MD_END_CLASS()
}
