/*
 * Finds, makes and removes the named children of a row, so that an owner can rebuild the row
 * repeatedly without doubling a child. The identifier is the key throughout: the ensure functions
 * create a child only when none bears it, and removal clears it before terminating the node.
 */
#include "gui/controls/graphs/graph_row_children.h"

#include "core/format/format_args.h"
#include "core/format/print.h"
#include "engine/render/graph.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/nodes/node_functions.h"

CBaseControl *guiFindGraphRowChild(CBaseControl *pbcOwner, const char *strChild) {
  // Hidden children count as present, otherwise the ensure functions would make a second one
  // beside them.
  return guiAsControl(guiFindChild(pbcOwner, IDENT::FromText(strChild), GFC_INCLUDE_HIDDEN));
}

CBaseControl *guiEnsureGraphRowChild(CBaseControl *pbcOwner, const char *strStyle, const char *strChild,
                                     const Box2l &boxCodes) {
  CBaseControl *pbc = guiFindGraphRowChild(pbcOwner, strChild);
  // A child that exists is returned as it is: the style and the box apply only to a new one.
  if (pbc != nullptr) return pbc;
  return guiCreateControl(pbcOwner, IDENT::FromText(strStyle), boxCodes, IDENT::FromText(strChild));
}

CBaseControl *guiEnsureGraphRowButton(CBaseControl *pbcOwner, const char *strChild, const char *strIcon,
                                      const Box2l &boxCodes, GuiSimpleCallback pfExecute) {
  CBaseControl *pbc = guiFindGraphRowChild(pbcOwner, strChild);
  // Returning here also keeps the callback from being subscribed a second time on the same button.
  if (pbc != nullptr) return pbc;
  pbc = guiCreateControl(pbcOwner, IDENT::FromText("Control.Button"), boxCodes, IDENT::FromText(strChild));
  if (pbc == nullptr) return nullptr;
  guiSetControlCaption(pbc, "");
  guiSetControlIcon(pbc, IDENT::FromText(strIcon), IDENT());
  // The owner is what the callback receives as its first argument and casts back to its own class.
  guiSubscribeEvent(pbc, IDENT::FromText("Execute event"), pbcOwner, pfExecute);
  return pbc;
}

void guiRemoveGraphRowChild(CBaseControl *pbcOwner, const char *strChild) {
  CBaseControl *pbc = guiFindGraphRowChild(pbcOwner, strChild);
  if (pbc == nullptr) return;
  // A terminated node may linger until it is freed: nameless, no later
  // search finds it.
  guiSetNodeIdentifier(pbc, IDENT());
  guiTerminateNode(pbc);
}

CString guiDescribeGraph(CGraph &gr) {
  const CString strDescription = gr.GetTypeName();
  // A graph with an empty type name and 3 points is described as "3 control points".
  return strDescription.IsEmpty() ? strPrintF("%1 control points", gr.GetControlPointCount()) : strDescription;
}
