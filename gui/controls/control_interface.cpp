#include "gui/controls/control_interface.h"

// Neutral until the control base exists.
CBaseControl *guiCreateControl(CGuiNode *, IDENT, const Box2l &, IDENT) { return nullptr; }

// Neutral until the control base exists.
void guiSetControlCaption(CBaseControl *, const CString &) {}
