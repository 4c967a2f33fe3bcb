/*
 * Edits one colour held in two forms, RGB and HSV, with a shared alpha, and paints it as a strip
 * of boxes. SetColor and SetBoxComponent keep the two forms in step, while ReadValue fetches the
 * colour from the bound data and WriteValue stores it there. Painting and hit testing both take
 * their layout from GetBox, so what is drawn is what is clicked. A drag lasts from press to
 * release, with cc_iEditedComponent naming its box in between. The menu's copy and paste go
 * through HandleMessage to the clipboard functions.
 */
#include "gui/controls/colors/color_control.h"

#include <algorithm>

#include "core/clipboard/clipboard.h"
#include "core/errors/code_guard.h"
#include "core/format/format_args.h"
#include "core/format/print.h"
#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/types/declare.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/basic/pixel_frame.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "gui/dialogs/common/color_picker.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_node.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"

namespace {
struct ColorIdents {
  IDENT ci_idType = IDENT::FromText("Control.Color");
  IDENT ci_idMenu = IDENT::FromText("Menu.Default");
  IDENT ci_idCopy = IDENT::FromText("Message.CopyColor");
  IDENT ci_idPaste = IDENT::FromText("Message.PasteColor");
  IDENT ci_idPattern = IDENT::FromText("Icon.Patern_Diagonal");
};
// Built at the first call and shared from then on, so the identifiers are not made from text at
// each use.
const ColorIdents &Idents(void) {
  static const ColorIdents ci;
  return ci;
}

// The colour the last info tip showed; one for all colour controls.
COLOR _colInfoTip = 0;

constexpr COLOR COL_BLACK = 0xFF000000u;
constexpr COLOR COL_WHITE = 0xFFFFFFFFu;

SLONG Clamp255(SLONG sl) { return std::clamp(sl, SLONG(0), SLONG(255)); }

void Line(FLOAT fX0, FLOAT fY0, FLOAT fX1, FLOAT fY1) {
  gfuDrawLine({fX0, fY0, 0.0f}, {fX1, fY1, 0.0f}, COL_BLACK, 0xFFFFFFFFu);
}

// Goes by size and not by type: any non-null target as large as a COLOR passes. ReadValue and
// WriteValue rely on this before they cast.
BOOL IsColorValue(const CMetaPointer &mp) {
  return mp.mp_pdtType != nullptr && mp.mp_pvObject != nullptr && mp.mp_pdtType->dt_slSize == SLONG(sizeof(COLOR));
}

// The cast from void is unchecked, so pvControl must be a CColorControl; BuildStyle passes this.
// HandleMessage acts on the two identifiers used here.
SLONG FillColorMenu(void *pvControl, IMenuNode *pmn) {
  CGuiObject *pgo = static_cast<CColorControl *>(pvControl);
  IMenuNode::AddMessageItem(pmn, "&Copy", Idents().ci_idCopy, nullptr, pgo, IDENT());
  IMenuNode::AddMessageItem(pmn, "&Paste", Idents().ci_idPaste, nullptr, pgo, IDENT());
  return 0;
}

// The null answer makes the two setters that call this do nothing.
CColorControl *AsColorControl(CBaseControl *pbc) {
  if (CODEGUARD_FAILS(pbc != nullptr && guiIsObjectOfType(pbc, mdGetType<CColorControl>()))) return nullptr;
  return static_cast<CColorControl *>(pbc);
}
}  // namespace

CColorControl::CColorControl(void) {
  bc_ulControlFlags |= BCF_SYNC_ALLWAYS;
  SetColor(0xFFFFFFFFu);
}

void CColorControl::GetStyleIdent(IDENT &idOut) { idOut = Idents().ci_idType; }

void CColorControl::BuildStyle(IDENT) {
  const ColorIdents &ci = Idents();
  guiCreateBorderDecorator(this, IDENT::FromText("Border.Thin"), FALSE, IDENT());
  IActivationAugment::AddGroup(guiAddActivationAugment(this), IDENT::FromText("ActivationGroup.FocusedControl"), TRUE);
  IMenuAugment *pma = guiAddMenuAugment(this, ci.ci_idMenu);
  IMenuAugment::SetAutoSpawn(pma, ci.ci_idMenu);
  // A quick second right press comes as MET_RMOUSE_DOWN2X, so both events are registered to open
  // the menu.
  for (MouseEventType met : {MET_RMOUSE_DOWN, MET_RMOUSE_DOWN2X}) {
    IMenuAugment::AddAutoSpawnEvent(pma, 0, met, ci.ci_idMenu);
  }
  const CCustomMenuFiller cmf(this, &FillColorMenu);
  IMenuAugment::SetMenuFiller(pma, &cmf, ci.ci_idMenu);
}

