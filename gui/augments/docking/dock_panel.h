#pragma once
// The dock panel ("Panel.Dock"): the strip along one side of a dock target
// in which a docked node lives. Towards the target it behaves like a
// decorator: it takes its strip off the target's working box and lies in
// the target's full area, after the target's decorators and ordinary
// children (lower priority), so the panels claim from what those left. It
// has a window of its own inside the target's, an activation group of its
// own and a direction that follows its side.

#include "core/math/box.h"
#include "gui/augments/panels/base_panel.h"
#include "gui/core/nodes/node_coords.h"

class IDockPanel : public IBasePanel {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer (-1 for the side, 0 for the size).
  // Both setters re-apply the strip placement even when nothing changed.
  static void SetSide(IDockPanel *pdpi, GNodeSide gns);
  static void SetSize(IDockPanel *pdpi, SLONG slSize);
  static GNodeSide GetSide(IDockPanel *pdpi);
  static SLONG GetSize(IDockPanel *pdpi);
};

class CDockPanel : public CBasePanel {
public:
  MD_DECLARE_TYPE()
  GNodeSide dp_gns = GNS_LEFT;
  SLONG dp_slSize = 100;
  Box2l dp_boxPhysical = GUI_INVALID_BOX;  // the working box the target last offered

  void OnInitialize(void) override;
  void AdjustParentClientBox(Box2l &boxClient) override;
  void ComputeBox(Box2l &boxOut) override;
  SLONG GetPriority(void) override;
  BOOL IsNonClient(void) override;

  void ApplySidePlacement(void);
};

// A new dock panel at the side of the parent, of the thickness; null after a
// report when none could be made.
IDockPanel *guiCreateDockPanel(CGuiNode *pgnParent, GNodeSide gns, SLONG slSize, IDENT idIdentifier);
