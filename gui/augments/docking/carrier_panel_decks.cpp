// The carrier panel's decks: their layout along the panel's direction by
// normalised weights with a bar between neighbours, the weights after
// additions, removals and drags of the bars, the active tab of each deck
// and the step to a deck's neighbouring cargo.
#include "core/ident/ident_text.h"
#include "gui/augments/docking/carrier_panel.h"

#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/panels/extender_node.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"

namespace {
const char *const DESC = "Desc.CarrierPanel";
// The bar between two decks: the first deck ends this far before the
// boundary, the bar covers it, and the next deck begins as far after it.
constexpr SLONG BAR_SIZE = 2;

// The start weights of the two decks beside the boundary being dragged;
// this value means no drag runs.
constexpr FLOAT WEIGHT_UNSET = -3.0e38f;
struct BoundaryDrag {
  FLOAT bd_fStartWeight0 = WEIGHT_UNSET;
  FLOAT bd_fStartWeight1 = WEIGHT_UNSET;
};
// A function static, so one record serves all carrier panels. The first OnValueExtended of a drag
// fills it and OnExtensionComplete puts the unset values back.
BoundaryDrag &Drag(void) {
  static BoundaryDrag bd;
  return bd;
}

// Recomputes both weights from the start of the drag instead of adding to the last result.
// Argument 1 is therefore used as the whole shift in pixels so far, and a shift cut off at a limit
// is not lost when the bar comes back. What one deck gains the other loses, so the sum stays the
// same during the drag.
ULONG OnValueExtended(void *pv, CGuiObject *pgo) {
  CCarrierPanel *pcp = static_cast<CCarrierPanel *>(pv);
  const INDEX iTotal = guiGetArgumentIndex(1);
  if (CODEGUARD_FAILS(guiArgumentsOk())) return 0;
  if (CODEGUARD_FAILS(guiIsObjectOfType(pgo, mdGetType<CExtenderNode>()))) return 0;
  IExtenderNode *peni = static_cast<IExtenderNode *>(guiGetObjectInterface(pgo));
  CDynamicContainer<CCarrierCargoDeck> &cDecks = pcp->cp_ccpcdDecks;
  INDEX iDeck = -1;
  for (INDEX i = 0; i < cDecks.Count(); i++) {
    if (cDecks[i]->ccd_peniExtender == peni) iDeck = i;
  }
  INDEX iNext = -1;
  // Hidden decks in between are stepped over. With iDeck at -1 the loop does not run and the guard
  // below rejects the event.
  for (INDEX i = iDeck + 1; iDeck >= 0 && i < cDecks.Count() && iNext < 0; i++) {
    if (cDecks[i]->CountShownCargo() > 0) iNext = i;
  }
  if (CODEGUARD_FAILS(iDeck >= 0 && iNext >= 0)) return 0;
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, pcp);
  const SLONG slExtent = pcp->GetDirection() == GND_VERTICAL ? boxClient.y1 - boxClient.y0 : boxClient.x1 - boxClient.x0;
  // Over no extent a pixel is no share of anything.
  if (slExtent <= 0) return 1;
  FLOAT fSum = 0.0f;
  for (INDEX i = 0; i < cDecks.Count(); i++) {
    if (cDecks[i]->CountShownCargo() > 0) fSum += cDecks[i]->ccd_fSizeWeight;
  }
  BoundaryDrag &bd = Drag();
  if (bd.bd_fStartWeight0 == WEIGHT_UNSET || bd.bd_fStartWeight1 == WEIGHT_UNSET) {
    bd.bd_fStartWeight0 = cDecks[iDeck]->ccd_fSizeWeight;
    bd.bd_fStartWeight1 = cDecks[iNext]->ccd_fSizeWeight;
  }
  // Weights need not sum to 1, hence the factor. A total of 100 over an extent of 400 with a sum
  // of 2 gives 0.5, so start weights of 1 and 1 become 1.5 and 0.5.
  FLOAT fShift = FLOAT(iTotal) / FLOAT(slExtent) * fSum;
  // Neither deck's weight goes below nothing.
  if (fShift < -bd.bd_fStartWeight0) fShift = -bd.bd_fStartWeight0;
  if (fShift > bd.bd_fStartWeight1) fShift = bd.bd_fStartWeight1;
  cDecks[iDeck]->ccd_fSizeWeight = bd.bd_fStartWeight0 + fShift;
  cDecks[iNext]->ccd_fSizeWeight = bd.bd_fStartWeight1 - fShift;
  pcp->LayoutDecks();
  return 1;
}

// Ends the drag. If the start weights stayed, the next drag would begin from the old boundary,
// perhaps with the weights of other decks.
ULONG OnExtensionComplete(void *, CGuiObject *) {
  Drag() = BoundaryDrag();
  return 1;
}