COLOR CColorControl::GetColor(void) const { return colPack(cc_slR, cc_slG, cc_slB, cc_slA); }

void CColorControl::SetColor(COLOR col) {
  cc_slR = colRed(col);
  cc_slG = colGreen(col);
  cc_slB = colBlue(col);
  cc_slA = colAlpha(col);
  // The conversion writes bytes while the members are SLONG, hence the locals.
  UBYTE ubH, ubS, ubV;
  colRGBToHSV(col, ubH, ubS, ubV);
  cc_slH = ubH;
  cc_slS = ubS;
  cc_slV = ubV;
  cc_bMixedValues = FALSE;
}

// Boxes 0 to 2 are H, S and V, 3 to 5 are R, G and B, and 6 is alpha, as in GetBox. The swatch and
// any index out of range read as 0.
SLONG CColorControl::GetBoxComponent(INDEX iBox) const {
  const SLONG *apsl[7] = {&cc_slH, &cc_slS, &cc_slV, &cc_slR, &cc_slG, &cc_slB, &cc_slA};
  return iBox >= 0 && iBox < 7 ? *apsl[iBox] : 0;
}

// An index without a component is ignored. A value out of range is clamped, so 270 is stored as
// 255 and -5 as 0.
void CColorControl::SetBoxComponent(INDEX iBox, SLONG slValue) {
  SLONG *apsl[7] = {&cc_slH, &cc_slS, &cc_slV, &cc_slR, &cc_slG, &cc_slB, &cc_slA};
  if (iBox < 0 || iBox >= 7) return;
  *apsl[iBox] = Clamp255(slValue);
  // The edited form is the source and the other is derived from it. H, S and V keep the values
  // dragged to; taking them back from RGB would lose the hue as soon as the value reached 0, since
  // black has none.
  if (iBox <= 2) {
    const COLOR col = colHSVToRGB(cc_slH, cc_slS, cc_slV);
    cc_slR = colRed(col);
    cc_slG = colGreen(col);
    cc_slB = colBlue(col);
  } else {
    UBYTE ubH, ubS, ubV;
    colRGBToHSV(GetColor(), ubH, ubS, ubV);
    cc_slH = ubH;
    cc_slS = ubS;
    cc_slV = ubV;
  }
}

// Component columns are a sixth of the width and the swatch takes the rest. With the default flags
// and a width of 120, c is 20: H, S and V fill 0 to 60, alpha 60 to 80 and the swatch 80 to 120.
// When both HSV and RGB are on they share three columns, HSV in the upper half. boxOut is filled
// even when the answer is FALSE, so check the answer first.
BOOL CColorControl::GetBox(INDEX iBox, PIX pixWidth, PIX pixHeight, Box2l &boxOut) const {
  const PIX c = pixWidth / 6;
  const PIX w = pixWidth, h = pixHeight;
  // Mixed values leave just the swatch, over the whole area, so a press there can open the picker
  // but not start a drag.
  if (cc_bMixedValues) {
    boxOut = {0, 0, w, h};
    return iBox == GUI_CCB_SWATCH;
  }
  const BOOL bRGB = (cc_ulFlags & CCF_BOX_RGB) != 0;
  const BOOL bHSV = (cc_ulFlags & CCF_BOX_HSV) != 0;
  const BOOL bA = (cc_ulFlags & CCF_BOX_A) != 0;
  // Counts of columns in use, without and with alpha. With alpha alone n is 0 and m is 1: alpha
  // takes the first column and the swatch starts at the second.
  const PIX n = (bRGB || bHSV) ? 3 : 0;
  const PIX m = n + (bA ? 1 : 0);
  if (iBox <= 2) {
    boxOut = {iBox * c, 0, (iBox + 1) * c, (bRGB && bHSV) ? h / 2 : h};
    return bHSV;
  }
  if (iBox <= 5) {
    boxOut = {(iBox - 3) * c, (bRGB && bHSV) ? h / 2 : 0, (iBox - 2) * c, h};
    return bRGB;
  }
  if (iBox == GUI_CCB_ALPHA) {
    boxOut = {n * c, 0, (n + 1) * c, h};
    return bA;
  }
  boxOut = {m * c, 0, w, h};
  return iBox == GUI_CCB_SWATCH;
}

