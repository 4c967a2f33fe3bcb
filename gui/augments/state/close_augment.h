#pragma once
// The close augment ("Augment.Close"): makes a node closable by request. It
// puts "StockAction.CloseNodeRequest" ("&Close") into the node's action
// stock, so title bars, menus and stock bars can offer it, and answers the
// node's "Message.CloseRequest" by closing the node and giving the
// activation back.

#include "gui/core/nodes/gui_augment.h"

class ICloseAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};

class CCloseAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  CCloseAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  // The stock action stays in the node's stock.
  void OnDetachedFromNode(CGuiNode *pgn) override;
};

ICloseAugment *guiGetCloseAugment(CGuiNode *pgn);
// A null node or one that has a close augment is a report and null.
ICloseAugment *guiAddCloseAugment(CGuiNode *pgn);
