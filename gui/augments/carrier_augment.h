#pragma once
// The carrier augment ("Augment.Carrier"): a node carried by a carrier panel
// as one of its tabs.

#include "gui/core/gui_augment.h"

class CGuiNode;

class ICarrierAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Whether a carrier panel carries the node now.
  static BOOL IsCarried(ICarrierAugment *pca);
  // Starts dragging the node between carrier panels; FALSE when it does not.
  static BOOL BeginDrag(ICarrierAugment *pca);
};

// The node's carrier augment, or null.
ICarrierAugment *guiGetCarrierAugment(CGuiNode *pgn);
