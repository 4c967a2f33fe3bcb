#include "gui/augments/docking/dock_source_augment.h"

#include "core/ident/ident_text.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/docking/carrier_augment.h"
#include "gui/augments/docking/carrier_panel.h"
#include "gui/augments/docking/dock_target_augment.h"
#include "gui/augments/state/identifier_augment.h"
#include "gui/augments/layout/persistent_placement_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/keyboard_state.h"

namespace {
const char *const DESC = "Desc.DockSourceAugment";
// How near an edge the cursor docks, in pixels.
constexpr SLONG DOCK_DISTANCE = 10;
// How far above the cursor a node that comes loose hangs its top edge.
constexpr SLONG LOOSE_TOP_OFFSET = 10;

IDENT Kind(void) { return IDENT::FromText("Augment.DockSource"); }
IDENT RecordIdentifier(void) { return IDENT::FromText("PersistantData.DockSource"); }

// The shared capture and what the drag saw when it began.
struct DockDrag {
  CDockSourceAugmentMouseCapture *dd_pcapture = nullptr;
  CGNodeRect dd_rcStartPlacement;
  Vector2l dd_vStartCursor = {0, 0};
  // The merge of panels that are no carrier panels is not there; said once
  // a run.
  BOOL dd_bWarned = FALSE;
};

// Never freed: its placement copy may hold coordinates until the program
// ends, after the engine heap's last user.
DockDrag &Drag(void) {
  static DockDrag *pdd = ::new (memAllocate(sizeof(DockDrag), nullptr)) DockDrag;
  return *pdd;
}

void StartDockSourceAugment(void) {
  guiRegisterAugmentType<CDockSourceAugment, IDockSourceAugment>(Kind());
  DockDrag &dd = Drag();
  if (dd.dd_pcapture == nullptr) {
    dd.dd_pcapture = new (mdGetType<CDockSourceAugmentMouseCapture>()) CDockSourceAugmentMouseCapture;
  }
  dd.dd_bWarned = FALSE;
}

void StopDockSourceAugment(void) {
  DockDrag &dd = Drag();
  if (dd.dd_pcapture == nullptr) return;
  // A drag still running must not end through a deleted capture.
  guiReleaseMouseCaptureOf(dd.dd_pcapture);
  memDeleteObject(dd.dd_pcapture);
  dd.dd_pcapture = nullptr;
  dd.dd_rcStartPlacement = CGNodeRect();
}

CDockSourceAugment *Impl(IDockSourceAugment *pdsa) { return guiAugmentOf<CDockSourceAugment>(pdsa); }

// The dock source's record of every dockable node; made when missing and
// asked to, else null.
CDockSourcePData *SourcePData(BOOL bCreate) {
  return guiFindOrAddCustomData<CDockSourcePData>(guiGetPreservedData(), RecordIdentifier(), bCreate);
}

// Reads the notification's nodes and checks them: argument 0 the source's
// own node, argument 1 a node with a dock target augment; a report and null
// otherwise.
IDockTargetAugment *ReadNotification(CDockSourceAugment *pdsa) {
  CGuiNode *pgn = guiNodeFromPointer(guiGetArgumentPointer(0));
  CGuiNode *pgnTarget = guiNodeFromPointer(guiGetArgumentPointer(1));
  if (CODEGUARD_FAILS(guiArgumentsOk() && pgn != nullptr && pgnTarget != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(pgn == pdsa->gna_pgnNode)) return nullptr;
  IDockTargetAugment *pdta = guiGetDockTargetAugment(pgnTarget);
  if (CODEGUARD_FAILS(pdta != nullptr)) return nullptr;
  return pdta;
}

ULONG OnNodeDocked(void *pvAugment, CGuiObject *) {
  CDockSourceAugment *pdsa = static_cast<CDockSourceAugment *>(pvAugment);
  IDockTargetAugment *pdta = ReadNotification(pdsa);
  if (pdta == nullptr) return FALSE;
  pdsa->dsa_dtaiTarget = pdta;
  return TRUE;
}

ULONG OnNodeUndocked(void *pvAugment, CGuiObject *) {
  CDockSourceAugment *pdsa = static_cast<CDockSourceAugment *>(pvAugment);
  IDockTargetAugment *pdta = ReadNotification(pdsa);
  if (pdta == nullptr) return FALSE;
  if (CODEGUARD_FAILS(pdsa->dsa_dtaiTarget.Get() == pdta)) return FALSE;
  pdsa->dsa_dtaiTarget = nullptr;
  return TRUE;
}

// The side of the box whose edge the cursor is near, first of left, right,
// top and bottom that the mask allows; -1 for none.
INDEX NearSide(const Box2l &box, const Vector2l &v, ULONG ulSides) {
  const BOOL abNear[4] = {
      box.x0 <= v.x && v.x < box.x0 + DOCK_DISTANCE && v.x < box.x1,  // left
      box.y0 <= v.y && v.y < box.y0 + DOCK_DISTANCE && v.y < box.y1,  // top
      box.x1 - DOCK_DISTANCE < v.x && v.x <= box.x1 && v.x > box.x0,  // right
      box.y1 - DOCK_DISTANCE < v.y && v.y <= box.y1 && v.y > box.y0,  // bottom
  };
  const GNodeSide agnsOrder[4] = {GNS_LEFT, GNS_RIGHT, GNS_TOP, GNS_BOTTOM};
  for (GNodeSide gns : agnsOrder) {
    if (abNear[gns] && (ulSides & (1u << gns))) return gns;
  }
  return -1;
}

// Docks the node to the innermost dock target under the cursor whose edge
// the cursor is near; FALSE when there is none.
BOOL TryDocking(CGuiNode *pgn, CDockSourceAugment *pdsa, const Vector2l &vCursor) {
  CStaticStackArray<CGuiNode *> apgnHit;
  guiHitTestFromRoot(apgnHit, vCursor);
  CGuiNode *pgnCurrent = IDockSourceAugment::GetTargetNode(guiGetDockSourceAugment(pgn));
  for (INDEX i = apgnHit.Count() - 1; i >= 0; i--) {
    CGuiNode *pgnCandidate = apgnHit[i];
    if (guiGetDockTargetAugment(pgnCandidate) == nullptr || pgnCandidate == pgnCurrent) continue;
    // A node docked into itself or its own subtree would leave the tree.
    if (pgnCandidate == pgn || guiIsNodeDescendantOf(pgnCandidate, pgn, TRUE)) continue;
    Box2l box;
    guiGetNodeTranslatedClientBox(box, pgnCandidate);
    INDEX iSide = NearSide(box, vCursor, pdsa->dsa_ulValidDockSides);
    if (iSide < 0) {
      guiGetNodeTranslatedBox(box, pgnCandidate);
      iSide = NearSide(box, vCursor, pdsa->dsa_ulValidDockSides);
    }
    if (iSide >= 0) {
      guiDockNode(pgnCandidate, pgn, GNodeSide(iSide), nullptr, TRUE);
      // A target that refused (reported) leaves the node as it was: the
      // drag goes on as one that found no side.
      return IDockSourceAugment::GetTargetNode(guiGetDockSourceAugment(pgn)) == pgnCandidate;
    }
  }
  return FALSE;
}

ICarrierPanel *AsCarrierPanel(CGuiNode *pgn) {
  IGuiNode *pgni = guiGetNodeInterface(pgn);
  return guiIsObjectOfType(pgni, mdGetType<ICarrierPanel>()) ? static_cast<ICarrierPanel *>(pgni) : nullptr;
}

// A dragged carrier panel over another that takes its cargo empties into
// it, and the drag goes on as the carrier drag of its first cargo. TRUE
// when that happened; bOverItself tells whether the cursor is over the
// dragged panel.
BOOL TryMerging(CGuiNode *pgn, const Vector2l &vCursor, BOOL &bOverItself) {
  ICarrierPanel *pcpiDragged = AsCarrierPanel(pgn);
  CStaticStackArray<CGuiNode *> apgnHit;
  guiHitTestFromRoot(apgnHit, vCursor);
  for (INDEX i = apgnHit.Count() - 1; i >= 0; i--) {
    ICarrierPanel *pcpi = AsCarrierPanel(apgnHit[i]);
    if (pcpi == nullptr) continue;
    if (pcpi == pcpiDragged) {
      bOverItself = TRUE;
      continue;
    }
    if (!ICarrierPanel::CanReceiveCargo(pcpi) || !ICarrierPanel::CanReleaseCargo(pcpiDragged)) continue;
    Handle<CGuiNode> hgnFirst;
    if (ICarrierPanel::GetDeckCount(pcpiDragged) > 0) {
      hgnFirst = guiGetCargoNode(ICarrierPanel::GetDeck(pcpiDragged, 0), 0);
    }
    guiReleaseMouseCapture();
    guiMoveCarrierCargo(pcpiDragged, pcpi, nullptr, 2);
    CGuiNode *pgnFirst = hgnFirst.Get();
    if (pgnFirst != nullptr && !guiIsNodeTerminated(pgnFirst)) {
      ICarrierAugment *pca = guiGetCarrierAugment(pgnFirst);
      if (pca != nullptr) {
        guiSendMessage(pgnFirst, Id("Message.PleaseShowNode"));
        ICarrierAugment::BeginDrag(pca);
      }
    }
    return TRUE;
  }
  return FALSE;
}

// Takes the docked node out of its panel and hangs it under the cursor, as
// wide as it is, and drags it on floating.
void UndockUnderCursor(CGuiNode *pgn, IDockSourceAugment *pdsai, const Vector2l &vCursor) {
  IDockTargetAugment *pdtaOld = guiGetDockTargetAugment(IDockSourceAugment::GetTargetNode(pdsai));
  guiReleaseMouseCapture();
  guiUndockNode(pgn);
  // The former target forgets the node.
  if (pdtaOld != nullptr) IDockTargetAugment::SaveDockedNode(pdtaOld, pgn);
  guiHangNodeUnderCursor(pgn, vCursor);
  IDockSourceAugment::StorePersistentData(pdsai);
  IDockSourceAugment::BeginDrag(pdsai);
}

// Moves a floating node by the cursor's travel since the drag began.
void MoveFloating(CGuiNode *pgn, IDockSourceAugment *pdsai, const Vector2l &vCursor) {
  if (IDockSourceAugment::GetTargetNode(pdsai) != nullptr) return;
  DockDrag &dd = Drag();
  // Every move starts again from the placement the drag began with, so the
  // whole travel applies once, never a sum of steps.
  CGNodeRect rc = dd.dd_rcStartPlacement;
  if (CODEGUARD_FAILS(rc.px0 != nullptr && rc.py0 != nullptr && rc.px1 != nullptr && rc.py1 != nullptr)) return;
  Box2l boxAbsolute = {0, 0, 0, 0};
  Box2l boxClient = {0, 0, 0, 0};
  Vector2l vLogical = {0, 0};
  CGuiNode *pgnParent = guiGetNodeParent(pgn);
  if (pgnParent != nullptr) {
    guiGetNodeAbsoluteBox(boxAbsolute, pgnParent);
    guiGetNodeClientBox(boxClient, pgnParent);
    guiGetNodeLogicalSize(vLogical, pgnParent);
  }
  const SLONG slAbsW = boxAbsolute.x1 - boxAbsolute.x0;
  const SLONG slAbsH = boxAbsolute.y1 - boxAbsolute.y0;
  const SLONG slClientW = boxClient.x1 - boxClient.x0;
  const SLONG slClientH = boxClient.y1 - boxClient.y0;
  const SLONG slDX = vCursor.x - dd.dd_vStartCursor.x;
  const SLONG slDY = vCursor.y - dd.dd_vStartCursor.y;
  rc.px0->Shift(slDX, slAbsW, vLogical.x, slClientW, 0, FALSE);
  rc.py0->Shift(slDY, slAbsH, vLogical.y, slClientH, 1, FALSE);
  rc.px1->Shift(slDX, slAbsW, vLogical.x, slClientW, 2, FALSE);
  rc.py1->Shift(slDY, slAbsH, vLogical.y, slClientH, 3, FALSE);
  guiApplyNodePlacement(pgn, rc);
  guiInvalidateNodeLayout(pgn);
  IDockSourceAugment::StorePersistentData(pdsai);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcDockSourceAugment, "DockSourceAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartDockSourceAugment, &StopDockSourceAugment)

CNodeDockTargetPData *CDockSourcePData::Find(IDENT idIdentifier) {
  for (INDEX i = 0; i < dspd_andtpdTargets.Count(); i++) {
    if (dspd_andtpdTargets[i].ndtpd_idIdentifier == idIdentifier) return &dspd_andtpdTargets[i];
  }
  return nullptr;
}

CDockSourceAugment::CDockSourceAugment(void) { goa_idIdentifier = Kind(); }

BOOL CDockSourceAugment::OnAttachedToNode(CGuiNode *pgn) {
  guiSubscribeEvent(pgn, Id("Message.NodeDocked_internal"), this, &OnNodeDocked, DESC);
  guiSubscribeEvent(pgn, Id("Message.NodeUndocked_internal"), this, &OnNodeUndocked, DESC);
  // A node that floats keeps its placement; one it has already stays.
  if (guiGetPersistentPlacementAugment(pgn) == nullptr) guiAddPersistentPlacementAugment(pgn);
  return TRUE;
}

void CDockSourceAugment::OnDetachedFromNode(CGuiNode *pgn) {
  guiUnsubscribeEvent(pgn, Id("Message.NodeDocked_internal"), this, &OnNodeDocked);
  guiUnsubscribeEvent(pgn, Id("Message.NodeUndocked_internal"), this, &OnNodeUndocked);
}

void CDockSourceAugmentMouseCapture::OnMouse(MouseEventType met) {
  CGuiNode *pgn = dsamc_pgnCapturer.Get();
  if (pgn == nullptr || guiIsNodeTerminated(pgn)) {
    guiReleaseMouseCapture();
    return;
  }
  if (met == MET_LMOUSE_UP) {
    guiReleaseMouseCapture();
    return;
  }
  if (met != MET_MOUSE_MOVE) return;
  IDockSourceAugment *pdsai = guiGetDockSourceAugment(pgn);
  CDockSourceAugment *pdsa = Impl(pdsai);
  if (CODEGUARD_FAILS(pdsa != nullptr)) {
    guiReleaseMouseCapture();
    return;
  }
  const Vector2l vCursor = guiGetCursorPosition();
  // Ctrl moves without docking.
  if (!(guiGetModifierKeys() & WND_MOD_CONTROL)) {
    if (TryDocking(pgn, pdsa, vCursor)) return;
    BOOL bOverItself = FALSE;
    if (AsCarrierPanel(pgn) == nullptr) {
      DockDrag &dd = Drag();
      if (!dd.dd_bWarned) {
        dd.dd_bWarned = TRUE;
        conWarning("Not implemented yet\n");
      }
    } else if (TryMerging(pgn, vCursor, bOverItself)) {
      return;
    }
    if (IDockSourceAugment::GetTargetNode(pdsai) != nullptr && !bOverItself) {
      UndockUnderCursor(pgn, pdsai, vCursor);
      return;
    }
  }
  MoveFloating(pgn, pdsai, vCursor);
}

void CDockSourceAugmentMouseCapture::OnCaptureReleased(void) { dsamc_pgnCapturer = nullptr; }

void IDockSourceAugment::Undock(IDockSourceAugment *pdsa) {
  CDockSourceAugment *pdsaImpl = Impl(pdsa);
  if (CODEGUARD_FAILS(pdsaImpl != nullptr)) return;
  if (CODEGUARD_FAILS(pdsaImpl->dsa_dtaiTarget.Get() != nullptr)) return;
  guiUndockNode(pdsaImpl->gna_pgnNode);
}

CGuiNode *IDockSourceAugment::GetTargetNode(IDockSourceAugment *pdsa) {
  CDockSourceAugment *pdsaImpl = Impl(pdsa);
  if (pdsaImpl == nullptr) return nullptr;
  IDockTargetAugment *pdta = pdsaImpl->dsa_dtaiTarget.Get();
  if (pdta == nullptr) return nullptr;
  CGNAugment *pgna = guiGetNodeAugmentImpl(pdta);
  return pgna != nullptr ? pgna->gna_pgnNode : nullptr;
}

void IDockSourceAugment::SetValidDockSides(IDockSourceAugment *pdsa, ULONG ulSides) {
  CDockSourceAugment *pdsaImpl = Impl(pdsa);
  if (CODEGUARD_FAILS(pdsaImpl != nullptr)) return;
  pdsaImpl->dsa_ulValidDockSides = ulSides;
}

ULONG IDockSourceAugment::GetValidDockSides(IDockSourceAugment *pdsa) {
  CDockSourceAugment *pdsaImpl = Impl(pdsa);
  if (CODEGUARD_FAILS(pdsaImpl != nullptr)) return 0;
  return pdsaImpl->dsa_ulValidDockSides;
}

void IDockSourceAugment::SetDockedResize(IDockSourceAugment *pdsa, BOOL bResize) {
  CDockSourceAugment *pdsaImpl = Impl(pdsa);
  if (CODEGUARD_FAILS(pdsaImpl != nullptr)) return;
  pdsaImpl->dsa_bDockedResize = bResize;
}

BOOL IDockSourceAugment::GetDockedResize(IDockSourceAugment *pdsa) {
  CDockSourceAugment *pdsaImpl = Impl(pdsa);
  if (CODEGUARD_FAILS(pdsaImpl != nullptr)) return FALSE;
  return pdsaImpl->dsa_bDockedResize;
}

BOOL IDockSourceAugment::BeginDrag(IDockSourceAugment *pdsa) {
  CDockSourceAugment *pdsaImpl = Impl(pdsa);
  if (CODEGUARD_FAILS(pdsaImpl != nullptr && pdsaImpl->gna_pgnNode != nullptr)) return FALSE;
  if (guiIsMouseCaptured()) return FALSE;
  DockDrag &dd = Drag();
  if (CODEGUARD_FAILS(dd.dd_pcapture != nullptr)) return FALSE;
  dd.dd_pcapture->dsamc_pgnCapturer = pdsaImpl->gna_pgnNode;
  guiBeginMouseCapture(dd.dd_pcapture, FALSE);
  dd.dd_rcStartPlacement = guiGetNodePlacement(pdsaImpl->gna_pgnNode);
  dd.dd_vStartCursor = guiGetCursorPosition();
  return TRUE;
}

void IDockSourceAugment::StorePersistentData(IDockSourceAugment *pdsa) {
  CDockSourceAugment *pdsaImpl = Impl(pdsa);
  if (CODEGUARD_FAILS(pdsaImpl != nullptr && pdsaImpl->gna_pgnNode != nullptr)) return;
  CGuiNode *pgn = pdsaImpl->gna_pgnNode;
  const IDENT idFull = guiGetNodeFullIdentifier(pgn);
  if (idFull == IDENT()) return;
  CDockSourcePData *pdspd = SourcePData(TRUE);
  if (pdspd == nullptr) return;
  CNodeDockTargetPData *pndtpd = pdspd->Find(idFull);
  if (pndtpd == nullptr) {
    pndtpd = &pdspd->dspd_andtpdTargets.Push();
    pndtpd->ndtpd_idIdentifier = idFull;
  }
  CGuiNode *pgnTarget = GetTargetNode(pdsa);
  pndtpd->ndtpd_idTarget = pgnTarget != nullptr ? guiGetNodeFullIdentifier(pgnTarget) : IDENT();
  if (pndtpd->ndtpd_idTarget == IDENT()) {
    guiStoreNodePlacement(pgn);
  } else {
    IDockTargetAugment::SaveDockedNode(guiGetDockTargetAugment(pgnTarget), pgn);
  }
}

BOOL IDockSourceAugment::RestorePersistentData(IDockSourceAugment *pdsa) {
  CDockSourceAugment *pdsaImpl = Impl(pdsa);
  if (CODEGUARD_FAILS(pdsaImpl != nullptr && pdsaImpl->gna_pgnNode != nullptr)) return FALSE;
  CGuiNode *pgn = pdsaImpl->gna_pgnNode;
  const IDENT idFull = guiGetNodeFullIdentifier(pgn);
  if (idFull == IDENT()) return FALSE;
  CDockSourcePData *pdspd = SourcePData(FALSE);
  if (pdspd == nullptr) return FALSE;
  const CNodeDockTargetPData *pndtpd = pdspd->Find(idFull);
  if (pndtpd == nullptr) return FALSE;
  if (pndtpd->ndtpd_idTarget == IDENT()) {
    guiRestoreNodePlacement(pgn);
    return TRUE;
  }
  CGuiNode *pgnRoot = guiGetRootNode();
  CGuiNode *pgnTarget =
      pgnRoot != nullptr ? guiFindChild(pgnRoot, pndtpd->ndtpd_idTarget, GFC_RECURSIVE | GFC_INCLUDE_HIDDEN) : nullptr;
  IDockTargetAugment *pdta = pgnTarget != nullptr ? guiGetDockTargetAugment(pgnTarget) : nullptr;
  if (pdta != nullptr) IDockTargetAugment::RestoreDockedNode(pdta, pgn);
  return TRUE;
}

IDockSourceAugment *guiGetDockSourceAugment(CGuiNode *pgn) {
  if (pgn == nullptr) return nullptr;
  return guiGetNodeAugmentOfKind<IDockSourceAugment>(pgn, Kind());
}

void guiHangNodeUnderCursor(CGuiNode *pgn, const Vector2l &vCursor) {
  Box2l box;
  guiGetNodeAbsoluteBox(box, pgn);
  const SLONG slW = box.x1 - box.x0;
  const SLONG slH = box.y1 - box.y0;
  Vector2l v = vCursor;
  CGuiNode *pgnParent = guiGetNodeParent(pgn);
  if (pgnParent != nullptr) guiRootToClient(v, pgnParent, vCursor);
  const SLONG slTop = v.y - LOOSE_TOP_OFFSET;
  guiApplyNodePlacement(pgn, CGNodeRect::FromFixed(v.x - slW / 2, slTop, v.x + slW / 2, slTop + slH));
}

IDockSourceAugment *guiAddDockSourceAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetDockSourceAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IDockSourceAugment>(pgn, Kind());
}

CDockSourceAugmentMouseCapture *guiGetDockSourceMouseCapture(void) { return Drag().dd_pcapture; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CNodeDockTargetPData, 1)
    MD_MEMBER(IDENT, ndtpd_idIdentifier, 1, 0)
    MD_MEMBER(IDENT, ndtpd_idTarget, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CDockSourcePData, CCustomData, 1)
    MD_MEMBER(CStaticStackArray<CNodeDockTargetPData>, dspd_andtpdTargets, 1, 0)
  MD_END_CLASS()
  MD_CLASS(IDockSourceAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CDockSourceAugment, CGNAugment, 1)
    MD_MEMBER(Handle<IDockTargetAugment>, dsa_dtaiTarget, 1, 0)
    MD_MEMBER(BOOL, dsa_bDockedResize, 2, 0)
    MD_MEMBER(ULONG, dsa_ulValidDockSides, 3, 0)
  MD_END_CLASS()
  MD_CLASS(CDockSourceAugmentMouseCapture, CMouseCapture, 1)
    MD_MEMBER(Handle<CGuiNode>, dsamc_pgnCapturer, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
