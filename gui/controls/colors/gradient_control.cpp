/*
 * Shows a bound gradient and edits its colour keys in place, then passes the changed path to
 * guiDataPathWrite. Mouse presses find or insert a key and start a drag on a working copy, from
 * which the bound gradient is rebuilt at each move. Menu commands and the double click both end in
 * HandleMessage, which acts on gc_vClickPoint, so that point has to be stored first. OnIdle
 * compares the bound gradient with a snapshot and repaints when they differ, whoever made the
 * change.
 */
#include "gui/controls/colors/gradient_control.h"
#include "gui/controls/basic/pixel_frame.h"

#include <algorithm>

#include "core/meta/types/declare.h"
#include "core/strings/string.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/controls/colors/color_control.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "gui/dialogs/common/color_picker.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_node.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api_table.h"

namespace {
struct GradientIdents {
  IDENT gi_idInsert = IDENT::FromText("Message.InsertKeyFrame");
  IDENT gi_idDelete = IDENT::FromText("Message.DeleteKeyFrame");
  IDENT gi_idPick = IDENT::FromText("Message.PickColor");
  IDENT gi_idCopy = IDENT::FromText("Message.CopyColor");
  IDENT gi_idPaste = IDENT::FromText("Message.PasteColor");
  IDENT gi_idMenu = IDENT::FromText("Menu.Default");
};
const GradientIdents &Idents(void) {
  // Built on the first call and then shared, so the texts are turned into identifiers once.
  static const GradientIdents gi;
  return gi;
}

void Outline(FLOAT fX0, FLOAT fY0, FLOAT fX1, FLOAT fY1, COLOR col) {
  gfuDrawRect({fX0, fY0, 0.0f, fX1, fY1, 0.0f}, col, GFU_SOLID);
}

// pvControl has to be the CGradientControl that BuildStyle handed to the filler, since the cast is
// unchecked.
SLONG FillGradientMenu(void *pvControl, IMenuNode *pmn) {
  CGradientControl *pgc = static_cast<CGradientControl *>(pvControl);
  const GradientIdents &gi = Idents();
  Vector2l vClient;
  guiRootToClient(vClient, pgc, guiGetCursorPosition());
  // By the time a command is chosen the cursor is over the menu, so the point is kept now and
  // HandleMessage works from it.
  pgc->gc_vClickPoint = vClient;
  // Over a key, the menu offers what needs one; elsewhere it offers an insertion. Copying suits
  // both, as the bar has a colour at each point.
  if (pgc->HitKey(vClient) != -1) {
    IMenuNode::AddMessageItem(pmn, "&Delete key frame", gi.gi_idDelete, nullptr, pgc, IDENT());
    IMenuNode::AddMessageItem(pmn, "P&ick color", gi.gi_idPick, nullptr, pgc, IDENT());
    IMenuNode::AddMessageItem(pmn, "&Paste", gi.gi_idPaste, nullptr, pgc, IDENT());
  } else {
    IMenuNode::AddMessageItem(pmn, "&Insert key frame", gi.gi_idInsert, nullptr, pgc, IDENT());
  }
  IMenuNode::AddMessageItem(pmn, "&Copy", gi.gi_idCopy, nullptr, pgc, IDENT());
  return 1;
}

// The child path whose last step has the code name, ignoring case.
BOOL FindMemberPath(const CDataPath &dp, const char *strCodeName, CDataPath &dpOut) {
  CDataPathList dpl;
  dp.GetChildren(dpl, TRUE);
  for (INDEX i = 0; i < dpl.Count(); i++) {
    const CStaticStackArray<CDataPathElement> &adpe = dpl[i].dp_adpeElements;
    // A path without steps has no last element to compare; the index below would be -1.
    if (adpe.Count() == 0) continue;
    if (!adpe[adpe.Count() - 1].dpe_strCodeName.EqualsText(strCodeName)) continue;
    dpOut = dpl[i];
    return TRUE;
  }
  return FALSE;
}
}  // namespace

void CGradientControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("Control.Gradient"); }

// There is no value to fetch: painting reads the gradient through the path, and OnIdle notices
// changes.
BOOL CGradientControl::ReadValue(void) { return TRUE; }