BOOL CColorControl::PaintContent(CDrawPort *pdp) {
  const PIX w = pdp->GetWidth(), h = pdp->GetHeight();
  if (cc_bMixedValues) {
    {
      // The inner block ends the frame's lifetime before the tiled icon is drawn.
      CPixelFrame pf(pdp);
      gfxClearColor(COL_WHITE);
    }
    guiDrawIconTiled(pdp, Idents().ci_idPattern);
    return TRUE;
  }
  // Indexed like the boxes. Hue is shown pure, saturation at full value and value as a grey; red,
  // green and blue each show in their own channel, and alpha as a grey level. The OR at the clear
  // below makes them all opaque.
  const COLOR colBoxes[7] = {
      colHSVToRGB(cc_slH, 255, 255),
      colHSVToRGB(cc_slH, cc_slS, 255),
      colHSVToRGB(cc_slH, 0, cc_slV),
      ULONG(cc_slR) << 16,
      ULONG(cc_slG) << 8,
      ULONG(cc_slB),
      colPack(cc_slA, cc_slA, cc_slA, 0),
  };
  CPixelFrame pf(pdp);
  // Fills the whole area with the colour, so the swatch is what the boxes leave uncovered and the
  // loop can stop at alpha.
  gfxClearColor(GetColor() | 0xFF000000u);
  for (INDEX i = 0; i < 7; i++) {
    Box2l box;
    if (!GetBox(i, w, h, box)) continue;
    const PIX bw = box.x1 - box.x0, bh = box.y1 - box.y0;
    gfxClearRect(box.x0, box.y0, bw, bh, colBoxes[i] | 0xFF000000u);
    // Half a pixel in from the edge is the centre of the box's last pixel column: an edge at 20
    // gives 19.5.
    const FLOAT fRight = FLOAT(box.x1) - 0.5f;
    Line(fRight, FLOAT(box.y0), fRight, FLOAT(box.y1));
    // With HSV shown above, the RGB boxes also get a line along their top to part the two rows.
    if (i >= 3 && i <= 5 && (cc_ulFlags & CCF_BOX_HSV)) {
      const FLOAT fTop = FLOAT(box.y0) + 0.5f;
      Line(FLOAT(box.x0), fTop, FLOAT(box.x1), fTop);
    }
  }
  return TRUE;
}

BOOL CColorControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  // Passes over CBaseControl to CGuiNode, and leaves before the info tip request as well as before
  // dragging and picking.
  if (cc_ulFlags & CCF_NOPICKER) return CGuiNode::OnMouse(met, vClientPoint);
  if (met == MET_REQUEST_INFOTIP) {
    guiRequestNodeInfoTip(this);
    return TRUE;
  }
  switch (met) {
    case MET_LMOUSE_DOWN: {
      Box2l boxClient;
      guiGetNodeClientBox(boxClient, this);
      const PIX w = boxClient.x1 - boxClient.x0, h = boxClient.y1 - boxClient.y0;
      // Neighbouring boxes share an edge and both ends count as inside, so the lower index wins:
      // with columns of 20, x = 20 belongs to hue and not to saturation.
      for (INDEX i = 0; i <= GUI_CCB_SWATCH; i++) {
        Box2l box;
        if (!GetBox(i, w, h, box)) continue;
        const Vector2l &v = vClientPoint;
        if (v.x < box.x0 || v.x > box.x1 || v.y < box.y0 || v.y > box.y1) continue;
        if (i == GUI_CCB_SWATCH) {
          guiPickColor(*bc_pdpDataPath);
        } else if (guiSetMouseCapture(this, TRUE)) {
          // Set only once the capture is held. From here a value of 0 or more tells the move and
          // release cases that a drag is on.
          cc_iEditedComponent = i;
          const Vector2l vCursor = guiGetCursorPosition();
          cc_ptDragHitPoint = {vCursor.x, vCursor.y};
        }
        break;
      }
      return TRUE;
    }
    case MET_MOUSE_MOVE:
      if (cc_iEditedComponent >= 0) {
        const Vector2l vCursor = guiGetCursorPosition();
        // One unit per pixel, horizontally only, and the reference point moves along with each
        // step. As the sum is clamped every time, overshoot is not remembered: from 250, ten
        // pixels right give 255, and three back left give 252 at once.
        const SLONG slDelta = vCursor.x - cc_ptDragHitPoint.pt_slX;
        cc_ptDragHitPoint = {vCursor.x, vCursor.y};
        SetBoxComponent(cc_iEditedComponent, GetBoxComponent(cc_iEditedComponent) + slDelta);
        WriteValue();
        Invalidate();
        return TRUE;
      }
      break;
    case MET_LMOUSE_UP:
      if (cc_iEditedComponent >= 0) {
        guiReleaseNodeCaptures(this);
        cc_iEditedComponent = -1;
        WriteValue();
        return TRUE;
      }
      break;
    case MET_LMOUSE_DOWN2X:
    case MET_MOUSE_PROBE:
    case MET_RMOUSE_UP:
    case MET_RMOUSE_DOWN:
    case MET_RMOUSE_DOWN2X:
    case MET_MMOUSE_UP:
    case MET_MMOUSE_DOWN:
    case MET_MMOUSE_DOWN2X:
    case MET_MOUSEWHEELUP:
    case MET_MOUSEWHEELDOWN: break;
  }
  return guiIsConsumedMouseEvent(met);
}

