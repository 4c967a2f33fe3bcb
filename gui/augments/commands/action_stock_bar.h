#pragma once
// The action stock bar ("AuxNode.ActionStockBar"): a strip of small flat
// icon buttons along one side of its parent, one per stock action of a
// target node, rebuilt whenever the stock's age changes. It overlays the
// parent's content without taking space from it.

#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "gui/core/nodes/gui_node.h"

class IActionStockBar : public IGuiNode {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and changes
  // nothing.
  // The next idle pass rebuilds for the new target (null: none).
  static void SetTarget(IActionStockBar *pasbi, CGuiNode *pgnTarget);
  // Rebuilds at once along the new side.
  static void SetSide(IActionStockBar *pasbi, GNodeSide gns);
};

class CActionStockBar : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  GNodeSide asb_gns = GNS_RIGHT;
  SLONG asb_slSize = 100;
  Box2l asb_boxPhysical = GUI_INVALID_BOX;  // the box the parent last offered
  ULONG asb_ulLastStockAge = 0;             // the age of the last rebuild
  Handle<CGuiNode> asb_hgnTarget;
  CStaticStackArray<ULONG> asb_ahgnButtons;  // weak handles, not registered

  CActionStockBar(void);
  void AdjustParentClientBox(Box2l &boxClient) override;
  void ComputeBox(Box2l &boxOut) override;
  BOOL IsNonClient(void) override;
  BOOL OnIdle(void) override;

  void Rebuild(void);
  void TerminateButtons(void);
};

IActionStockBar *guiCreateActionStockBar(CGuiNode *pgnParent, CGuiNode *pgnTarget, GNodeSide gns, IDENT idIdentifier);
