#pragma once
// The control base: every standard control is a node of this class.

#include "gui/core/gui_node.h"

class CBaseControl : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  // Called once by control creation with the control type.
  virtual void BuildStyle(IDENT idControlType);
};
