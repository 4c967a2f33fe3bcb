#pragma once
// The work panel ("Panel.Work"): the application's main window, the node
// under the root that the application creates once at start-up with the main
// operating-system window, and under which every dialog is built.

#include "core/math/box.h"
#include "gui/augments/panels/base_panel.h"

// guiCreateMainWorkPanel flags.
enum WorkPanelFlags : ULONG {
  WPF_BORDERLESS = 0x1,
  WPF_CANVAS = 0x2,  // also the canvas window class
  WPF_MAXIMIZED = 0x4,
  WPF_FIXED_SIZE = 0x8,
};

class IWorkPanel : public IBasePanel {
public:
  MD_DECLARE_TYPE()
};

class CWorkPanel : public CBasePanel {
public:
  MD_DECLARE_TYPE()
  // Below its siblings: dialogs and floating panels paint over it.
  SLONG GetPriority(void) override;
};

// The main work panel under the root at the box; a second one while the
// first lives is a report and null.
IWorkPanel *guiCreateMainWorkPanel(const Box2l &box, const char *strCaption, ULONG ulFlags);
// The window creation flags of the guiCreateMainWorkPanel flags.
ULONG guiGetWorkPanelWindowFlags(ULONG ulFlags);
// The main work panel, or null before it is made and once it is gone.
CGuiNode *guiGetMainWorkPanel(void);
