/*
 * Keeps one state, cbc_cbsState, between the values the data path resolves and what is painted.
 * ReadValue folds the resolved values into that state, and PaintContent draws box, mark and
 * caption from it alone. User input reaches OnExecute, which advances the state and then has
 * WriteValue store it in the bound values and fire the change event. SetState bypasses that route
 * and touches only the shown state. The rest fits the control with its augments, registers the two
 * fill colours and declares the types to the meta system.
 */
#include "gui/controls/basic/check_box_control.h"

#include <cstring>

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/controls/meta/data_path.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/drawing/text_measure.h"
#include "platform/gfx/draw_port.h"

namespace {
BOOL IsSet(IDENT id) { return id != IDENT(); }

// The bound word of an entry, or null for one without type or address. A
// value narrower than a word is not touched: reading or writing a whole
// word there would reach into its neighbours.
SLONG *WordOf(const CMetaPointer &mp) {
  // Validity comes first because the type pointer is dereferenced right after it. The size must
  // match exactly, so wider values are turned away as well as narrower ones.
  if (!mp.IsValid() || mp.mp_pdtType->dt_slSize != SLONG(sizeof(SLONG))) return nullptr;
  return static_cast<SLONG *>(mp.mp_pvObject);
}

}  // namespace

CCheckBoxControl::CCheckBoxControl(void) { bc_ulControlFlags |= BCF_SYNC_ALLWAYS; }

void CCheckBoxControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("Control.CheckBox"); }

// The control type is ignored, as every check box gets the same set of augments.
void CCheckBoxControl::BuildStyle(IDENT) {
  IActivationAugment::AddGroup(guiAddActivationAugment(this), IDENT::FromText("ActivationGroup.FocusedControl"), TRUE);
  // The control paints its own caption; the augment gives the accelerator.
  ICaptionAugment *pca = guiAddCaptionAugment(this, "Check");
  ICaptionAugment::SetEllipsis(pca, TRUE);
  ICaptionAugment::SetAcceleratorMode(pca, TRUE, TRUE);
  ICaptionAugment::SetUseAccelerators(pca, TRUE);
  guiAddTabStopAugment(this);
  ISelectionAugment::EnableAutoSelect(guiAddSelectionAugment(this));
}

// The message counts as handled even when OnExecute refuses for lack of data, so the base class
// doesn't see it either way.
BOOL CCheckBoxControl::HandleMessage(IDENT idMessage) {
  if (strcmp(idMessage.GetText(), "Message.ModificationRequested") == 0) {
    OnExecute();
    return TRUE;
  }
  return CBaseControl::HandleMessage(idMessage);
}

// Null is stored as an empty caption, which lets the automatic caption take over where it is
// allowed.
void CCheckBoxControl::SetCaption(const char *strText) { cbc_strCaption = strText != nullptr ? strText : ""; }

// Returns the stored caption with its '&', not the automatic text; GetShownCaption gives that.
CString CCheckBoxControl::GetCaption(void) { return cbc_strCaption; }

// Fires no event, and the next ReadValue that finds a different state replaces this one.
void CCheckBoxControl::SetState(CheckBoxState cbs) {
  cbc_cbsState = cbs;
  Invalidate();
}

void CCheckBoxControl::OnDataChanged(void) { ReadValue(); }

// Counts zero and nonzero words among the resolved values: 1, 0 and 5 give two set and one clear,
// hence mixed. Returns TRUE only when the state changed.
BOOL CCheckBoxControl::ReadValue(void) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  INDEX ctSet = 0, ctClear = 0;
  for (INDEX i = 0; i < amp.Count(); i++) {
    const SLONG *psl = WordOf(amp[i]);
    // Entries without a usable word count for neither side; if none is usable, the state becomes
    // no data.
    if (psl == nullptr) continue;
    (*psl != 0 ? ctSet : ctClear)++;
  }
  CheckBoxState cbs = CBS_NODATA;
  if (ctSet > 0 && ctClear > 0) {
    cbs = CBS_MIXED;
  } else if (ctSet > 0) {
    cbs = CBS_CHECKED;
  } else if (ctClear > 0) {
    cbs = CBS_UNCHECKED;
  }
  if (cbs == cbc_cbsState) return FALSE;
  cbc_cbsState = cbs;
  Invalidate();
  return TRUE;
}

