#pragma once
// The no-close augment ("Augment.NoClose"): while active, closing the node
// hides it instead, so the node and its state survive to be shown again.

#include "gui/core/nodes/gui_augment.h"

class INoCloseAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};

class CNoCloseAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  BOOL nca_bActive = TRUE;  // close requests are turned into hiding

  CNoCloseAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;
};

INoCloseAugment *guiGetNoCloseAugment(CGuiNode *pgn);
// A null node or one that has a no-close augment is a report and null.
INoCloseAugment *guiAddNoCloseAugment(CGuiNode *pgn);
