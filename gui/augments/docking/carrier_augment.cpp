/*
 * Lets a node travel as cargo between the decks of carrier panels, by call or by mouse drag, and
 * remembers which panel held it. Carry and RestorePersistentData record the panel on the augment,
 * subscribe to the node's removal event, offer the node to the panel and let SettleCarry undo all
 * that on a refusal. The removal event, not RemoveFromCarrier, clears the carrier after a normal
 * removal. Drags share one capture object that the service makes at start, so BeginDrag works only
 * between service start and stop. Placement records live in preserved data, keyed by the node's
 * full identifier.
 */
#include "gui/augments/docking/carrier_augment.h"

#include "core/ident/ident_text.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/docking/carrier_panel.h"
#include "gui/augments/docking/dock_source_augment.h"
#include "gui/augments/state/identifier_augment.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"

namespace {
const char *const DESC = "Desc.CarrierAugment";
// How near a tab control's near or far edge a drop makes a deck beside it.
constexpr SLONG DECK_EDGE = 15;

IDENT Kind(void) { return Id("Augment.Carrier"); }
IDENT RecordIdentifier(void) { return Id("PersistantData.CarrierAugment"); }

// Returns a reference to the static pointer, so that the start and stop functions can assign
// through it.
CCarrierAugmentMouseCapture *&Capture(void) {
  static CCarrierAugmentMouseCapture *pcamc = nullptr;
  return pcamc;
}

void StartCarrierAugment(void) {
  guiRegisterAugmentType<CCarrierAugment, ICarrierAugment>(Kind());
  // A second start keeps the existing capture, since only a null pointer is filled.
  if (Capture() == nullptr) Capture() = new (mdGetType<CCarrierAugmentMouseCapture>()) CCarrierAugmentMouseCapture;
}

void StopCarrierAugment(void) {
  CCarrierAugmentMouseCapture *&pcamc = Capture();
  if (pcamc == nullptr) return;
  // A drag still running must not end through a deleted capture.
  guiReleaseMouseCaptureOf(pcamc);
  memDeleteObject(pcamc);
  // Nulled through the reference, so a later BeginDrag reports and returns FALSE instead of using
  // the deleted object, and a new start can make another.
  pcamc = nullptr;
}

CCarrierAugment *Impl(ICarrierAugment *pca) { return guiAugmentOf<CCarrierAugment>(pca); }

// The augment's record of every cargo node; made when missing and asked
// to, else null.
CCarrierAugmentPData *AugmentPData(BOOL bCreate) {
  return guiFindOrAddCustomData<CCarrierAugmentPData>(guiGetPreservedData(), RecordIdentifier(), bCreate);
}

// Handles the event on the carried node: clears the carrier and ends its own subscription, so each
// subscription lasts for one carry. An event that arrives with no carrier set is reported and
// answered with FALSE.
ULONG OnNodeRemovedFromCarrier(void *pvAugment, CGuiObject *) {
  CCarrierAugment *pca = static_cast<CCarrierAugment *>(pvAugment);
  if (CODEGUARD_FAILS(pca->gnca_pcpiCarrier != nullptr)) return FALSE;
  pca->gnca_pcpiCarrier = nullptr;
  if (pca->gna_pgnNode != nullptr) {
    guiUnsubscribeEvent(pca->gna_pgnNode, Id("Message.NodeRemovedFromCarrier"), pca, &OnNodeRemovedFromCarrier);
  }
  return TRUE;
}

// The node, event, augment and handler given here must match those of the two unsubscribe calls,
// which end the subscription on removal and on a refused add.
void Subscribe(CCarrierAugment *pca) {
  guiSubscribeEvent(pca->gna_pgnNode, Id("Message.NodeRemovedFromCarrier"), pca, &OnNodeRemovedFromCarrier, DESC);
}

// After the panel was asked to take the node: the node is carried only when
// one of the panel's decks holds it. A refused add (the panel reported it)
// leaves the node uncarried, and a panel made for it alone goes again.
// TRUE when carried.
BOOL SettleCarry(CCarrierAugment *pca, ICarrierPanel *pcpi, BOOL bMadeForIt) {
  if (ICarrierPanel::GetDeckIndexOfNode(pcpi, pca->gna_pgnNode) >= 0) return TRUE;
  // The removal event may already have cleared the carrier and unsubscribed. Undoing both only
  // while the carrier is still this panel keeps the subscription from being ended twice.
  if (pca->gnca_pcpiCarrier == pcpi) {
    pca->gnca_pcpiCarrier = nullptr;
    guiUnsubscribeEvent(pca->gna_pgnNode, Id("Message.NodeRemovedFromCarrier"), pca, &OnNodeRemovedFromCarrier);
  }
  // A panel that existed before, or one that has gained a deck, stays.
  if (bMadeForIt && ICarrierPanel::GetDeckCount(pcpi) == 0) guiTerminateNode(guiGetNode(pcpi));
  return FALSE;
}

// The tab control holding the carried node and the panel holding that; both
// null when the node is not carried that way.
void FindOwnDeck(CGuiNode *pgn, CGuiNode *&pgnTabs, ICarrierPanel *&pcpi) {
  // Climbs from the node to its holder, the tab control and the panel. OnMouse tests the panel and
  // not the tab control, because a tab control is handed out before its own parent is looked at.
  pgnTabs = nullptr;
  pcpi = nullptr;
  CGuiNode *pgnHolder = guiGetNodeParent(pgn);
  if (guiAsHolderControl(pgnHolder) == nullptr) return;
  CGuiNode *pgnParent = guiGetNodeParent(pgnHolder);
  if (!guiIsObjectOfType(pgnParent, mdGetType<CTabControl>())) return;
  pgnTabs = pgnParent;
  pcpi = guiAsCarrierPanel(guiGetNodeParent(pgnTabs));
}

// The deck mode of a drop at the cursor onto the tab control's box, along
// the panel's direction.
INDEX DropMode(const Box2l &box, const Vector2l &v, GNodeDirection gnd) {
  // The cursor and the box along the decks (a) and across them (c).
  SLONG sla = v.x, sla0 = box.x0, sla1 = box.x1;
  SLONG slc = v.y, slc0 = box.y0, slc1 = box.y1;
  // The defaults above fit a horizontal panel; a vertical one swaps the axes, so the tests below
  // need only one form.
  switch (gnd) {
    case GND_HORIZONTAL: break;
    case GND_VERTICAL:
      sla = v.y;
      sla0 = box.y0;
      sla1 = box.y1;
      slc = v.x;
      slc0 = box.x0;
      slc1 = box.x1;
      break;
  }
  // Gives 0 for the near edge, 1 for the far edge and 2 for neither. With a box from 100 to 300
  // along the decks, 100 to 114 gives 0, 286 to 300 gives 1 and the rest 2. A cursor outside the
  // box across the decks gives 2 at once.
  if (slc < slc0 || slc > slc1) return 2;
  // The near edge is tested first and wins where the two zones overlap. In a box from 100 to 110,
  // positions 100 to 109 give 0 and only 110 gives 1, because the near zone stops short of the far
  // edge.
  if (sla0 <= sla && sla < sla0 + DECK_EDGE && sla < sla1) return 0;
  if (sla1 - DECK_EDGE < sla && sla <= sla1 && sla > sla0) return 1;
  return 2;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcCarrierAugment, "CarrierAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartCarrierAugment, &StopCarrierAugment)

CCarrierTargetPData *CCarrierAugmentPData::Find(IDENT idNode) {
  // The result points at the array's own element, so StorePersistentData changes the stored record
  // by writing through it.
  for (INDEX i = 0; i < capd_actpdTargets.Count(); i++) {
    if (capd_actpdTargets[i].ctpd_idNode == idNode) return &capd_actpdTargets[i];
  }
  return nullptr;
}

CCarrierAugment::CCarrierAugment(void) { goa_idIdentifier = Kind(); }

BOOL CCarrierAugment::OnAttachedToNode(CGuiNode *) { return TRUE; }

void CCarrierAugment::OnDetachedFromNode(CGuiNode *) {}

// Makes a panel under the root that covers the node's present box, with this augment's bar mode,
// docked resize and dock sides passed on. The node is not added here: the callers do that and then
// settle whether the panel stays.
ICarrierPanel *CCarrierAugment::MakePanelAround(IDENT idPanel) {
  CGuiNode *pgnRoot = guiGetRootNode();
  Box2l box;
  guiGetNodeTranslatedBox(box, gna_pgnNode);
  Vector2l v0, v1;
  // The panel's rectangle is fixed in the root's client space, so both corners of the node's box
  // are converted before use.
  guiRootToClient(v0, pgnRoot, Vector2l{box.x0, box.y0});
  guiRootToClient(v1, pgnRoot, Vector2l{box.x1, box.y1});
  ICarrierPanel *pcpi = guiCreateCarrierPanel(pgnRoot, CGNodeRect::FromFixed(v0.x, v0.y, v1.x, v1.y), idPanel);
  if (CODEGUARD_FAILS(pcpi != nullptr)) return nullptr;
  ICarrierPanel::SetBarMode(pcpi, ca_bBarMode);
  IDockSourceAugment *pdsa = guiAddDockSourceAugment(guiGetNode(pcpi));
  IDockSourceAugment::SetDockedResize(pdsa, ca_bDockedResize);
  IDockSourceAugment::SetValidDockSides(pdsa, ca_ulValidDockSides);
  return pcpi;
}

// Cargo changes panels while the mouse moves, not when the button is released; the release only
// ends the capture. One move event leads to at most one new carry.
void CCarrierAugmentMouseCapture::OnMouse(MouseEventType met) {
  CGuiNode *pgn = camc_pgnCapturer.Get();
  // The node is held by handle and can go away in mid-drag, which ends the drag here.
  if (pgn == nullptr || guiIsNodeTerminated(pgn)) {
    guiReleaseMouseCapture();
    return;
  }
  ICarrierAugment *pcai = guiGetCarrierAugment(pgn);
  CCarrierAugment *pca = Impl(pcai);
  if (CODEGUARD_FAILS(pca != nullptr)) {
    guiReleaseMouseCapture();
    return;
  }
  const BOOL bCarried = pca->gnca_pcpiCarrier != nullptr;
  CGuiNode *pgnOwnTabs = nullptr;
  ICarrierPanel *pcpiOwn = nullptr;
  if (bCarried) FindOwnDeck(pgn, pgnOwnTabs, pcpiOwn);
  if (met == MET_LMOUSE_UP) guiReleaseMouseCapture();
  if (met != MET_MOUSE_MOVE) return;
  const Vector2l vCursor = guiGetCursorPosition();
  CStaticStackArray<CGuiNode *> apgnHit;
  guiHitTestFromRoot(apgnHit, vCursor);
  BOOL bOverItself = FALSE;
  // Walks the hits from the last entry down and acts on the first usable target. Reaching the
  // node's own panel ends the search with nothing changed.
  for (INDEX i = apgnHit.Count() - 1; i >= 0; i--) {
    CGuiNode *pgnHit = apgnHit[i];
    if (pcpiOwn != nullptr && pgnHit == guiGetNode(pcpiOwn)) return;
    ICarrierAugment *pcaiHit = guiGetCarrierAugment(pgnHit);
    if (pcaiHit == nullptr) continue;
    if (pcaiHit == pcai) {
      bOverItself = TRUE;
      continue;
    }
    CGuiNode *pgnTabs = nullptr;
    ICarrierPanel *pcpi = nullptr;
    FindOwnDeck(pgnHit, pgnTabs, pcpi);
    // Hitting other cargo of the same panel also counts as being over itself, which rules out a
    // tear-off below.
    if (pcpi != nullptr && pcpi == pcpiOwn) bOverItself = TRUE;
    // Only a node already in a deck can move straight into another deck. An uncarried one passes
    // over these targets and gets a new panel below.
    if (!bCarried || pcpi == nullptr || pcpiOwn == nullptr) continue;
    if (!ICarrierPanel::CanReceiveCargo(pcpi) || !ICarrierPanel::CanReleaseCargo(pcpiOwn)) continue;
    // Without this, each move over the node's present tab control would take it out and add it
    // again.
    if (pgnTabs == pgnOwnTabs) continue;
    CCarrierCargoDeck *pccd = ICarrierPanel::GetDeck(pcpi, ICarrierPanel::GetDeckIndexOfNode(pcpi, pgnHit));
    Box2l box;
    guiGetNodeTranslatedBox(box, pgnTabs);
    const INDEX iDeckMode = DropMode(box, vCursor, ICarrierPanel::GetDirection(pcpi));
    // The target deck and the drop mode were read before this removal, so they reflect the layout
    // the cursor was over.
    ICarrierAugment::RemoveFromCarrier(pcai, TRUE);
    ICarrierAugment::Carry(pcai, pcpi, pccd, iDeckMode, nullptr, 1, TRUE);
    return;
  }
  if (bOverItself) return;
  // Tear-off: not from a floating panel whose only cargo this is.
  if (bCarried) {
    ICarrierPanel *pcpi = pca->gnca_pcpiCarrier;
    const BOOL bOnlyCargo = ICarrierPanel::GetDeckCount(pcpi) == 1 &&
                            guiGetDeckCargoCount(ICarrierPanel::GetDeck(pcpi, 0)) == 1;
    const BOOL bDocked = IDockSourceAugment::GetTargetNode(guiGetDockSourceAugment(guiGetNode(pcpi))) != nullptr;
    // Tearing the sole cargo from a floating panel would only put an equal panel in its place.
    // From a docked panel it does change something, as the new panel floats.
    if (bOnlyCargo && !bDocked) return;
    ICarrierAugment::RemoveFromCarrier(pcai, TRUE);
  }
  // Not stored yet, since the panel is still to be moved under the cursor; the explicit store
  // below follows that move.
  ICarrierAugment::Carry(pcai, nullptr, nullptr, 2, nullptr, 1, FALSE);
  ICarrierPanel *pcpiNew = pca->gnca_pcpiCarrier;
  if (pcpiNew == nullptr) return;
  CGuiNode *pgnPanel = guiGetNode(pcpiNew);
  guiHangNodeUnderCursor(pgnPanel, vCursor);
  ICarrierAugment::StorePersistentData(pcai);
  IDockSourceAugment *pdsa = guiGetDockSourceAugment(pgnPanel);
  if (pdsa != nullptr) {
    // This capture is given up first so that the panel's own drag can take the mouse. Without a
    // dock source augment the capture stays and goes on dragging the node.
    guiReleaseMouseCapture();
    IDockSourceAugment::BeginDrag(pdsa);
  }
}

// BeginDrag demands an empty handle, so a node left here would block the next drag.
void CCarrierAugmentMouseCapture::OnCaptureReleased(void) { camc_pgnCapturer = nullptr; }

BOOL ICarrierAugment::IsCarried(ICarrierAugment *pca) {
  CCarrierAugment *pcaImpl = Impl(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return FALSE;
  return pcaImpl->gnca_pcpiCarrier != nullptr;
}

ICarrierPanel *ICarrierAugment::GetCarrier(ICarrierAugment *pca) {
  CCarrierAugment *pcaImpl = Impl(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return nullptr;
  return pcaImpl->gnca_pcpiCarrier;
}

BOOL ICarrierAugment::BeginDrag(ICarrierAugment *pca) {
  CCarrierAugment *pcaImpl = Impl(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr && pcaImpl->gna_pgnNode != nullptr)) return FALSE;
  if (guiIsMouseCaptured()) return FALSE;
  CCarrierAugmentMouseCapture *pcamc = Capture();
  if (CODEGUARD_FAILS(pcamc != nullptr && pcamc->camc_pgnCapturer.Get() == nullptr)) return FALSE;
  // Set before the capture begins, because OnMouse releases the capture when it finds no node.
  pcamc->camc_pgnCapturer = pcaImpl->gna_pgnNode;
  guiBeginMouseCapture(pcamc, FALSE);
  return TRUE;
}

// Puts the node into the given panel, else into the owner of the given deck, else into a panel
// made around the node. A node carried elsewhere is removed first. The node must have a parent,
// and a root must exist.
CCarrierCargoDeck *ICarrierAugment::Carry(ICarrierAugment *pca, ICarrierPanel *pcpi, CCarrierCargoDeck *pccd,
                                          INDEX iDeckMode, CGuiNode *pgnReference, INDEX iCargoMode, BOOL bStore) {
  CCarrierAugment *pcaImpl = Impl(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr && pcaImpl->gna_pgnNode != nullptr)) return nullptr;
  CGuiNode *pgn = pcaImpl->gna_pgnNode;
  if (CODEGUARD_FAILS(guiGetRootNode() != nullptr && guiGetNodeParent(pgn) != nullptr)) return nullptr;
  if (pcaImpl->gnca_pcpiCarrier != nullptr) RemoveFromCarrier(pca, TRUE);
  if (pcpi == nullptr && pccd != nullptr) pcpi = guiGetDeckOwner(pccd);
  const BOOL bMade = pcpi == nullptr;
  if (bMade) {
    pcpi = pcaImpl->MakePanelAround(IDENT::FromText(guiAppendTimeStamp("Ident.CarrierPanel").Text()));
    if (pcpi == nullptr) return nullptr;
  }
  // Carrier and subscription are in place before the panel is asked, so a removal event sent
  // during the add finds the state its handler expects. SettleCarry takes both back when no deck
  // holds the node.
  pcaImpl->gnca_pcpiCarrier = pcpi;
  Subscribe(pcaImpl);
  CCarrierCargoDeck *pccdTook = ICarrierPanel::AddCargo(pcpi, pgn, pccd, iDeckMode, pgnReference, iCargoMode);
  SettleCarry(pcaImpl, pcpi, bMade);
  // After a refused add the carrier is null, so this stores the node as uncarried.
  if (bStore) StorePersistentData(pca);
  return pccdTook;
}

void ICarrierAugment::RemoveFromCarrier(ICarrierAugment *pca, BOOL bUpdate) {
  CCarrierAugment *pcaImpl = Impl(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr)) return;
  // Kept in a local because the removal event clears the field, while the placement is stored
  // after the removal.
  ICarrierPanel *pcpi = pcaImpl->gnca_pcpiCarrier;
  if (CODEGUARD_FAILS(pcpi != nullptr)) return;
  ICarrierPanel::RemoveCargo(pcpi, pcaImpl->gna_pgnNode, TRUE);
  // A panel that went with its last cargo still answers until it is freed.
  if (bUpdate) ICarrierPanel::StoreCargoPlacement(pcpi, pcaImpl->gna_pgnNode);
}

void ICarrierAugment::StorePersistentData(ICarrierAugment *pca) {
  CCarrierAugment *pcaImpl = Impl(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr && pcaImpl->gna_pgnNode != nullptr)) return;
  CGuiNode *pgn = pcaImpl->gna_pgnNode;
  const IDENT idFull = guiGetNodeFullIdentifier(pgn);
  // A node with an empty full identifier has no key for a record, so nothing is stored.
  if (idFull == IDENT()) return;
  CCarrierAugmentPData *pcapd = AugmentPData(TRUE);
  if (pcapd == nullptr) return;
  CCarrierTargetPData *pctpd = pcapd->Find(idFull);
  if (pctpd == nullptr) {
    pctpd = &pcapd->capd_actpdTargets.Push();
    pctpd->ctpd_idNode = idFull;
  }
  ICarrierPanel *pcpi = pcaImpl->gnca_pcpiCarrier;
  // An empty panel identifier marks the node as uncarried, and RestorePersistentData returns FALSE
  // for it.
  pctpd->ctpd_idCarrierPanel = pcpi != nullptr ? guiGetNodeIdentifier(guiGetNode(pcpi)) : IDENT();
  if (pcpi == nullptr) return;
  ICarrierPanel::StoreCargoPlacement(pcpi, pgn);
  IDockSourceAugment *pdsa = guiGetDockSourceAugment(guiGetNode(pcpi));
  if (pdsa != nullptr) IDockSourceAugment::StorePersistentData(pdsa);
}