// With the mixed state allowed, the cycle is unchecked, checked, mixed, unchecked. Otherwise
// anything but checked becomes checked, so a box showing disagreeing values first sets them all.
BOOL CCheckBoxControl::OnExecute(void) {
  // Without this test a box with no data would turn checked on a click.
  if (cbc_cbsState == CBS_NODATA) return FALSE;
  if (cbs_bAllowIndeterminated) {
    cbc_cbsState = cbc_cbsState == CBS_UNCHECKED ? CBS_CHECKED
                   : cbc_cbsState == CBS_CHECKED ? CBS_MIXED
                                                 : CBS_UNCHECKED;
  } else {
    cbc_cbsState = cbc_cbsState == CBS_CHECKED ? CBS_UNCHECKED : CBS_CHECKED;
  }
  // The new state must be in place before WriteValue, which stores cbc_cbsState rather than taking
  // an argument.
  Invalidate();
  WriteValue();
  return TRUE;
}

// Resolves the path afresh, so no pointer into a bound object is kept between calls. The event
// fires once per call, not once per value.
void CCheckBoxControl::WriteValue(void) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  for (INDEX i = 0; i < amp.Count(); i++) {
    SLONG *psl = WordOf(amp[i]);
    // Compares the exact word, not its truth: with the state checked, a 1 is left alone while a 5
    // is overwritten with 1.
    if (psl == nullptr || *psl == SLONG(cbc_cbsState)) continue;
    // This call comes before the store and guiDataPathWrite after it; keep that order. Both take
    // the entry's index in the resolved array, so skipped entries must keep their places.
    guiDataPathNotify(*bc_pdpDataPath, i);
    *psl = SLONG(cbc_cbsState);
    guiDataPathWrite(*bc_pdpDataPath, i);
  }
  // A box bound to nothing holds its state itself: its owner still has to
  // hear of every change.
  if (amp.Count() > 0 || !bc_pdpDataPath->HasRoot()) guiFireEvent(this, IDENT::FromText("State changed event"));
}

BOOL CCheckBoxControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  switch (met) {
    case MET_LMOUSE_DOWN:
    // The double-click event toggles too, so the second of two quick presses isn't lost.
    case MET_LMOUSE_DOWN2X: Execute(); return TRUE;
    case MET_MOUSE_MOVE:
    case MET_MOUSE_PROBE:
    case MET_LMOUSE_UP:
    case MET_RMOUSE_UP:
    case MET_RMOUSE_DOWN:
    case MET_RMOUSE_DOWN2X:
    case MET_MMOUSE_UP:
    case MET_MMOUSE_DOWN:
    case MET_MMOUSE_DOWN2X:
    case MET_MOUSEWHEELUP:
    case MET_MOUSEWHEELDOWN: break;
  }
  return CBaseControl::OnMouse(met, vClientPoint);
}

CString CCheckBoxControl::GetShownCaption(void) const {
  // A caption of its own wins over the automatic one, whatever the state.
  if (!cbc_strCaption.IsEmpty() || !cbc_bAllowAutoCaption) return cbc_strCaption;
  switch (cbc_cbsState) {
    case CBS_CHECKED: return "True";
    case CBS_UNCHECKED: return "False";
    case CBS_MIXED: return "(mixed)";
    case CBS_NODATA: return "(no data)";
  }
  // Reached only when the state holds a value outside the four enumerators.
  return "(error!)";
}