// Compares the colours of all usable targets. With none it answers FALSE and leaves the control as
// it was.
BOOL CColorControl::ReadValue(void) {
  const CStaticStackArray<CMetaPointer> &amp = bc_pdpDataPath->ResolveAll();
  BOOL bAny = FALSE, bEqual = TRUE;
  COLOR colFirst = 0;
  for (INDEX i = 0; i < amp.Count(); i++) {
    if (!IsColorValue(amp[i])) continue;
    const COLOR col = *static_cast<const COLOR *>(amp[i].mp_pvObject);
    if (!bAny) {
      colFirst = col;
      bAny = TRUE;
    } else if (col != colFirst) {
      bEqual = FALSE;
    }
  }
  if (!bAny) return FALSE;
  if (!bEqual) {
    if (cc_bMixedValues) return FALSE;
    // While values are mixed GetColor answers opaque white, not one of the bound colours.
    SetColor(0xFFFFFFFFu);
    // Must follow SetColor, which clears the flag.
    cc_bMixedValues = TRUE;
    Invalidate();
    return TRUE;
  }
  cc_bMixedValues = FALSE;
  // An equal colour must not go through SetColor, which would recompute H, S and V from RGB. A hue
  // dragged while the saturation is 0 would be lost that way.
  if (colFirst == GetColor()) return FALSE;
  SetColor(colFirst);
  Invalidate();
  return TRUE;
}

void CColorControl::WriteValue(void) {
  CStaticStackArray<CMetaPointer> amp;
  // A local array, where ReadValue uses the one the path hands out by reference: nothing the calls
  // below set off can change it during the loop.
  bc_pdpDataPath->ResolveAllInto(amp);
  const COLOR col = GetColor();
  for (INDEX i = 0; i < amp.Count(); i++) {
    // Targets that already hold the colour are neither notified nor written.
    if (!IsColorValue(amp[i]) || *static_cast<const COLOR *>(amp[i].mp_pvObject) == col) continue;
    // Called while the target still holds the old colour; guiDataPathWrite follows once the new
    // one is in place.
    guiDataPathNotify(*bc_pdpDataPath, i);
    *static_cast<COLOR *>(amp[i].mp_pvObject) = col;
    guiDataPathWrite(*bc_pdpDataPath, i);
  }
}

BOOL CColorControl::HandleMessage(IDENT idMessage) {
  const ColorIdents &ci = Idents();
  if (idMessage == ci.ci_idCopy) {
    guiCopyColorToClipboard(GetColor());
    return TRUE;
  }
  if (idMessage == ci.ci_idPaste) {
    COLOR colPasted = 0;
    if (guiGetClipboardColor(colPasted)) {
      // SetColor changes the control alone and ends a mixed state; WriteValue then carries the
      // pasted colour to the bound targets.
      SetColor(colPasted);
      WriteValue();
    }
    // Left unhandled, so that the paste also reaches whoever handles it next.
    return FALSE;
  }
  return CBaseControl::HandleMessage(idMessage);
}

