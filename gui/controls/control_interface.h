#pragma once
// The flat control interface that dialogs, tips and bars use instead of the
// controls' classes: functions taking a control and forwarding to it.

#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/strings/string.h"

class CBaseControl;
class CGuiNode;

// Creates a control of the style under the parent with a placement in the
// coordinate codes of guiSetNodeFixedPlacement; null when none was made.
CBaseControl *guiCreateControl(CGuiNode *pgnParent, IDENT idStyle, const Box2l &boxPlacement,
                               IDENT idNode);
// Sets the control's caption; a null control is a code-guard report.
void guiSetControlCaption(CBaseControl *pbc, const CString &strText);
