#pragma once
// GUI nodes: the rectangles of the GUI tree. Every panel, decorator, layout
// node, control and the root node is a node.

#include "gui/core/gui_object.h"

// The handle base of nodes.
class IGuiNode : public IGuiObject {
public:
  MD_DECLARE_TYPE()
  ~IGuiNode(void) override = 0;
};

// The implementation base of nodes.
class CGuiNode : public CGuiObject {
public:
  MD_DECLARE_TYPE()
  ~CGuiNode(void) override = 0;
};
