#pragma once
// The control base: every standard control is a node of this class.

#include "gui/core/gui_node.h"

class CBaseControl : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  // Called once by control creation with the control type.
  virtual void BuildStyle(IDENT idControlType);
  // Removes the control from its root's bound controls and replaces its path
  // by an empty one.
  void ClearDataPath(void);
};

// A new control base, or null while there is none.
CGuiNode *guiNewBaseControl(void);