// The deck's tab control and extender are placed along the layout.
CGNodeRect Span(GNodeDirection gnd, const CGNodeCoord &gncStart, const CGNodeCoord &gncEnd) {
  if (gnd == GND_VERTICAL) return CGNodeRect(CGNCFixed(0), gncStart, CGNCGlued(0), gncEnd);
  return CGNodeRect(gncStart, CGNCFixed(0), gncEnd, CGNCGlued(0));
}
}  // namespace

// The new deck must already be in the container, as ct counts it. It gets an equal share, which
// the others give up in equal parts: with two decks at 0.5 and a third added, each old one loses
// 1/2 - 1/3 = 1/6 and all three end at 1/3.
void CCarrierPanel::RebalanceForAdded(INDEX iDeck) {
  for (INDEX i = 0; i < cp_ccpcdDecks.Count(); i++) {
    CCarrierCargoDeck *pccd = cp_ccpcdDecks[i];
    // The bars go even when the index is rejected below. LayoutDecks creates the ones still
    // needed, so a layout has to follow.
    if (pccd->ccd_peniExtender != nullptr) guiTerminateNode(guiGetNode(pccd->ccd_peniExtender));
    pccd->ccd_peniExtender = nullptr;
  }
  const INDEX ct = cp_ccpcdDecks.Count();
  if (ct <= 0 || iDeck < 0 || iDeck >= ct) return;
  cp_ccpcdDecks[iDeck]->ccd_fSizeWeight = 1.0f / FLOAT(ct);
  if (ct == 1) return;
  const FLOAT fLess = 1.0f / FLOAT(ct - 1) - 1.0f / FLOAT(ct);
  for (INDEX i = 0; i < ct; i++) {
    if (i == iDeck) continue;
    // No deck's weight goes below nothing.
    FLOAT &f = cp_ccpcdDecks[i]->ccd_fSizeWeight;
    // The clamp can leave the sum above 1: 0.9 and 0.1 become about 0.733 and 0, which with the
    // new 0.333 make 1.067. LayoutDecks divides by the actual sum.
    f = f - fLess > 0.0f ? f - fLess : 0.0f;
  }
}

// Must run while the leaving deck is still in the container: its weight is read here and ct - 1 is
// the number of decks that remain. With weights 0.5, 0.3 and 0.2, removing the first adds 0.25 to
// the others, giving 0.55 and 0.45.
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

// Normalises the weights of the shown decks, creates or drops bars, then places bars and tab
// controls. Hidden decks take no space but keep their weight for when they show again. Shown
// weights 0.5 and 0.3 give shares 0.625 and 0.375, so over 400 pixels the boundary lies at 250,
// the first deck ends at 248 and the next starts at 252.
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
  for (INDEX i = 0; i < ctShown; i++) apccdShown[i]->ccd_fSizeWeightN = apccdShown[i]->ccd_fSizeWeight / fSum;
  for (INDEX i = 0; i < cp_ccpcdDecks.Count(); i++) {
    CCarrierCargoDeck *pccd = cp_ccpcdDecks[i];
    const INDEX iShown = apccdShown.Find(pccd);
    // A bar belongs to the deck in front of it, so the last shown deck has none, and a hidden
    // deck, whose iShown is -1, loses the one it had.
    const BOOL bNeedsBar = ctShown > 1 && iShown >= 0 && iShown < ctShown - 1;
    if (!bNeedsBar && pccd->ccd_peniExtender != nullptr) {
      guiTerminateNode(guiGetNode(pccd->ccd_peniExtender));
      pccd->ccd_peniExtender = nullptr;
    } else if (bNeedsBar && pccd->ccd_peniExtender == nullptr) {
      IExtenderNode *peni = guiCreateExtenderNode(this, CGNodeRect::FromFixed(0, 0, 1, 1), gnd, IDENT());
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
    const FLOAT fEnd = fRunning + pccd->ccd_fSizeWeightN;
    const BOOL bLast = i == ctShown - 1;
    if (pccd->ccd_peniExtender != nullptr) {
      const CGNCTarget gncBarEnd(nullptr, gnd == GND_VERTICAL ? GNS_TOP : GNS_LEFT, BAR_SIZE);
      guiApplyNodePlacement(guiGetNode(pccd->ccd_peniExtender),
                            Span(gnd, CGNCRatio(fEnd, -BAR_SIZE, GNCM_LOGICAL), gncBarEnd));
      // A bar that already exists can outlast a change of the panel's direction, so the direction
      // is set at each layout.
      IExtenderNode::SetDirection(pccd->ccd_peniExtender, gnd);
    }
    CGNodeRect rc;
    if (i == 0 && bLast) {
      rc = Span(gnd, CGNCFixed(0), CGNCGlued(0));
    } else if (i == 0) {
      rc = Span(gnd, CGNCFixed(0), CGNCRatio(fEnd, -BAR_SIZE, GNCM_LOGICAL));
    } else if (bLast) {
      // The last deck is glued to the far edge because float rounding can leave its fEnd slightly
      // off 1.
      rc = Span(gnd, CGNCRatio(fRunning, BAR_SIZE, GNCM_LOGICAL), CGNCGlued(0));
    } else {
      rc = Span(gnd, CGNCRatio(fRunning, BAR_SIZE, GNCM_LOGICAL), CGNCRatio(fEnd, -BAR_SIZE, GNCM_LOGICAL));
    }
    guiApplyNodePlacement(pccd->TabNode(), rc);
    fRunning = fEnd;
  }
  guiInvalidateNodeLayout(this);
}

