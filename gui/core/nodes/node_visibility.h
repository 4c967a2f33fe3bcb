#pragma once
// Showing, hiding, attaching and detaching nodes: the flag changes, the
// events and messages in their fixed order, and the layout requests.
//
// A node has GNF_HIDDENBP exactly when its parent is hidden (GNF_HIDDEN or
// GNF_HIDDENBP); a detached node never has it. "Event.BecomeVisible" and
// "Event.BecomeHidden" reach only nodes whose own GNF_HIDDEN is clear, when
// their effective visibility changes.

class CGuiNode;

void guiShowNodeUnder(CGuiNode *pgnParent, CGuiNode *pgnChild);
void guiHideNodeUnder(CGuiNode *pgnParent, CGuiNode *pgnChild);
void guiDetachChild(CGuiNode *pgnParent, CGuiNode *pgnChild);
void guiAttachChild(CGuiNode *pgnParent, CGuiNode *pgnChild);

// The subtree walks. Each level walks the children it had when it began;
// a child that a handler detached or terminated meanwhile is skipped.
void guiPropagateVisible(CGuiNode *pgn);
void guiPropagateHidden(CGuiNode *pgn);
