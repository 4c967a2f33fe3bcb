#pragma once
// The colour control ("Control.Color"): a strip of boxes, one per colour
// component (hue, saturation, value; red, green, blue; alpha), beside a
// swatch of the colour. Dragging across a box changes its component;
// clicking the swatch opens the colour picker on the control's own data
// path. Bound to 32-bit colours; bound colours that differ show a pattern.

#include "core/color/color.h"
#include "core/meta/types/builtin_records.h"
#include "core/math/box.h"
#include "gui/controls/basic/base_control.h"

class CGuiNode;

enum ColorControlFlags : ULONG {
  CCF_BOX_RGB = 1,
  CCF_BOX_HSV = 2,
  CCF_BOX_A = 4,
  CCF_DUMMY = 8,
  CCF_NOPICKER = 8,  // the same bit: the control neither edits nor picks
};

// Box indices, not the component order of the picker.
constexpr INDEX GUI_CCB_HUE = 0;
constexpr INDEX GUI_CCB_ALPHA = 6;
constexpr INDEX GUI_CCB_SWATCH = 7;

class CColorControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  SLONG cc_slR = 255, cc_slG = 255, cc_slB = 255;
  SLONG cc_slH = 0, cc_slS = 0, cc_slV = 255;
  SLONG cc_slA = 255;
  BOOL cc_bMixedValues = FALSE;
  SLONG cc_iEditedComponent = -1;              // box being dragged
  ZVPoint cc_ptDragHitPoint = {0, 0};          // last cursor position, root pixels
  ULONG cc_ulFlags = CCF_BOX_HSV | CCF_BOX_A;  // ColorControlFlags

  CColorControl(void);

  BOOL HandleMessage(IDENT idMessage) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
  void WriteValue(void) override;
  BOOL ReadValue(void) override;
  BOOL OnCreateInfoTip(void) override;
  BOOL OnUpdateInfoTip(void) override;

  COLOR GetColor(void) const;
  // R, G, B and A from the packed colour, H, S and V recomputed; not mixed.
  void SetColor(COLOR col);
  // The box of the index in a client area of the size; FALSE when the box
  // does not exist with the current flags.
  BOOL GetBox(INDEX iBox, PIX pixWidth, PIX pixHeight, Box2l &boxOut) const;
  // The box's component, clamped, with the other colour space recomputed.
  void SetBoxComponent(INDEX iBox, SLONG slValue);
  SLONG GetBoxComponent(INDEX iBox) const;
  // What the info tip shows.
  CString GetTipText(void) const;
};

// A new CColorControl.
// Puts the colour on the clipboard as a COLOR, for every colour control and
// the gradient's keys to paste; a failed copy is reported.
void guiCopyColorToClipboard(COLOR col);
// The clipboard's colour, when it holds a COLOR.
BOOL guiGetClipboardColor(COLOR &colOut);

CGuiNode *guiNewColorControl(void);
// These report a null control or another kind of node.
void guiSetColorControlColor(CBaseControl *pbc, COLOR col);
// Only the low four bits count.
void guiSetColorControlFlags(CBaseControl *pbc, ULONG ulFlags);
