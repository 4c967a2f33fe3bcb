/*
 * Records where a node sits in a carrier panel and puts it back there later. Storing first takes
 * the node out of its old remembered deck, then lists it again by its live deck and tab order, so
 * repeated stores do not list it twice. Restoring matches remembered names against the live decks
 * and nodes, turns the result into a reference deck and a reference node, and leaves the insertion
 * to the panel's AddCargo. Both directions need the panel and the node to have a full identifier,
 * since the record is found and filled by identifiers alone.
 */
#include "gui/augments/docking/carrier_panel_pdata.h"

#include "core/meta/types/declare.h"
#include "gui/augments/docking/carrier_panel.h"
#include "gui/augments/state/identifier_augment.h"

namespace {
IDENT FullIdentifier(CGuiNode *pgn) { return pgn != nullptr ? guiGetNodeFullIdentifier(pgn) : IDENT(); }
}  // namespace

INDEX CCargoDeckPData::FindNode(IDENT idNode) const {
  for (INDEX i = 0; i < cdpd_aidCargoNodes.Count(); i++) {
    if (cdpd_aidCargoNodes[i] == idNode) return i;
  }
  return -1;
}

CCarrierPanelPData *CCarrierPanelPData::FindOrCreate(CCustomDataHolder *pcdh, IDENT idIdentifier, BOOL bCreate) {
  // An empty identifier would make unnamed panels share one record, so it finds and creates
  // nothing.
  if (idIdentifier == IDENT()) return nullptr;
  return guiFindOrAddCustomData<CCarrierPanelPData>(pcdh, idIdentifier, bCreate);
}

INDEX CCarrierPanelPData::FindDeck(IDENT idDeck) const {
  for (INDEX i = 0; i < cppd_acdpdDecks.Count(); i++) {
    if (cppd_acdpdDecks[i].cdpd_idIdentifier == idDeck) return i;
  }
  return -1;
}

INDEX CCarrierPanelPData::FindDeckOfNode(IDENT idNode) const {
  for (INDEX i = 0; i < cppd_acdpdDecks.Count(); i++) {
    if (cppd_acdpdDecks[i].FindNode(idNode) >= 0) return i;
  }
  return -1;
}

