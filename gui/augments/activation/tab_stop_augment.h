#pragma once
// The tab stop augment ("Augment.TabStop") makes a node a stop of keyboard
// navigation: while the node is active, Tab activates the next stop,
// Shift+Tab the previous one, and Escape gives up the node's active state.
// The stops are the visible, unlocked nodes with a tab stop and an
// activation augment under a common scope: the nearest ancestor whose
// activation augment has another default group than the node's, or the top
// of the tree.

#include "core/containers/static_stack_array.h"
#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

class ITabStopAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};

class CTabStopAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  CTabStopAugment(void);
  // Hangs the navigation commands on the node's command routers, acting on
  // this augment while the node is active.
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
};

ITabStopAugment *guiGetTabStopAugment(CGuiNode *pgn);
// A null node or one that has a tab stop augment is a report and null.
ITabStopAugment *guiAddTabStopAugment(CGuiNode *pgn);
// The stops that Tab walks from the node, in order; empty when the node has
// no parent or no activation augment.
void guiCollectTabStops(CGuiNode *pgn, CStaticStackArray<CGuiNode *> &apgnStops);
