/*
 * Draws an etched frame from pairs of adjacent grey and white lines, broken along the top where
 * the caption sits. PaintContent measures the caption, asks CaptionX for its start, draws the
 * lines between the begin and end calls on the port and then adds the text at the same start. The
 * data methods are empty because the control holds no value.
 */
#include "gui/controls/basic/frame_control.h"

#include "core/meta/types/declare.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/drawing/text_measure.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"

namespace {
constexpr COLOR COL_SHADOW = 0xFF808080;
constexpr COLOR COL_LIGHT = 0xFFFFFFFF;
// The caption's distance from the edge it is aligned to.
constexpr PIX CAPTION_INDENT = 10;

// Through pixel centres, as the GUI's own lines are drawn.
void EdgeLine(FLOAT fX0, FLOAT fY0, FLOAT fX1, FLOAT fY1, COLOR col) {
  gfuDrawLine({fX0 + 0.5f, fY0 + 0.5f, 0.0f}, {fX1 + 0.5f, fY1 + 0.5f, 0.0f}, col, GFU_SOLID);
}
}  // namespace

// For a port 200 wide and a caption of 60 the start is 10, 70 or 130 for left, centre and right.
// The result is not clamped: the same caption in a port of 50 starts at -5 when centred and at -20
// when right-aligned.
PIX CFrameControl::CaptionX(PIX pixWidth, PIX pixTextWidth) const {
  switch (frc_ftaAlignment) {
    case FTA_LEFT: return CAPTION_INDENT;
    case FTA_CENTER: return PIX(FLOAT(pixWidth - pixTextWidth) * 0.5f);
    case FTA_RIGHT: return pixWidth - pixTextWidth - CAPTION_INDENT;
  }
  return 0;
}

BOOL CFrameControl::PaintContent(CDrawPort *pdp) {
  const Vector2l vText = guiGetTextExtent(frc_strCaption.Text(), frc_idFont);
  const FLOAT fW = FLOAT(pdp->GetWidth()), fH = FLOAT(pdp->GetHeight());
  const FLOAT fTW = FLOAT(vText.x);
  // Half the text height, so the top edge runs through the middle of the caption; the division is
  // an integer one, and a height of 15 gives 7.
  const FLOAT g = FLOAT(vText.y / 2);
  const FLOAT f = FLOAT(CaptionX(pdp->GetWidth(), vText.x));
  gfxBeginDrawPort(pdp, TRUE);
  // The upper and left edges are shadow outside light, the lower and right
  // ones light outside shadow; the top edge leaves a gap for the caption.
  EdgeLine(0, g, f - 2, g, COL_SHADOW);
  EdgeLine(1, g + 1, f - 3, g + 1, COL_LIGHT);
  // The gap leaves 2 pixels on either side of the text: with the caption at 10 and 60 wide, the
  // shadow line ends at 8 and resumes at 72.
  EdgeLine(f + fTW + 2, g, fW - 1, g, COL_SHADOW);
  EdgeLine(f + fTW + 3, g + 1, fW - 2, g + 1, COL_LIGHT);
  EdgeLine(0, g, 0, fH, COL_SHADOW);
  EdgeLine(1, g + 1, 1, fH - 1, COL_LIGHT);
  EdgeLine(1, fH - 1, fW - 1, fH - 1, COL_LIGHT);
  EdgeLine(2, fH - 2, fW - 2, fH - 2, COL_SHADOW);
  EdgeLine(fW - 1, g, fW - 1, fH, COL_LIGHT);
  EdgeLine(fW - 2, g + 1, fW - 2, fH - 1, COL_SHADOW);
  gfxEndDrawPort();
  guiDrawText(pdp, SLONG(f), 0, frc_idFont, frc_strCaption.Text(), frc_idTextColor, TRUE);
  return TRUE;
}

void CFrameControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("Control.Frame"); }

// Null is stored as an empty caption, so painting and GetCaption need no null case.
void CFrameControl::SetCaption(const char *strText) { frc_strCaption = strText != nullptr ? strText : ""; }

CString CFrameControl::GetCaption(void) { return frc_strCaption; }

void CFrameControl::OnDataChanged(void) {}
void CFrameControl::WriteValue(void) {}
BOOL CFrameControl::ReadValue(void) { return FALSE; }

CGuiNode *guiNewFrameControl(void) {
  return guiNewControlPair<CFrameControl, IBaseControl>(IDENT::FromText("Control.Frame"));
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(FrameTextAlignment, 1)
    MD_VALUE(FTA_LEFT, "Left")
    MD_VALUE(FTA_CENTER, "Center")
    MD_VALUE(FTA_RIGHT, "Right")
  MD_END_ENUM()
  MD_CLASS(CFrameControl, CBaseControl, 1)
  MD_END_CLASS()
}
