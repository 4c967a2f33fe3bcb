#pragma once
// The frame: a passive control that draws an etched rectangle with its
// caption set into the top edge, to group the controls its parent places
// over it. It has no value, no input and no children of its own.

#include "gui/controls/basic/base_control.h"

enum FrameTextAlignment : SLONG {
  FTA_LEFT = 0,
  FTA_CENTER = 1,
  FTA_RIGHT = 2,
};

class CFrameControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  IDENT frc_idFont = IDENT::FromText("Font.Default_Normal");
  IDENT frc_idTextColor = IDENT::FromText("Color.Text_Normal");
  IDENT frc_idBackColor = IDENT::FromText("Color.Back_Normal");  // the frame leaves its background alone
  CString frc_strCaption = "Control.Frame";
  FrameTextAlignment frc_ftaAlignment = FTA_LEFT;

  BOOL PaintContent(CDrawPort *pdp) override;
  void GetStyleIdent(IDENT &idOut) override;
  // Takes the text; the next paint shows it.
  void SetCaption(const char *strText) override;
  CString GetCaption(void) override;
  void OnDataChanged(void) override;
  void WriteValue(void) override;
  BOOL ReadValue(void) override;
  // Where the caption starts in a port of the width, for a caption that wide.
  PIX CaptionX(PIX pixWidth, PIX pixTextWidth) const;
};

// A new CFrameControl (control type "Control.Frame").
CGuiNode *guiNewFrameControl(void);