// Works in three passes: note which decks already have an active page, settle others from the last
// active nodes, then let the tab control choose for shown decks still without one. bClaimed
// carries across the passes that activation is held or has been dealt with, so later decks do not
// ask for it as well.
void CCarrierPanel::SettleActiveTabs(void) {
  BOOL bClaimed = FALSE;
  const INDEX ctDecks = cp_ccpcdDecks.Count();
  CStaticStackArray<BOOL> abSettled;
  for (INDEX iDeck = 0; iDeck < ctDecks; iDeck++) {
    CCarrierCargoDeck *pccd = cp_ccpcdDecks[iDeck];
    IGuiNode *pgniPage = ITabControl::GetActivePage(pccd->ccd_ptciHolder);
    abSettled.Push(pgniPage != nullptr);
    if (pgniPage == nullptr) continue;
    for (INDEX i = 0; i < pccd->ccd_ccpcCargo.Count(); i++) {
      CCarrierPanelCargo *pcpc = pccd->ccd_ccpcCargo[i];
      if (pcpc->Page() == pgniPage && CCarrierPanel::IsCargoActive(pcpc->cpc_hgnNode.Get())) bClaimed = TRUE;
    }
  }
  const BOOL bPanelActive = CCarrierPanel::IsCargoActive(this);
  // The list is read from its end and abSettled lets only the first usable entry count for each
  // deck. Nodes no longer in the panel and hidden cargo are passed over.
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
      // The flag is changed only for this call. Putting back the earlier value, not FALSE, keeps
      // it raised for a caller that had already raised it.
      const BOOL bWas = cp_bModifying;
      cp_bModifying = bClaimed || !bPanelActive;
      ITabControl::EnsureActiveTab(pccd->ccd_ptciHolder);
      cp_bModifying = bWas;
      bClaimed = TRUE;
      continue;
    }
    for (INDEX i = 0; i < pccd->ccd_ccpcCargo.Count(); i++) {
      CGuiNode *pgn = pccd->ccd_ccpcCargo[i]->cpc_hgnNode.Get();
      if (pccd->ccd_ccpcCargo[i]->Page() != pgniPage || pgn == nullptr) continue;
      if (!CCarrierPanel::IsCargoActive(pgn) && !bClaimed && bPanelActive) {
        CCarrierPanel::RequestCargoActivation(pgn);
        bClaimed = TRUE;
      }
    }
  }
}

// Steps through the visible cargo of the active cargo's deck, wrapping at both ends, to the first
// node with an activation augment. With a direction of 1 or -1 the active cargo itself comes up
// last, at t == ct, so it can be requested again when no other qualifies.
BOOL CCarrierPanel::ShowNeighbour(INDEX iDirection) {
  CCarrierCargoDeck *pccd = nullptr;
  CGuiNode *pgnActive = nullptr;
  for (INDEX iDeck = 0; iDeck < cp_ccpcdDecks.Count() && pgnActive == nullptr; iDeck++) {
    CCarrierCargoDeck *pccdAt = cp_ccpcdDecks[iDeck];
    for (INDEX i = 0; i < pccdAt->ccd_ccpcCargo.Count() && pgnActive == nullptr; i++) {
      CGuiNode *pgn = pccdAt->ccd_ccpcCargo[i]->cpc_hgnNode.Get();
      if (pgn != nullptr && CCarrierPanel::IsCargoActive(pgn)) {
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
  // Fails when the active cargo is hidden. Past it the list has at least one entry, so the
  // remainder below never divides by zero.
  if (CODEGUARD_FAILS(iPlace >= 0)) return FALSE;
  const INDEX ct = apgnShown.Count();
  for (INDEX t = 1; t <= ct; t++) {
    // A C++ remainder keeps the sign of the dividend, hence the added ct: from place 0 of 3 with
    // direction -1, -1 % 3 is -1, and adding 3 gives 2, the last entry.
    const INDEX iCandidate = ((iPlace + t * iDirection) % ct + ct) % ct;
    CGuiNode *pgn = apgnShown[iCandidate];
    if (pgn != nullptr && guiGetActivationAugment(pgn) != nullptr) {
      CCarrierPanel::RequestCargoActivation(pgn);
      return TRUE;
    }
  }
  return FALSE;
}
