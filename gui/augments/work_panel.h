#pragma once
// The application's main work panel ("Panel.Work" named "Main").

class CGuiNode;

// The main work panel, or null.
CGuiNode *guiGetMainWorkPanel(void);
