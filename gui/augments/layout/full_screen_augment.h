#pragma once
// The full-screen augment ("Augment.FullScreen") hides its node while the
// GUI is in a full-screen mode ("Message.EnterFullScreen") and shows it
// again afterwards ("Message.LeaveFullScreen"), unless the node was hidden
// before the mode began. Whatever provides such a mode sends the two
// messages and keeps the process-wide flag in step; a node given the
// augment during the mode hides itself after the current dispatch.

#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

class IFullScreenAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
};

class CFullScreenAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  BOOL fsa_bHidden = FALSE;  // the augment itself hid the node

  CFullScreenAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;
};

IFullScreenAugment *guiGetFullScreenAugment(CGuiNode *pgn);
// A null node or one that has a full-screen augment is a report and null.
IFullScreenAugment *guiAddFullScreenAugment(CGuiNode *pgn);
// The process-wide full-screen state; FALSE at start.
BOOL guiIsFullScreenState(void);
void guiSetFullScreenState(BOOL bFullScreen);
