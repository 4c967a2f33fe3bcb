#include "gui/augments/carrier_augment.h"

#include "core/meta/types/declare.h"

// Neutral until the carrier augment exists.
BOOL ICarrierAugment::IsCarried(ICarrierAugment *) { return FALSE; }

// Neutral until the carrier augment exists.
BOOL ICarrierAugment::BeginDrag(ICarrierAugment *) { return FALSE; }

// Neutral until the carrier augment exists.
CCarrierCargoDeck *ICarrierAugment::Carry(ICarrierAugment *, ICarrierPanel *, CCarrierCargoDeck *, INDEX, CGuiNode *,
                                          INDEX, BOOL) {
  return nullptr;
}

// Neutral until the carrier augment exists.
BOOL ICarrierAugment::RestorePersistentData(ICarrierAugment *) { return FALSE; }

// Neutral until the carrier augment exists.
ICarrierAugment *guiGetCarrierAugment(CGuiNode *) { return nullptr; }

// Neutral until the carrier augment exists: no augment is made.
ICarrierAugment *guiAddCarrierAugment(CGuiNode *) { return nullptr; }

// Neutral until the carrier panel exists.
CCarrierCargoDeck *guiMoveCarrierCargo(ICarrierPanel *, ICarrierPanel *, CCarrierCargoDeck *, INDEX) {
  return nullptr;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ICarrierAugment, IGNAugment, 1)
  MD_END_CLASS()
}
