#pragma once
// The logical tracker augment ("Augment.LogicalTracker"): watches the node's
// logical size across resizes and, one dispatch later, tells the node
// "Message.LogicalSizeChanged" when it changed. A hidden node swallows the
// notice; the new size stays recorded.

#include "core/math/vector.h"
#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

class ILogicalTrackerAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};

class CLogicalTrackerAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  Vector2l lta_vLastLogicalSize = {0, 0};  // when the tracker last looked

  CLogicalTrackerAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;
};

ILogicalTrackerAugment *guiGetLogicalTrackerAugment(CGuiNode *pgn);
// A null node or one that has a tracker is a report and null.
ILogicalTrackerAugment *guiAddLogicalTrackerAugment(CGuiNode *pgn);
