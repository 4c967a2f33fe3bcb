#pragma once
// Node functions: identity and hierarchy, placement (with the compact
// placement codes of dialog layouts), geometry that lays out on demand,
// conversions between coordinate spaces, showing and hiding, reparenting,
// messages and broadcasts, closing, the priority boost and the logical size.
// A null node is a code guard (once per place) and the neutral result.

#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"
#include "gui/core/nodes/gui_node.h"

class CGNAugment;
class CICEHolder;

// Identity and hierarchy.
CGuiNode *guiGetNode(IGuiObject *pgoi);
IGuiNode *guiGetNodeInterface(CGuiNode *pgn);
CGuiNode *guiNodeFromPointer(const CMetaPointer &mp);
CMetaPointer guiMakeMetaPointer(CObject *pobj);
CMetaHandle guiMakeObjectReference(CObject *pobj);
CGuiNode *guiGetNodeParent(CGuiNode *pgn);
IDENT guiGetNodeIdentifier(CGuiNode *pgn);
void guiSetNodeIdentifier(CGuiNode *pgn, IDENT id);
CString guiGetNodeDisplayName(CGuiNode *pgn);
BOOL guiIsNodeTerminated(CGuiNode *pgn);
BOOL guiIsNodeHiddenSelf(CGuiNode *pgn);
BOOL guiIsNodeHiddenByParent(CGuiNode *pgn);
BOOL guiIsNodeHidden(CGuiNode *pgn);
BOOL guiIsNodeInitialized(CGuiNode *pgn);
void guiSetNodeCustomPaint(CGuiNode *pgn);
BOOL guiIsNodeNonClient(CGuiNode *pgn);
CGNAugment *guiFindNodeAugment(CGuiNode *pgn, IDENT idAugment);
CICEHolder *guiGetNodeEventHolder(CGuiNode *pgn);
void guiGetChildren(CGuiNode *pgn, CStaticStackArray<CGuiNode *> &apgn);
void guiGetVisibleChildren(CGuiNode *pgn, CStaticStackArray<CGuiNode *> &apgn);
void guiCollectHiddenChildren(CGuiNode *pgn, CStaticStackArray<CGuiNode *> &apgn);
// Flags of guiFindChild.
enum : ULONG {
  GFC_RECURSIVE = 1,
  GFC_INCLUDE_HIDDEN = 2,
};
CGuiNode *guiFindChild(CGuiNode *pgn, IDENT id, ULONG ulFlags);

// Creation steps.
void guiCallNodeOnCreate(CGuiNode *pgn);
void guiInitializeNode(CGuiNode *pgn);

// Placement.
const CGNodeRect &guiGetNodePlacement(CGuiNode *pgn);
void guiApplyNodePlacement(CGuiNode *pgn, const CGNodeRect &rc);
void guiSetNodePlacementBox(CGuiNode *pgn, SLONG slX0, SLONG slY0, SLONG slX1, SLONG slY1);
// x0, y0, x1, y1 are the box's min.x, min.y, max.x, max.y.
void guiSetNodeFixedPlacement(CGuiNode *pgn, const Box2l &boxCodes);
// Four fixed coordinates in the parent's client space.
void guiSetNodeBox(CGuiNode *pgn, const Box2l &box);
// A new coordinate of the code, charged to its class: c <= 200000 fixed at c;
// up to 800000 glued at 300000 - c; above, a ratio 1 - (900000 - c) x 0.0001.
CGNodeCoord *guiCoordFromCode(SLONG slCode);
// The code of a coordinate glued n pixels short of the parent's far edge.
constexpr SLONG guiFarEdgeCode(SLONG n) { return 300000 - n; }
void guiRectFromCodes(CGNodeRect &rcOut, const Box2l &boxCodes);
void guiSetNodeClientSize(CGuiNode *pgn, const Vector2l &vSize);

// Geometry; boxes lay the node out first when they are invalid.
void guiGetNodeAbsoluteBox(Box2l &boxOut, CGuiNode *pgn);
void guiGetNodeClientBox(Box2l &boxOut, CGuiNode *pgn);
void guiGetNodeLogicalSize(Vector2l &vOut, CGuiNode *pgn);
void guiGetNodePhysicalOffset(Vector2l &vOut, CGuiNode *pgn);
void guiSetNodePhysicalOffset(CGuiNode *pgn, const Vector2l &vOffset);
void guiGetNodeDesiredSize(Vector2l &vOut, CGuiNode *pgn);
void guiCalculateLogicalSize(Vector2l &vOut, CGuiNode *pgn, const Box2l &boxClient);

// Conversions between the node's own or client-logical space and the root's.
void guiNodeToRoot(Vector2l &vOut, CGuiNode *pgn, const Vector2l &v);
void guiClientToRoot(Vector2l &vOut, CGuiNode *pgn, const Vector2l &v);
void guiRootToNode(Vector2l &vOut, CGuiNode *pgn, const Vector2l &v);
void guiRootToClient(Vector2l &vOut, CGuiNode *pgn, const Vector2l &v);

// Visibility and hierarchy; showing and hiding need a parent.
void guiShowNode(CGuiNode *pgn);
void guiHideNode(CGuiNode *pgn);
void guiSetNodeParent(CGuiNode *pgn, CGuiNode *pgnParent);

// Invalidation.
void guiInvalidateNodeImpl(CGuiNode *pgn);
void guiInvalidateNodeLayout(CGuiNode *pgn);
void guiUpdateChildOrder(CGuiNode *pgn);
void guiInvalidateSubtree(CGuiNode *pgn);
// Takes the node out of the layout queues and releases its captures.
void guiReleaseNodeState(CGuiNode *pgn);

// Messages.
BOOL guiSendMessage(CGuiNode *pgn, IDENT idMessage);
// A null node means the root node; parents hear it before their children.
BOOL guiBroadcastMessage(CGuiNode *pgn, IDENT idMessage, BOOL bIncludeHidden);
// TRUE when the node was closed.
BOOL guiCloseNode(CGuiNode *pgn, BOOL bForce);
SLONG guiBoostNodePriority(CGuiNode *pgn);
void guiTerminateNode(CGuiNode *pgn);
