#pragma once
// The holder augment ("Augment.Holder"): the node's logical size covers all
// of its visible children, so whatever scrolls the node can reach each of
// them. Holder decorators, panels and holder controls carry one.

#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

class IHolderAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};

class CHolderAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  CHolderAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;
};

IHolderAugment *guiGetHolderAugment(CGuiNode *pgn);
// A null node or one that has a holder augment is a report and null.
IHolderAugment *guiAddHolderAugment(CGuiNode *pgn);