void ICarrierPanel::StoreCargoPlacement(ICarrierPanel *pcpi, CGuiNode *pgn) {
  CCarrierPanel *pcp = guiGetTypedImpl<CCarrierPanel>(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return;
  const IDENT idPanel = FullIdentifier(pcp);
  if (idPanel == IDENT()) return;
  CCustomDataHolder *pcdh = guiGetPreservedData();
  CCarrierPanelPData *pcppd = CCarrierPanelPData::FindOrCreate(pcdh, idPanel, TRUE);
  if (pcppd == nullptr) return;
  const IDENT idNode = FullIdentifier(pgn);
  if (idNode == IDENT()) return;
  const INDEX iOld = pcppd->FindDeckOfNode(idNode);
  if (iOld >= 0) {
    CCargoDeckPData &cdpd = pcppd->cppd_acdpdDecks[iOld];
    cdpd.cdpd_aidCargoNodes.RemoveAt(cdpd.FindNode(idNode));
    // A remembered deck does not stay without nodes. If the node is still in that deck, the deck
    // is inserted again below at a place worked out anew.
    if (cdpd.cdpd_aidCargoNodes.Count() == 0) pcppd->cppd_acdpdDecks.RemoveAt(iOld);
  }
  CCarrierPanelCargo *pcpc = nullptr;
  CCarrierCargoDeck *pccd = pcp->FindDeckOfNode(pgn, &pcpc);
  // For a node that is no longer in the panel, storing amounts to forgetting it, and a record left
  // without decks goes too.
  if (pccd == nullptr) {
    if (pcppd->cppd_acdpdDecks.Count() == 0) CCustomDataHolder::Remove(pcdh, pcppd);
    return;
  }
  INDEX iDeck = pcppd->FindDeck(pccd->ccd_idIdentifier);
  if (iDeck < 0) {
    // Before the remembered deck of the first later live deck that has one.
    iDeck = pcppd->cppd_acdpdDecks.Count();
    // Keeps the remembered decks in live order. With A, B and C live and only A and C remembered,
    // storing into B finds C at index 1 and inserts B there.
    for (INDEX i = pcp->cp_ccpcdDecks.Find(pccd) + 1; i < pcp->cp_ccpcdDecks.Count(); i++) {
      const INDEX iLater = pcppd->FindDeck(pcp->cp_ccpcdDecks[i]->ccd_idIdentifier);
      if (iLater >= 0) {
        iDeck = iLater;
        break;
      }
    }
    pcppd->cppd_acdpdDecks.InsertAt(iDeck);
  }
  // The reference is taken only after the insertion above, which shifts the elements behind it.
  CCargoDeckPData &cdpd = pcppd->cppd_acdpdDecks[iDeck];
  cdpd.cdpd_idIdentifier = pccd->ccd_idIdentifier;
  cdpd.cdpd_fSizeWeight = pccd->ccd_fSizeWeight;
  // Before the first listed node that follows it in tab order.
  INDEX iAt = cdpd.cdpd_aidCargoNodes.Count();
  // With tabs X, Y, Z and only X and Z listed, storing Y finds Z at index 1 and inserts Y there.
  // With no listed follower the node goes to the end.
  for (INDEX i = pccd->ccd_ccpcCargo.Find(pcpc) + 1; i < pccd->ccd_ccpcCargo.Count(); i++) {
    const IDENT idFollowing = FullIdentifier(pccd->ccd_ccpcCargo[i]->cpc_hgnNode.Get());
    if (idFollowing == IDENT()) continue;
    const INDEX iListed = cdpd.FindNode(idFollowing);
    if (iListed >= 0) {
      iAt = iListed;
      break;
    }
  }
  cdpd.cdpd_aidCargoNodes.InsertAt(iAt) = idNode;
}

BOOL ICarrierPanel::RestoreCargoPlacement(ICarrierPanel *pcpi, CGuiNode *pgn) {
  CCarrierPanel *pcp = guiGetTypedImpl<CCarrierPanel>(pcpi);
  if (CODEGUARD_FAILS(pcp != nullptr)) return FALSE;
  const IDENT idPanel = FullIdentifier(pcp);
  const IDENT idNode = FullIdentifier(pgn);
  if (idPanel == IDENT() || idNode == IDENT()) return FALSE;
  CCarrierPanelPData *pcppd = CCarrierPanelPData::FindOrCreate(guiGetPreservedData(), idPanel, FALSE);
  if (pcppd == nullptr) return FALSE;
  const INDEX iRemembered = pcppd->FindDeckOfNode(idNode);
  if (iRemembered < 0) return FALSE;
  // By value: adding the node may store, and stores change the record.
  const CCargoDeckPData cdpd = pcppd->cppd_acdpdDecks[iRemembered];
  CCarrierCargoDeck *pccdLive = nullptr;
  for (INDEX i = 0; i < pcp->cp_ccpcdDecks.Count() && pccdLive == nullptr; i++) {
    if (pcp->cp_ccpcdDecks[i]->ccd_idIdentifier == cdpd.cdpd_idIdentifier) pccdLive = pcp->cp_ccpcdDecks[i];
  }
  CCarrierCargoDeck *pccd = nullptr;
  // Mode 2 goes with the remembered deck itself, 1 with the nearest earlier remembered deck that
  // is live, and 0 with the panel's first deck. In a panel without decks it stays 2 with a null
  // deck.
  INDEX iDeckMode = 2;
  CGuiNode *pgnReference = nullptr;
  INDEX iCargoMode = 1;
  if (pccdLive != nullptr) {
    pccd = pccdLive;
    // Looks backwards for the nearest remembered predecessor that is in the live deck. For Z in
    // the list X, Y, Z with Y gone, the reference is X.
    for (INDEX i = cdpd.FindNode(idNode) - 1; i >= 0 && pgnReference == nullptr; i--) {
      for (INDEX j = 0; j < pccdLive->ccd_ccpcCargo.Count(); j++) {
        CGuiNode *pgnCargo = pccdLive->ccd_ccpcCargo[j]->cpc_hgnNode.Get();
        if (pgnCargo != nullptr && FullIdentifier(pgnCargo) == cdpd.cdpd_aidCargoNodes[i]) {
          pgnReference = pgnCargo;
          break;
        }
      }
    }
    // No predecessor is there, so the node is placed relative to the deck's first cargo, with mode
    // 0 in place of 1.
    if (pgnReference == nullptr && pccdLive->ccd_ccpcCargo.Count() > 0) {
      pgnReference = pccdLive->ccd_ccpcCargo[0]->cpc_hgnNode.Get();
      iCargoMode = 0;
    }
  } else {
    for (INDEX i = iRemembered - 1; i >= 0 && pccd == nullptr; i--) {
      const IDENT idEarlier = pcppd->cppd_acdpdDecks[i].cdpd_idIdentifier;
      for (INDEX j = 0; j < pcp->cp_ccpcdDecks.Count(); j++) {
        if (pcp->cp_ccpcdDecks[j]->ccd_idIdentifier == idEarlier) {
          pccd = pcp->cp_ccpcdDecks[j];
          iDeckMode = 1;
          break;
        }
      }
    }
    if (pccd == nullptr && pcp->cp_ccpcdDecks.Count() > 0) {
      pccd = pcp->cp_ccpcdDecks[0];
      iDeckMode = 0;
    }
  }
  CCarrierCargoDeck *pccdTook = pcp->AddCargo(pgn, pccd, iDeckMode, pgnReference, iCargoMode);
  // A refused add (reported) placed nothing: the caller's fallback runs.
  if (pccdTook == nullptr) return FALSE;
  // The deck takes the remembered name, so the next node restored from the same remembered deck
  // finds it as live and joins it.
  pccdTook->ccd_idIdentifier = cdpd.cdpd_idIdentifier;
  return TRUE;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CCargoDeckPData, 1)
    MD_MEMBER(IDENT, cdpd_idIdentifier, 1, 0)
    MD_MEMBER(FLOAT, cdpd_fSizeWeight, 2, 0)
    MD_MEMBER(CStaticStackArray<IDENT>, cdpd_aidCargoNodes, 3, 0)
  MD_END_CLASS()
  MD_CLASS(CCarrierPanelPData, CCustomData, 1)
    MD_MEMBER(CStaticStackArray<CCargoDeckPData>, cppd_acdpdDecks, 1, 0)
  MD_END_CLASS()
}
