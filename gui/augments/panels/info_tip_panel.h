#pragma once
// The info-tip panel ("Panel.InfoTip"): the small frameless window that
// shows an info tip. It has a window of its own with a light background and
// a thin border, and sorts above ordinary nodes; it takes no part in
// activation, so a tip never takes the activation from the window under the
// pointer. The info-tip machinery fills, sizes and places it.

#include "core/ident/ident.h"
#include "gui/augments/panels/base_panel.h"

class IInfoTipPanel : public IBasePanel {
public:
  MD_DECLARE_TYPE()
};

class CInfoTipPanel2 : public CBasePanel {
public:
  MD_DECLARE_TYPE()
  // Above the node default, so that a tip is painted over its siblings.
  SLONG GetPriority(void) override;
};

// A new panel under the parent at the placement; null when none was made.
IInfoTipPanel *guiCreateInfoTipPanel(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode);
// A new panel of the type, kept only when it is an info-tip panel; null
// after a report when none was made.
IInfoTipPanel *guiCreatePanelOfType(CGuiNode *pgnParent, IDENT idType, const CGNodeRect &rcPlacement, IDENT idNode);
