#pragma once
// The dock source augment ("Augment.DockSource"): a node that can be docked
// to a dock target and float again.

#include "gui/core/gui_augment.h"

class CGuiNode;

class IDockSourceAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // The node of the dock target the node is docked to; null when floating.
  static CGuiNode *GetTargetNode(IDockSourceAugment *pdsa);
  // Starts dragging the node to dock it or float it; FALSE when it does not.
  static BOOL BeginDrag(IDockSourceAugment *pdsa);
  // Docks or floats the node as it was remembered; FALSE when nothing was.
  static BOOL RestorePersistentData(IDockSourceAugment *pdsa);
};

// The node's dock source augment, or null.
IDockSourceAugment *guiGetDockSourceAugment(CGuiNode *pgn);
// A new dock source augment on the node, or null.
IDockSourceAugment *guiAddDockSourceAugment(CGuiNode *pgn);