BOOL ICarrierAugment::RestorePersistentData(ICarrierAugment *pca) {
  CCarrierAugment *pcaImpl = Impl(pca);
  if (CODEGUARD_FAILS(pcaImpl != nullptr && pcaImpl->gna_pgnNode != nullptr)) return FALSE;
  CGuiNode *pgn = pcaImpl->gna_pgnNode;
  const IDENT idFull = guiGetNodeFullIdentifier(pgn);
  if (idFull == IDENT()) return FALSE;
  CGuiNode *pgnRoot = guiGetRootNode();
  if (CODEGUARD_FAILS(pgnRoot != nullptr && pcaImpl->gnca_pcpiCarrier == nullptr && guiGetNodeParent(pgn) != nullptr)) {
    return FALSE;
  }
  // Looks up without creating, so a failed restore leaves no empty record behind.
  CCarrierAugmentPData *pcapd = AugmentPData(FALSE);
  const CCarrierTargetPData *pctpd = pcapd != nullptr ? pcapd->Find(idFull) : nullptr;
  if (pctpd == nullptr || pctpd->ctpd_idCarrierPanel == IDENT()) return FALSE;
  const IDENT idPanel = pctpd->ctpd_idCarrierPanel;
  // Hidden panels are searched too, so that one is reused instead of a second being made with the
  // same identifier.
  ICarrierPanel *pcpi = guiFindCarrierPanel(pgnRoot, idPanel, GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
  const BOOL bMade = pcpi == nullptr;
  if (bMade) {
    // The new panel takes the remembered identifier. When two nodes remember one panel, the first
    // restore makes it and the second finds it and joins.
    pcpi = pcaImpl->MakePanelAround(idPanel);
    if (pcpi == nullptr) return FALSE;
    IDockSourceAugment *pdsa = guiGetDockSourceAugment(guiGetNode(pcpi));
    if (pdsa != nullptr) IDockSourceAugment::RestorePersistentData(pdsa);
  }
  pcaImpl->gnca_pcpiCarrier = pcpi;
  Subscribe(pcaImpl);
  // Without a usable stored placement the node is added with no deck or reference given.
  if (!ICarrierPanel::RestoreCargoPlacement(pcpi, pgn)) ICarrierPanel::AddCargo(pcpi, pgn, nullptr, 2, nullptr, 1);
  // Restored only when a deck took the node; the caller then carries it
  // some other way.
  return SettleCarry(pcaImpl, pcpi, bMade);
}

ICarrierAugment *guiGetCarrierAugment(CGuiNode *pgn) {
  if (pgn == nullptr) return nullptr;
  return guiGetNodeAugmentOfKind<ICarrierAugment>(pgn, Kind());
}

ICarrierAugment *guiAddCarrierAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // A node takes one carrier augment; a second request is reported and returns null.
  if (CODEGUARD_FAILS(guiGetCarrierAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<ICarrierAugment>(pgn, Kind());
}

// Moves all cargo of one panel into another and returns the deck that took the last node, or null
// when none was taken. The two panels must differ.
CCarrierCargoDeck *guiMoveCarrierCargo(ICarrierPanel *pcpiSource, ICarrierPanel *pcpiDestination,
                                       CCarrierCargoDeck *pccd, INDEX iDeckMode) {
  if (CODEGUARD_FAILS(pcpiSource != nullptr && pcpiDestination != nullptr && pcpiSource != pcpiDestination)) {
    return nullptr;
  }
  // By weak handle: the source may go with its last cargo.
  CStaticStackArray<ULONG> ahgn;
  // All nodes are collected before any is moved, since moving changes the decks being counted.
  // Decks and cargo are both read backwards: decks holding A, B and then C give the order C, B, A.
  for (INDEX iDeck = ICarrierPanel::GetDeckCount(pcpiSource) - 1; iDeck >= 0; iDeck--) {
    CCarrierCargoDeck *pccdSource = ICarrierPanel::GetDeck(pcpiSource, iDeck);
    for (INDEX i = guiGetDeckCargoCount(pccdSource) - 1; i >= 0; i--) {
      ahgn.Push(hdlPointerToHandle(guiGetCargoNode(pccdSource, i)));
    }
  }
  CCarrierCargoDeck *pccdLast = nullptr;
  for (INDEX i = 0; i < ahgn.Count(); i++) {
    CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(ahgn[i]));
    if (pgn == nullptr) continue;
    ICarrierAugment *pca = guiGetCarrierAugment(pgn);
    if (CODEGUARD_FAILS(pca != nullptr)) continue;
    if (ICarrierAugment::IsCarried(pca)) ICarrierAugment::RemoveFromCarrier(pca, TRUE);
    CCarrierCargoDeck *pccdTook = ICarrierAugment::Carry(pca, pcpiDestination, pccd, iDeckMode, nullptr, 1, TRUE);
    if (pccdTook == nullptr) continue;
    pccdLast = pccdTook;
    // The caller's deck and mode serve until a node is taken. Later nodes follow into that same
    // deck with mode 2, so an edge mode does not open a new deck for each of them.
    pccd = pccdTook;
    iDeckMode = 2;
  }
  return pccdLast;
}

// The capture's node is marked as not saved, so a running drag is not kept. The current carrier
// has no entry here either; the link between node and panel is kept as the two identifiers of
// CCarrierTargetPData.
MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CCarrierTargetPData, 1)
    MD_MEMBER(IDENT, ctpd_idNode, 1, 0)
    MD_MEMBER(IDENT, ctpd_idCarrierPanel, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CCarrierAugmentPData, CCustomData, 1)
    MD_MEMBER(CStaticStackArray<CCarrierTargetPData>, capd_actpdTargets, 1, 0)
  MD_END_CLASS()
  MD_CLASS(ICarrierAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CCarrierAugment, CGNAugment, 1)
    MD_MEMBER(BOOL, ca_bBarMode, 1, 0)
    MD_MEMBER(BOOL, ca_bDockedResize, 2, 0)
    MD_MEMBER(ULONG, ca_ulValidDockSides, 3, 0)
  MD_END_CLASS()
  MD_CLASS(CCarrierAugmentMouseCapture, CMouseCapture, 1)
    MD_MEMBER(Handle<CGuiNode>, camc_pgnCapturer, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
