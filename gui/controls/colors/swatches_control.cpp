/*
 * Shows a wrapping grid of colours and copies the chosen one into a bound colour, or into a second
 * target with the right button. PaintContent stores the width from which OnMouse works out the
 * cell under the pointer, so painting comes before hit testing. Swatches under edit are reached
 * through CSwatchEditRoot objects, which the control owns and which hold an index into its list.
 * Code that removes or replaces swatches must therefore adjust those roots, as RemoveSwatch and
 * ForgetEditedSwatches do.
 */
#include "gui/controls/basic/pixel_frame.h"
#include "gui/controls/colors/swatches_control.h"

#include <algorithm>
#include <cmath>

#include "core/errors/code_guard.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/decorators/scroll_decorator.h"
#include "gui/dialogs/common/message_box.h"
#include "gui/core/drawing/color_swatches.h"
#include "gui/core/input/gui_input.h"
#include "gui/dialogs/common/color_picker.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/window/keyboard_state.h"

namespace {
constexpr COLOR COL_WHITE = 0xFFFFFFFFu;
constexpr COLOR COL_BLACK = 0xFF000000u;

// Turns a blend ratio into a byte weight: 0.2 gives 51 and 1 gives 255.
INDEX Factor(FLOAT f) { return INDEX(std::rint(f * 255.0f)); }

// A 32-bit colour value the path leads to, or null.
COLOR *ResolveColor(const CDataPath &dp) {
  if (!dp.HasRoot()) return nullptr;
  const CMetaPointer mp = dp.ResolveFrom(0, 0);
  // The test is on size and not on type, so a ULONG, as CSwatchEditRoot hands out, is accepted as
  // a colour.
  if (mp.mp_pvObject == nullptr || mp.mp_pdtType == nullptr || mp.mp_pdtType->dt_slSize != SLONG(sizeof(COLOR))) {
    return nullptr;
  }
  return static_cast<COLOR *>(mp.mp_pvObject);
}
}  // namespace

// The count stays 1 even when the swatch is gone; GetObject then returns an empty pointer.
INDEX CSwatchEditRoot::GetObjectCount(void) const { return 1; }

CMetaPointer CSwatchEditRoot::GetObject(INDEX iObject) const {
  if (iObject != 0 || ser_pscOwner == nullptr) return CMetaPointer();
  CStaticStackArray<COLOR> &acol = ser_pscOwner->sc_acolColors;
  if (ser_iSwatch < 0 || ser_iSwatch >= acol.Count()) return CMetaPointer();
  // The address is looked up at each call because the array may move as it grows; holders should
  // keep the path, not the pointer.
  return CMetaPointer(mdGetType<ULONG>(), &acol[ser_iSwatch]);
}

void CSwatchEditRoot::SetSwatch(INDEX iSwatch) {
  // Setting the same index again is no change and marks nothing. An index of -1 stands for no
  // swatch.
  if (iSwatch == ser_iSwatch) return;
  ser_iSwatch = iSwatch;
  MarkChanged();
}

CSwatchesControl::CSwatchesControl(void) {
  sc_acolColors.SetGrowStep(16);
  sc_apserEditRoots.SetGrowStep(4);
}

CSwatchesControl::~CSwatchesControl(void) {
  // The control created these roots and deletes them here; their owner pointers lead back to it.
  for (INDEX i = 0; i < sc_apserEditRoots.Count(); i++) mdDeleteObjectOf(sc_apserEditRoots[i]);
  sc_apserEditRoots.Clear();
}

// The index must be valid. Later swatches move down one place, and the roots follow: after
// removing 3, a root at 3 is detached with -1 and a root at 5 goes to 4.
void CSwatchesControl::RemoveSwatch(INDEX iSwatch) {
  sc_acolColors.RemoveAt(iSwatch);
  for (INDEX i = 0; i < sc_apserEditRoots.Count(); i++) {
    CSwatchEditRoot &ser = *sc_apserEditRoots[i];
    if (ser.ser_iSwatch == iSwatch) {
      ser.SetSwatch(-1);
    } else if (ser.ser_iSwatch > iSwatch) {
      ser.SetSwatch(ser.ser_iSwatch - 1);
    }
  }
}

