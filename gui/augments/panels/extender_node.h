#pragma once
// The extender node ("Node.Extender"): a draggable edge or strip that never
// moves itself. Dragged with the left button, it reports its progress to its
// owner as messages sent to itself: "Message.ExtensionBegun", then
// "Message.ValueExtended" (step, total) at every move and
// "Message.ExtensionComplete" (step, total) at the release; the owner
// resizes what it likes. In decorator mode it takes a strip off its
// parent's client area like a decorator and sits in it.

#include "gui/core/nodes/gui_node.h"
#include "gui/core/nodes/node_coords.h"

class IExtenderNode : public IGuiNode {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and changes
  // nothing.
  // The drag axis, and the size cursor along it.
  static void SetDirection(IExtenderNode *peni, GNodeDirection gnd);
  // TRUE takes the raised border away for good; showing it again, or a
  // second time, is a report.
  static void SetInvisible(IExtenderNode *peni, BOOL bInvisible);
  static void SetDecoratorMode(IExtenderNode *peni, BOOL bDecoratorMode);
  // Both place the extender as a strip at the side.
  static void SetSide(IExtenderNode *peni, GNodeSide gns);
  static void SetSize(IExtenderNode *peni, SLONG slSize);
};

class CExtenderNode : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  GNodeSide en_gns = GNS_LEFT;
  SLONG en_slSize = 10;
  Box2l en_boxPhysical = GUI_INVALID_BOX;  // the box offered in decorator mode
  BOOL en_bInvisible = FALSE;
  BOOL en_bDecoratorMode = FALSE;
  GNodeDirection en_gndDirection = GND_VERTICAL;

  void AdjustParentClientBox(Box2l &boxClient) override;
  void ComputeBox(Box2l &boxOut) override;
  BOOL IsNonClient(void) override;
  BOOL PaintContent(CDrawPort *pdpClient) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;

  void ApplyStripPlacement(void);
};

IExtenderNode *guiCreateExtenderNode(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, GNodeDirection gnd,
                                     IDENT idIdentifier);
