#pragma once
// Layout queues, layout passes and hit testing. Node boxes are computed
// lazily: a change of placement or size queues the node for resizing and
// invalidates the boxes of its visible subtree, a change of looks queues it
// for repainting, a change of child order queues the parent for sorting.
// The passes empty the queues; a box read while invalid is computed at once
// (the on-demand layout), with the boxes it depends on. Both order the nodes
// so that each is computed after its parent and after the nodes its
// placement reads.

#include "core/containers/static_stack_array.h"
#include "gui/core/nodes/gui_node.h"

#include <cstdint>

// Queues; a null node is a code guard, a terminated node is ignored.
void guiQueueInvalidate(CGuiNode *pgn);
// Also invalidates the boxes of the node and its visible subtree, queued or
// not.
void guiQueueResize(CGuiNode *pgn);
void guiQueueSortChildren(CGuiNode *pgn);
// Takes the node out of every queue it is in.
void guiDequeueNode(CGuiNode *pgn);
// Stops at a node whose boxes are invalid already.
void guiInvalidateNodeBoxes(CGuiNode *pgn);

// The passes.
void guiRunResizePass(void);
void guiRunOrderPass(void);
void guiRunInvalidatePass(void);

// The on-demand layout of one node and what it depends on.
void guiUpdateNodeLayout(CGuiNode *pgn);
void guiComputeNodeBoxes(CGuiNode *pgn);
// The nodes the placement's coordinates read, in the order x0, y0, x1, y1.
void guiCollectPlacementTargets(CGuiNode *pgn, CStaticStackArray<CGuiNode *> &apgn);
// Re-sorts the children by priority; equal priorities keep their order.
void guiSortChildren(CGuiNode *pgn);

// Geometry of computed boxes, in root (screen) coordinates.
void guiGetNodeTranslatedBox(Box2l &boxOut, CGuiNode *pgn);
void guiGetNodeTranslatedClientBox(Box2l &boxOut, CGuiNode *pgn);
// Appends the nodes under the point, parents before children; both edges of
// a box count.
void guiHitTest(CGuiNode *pgn, CStaticStackArray<CGuiNode *> &apgn, const Vector2l &vPoint);
void guiHitTestFromRoot(CStaticStackArray<CGuiNode *> &apgn, const Vector2l &vPoint);
BOOL guiIsCursorOverNode(CGuiNode *pgn);
// The size that shows the box and every fixed edge of the children.
void guiGetChildrenExtent(Vector2l &vOut, CGuiNode *pgn, const Box2l &box);
BOOL guiIsNodeDescendantOf(CGuiNode *pgn, CGuiNode *pgnAncestor, BOOL bRecursive);

// Where guiSetNodeOrder puts a node: to the front, to the back (as null
// does), or just before a sibling given instead.
inline CGuiNode *const GNO_FRONT = reinterpret_cast<CGuiNode *>(uintptr_t(1));
inline CGuiNode *const GNO_BACK = reinterpret_cast<CGuiNode *>(uintptr_t(2));
void guiSetNodeOrder(CGuiNode *pgn, CGuiNode *pgnWhere);

// Depth first: a grandchild under an earlier child is found before a later
// child.
CGuiNode *guiFindDescendant(CGuiNode *pgn, IDENT id, BOOL bRecursive, BOOL bIncludeHidden);

// The numbers of nodes in the repaint, resize and child-order queues.
INDEX guiGetLayoutQueueCount(ULONG ulQueueFlag);
