#pragma once
// A node that takes part in the node services the way controls do: it
// claims drops, answers the drag and info-tip messages, and logs what
// reached it ("<name>:<what> ").

#include "tests/gui/core/gui_core_test_support.h"

class CServiceTestNode : public CTestNode {
public:
  MD_DECLARE_TYPE()
  BOOL stn_bAcceptDrop = FALSE;  // claims the drop while dragged over
  BOOL stn_bDropResult = TRUE;   // its answer to "Message.DropData"
  BOOL stn_bPublishData = TRUE;  // publishes drag data when a drag begins
  BOOL stn_bWantsTip = FALSE;    // asks for an info tip while under the cursor
  BOOL stn_bKeepsTip = TRUE;     // its answer to "Message.UpdateInfoTip"
  SLONG stn_slEndEffect = -2;    // the effect it saw when its drag ended
  INDEX stn_iData = 7;           // what it drags

  BOOL HandleMessage(IDENT idMessage) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
};

// A named node under the parent, placed at the box and laid out.
CServiceTestNode *NewServiceTestNode(const char *strName, std::string *pstrLog, CGuiNode *pgnParent, const Box2l &box);
