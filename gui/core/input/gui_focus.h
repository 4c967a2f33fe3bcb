#pragma once
// The focused and the hovered control. The focus is the node active in the
// activation group "ActivationGroup.FocusedControl".

class CBaseControl;
class CGuiNode;

// Null clears the focus; otherwise the node's activation augment asks for
// it (a node without one is a code-guard report).
void guiSetFocusedControl(CGuiNode *pgn);
// The focused node when it is a control, else null.
CBaseControl *guiGetFocusedControl(void);
// The hovered node when it is a control, else null.
CBaseControl *guiGetHoveredControl(void);