// Needed before the list is replaced, or an open picker would go on to edit whichever new swatch
// had the old index.
void CSwatchesControl::ForgetEditedSwatches(void) {
  for (INDEX i = 0; i < sc_apserEditRoots.Count(); i++) sc_apserEditRoots[i]->SetSwatch(-1);
}

CSwatchEditRoot *CSwatchesControl::FreeEditRoot(void) {
  for (INDEX i = 0; i < sc_apserEditRoots.Count(); i++) {
    // A root is reused only when nothing is bound to it any more, so each open picker keeps its
    // own.
    if (sc_apserEditRoots[i]->dpr_cbcBound.Count() == 0) return sc_apserEditRoots[i];
  }
  CSwatchEditRoot *pser = mdCreateObjectOf<CSwatchEditRoot>();
  if (CODEGUARD_FAILS(pser != nullptr)) return nullptr;
  // Without an owner the root would resolve to nothing.
  pser->ser_pscOwner = this;
  sc_apserEditRoots.Push() = pser;
  return pser;
}

void CSwatchesControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("Control.Swatches"); }

void CSwatchesControl::BuildStyle(IDENT) {
  // The grid wraps at the width and grows downwards.
  guiCreateScrollDecorator(this, SB_NEVER, SB_ONDEMAND, IDENT());
  guiCreateBorderDecorator(this, IDENT::FromText("Border.M3D_In"), FALSE, IDENT());
}

void CSwatchesControl::SetSwatches(const CDataPath &dpSecondTarget, const CColorSwatches *pcs) {
  sc_dpSecondTarget.CopyFrom(dpSecondTarget);
  // No list means the default set, not an empty one.
  if (pcs == nullptr) {
    ResetToDefaults();
    return;
  }
  // Another list: the swatches being edited are gone.
  ForgetEditedSwatches();
  sc_acolColors.Clear();
  for (INDEX i = 0; i < pcs->cs_acolColors.Count(); i++) sc_acolColors.Push() = pcs->cs_acolColors[i];
}

void CSwatchesControl::ResetToDefaults(void) {
  // Six hues from red round to magenta, then white. The blends below use the first six entries
  // only.
  static const COLOR acolBase[7] = {0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u, 0xFF00FFFFu,
                                    0xFF0000FFu, 0xFFFF00FFu, 0xFFFFFFFFu};
  ForgetEditedSwatches();
  sc_acolColors.Clear();
  for (COLOR col : acolBase) sc_acolColors.Push() = col;
  // Greys from near white to black: the first weight is 255 / 24, rounded to 11, and the last is
  // 255.
  for (INDEX i = 1; i <= 24; i++) sc_acolColors.Push() = colLerp(COL_WHITE, COL_BLACK, Factor(FLOAT(i) / 24.0f));
  // Four steps between each pair of neighbouring hues, with weights 51, 102, 153 and 204. The ends
  // are left out, as they are in the list already.
  for (INDEX j = 0; j < 5; j++) {
    for (INDEX k = 1; k <= 4; k++) {
      sc_acolColors.Push() = colLerp(acolBase[j], acolBase[j + 1], Factor(0.2f * FLOAT(k)));
    }
  }
  // Four tints and four shades for each hue, 48 in all. With the 7 base colours, 24 greys and 20
  // blends, the default list has 99 swatches.
  for (INDEX j = 0; j < 6; j++) {
    for (INDEX k = 1; k <= 4; k++) sc_acolColors.Push() = colLerp(COL_WHITE, acolBase[j], Factor(0.2f * FLOAT(k)));
    for (INDEX k = 1; k <= 4; k++) sc_acolColors.Push() = colLerp(acolBase[j], COL_BLACK, Factor(0.2f * FLOAT(k)));
  }
}