BOOL CCheckBoxControl::PaintContent(CDrawPort *pdp) {
  const BOOL bLocked = guiIsNodeLocked(this);
  IDENT idIcon;
  if (cbc_cbsState == CBS_MIXED) {
    idIcon = cbc_idDisabledCheckIcon;
  } else if (cbc_cbsState != CBS_NODATA) {
    // Chosen for the unchecked state too, though not drawn there: its size gives the box its size.
    idIcon = cbc_idEnabledCheckIcon;
  }
  const CGuiBorder *pgb = guiFindBorder(cbc_idEnabledIconBorder);
  // These are line thicknesses, not coordinates; a border that isn't found counts as zero on all
  // sides.
  const Box2l boxLines = pgb != nullptr ? guiGetBorderWidths(pgb) : Box2l{0, 0, 0, 0};
  if (IsSet(cbc_idNormalBackColor)) guiFillBox(pdp, cbc_idNormalBackColor, nullptr);
  const CString strText = GetShownCaption();
  const PIX pixTextW = guiGetAcceleratedTextWidth(strText.Text(), cbc_idActiveNormalFont);
  const PIX pixTextH = guiGetTextHeight(strText.Text(), cbc_idActiveNormalFont);
  const Vector2l vIcon = IsSet(idIcon) ? guiGetIconSize(idIcon) : Vector2l{0, 0};
  const PIX pixH = pdp->GetHeight();
  const PIX pixTextY = PIX(FLOAT(pixH - pixTextH) * 0.5f);
  const PIX pixIconY = PIX(FLOAT(pixH - vIcon.y) * 0.5f);
  PIX pixTextX = 0, pixIconX = 0;
  // pixIconX is where the mark starts, inside the border. With border lines of 2 and an icon 13
  // wide, CBA_RIGHT puts the mark at 6, the box from 4 to 21 and the text at 25. CBA_LEFT with a
  // text 50 wide puts the mark at 56 and the box from 54 to 71.
  switch (cbc_cbaAlignment) {
    case CBA_RIGHT:
      pixIconX = boxLines.x0 + 4;
      pixTextX = boxLines.x0 + vIcon.x + boxLines.x1 + 8;
      break;
    case CBA_LEFT: pixIconX = boxLines.x0 + pixTextW + 4; break;
  }
  // No data draws no box, and the zero icon size moves a right-hand caption closer to the edge.
  const BOOL bBox = cbc_cbsState == CBS_CHECKED || cbc_cbsState == CBS_UNCHECKED || cbc_cbsState == CBS_MIXED;
  if (bBox) {
    CDrawPort dpBox;
    dpBox.InitSubPort(*pdp, pixIconX - boxLines.x0, pixIconY - boxLines.y0, pixIconX + vIcon.x + boxLines.x1,
                      pixIconY + vIcon.y + boxLines.y1);
    const BOOL bDisabledFill = bLocked || cbc_cbsState == CBS_MIXED;
    guiFillBox(&dpBox, bDisabledFill ? cbc_idDisabledCheckBoxFillColor : cbc_idEnabledCheckBoxFillColor, nullptr);
    guiDrawBorder(&dpBox, cbc_idEnabledIconBorder);
    // Coordinates are relative to the box's own port, so the border offset lands the mark at
    // pixIconX, pixIconY of the control. It is drawn last, over the fill.
    if (cbc_cbsState != CBS_UNCHECKED && IsSet(idIcon)) guiDrawIcon(&dpBox, boxLines.x0, boxLines.y0, idIcon);
  }
  const BOOL bSelected = IsSelected();
  guiDrawAcceleratedText(pdp, pixTextX, pixTextY, cbc_idActiveNormalFont, strText.Text(),
                         bSelected ? cbc_idSelectedTextColor : cbc_idNormalTextColor,
                         bSelected ? cbc_idSelectedAccentCharColor : cbc_idNormalAccentCharColor, TRUE, !bLocked,
                         FALSE);
  return TRUE;
}

