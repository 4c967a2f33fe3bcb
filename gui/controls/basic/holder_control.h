#pragma once
// The holder: the plain container of the GUI. It holds child controls,
// scrolls them when they do not fit, shows the arrow cursor and paints its
// background. Dialogs, pages and tab pages are holders.

#include "gui/controls/basic/base_control.h"

class IHolderControl : public IBaseControl {
public:
  MD_DECLARE_TYPE()
};

class CHolderControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  BOOL PaintContent(CDrawPort *pdp) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
};

// What every holder is given, whichever way it is created.
void guiEquipHolder(CGuiNode *pgn);
// Creates a "Control.Holder" under the parent; null after a report when
// none could be made.
IHolderControl *guiCreateHolderControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier);
// A new CHolderControl (control type "Control.Holder").
CGuiNode *guiNewHolderControl(void);
