#pragma once
// The carrier augment ("Augment.Carrier"): a node carried by a carrier panel
// as one of its tabs.

#include "gui/core/gui_augment.h"

class CCarrierCargoDeck;
class CGuiNode;
class ICarrierPanel;

class ICarrierAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Whether a carrier panel carries the node now.
  static BOOL IsCarried(ICarrierAugment *pca);
  // Starts dragging the node between carrier panels; FALSE when it does not.
  static BOOL BeginDrag(ICarrierAugment *pca);
  // Puts the node into the panel (null: a new floating panel around it) by
  // the deck and modes; the deck it landed in, or null.
  static CCarrierCargoDeck *Carry(ICarrierAugment *pca, ICarrierPanel *pcpi, CCarrierCargoDeck *pccd, INDEX iDeckMode,
                                  CGuiNode *pgnReference, INDEX iCargoMode, BOOL bStore);
  // Carries the node as it was remembered; FALSE when nothing was.
  static BOOL RestorePersistentData(ICarrierAugment *pca);
};

// The node's carrier augment, or null.
ICarrierAugment *guiGetCarrierAugment(CGuiNode *pgn);
// A new carrier augment on the node, or null.
ICarrierAugment *guiAddCarrierAugment(CGuiNode *pgn);
// Moves every cargo node of the source panel into the destination, the
// first by the deck and deck mode, the others into its deck; the last deck
// that took one, or null.
CCarrierCargoDeck *guiMoveCarrierCargo(ICarrierPanel *pcpiSource, ICarrierPanel *pcpiDestination,
                                       CCarrierCargoDeck *pccd, INDEX iDeckMode);
