#pragma once
// The children that the graph invoker and the graph holder rebuild inside
// their row: a text box or a label, and a button opening the graph dialog.

#include "core/math/box.h"
#include "core/strings/string.h"
#include "gui/core/input/gui_events.h"

class CBaseControl;
class CGraph;

// Placement code of the parent's far edge.
constexpr SLONG GRAPH_ROW_FAR_EDGE = 300000;

// The owner's child with the identifier (hidden ones too), or null.
CBaseControl *guiFindGraphRowChild(CBaseControl *pbcOwner, const char *strChild);
// The child, made with the style and the placement codes when missing.
CBaseControl *guiEnsureGraphRowChild(CBaseControl *pbcOwner, const char *strStyle, const char *strChild,
                                     const Box2l &boxCodes);
// The button, made when missing with an empty caption, the icon, and the
// callback (on the owner) for its "Execute event".
CBaseControl *guiEnsureGraphRowButton(CBaseControl *pbcOwner, const char *strChild, const char *strIcon,
                                      const Box2l &boxCodes, GuiSimpleCallback pfExecute);
void guiRemoveGraphRowChild(CBaseControl *pbcOwner, const char *strChild);
// The graph's description, or "%1 control points" when it has none.
CString guiDescribeGraph(CGraph &gr);
