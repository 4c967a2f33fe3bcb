#pragma once
// The root node: the single top of the GUI tree. Its box is the usable
// desktop in screen pixels, so root coordinates are screen coordinates. It
// answers display-mode changes by covering the new desktop, and its
// termination ends the application.

#include "core/math/box.h"
#include "gui/core/nodes/gui_node.h"

class IRootNode : public IGuiNode {
public:
  MD_DECLARE_TYPE()
};

class CRootNode : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  BOOL HandleMessage(IDENT idMessage) override;
  BOOL OnPreTerminate(void) override;
};

// A new root node over the usable desktop, or null (code guard).
IGuiObject *guiCreateRootNode(void);
// The usable desktop rectangle of the monitors, in screen pixels.
Box2l guiGetUsableDesktopBox(void);
