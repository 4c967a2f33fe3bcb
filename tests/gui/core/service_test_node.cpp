/*
 * Gives scripted answers to the messages and mouse events of the drag, drop, info-tip and timer
 * services, and logs most of them. The stn_ fields, set by a test beforehand, choose the answers,
 * and the effect seen at the end of a drag is left in one of them for the test to read. What is
 * not answered here goes on to CTestNode.
 */
#include "tests/gui/core/service_test_node.h"

#include "core/meta/types/declare.h"
#include "gui/core/gui_args.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/nodes/node_services.h"

BOOL CServiceTestNode::HandleMessage(IDENT idMessage) {
  const std::string strMessage = idMessage.GetText();
  if (strMessage == "Message.BeginDataDrag") {
    Log("begin");
    if (stn_bPublishData) guiSetDragData(mdGetType<INDEX>(), &stn_iData);
    return TRUE;
  }
  if (strMessage == "Message.EndDataDrag") {
    stn_slEndEffect = guiGetDropEffect();
    Log("end" + std::to_string(stn_slEndEffect));
    return TRUE;
  }
  if (strMessage == "Message.DropData") {
    Log("drop");
    return stn_bDropResult;
  }
  // Answered without a log entry, so a test's expected log has no trace of tip updates.
  if (strMessage == "Message.UpdateInfoTip") return stn_bKeepsTip;
  if (strMessage == "Message.CreateInfoTip") {
    Log("create");
    guiShowTextInfoTip(this, tn_strName.c_str(), nullptr);
    // A test waiting in the message loop for this gets to look.
    guiWakeMessageLoop();
    return TRUE;
  }
  if (strMessage == "Message.DestroyInfoTip") {
    Log("destroy");
    return TRUE;
  }
  if (strMessage == "Message.Timer") {
    Log(std::string("timer:") + guiGetArgumentString(0).Text());
    return TRUE;
  }
  return CTestNode::HandleMessage(idMessage);
}

BOOL CServiceTestNode::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  // Claiming the drop does not consume the event: it still reaches CTestNode below, unlike a
  // granted tip request, which ends here.
  if (met == MET_DATA_DRAG_OVER && stn_bAcceptDrop) guiSetNodeDropTarget(this);
  if (met == MET_REQUEST_INFOTIP && stn_bWantsTip) {
    guiRequestNodeInfoTip(this);
    return TRUE;
  }
  return CTestNode::OnMouse(met, vClientPoint);
}

CServiceTestNode *NewServiceTestNode(const char *strName, std::string *pstrLog, CGuiNode *pgnParent, const Box2l &box) {
  CServiceTestNode *pstn = NewTestPair<CServiceTestNode, ITestNode>("Test.ServiceNode");
  pstn->tn_strName = strName;
  pstn->tn_pstrLog = pstrLog;
  guiSetNodeIdentifier(pstn, IDENT::FromText(strName));
  guiSetNodeParent(pstn, pgnParent);
  guiSetNodePlacementBox(pstn, box.x0, box.y0, box.x1, box.y1);
  // Identifier, parent and box are set before initialization; the resize pass comes last, so the
  // node is laid out when the caller gets it.
  guiInitializeNode(pstn);
  guiRunResizePass();
  return pstn;
}

MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(CServiceTestNode, CTestNode, 1)
  MD_END_CLASS()
}