void CGradientControl::BuildStyle(IDENT) {
  gc_pixMarkerHalfWidth = 2;
  gc_bDragging = FALSE;
  gc_iDisplayMode = 0;
  guiCreateBorderDecorator(this, IDENT::FromText("Border.Thin_3D"), FALSE, IDENT());
  IActivationAugment::AddGroup(guiAddActivationAugment(this), IDENT::FromText("ActivationGroup.FocusedControl"), TRUE);
  const GradientIdents &gi = Idents();
  // The augment must exist before the calls below, which attach the spawn events and the filler to
  // it. The filler runs FillGradientMenu with this control.
  IMenuAugment *pma = guiAddMenuAugment(this, gi.gi_idMenu);
  IMenuAugment::SetAutoSpawn(pma, gi.gi_idMenu);
  for (MouseEventType met : {MET_RMOUSE_DOWN, MET_RMOUSE_DOWN2X})
    IMenuAugment::AddAutoSpawnEvent(pma, 0, met, gi.gi_idMenu);
  const CCustomMenuFiller cmf(this, &FillGradientMenu);
  IMenuAugment::SetMenuFiller(pma, &cmf, gi.gi_idMenu);
}

CGradient *CGradientControl::GetGradient(void) const {
  // A missing path, root or object is ruled out before the path is resolved.
  if (bc_pdpDataPath == nullptr || !bc_pdpDataPath->HasRoot() || bc_pdpDataPath->GetObjectCount() == 0) return nullptr;
  const CMetaPointer mp = bc_pdpDataPath->ResolveFrom(0, 0);
  // Typedefs are looked through, but the type must then be CGradient itself; a derived one gives
  // null. The result points at the live object, so edits through it take effect at once.
  if (mp.mp_pvObject == nullptr || CDataType::SkipTypedefs(mp.mp_pdtType) != mdGetType<CGradient>()) return nullptr;
  return static_cast<CGradient *>(mp.mp_pvObject);
}

Vector2l CGradientControl::ClientSize(void) {
  Box2l box;
  guiGetNodeClientBox(box, this);
  return {box.x1 - box.x0, box.y1 - box.y0};
}

// Only x counts; callers that care about y use HitBar. With a half width of 2 the reach is 4
// pixels to each side: a key at ratio 0.25 of a 200-pixel bar sits at 50 and is hit from 46 to 54.
// Where markers overlap, the lowest index wins.
INDEX CGradientControl::HitKey(const Vector2l &vPoint) {
  const CGradient *pgrad = GetGradient();
  if (pgrad == nullptr) return -1;
  const FLOAT fW = FLOAT(ClientSize().x);
  const PIX hw = gc_pixMarkerHalfWidth;
  for (INDEX i = 0; i < pgrad->grad_ackfColorKeyFrames.Count(); i++) {
    const PIX x = PIX(fW * pgrad->grad_ackfColorKeyFrames[i].ckf_fRatio);
    if (x - hw - 2 <= vPoint.x && vPoint.x <= x + hw + 2) return i;
  }
  return -1;
}

BOOL CGradientControl::HitBar(const Vector2l &vPoint, FLOAT &fRatio, COLOR &col) {
  const CGradient *pgrad = GetGradient();
  const Vector2l vSize = ClientSize();
  // A point above or below the bar is a miss, which is how a drag off the bar is told from one
  // along it. The width test also prevents a division by zero.
  if (pgrad == nullptr || vSize.x <= 0 || vPoint.y < 0 || vPoint.y > vSize.y) return FALSE;
  // Unlike y, x is clamped, so a drag past either end holds the key at ratio 0 or 1.
  fRatio = FLOAT(std::min(vSize.x, std::max(0, vPoint.x))) / FLOAT(vSize.x);
  col = pgrad->GetColorAt(fRatio);
  return TRUE;
}

// Goes down from the gradient to its key array, to the element iKey, to that key's colour. The two
// names have to match the declared member names, or the search finds nothing.
BOOL CGradientControl::GetKeyColorPath(INDEX iKey, CDataPath &dpOut) const {
  if (bc_pdpDataPath == nullptr || !bc_pdpDataPath->HasRoot()) return FALSE;
  CDataPath dpKeys;
  if (!FindMemberPath(*bc_pdpDataPath, "grad_ackfColorKeyFrames", dpKeys)) return FALSE;
  CDataPathList dpl;
  dpKeys.GetChildren(dpl, TRUE);
  // Also refuses a negative index, so callers may pass one on unchecked.
  if (iKey < 0 || iKey >= dpl.Count()) return FALSE;
  return FindMemberPath(dpl[iKey], "ckf_colColor", dpOut);
}