// Checks the type before the cast and yields null for any other control.
static CCheckBoxControl *AsCheckBox(CBaseControl *pbc) {
  return guiIsObjectOfType(pbc, mdGetType<CCheckBoxControl>()) ? static_cast<CCheckBoxControl *>(pbc) : nullptr;
}

void guiSetCheckBoxState(CBaseControl *pbc, CheckBoxState cbs) {
  CCheckBoxControl *pcbc = AsCheckBox(pbc);
  if (CODEGUARD_FAILS(pcbc != nullptr)) return;
  pcbc->SetState(cbs);
}

CheckBoxState guiGetCheckBoxState(CBaseControl *pbc) {
  CCheckBoxControl *pcbc = AsCheckBox(pbc);
  // The fallback equals the state of a box without data, so callers can't tell the two apart by
  // the result.
  if (CODEGUARD_FAILS(pcbc != nullptr)) return CBS_NODATA;
  return pcbc->GetState();
}

CGuiNode *guiNewCheckBoxControl(void) {
  return guiNewControlPair<CCheckBoxControl, IBaseControl>(IDENT::FromText("Control.CheckBox"));
}

// The identifiers must match the defaults of the two fill members in the class, which look these
// colours up by name.
void guiSetupCheckBoxControl(IDENT) {
  const IDENT idGroup = IDENT::FromText("ColorGroup.CheckBoxControl");
  guiRegisterColor(IDENT::FromText("Color.CheckBoxFill_Enabled"), idGroup, 0xFFFFFFFF);
  guiRegisterColor(IDENT::FromText("Color.CheckBoxFill_Disabled"), idGroup, 0xFFD4D0C8);
}

// Fields are named here a second time, so renaming or retyping one in the class means changing its
// entry as well.
MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(CheckBoxState, 0)
    MD_VALUE(CBS_UNCHECKED, "Unchecked")
    MD_VALUE(CBS_CHECKED, "Checked")
    MD_VALUE(CBS_MIXED, "Mixed")
    MD_VALUE(CBS_NODATA, "No data")
  MD_END_ENUM()
  MD_ENUM(CheckBoxAlignment, 0)
    MD_VALUE(CBA_LEFT, "Left align")
    MD_VALUE(CBA_RIGHT, "Right align")
  MD_END_ENUM()
  MD_CLASS(CCheckBoxControl, CBaseControl, 1)
    MD_MEMBER(IDENT, cbc_idActiveNormalFont, 1, 0)
    MD_MEMBER(IDENT, cbc_idNormalTextColor, 2, 0)
    MD_MEMBER(IDENT, cbc_idSelectedTextColor, 3, 0)
    MD_MEMBER(IDENT, cbc_idNormalBackColor, 4, 0)
    MD_MEMBER(IDENT, cbc_idSelectedBackColor, 5, 0)
    MD_MEMBER(IDENT, cbc_idNormalAccentCharColor, 6, 0)
    MD_MEMBER(IDENT, cbc_idSelectedAccentCharColor, 7, 0)
    MD_MEMBER(IDENT, cbc_idEnabledCheckIcon, 8, 0)
    MD_MEMBER(IDENT, cbc_idDisabledCheckIcon, 9, 0)
    MD_MEMBER(IDENT, cbc_idEnabledCheckBoxFillColor, 10, 0)
    MD_MEMBER(IDENT, cbc_idDisabledCheckBoxFillColor, 11, 0)
    MD_MEMBER(IDENT, cbc_idEnabledIconBorder, 12, 0)
    MD_MEMBER(IDENT, cbc_idDisabledIconBorder, 13, 0)
    MD_MEMBER(CString, cbc_strCaption, 14, 0)
    MD_MEMBER(BOOL, cbs_bAllowIndeterminated, 15, 0)
    MD_MEMBER(BOOL, cbc_bAllowAutoCaption, 16, 0)
    MD_MEMBER(CheckBoxAlignment, cbc_cbaAlignment, 17, 0)
    MD_MEMBER(CheckBoxState, cbc_cbsState, 18, 0)
  MD_END_CLASS()
}
