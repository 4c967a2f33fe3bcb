#pragma once
// The radio button: a small on or off image with a caption to its right. It
// never changes its own state: a left press or its accelerator only asks its
// owner, with "Message.RequestSelection" fired on itself, to select it. It
// is on exactly while its node is selected in "SelectionGroup.RadioOn".

#include "gui/controls/basic/base_control.h"

class IRadioButton : public IBaseControl {
public:
  MD_DECLARE_TYPE()
};

class CRadioButton : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  // The laid-out caption beside the off image, with room around them.
  void GetDesiredSize(Vector2l &vOut) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  BOOL OnAccelerate(void) override;
  // On: selected in "SelectionGroup.RadioOn".
  BOOL IsOn(void);
};

// Creates a "Control.RadioButton" under the parent; null after a report when
// none could be made.
IRadioButton *guiCreateRadioButton(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier);
