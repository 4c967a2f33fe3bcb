#include "gui/augments/carrier_panel.h"

#include "core/meta/types/declare.h"

// Neutral until the carrier panel exists.
BOOL ICarrierPanel::CanReceiveCargo(ICarrierPanel *) { return FALSE; }

// Neutral until the carrier panel exists.
BOOL ICarrierPanel::CanReleaseCargo(ICarrierPanel *) { return FALSE; }

// Neutral until the carrier panel exists.
INDEX ICarrierPanel::GetDeckCount(ICarrierPanel *) { return 0; }

// Neutral until the carrier panel exists.
CCarrierCargoDeck *ICarrierPanel::GetDeck(ICarrierPanel *, INDEX) { return nullptr; }

// Neutral until the carrier panel exists.
CGuiNode *guiGetCargoNode(CCarrierCargoDeck *, INDEX) { return nullptr; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ICarrierPanel, IBasePanel, 1)
  MD_END_CLASS()
}
