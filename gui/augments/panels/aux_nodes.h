#pragma once
// Auxiliary nodes, made by identifier through the type registry:
// - the status bar ("AuxNode.StatusBar"), a plain node that owns the look
//   "Border.StatusBar", a white line along its top;
// - the command bar ("AuxNode.CommandBar"), which fills itself with a
//   rotated tab control when it is initialised;
// - the dock target node ("AuxNode.DockTarget"), a node of low priority
//   that nodes can be docked at: it gets a dock target augment when made.

#include "gui/core/nodes/gui_node.h"

class IStatusBar : public IGuiNode {
public:
  MD_DECLARE_TYPE()
};

class CStatusBar : public CGuiNode {
public:
  MD_DECLARE_TYPE()
};

class ICommandBar : public IGuiNode {
public:
  MD_DECLARE_TYPE()
};

class CCommandBar : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  void OnInitialize(void) override;
};

class IDockTargetNode : public IGuiNode {
public:
  MD_DECLARE_TYPE()
};

class CDockTargetNode : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  // Below ordinary nodes, so that they are laid out first.
  SLONG GetPriority(void) override;
};

// The main dock target, or null.
CGuiNode *guiGetMainDockTarget(void);
