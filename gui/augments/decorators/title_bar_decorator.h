#pragma once
// The title bar decorator ("Decorator.TitleBar"): a strip along one side of
// its host (the top by default) showing the host's caption over a gradient,
// with a bar of the host's stock actions at its right end. Dragging it moves
// the host; a double click runs the host's default stock action. Its look
// and thickness follow the host's activation, docking and blocked states,
// and in bar mode it is a thin grip drawn with lines.

#include "core/handles/typed_handle.h"
#include "gui/augments/decorators/base_decorator.h"

// The look of one state of the title bar.
class TitleBarPreset {
public:
  IDENT tbp_idFont;
  IDENT tbp_idSize;  // a registered value: the thickness in pixels
  IDENT tbp_idTextColor;
  IDENT tbp_idBackColor1;
  IDENT tbp_idBackColor2;
};

class ITitleBarDecorator : public IBaseDecorator {
public:
  MD_DECLARE_TYPE()
  // A null or foreign handle is a report and changes nothing.
  static void SetSide(ITitleBarDecorator *ptbdi, GNodeSide gns);
};

class CTitleBarDecorator : public CBaseDecorator {
public:
  MD_DECLARE_TYPE()
  GNodeSide tbd_gns = GNS_TOP;
  IDENT tbd_idActivationGroup;  // empty: the default group of the host's activation augment
  TitleBarPreset tbd_tbpActiveFloating;
  TitleBarPreset tbd_tbpInactiveFloating;
  TitleBarPreset tbd_tbpActiveDocked;
  TitleBarPreset tbd_tbpInactiveDocked;
  TitleBarPreset tbd_tbpDockedBar;
  Handle<CGuiNode> tbd_hasbiBar;  // the action stock bar

  CTitleBarDecorator(void);
  void OnInitialize(void) override;
  void AdjustParentClientBox(Box2l &boxClient) override;
  void ComputeBox(Box2l &boxOut) override;
  void GetDesiredSize(Vector2l &vOut) override;
  void OnParentSet(CGuiNode *pgnParent) override;
  void OnParentUnset(CGuiNode *pgnParent) override;
  BOOL PaintContent(CDrawPort *pdpClient) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;

  // The preset of the host's state; null without a host (reported).
  const TitleBarPreset *GetCurrentPreset(void);
  GNodeSide GetEffectiveSide(void);
  // The strip for the host's state: stored directly, or applied with a new
  // layout of the decorator and its host.
  void ApplyPlacement(BOOL bAssign);
  void CreateStockBar(void);
  void RemoveStockBar(void);
};

ITitleBarDecorator *guiCreateTitleBarDecorator(CGuiNode *pgnParent, IDENT idIdentifier);