BOOL CSwatchesControl::PaintContent(CDrawPort *pdp) {
  sc_pixWidth = pdp->GetWidth();
  sc_pixHeight = pdp->GetHeight();
  CPixelFrame pf(pdp);
  gfxClearColor(0x00000000u);
  const PIX s = sc_pixCellSize;
  // At least one column, so the divisions below stay defined when the control is narrower than a
  // cell. For a cell size of 16, a width of 100 gives 6 columns, and swatch 8 lands at x = 32, y =
  // 16.
  const PIX n = std::max(PIX(1), sc_pixWidth / s);
  for (INDEX i = 0; i < sc_acolColors.Count(); i++) {
    const PIX x = s * (i % n), y = s * (i / n);
    // Leaves a one-pixel gap along the left and top of each cell.
    gfxClearRect(x + 1, y + 1, s - 1, s - 1, sc_acolColors[i]);
  }
  return TRUE;
}

BOOL CSwatchesControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  const ULONG ulKeys = guiGetModifierKeys();
  const BOOL bCtrl = (ulKeys & WND_MOD_CONTROL) != 0;
  const PIX s = sc_pixCellSize;
  const INDEX iColumn = vClientPoint.x / s, iRow = vClientPoint.y / s;
  const INDEX iIndex = iRow * (sc_pixWidth / s) + iColumn;
  const BOOL bSwatch = iIndex >= 0 && iIndex < sc_acolColors.Count();
  COLOR *pcolBound = ResolveColor(*bc_pdpDataPath);
  // Without a bound colour the grid is inert: even removing and adding are skipped.
  if (pcolBound == nullptr) return TRUE;
  if ((met == MET_LMOUSE_DOWN || met == MET_LMOUSE_DOWN2X) && bCtrl) {
    if (bSwatch) {
      // Returns without reaching the copying below, so removing a swatch doesn't also pick its
      // neighbour.
      RemoveSwatch(iIndex);
      Invalidate();
    }
    return TRUE;
  }
  if (met == MET_LMOUSE_DOWN2X && bSwatch) {
    // The picker outlives this call: it gets the swatch by its index, never
    // its address in a list that may move, through a root of its own, which
    // a later picker never retargets.
    CSwatchEditRoot *pser = FreeEditRoot();
    if (pser != nullptr) {
      // The index is set before the path is made, so the picker finds the swatch as soon as it
      // resolves the path.
      pser->SetSwatch(iIndex);
      CDataPath dpEdit;
      dpEdit.InitWithRoot(pser);
      guiPickColor(dpEdit);
    }
  } else if (met == MET_LMOUSE_DOWN && iIndex >= sc_acolColors.Count()) {
    // A click beyond the last swatch appends a white one. In the very next cell, the new swatch is
    // then also picked below; further out, the index still has none.
    sc_acolColors.Push() = COL_WHITE;
    Invalidate();
  } else if (met == MET_MMOUSE_DOWN) {
    if (guiMessageBoxF("", "Reset all colors to defaults?", 0x10C, MBF_YES) == MBF_YES) {
      ResetToDefaults();
      Invalidate();
    }
  }
  // The picker may have changed the list: take the swatch anew.
  const BOOL bSwatchNow = iIndex >= 0 && iIndex < sc_acolColors.Count();
  // The pointer from above may have gone stale while a dialog was up, so it is resolved again.
  pcolBound = ResolveColor(*bc_pdpDataPath);
  // This goes by the buttons held when the event came in, not by the event type, so sweeping over
  // the grid with a button down keeps picking.
  if ((ulKeys & WND_MOD_LBUTTON) && bSwatchNow && pcolBound != nullptr) {
    *pcolBound = sc_acolColors[iIndex];
  } else if ((ulKeys & WND_MOD_RBUTTON) && bSwatchNow) {
    COLOR *pcolSecond = ResolveColor(sc_dpSecondTarget);
    // The second target is optional; with no colour behind its path, the right button does
    // nothing.
    if (pcolSecond != nullptr) *pcolSecond = sc_acolColors[iIndex];
  }
  return TRUE;
}

CGuiNode *guiNewSwatchesControl(void) {
  return guiNewControlPair<CSwatchesControl, IBaseControl>(IDENT::FromText("Control.Swatches"));
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CSwatchEditRoot, CDataPathRoot, 1)
  MD_END_CLASS()
  MD_CLASS(CSwatchesControl, CBaseControl, 1)
  MD_END_CLASS()
}
