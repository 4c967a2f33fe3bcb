#pragma once
// The splitter node ("Node.Splitter"): a two-pixel bar at a ratio of its
// parent's logical height (vertical: the panes are stacked) or width
// (horizontal). Dragged with the left button it moves the ratio and asks its
// parent for a new layout; the panes beside it place themselves against its
// sides with target coordinates. The ratio is remembered in the preserved
// data under the node's full identifier, so it survives the run.

#include "gui/core/nodes/custom_data.h"
#include "gui/core/nodes/gui_node.h"

class ISplitterNode : public IGuiNode {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and changes
  // nothing.
  // Neither clamps: a ratio outside 0 .. 1 puts the bar outside the parent.
  static void SetRatio(ISplitterNode *psn, FLOAT fRatio);
  // A value that is neither direction is a report and changes nothing.
  static void SetDirection(ISplitterNode *psn, GNodeDirection gnd);
  // Takes the ratio remembered under the full identifier, when there is
  // one; a node without a full identifier remembers nothing.
  static void RestoreRatio(ISplitterNode *psn);
};

class CSplitterNode : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  FLOAT sn_fRatio = 0.5f;                         // of the parent's logical extent; never clamped
  GNodeDirection sn_gndDirection = GND_VERTICAL;  // vertical: the bar spans the width
  BOOL sn_bPreserveData = TRUE;                   // not read: the full identifier decides
  GNodeDirection sn_gndPlaced = GND_VERTICAL;     // the axis the bar was last placed along

  BOOL PaintContent(CDrawPort *pdpClient) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;

  // Places the bar at the ratio and shows the cursor of the direction.
  void ApplyPlacement(void);
  // The direction, when it is one; a value of no axis, written through the
  // metadata past SetDirection's check, is a report and gives way to the
  // axis the bar lies along.
  GNodeDirection Axis(void);
  // Stores the ratio under the full identifier.
  void PreserveRatio(void);
  void RestoreRatio(void);

private:
  BOOL DragTo(void);
};

// A splitter's remembered ratio, keyed by its full identifier.
class CPersistentSplitterData : public CCustomData {
public:
  MD_DECLARE_TYPE()
  FLOAT psd_fRatio = 0.5f;
};

// Creates a "Node.Splitter" under the parent at the ratio; null after a
// report when none could be made or the direction is neither direction.
ISplitterNode *guiCreateSplitterNode(CGuiNode *pgnParent, FLOAT fRatio, GNodeDirection gnd, IDENT idIdentifier);