// Announces one key's colour, after an insertion or a paste. If the path can't be followed,
// nothing is written.
void CGradientControl::WriteKeyColor(INDEX iKey) {
  CDataPath dp;
  if (GetKeyColorPath(iKey, dp)) guiDataPathWrite(dp, 0);
}

// Announces the gradient as a whole, for deletions and moves, which affect more than one key's
// colour.
void CGradientControl::WriteGradient(void) {
  if (bc_pdpDataPath != nullptr && bc_pdpDataPath->HasRoot()) guiDataPathWrite(*bc_pdpDataPath, 0);
}

BOOL CGradientControl::OnIdle(void) {
  const CGradient *pgrad = GetGradient();
  // The snapshot is renewed along with the repaint, so one change causes one Invalidate and not
  // one per idle call.
  if (pgrad != nullptr && !pgrad->IsEqual(gc_gradSnapshot)) {
    Invalidate();
    gc_gradSnapshot.CopyFrom(*pgrad);
  }
  return CBaseControl::OnIdle();
}

BOOL CGradientControl::PaintContent(CDrawPort *pdp) {
  const CGradient *pgrad = GetGradient();
  if (pgrad == nullptr) return TRUE;
  const PIX w = pdp->GetWidth(), h = pdp->GetHeight();
  const PIX hw = gc_pixMarkerHalfWidth;
  CPixelFrame pf(pdp);
  gfx_ftAPI.EnableBlend();
  gfx_ftAPI.BlendFunc(GFX_SRC_ALPHA, GFX_INV_SRC_ALPHA);
  gfuDrawCheckerboard(h / 2 + 1, 0xFFFFFFFFu, 0xFF7F7F7Fu);
  for (PIX i = 0; i < w; i++) {
    // One line per pixel column: at width 200, column 50 shows the colour at 0.25. A width of 0
    // never enters the loop, so the division is sound.
    const COLOR col = pgrad->GetColorAt(FLOAT(i) / FLOAT(w));
    gfuDrawLine({FLOAT(i) + 0.5f, 0.5f, 0.0f}, {FLOAT(i) + 0.5f, FLOAT(h) + 0.5f, 0.0f}, col, GFU_SOLID);
  }
  for (INDEX k = 0; k < pgrad->grad_ackfColorKeyFrames.Count(); k++) {
    // Keeps whole markers in view: at width 200 and half width 2, a key at ratio 1 is drawn at
    // 198. The inner max keeps the upper bound from falling below the lower one on a very narrow
    // bar, which std::clamp doesn't allow.
    const PIX x = std::clamp(PIX(FLOAT(w) * pgrad->grad_ackfColorKeyFrames[k].ckf_fRatio), hw, std::max(hw, w - hw));
    // A black outline inside a white one, so the marker stands out on light and dark colours
    // alike.
    Outline(FLOAT(x - hw + 1), 2.0f, FLOAT(x + hw - 1), FLOAT(h - 3), 0xFF000000u);
    Outline(FLOAT(x - hw), 1.0f, FLOAT(x + hw), FLOAT(h - 2), 0xFFFFFFFFu);
  }
  gfx_ftAPI.DisableBlend();
  return TRUE;
}

BOOL CGradientControl::HandleMessage(IDENT idMessage) {
  const GradientIdents &gi = Idents();
  // This may be null. HitBar then returns FALSE and HitKey returns -1, so the branches below don't
  // touch it without a hit.
  CGradient *pgrad = GetGradient();
  const Vector2l v = gc_vClickPoint;
  FLOAT fRatio = 0.0f;
  COLOR col = 0;
  if (idMessage == gi.gi_idInsert) {
    if (HitBar(v, fRatio, col)) WriteKeyColor(pgrad->AddKeyFrame(fRatio, col));
    return TRUE;
  }
  if (idMessage == gi.gi_idDelete) {
    const INDEX iKey = HitKey(v);
    // The last key stays.
    if (iKey != -1 && pgrad->RemoveKeyFrame(iKey)) WriteGradient();
    return TRUE;
  }
  if (idMessage == gi.gi_idPick) {
    CDataPath dp;
    const INDEX iKey = HitKey(v);
    // The picker gets a path to the key's colour, not a copy of the colour, so it can edit the
    // bound key.
    if (iKey != -1 && GetKeyColorPath(iKey, dp)) guiPickColor(dp);
    return TRUE;
  }
  if (idMessage == gi.gi_idCopy) {
    const INDEX iKey = HitKey(v);
    if (iKey != -1) {
      // Over a key, its stored colour is copied even when the click was a few pixels beside it;
      // elsewhere it is the blended colour at that point.
      col = pgrad->grad_ackfColorKeyFrames[iKey].ckf_colColor;
    } else if (!HitBar(v, fRatio, col)) {
      return TRUE;
    }
    guiCopyColorToClipboard(col);
    return TRUE;
  }
  if (idMessage == gi.gi_idPaste) {
    const INDEX iKey = HitKey(v);
    COLOR colPasted = 0;
    // The clipboard may hold no colour; the key then stays as it is.
    if (iKey != -1 && guiGetClipboardColor(colPasted)) {
      pgrad->grad_ackfColorKeyFrames[iKey].ckf_colColor = colPasted;
      WriteKeyColor(iKey);
    }
    return TRUE;
  }
  return CBaseControl::HandleMessage(idMessage);
}

