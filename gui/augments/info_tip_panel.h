#pragma once
// The info-tip panel ("Panel.InfoTip"): the small frameless panel that holds
// an info tip's controls.

#include "core/ident/ident.h"
#include "gui/core/gui_node.h"

class IInfoTipPanel : public IGuiNode {
public:
  MD_DECLARE_TYPE()
};

// A new panel under the parent at the placement; null when none was made.
IInfoTipPanel *guiCreateInfoTipPanel(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode);
