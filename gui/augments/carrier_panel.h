#pragma once
// The carrier panel ("Panel.Carrier"): a panel that holds nodes as cargo in
// decks, each deck a tab control.

#include "gui/augments/base_panel.h"

class CCarrierCargoDeck;

class ICarrierPanel : public IBasePanel {
public:
  MD_DECLARE_TYPE()
  // Whether the panel takes cargo from another panel, and gives its own.
  static BOOL CanReceiveCargo(ICarrierPanel *pcpi);
  static BOOL CanReleaseCargo(ICarrierPanel *pcpi);
  static INDEX GetDeckCount(ICarrierPanel *pcpi);
  // The deck at the index, or null.
  static CCarrierCargoDeck *GetDeck(ICarrierPanel *pcpi, INDEX iDeck);
};

// The node of the deck's cargo at the index, or null.
CGuiNode *guiGetCargoNode(CCarrierCargoDeck *pccd, INDEX iCargo);