BOOL CGradientControl::OnMouse(MouseEventType met, const Vector2l &vPoint) {
  CGradient *pgrad = GetGradient();
  FLOAT fRatio = 0.0f;
  COLOR col = 0;
  switch (met) {
    case MET_LMOUSE_DOWN: {
      // The capture comes first, so a refused one changes nothing. The branch that hits neither
      // key nor bar has to give it back.
      if (!guiSetMouseCapture(this, FALSE)) return FALSE;
      const INDEX iKey = HitKey(vPoint);
      if (iKey != -1) {
        // A hit proves there is a gradient, so pgrad needs no test here.
        gc_gradWorking.CopyFrom(*pgrad);
        gc_bDragging = TRUE;
        gc_iDraggedKey = iKey;
      } else if (HitBar(vPoint, fRatio, col)) {
        // A press between keys inserts one with the colour already shown there, then drags it. The
        // working copy is taken after the insertion, so iNew is valid in both gradients.
        const INDEX iNew = pgrad->AddKeyFrame(fRatio, col);
        WriteKeyColor(iNew);
        gc_gradWorking.CopyFrom(*pgrad);
        gc_bDragging = TRUE;
        gc_iDraggedKey = iNew;
      } else {
        guiReleaseNodeCaptures(this);
        return FALSE;
      }
      Invalidate();
      return guiIsConsumedMouseEvent(met);
    }
    case MET_MOUSE_MOVE:
      if (!gc_bDragging || pgrad == nullptr) break;
      if (gc_iDraggedKey < 0 || gc_iDraggedKey >= gc_gradWorking.grad_ackfColorKeyFrames.Count()) break;
      if (HitBar(vPoint, fRatio, col)) {
        const CColorKeyFrame ckf = gc_gradWorking.grad_ackfColorKeyFrames[gc_iDraggedKey];
        // Taken out and put back at once, so even a last key may move.
        gc_gradWorking.grad_ackfColorKeyFrames.RemoveAt(gc_iDraggedKey);
        // The key may land at another index when it passes a neighbour, so the dragged index is
        // taken from the result. The working copy thus follows the drag.
        gc_iDraggedKey = gc_gradWorking.AddKeyFrame(fRatio, ckf.ckf_colColor);
        pgrad->CopyFrom(gc_gradWorking);
        WriteGradient();
      } else if (pgrad->grad_ackfColorKeyFrames.Count() > 1) {
        // Off the bar, the key is dropped from the bound gradient but stays in the working copy,
        // so moving back onto the bar restores it. Releasing the button while off the bar leaves
        // it deleted.
        pgrad->CopyFrom(gc_gradWorking);
        pgrad->RemoveKeyFrame(gc_iDraggedKey);
        WriteGradient();
      }
      Invalidate();
      return guiIsConsumedMouseEvent(met);
    case MET_LMOUSE_UP:
      gc_bDragging = FALSE;
      if (guiGetMouseCaptureNode() == this) guiReleaseNodeCaptures(this);
      return guiIsConsumedMouseEvent(met);
    case MET_LMOUSE_DOWN2X:
      if (guiGetMouseCaptureNode() == this) guiReleaseNodeCaptures(this);
      // Takes the menu command's route, so the click point has to be stored before the message is
      // handled.
      gc_vClickPoint = vPoint;
      HandleMessage(Idents().gi_idPick);
      return guiIsConsumedMouseEvent(met);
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

CGuiNode *guiNewGradientControl(void) {
  return guiNewControlPair<CGradientControl, IBaseControl>(IDENT::FromText("Control.Gradient"));
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CGradientControl, CBaseControl, 1)
  MD_END_CLASS()
}