CString CColorControl::GetTipText(void) const {
  if (cc_bMixedValues) return "(mixed values)";
  CString str = strPrintF("RGBA: %1,%2,%3,%4", cc_slR, cc_slG, cc_slB, cc_slA);
  if (guiForceMDCodeNames()) str = str + strPrintF(" (%1)", strFmt(GetColor(), "#08X"));
  return str;
}

BOOL CColorControl::OnCreateInfoTip(void) {
  _colInfoTip = GetColor();
  return guiShowTextInfoTip(this, GetTipText().Text(), nullptr) != nullptr;
}

// Turns FALSE once the colour differs from the one OnCreateInfoTip stored for the tip.
BOOL CColorControl::OnUpdateInfoTip(void) { return GetColor() == _colInfoTip; }

void guiCopyColorToClipboard(COLOR col) {
  CDataType *pdtColor = mdFindDataTypeByName("COLOR");
  CMetaPointer mp;
  try {
    // Failure comes as an exception; it is logged and the clipboard is not touched.
    mp = mdCreateObject(pdtColor);
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
    return;
  }
  *static_cast<COLOR *>(mp.mp_pvObject) = col;
  // Passes the created object and not the address of col, which ends with this call.
  sysReplaceClipboardCache(pdtColor, mp.mp_pvObject);
}

BOOL guiGetClipboardColor(COLOR &colOut) {
  const ClpContent cc = sysGetClipboardCache();
  // The type itself must match here, unlike the size test of IsColorValue, so another type of the
  // same size is refused. On FALSE colOut keeps its value.
  if (cc.cc_pvObject == nullptr || cc.cc_pdt == nullptr || cc.cc_pdt != mdFindDataTypeByName("COLOR")) return FALSE;
  colOut = *static_cast<const COLOR *>(cc.cc_pvObject);
  return TRUE;
}

CGuiNode *guiNewColorControl(void) { return guiNewControlPair<CColorControl, IBaseControl>(Idents().ci_idType); }

// Changes only what the control shows; without a WriteValue the bound data stays as it is.
void guiSetColorControlColor(CBaseControl *pbc, COLOR col) {
  CColorControl *pcc = AsColorControl(pbc);
  if (pcc == nullptr) return;
  pcc->SetColor(col);
  pcc->Invalidate();
}

void guiSetColorControlFlags(CBaseControl *pbc, ULONG ulFlags) {
  CColorControl *pcc = AsColorControl(pbc);
  if (pcc == nullptr) return;
  // A value of 0x13 becomes 3, which shows the RGB and HSV boxes without alpha. The boxes move
  // with the flags, hence the repaint.
  pcc->cc_ulFlags = ulFlags & 0xFu;
  pcc->Invalidate();
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(ColorControlFlags, 1)
    MD_VALUE(CCF_BOX_RGB, "show RGB")
    MD_VALUE(CCF_BOX_HSV, "show HSV")
    MD_VALUE(CCF_BOX_A, "show Alpha")
    MD_VALUE(CCF_DUMMY, "dummy")
    MD_VALUE(CCF_NOPICKER, "no color picker")
  MD_END_ENUM()
  MD_CLASS(CColorControl, CBaseControl, 1)
    MD_MEMBER(SLONG, cc_slR, 1, 0)
    MD_MEMBER(SLONG, cc_slG, 2, 0)
    MD_MEMBER(SLONG, cc_slB, 3, 0)
    MD_MEMBER(SLONG, cc_slH, 4, 0)
    MD_MEMBER(SLONG, cc_slS, 5, 0)
    MD_MEMBER(SLONG, cc_slV, 6, 0)
    MD_MEMBER(SLONG, cc_slA, 7, 0)
    MD_MEMBER(BOOL, cc_bMixedValues, 8, 0)
    MD_MEMBER(SLONG, cc_iEditedComponent, 9, 0)
    MD_MEMBER(ZVPoint, cc_ptDragHitPoint, 10, 0)
    MD_MEMBER(ULONG, cc_ulFlags, 11, 0)
  MD_END_CLASS()
}
