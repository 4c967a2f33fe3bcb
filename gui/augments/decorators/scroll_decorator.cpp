/*
 * Lays out, paints and operates two scroll bars for a host node. AdjustParentClientBox decides
 * which bars show, takes their room off the client box and records the bar and button boxes;
 * painting and mouse handling then work from those results. The slider is not stored: GetSlider
 * derives it from the host's client box, logical size and physical offset each time. Input changes
 * nothing but that offset and the drag state, which a slider press sets, DragTo reads and the
 * button's release ends.
 */
#include "gui/augments/decorators/scroll_decorator.h"

#include <algorithm>

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/core/input/captures.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/gui_registries.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_services.h"
#include "platform/gfx/draw_port.h"

namespace {
// Steps of the host's physical offset, for a press on a button, a press on the track beside the
// slider, and one wheel event. The sign is added where they are used: minus goes towards the left
// or top.
constexpr SLONG STEP_BUTTON = 10;
constexpr SLONG STEP_TRACK = 100;
constexpr SLONG STEP_WHEEL = 45;
constexpr ULONG MODIFIER_SHIFT = 0x20000000u;
constexpr ULONG MODIFIER_CONTROL = 0x80000000u;
// Icons are drawn as they are, unmodulated.
constexpr COLOR OPAQUE_WHITE = 0xFFFFFFFF;
// A bar's size is settled within this many passes: one bar can make the
// other needed, never the reverse.
constexpr INDEX LAYOUT_PASSES = 4;

const char *const BUTTON_BORDER = "Border.ScrollbarButton";

IDENT Kind(void) { return IDENT::FromText("Decorator.Scroll"); }

// The thickness of a bar and the side of a button, as an integer and as a
// float; the shortest slider.
SLONG BarSize(void) { return SLONG(guiGetRegisteredValue(IDENT::FromText("ActiveNormalScrollSize"))); }
FLOAT BarSizeF(void) { return guiGetRegisteredValue(IDENT::FromText("ActiveNormalScrollSize")); }
FLOAT MinimumSlider(void) { return guiGetRegisteredValue(IDENT::FromText("MinimumScrollSize")); }

// Also run at every start of the GUI after the first: a new colour scheme
// knows none of the bar's colours.
void SetUpScrollClass(void) {
  // The border outlives a restart of the GUI, so it is built only when it is not found; otherwise
  // a repeated set-up would add its two lines again. The colours below are registered on every
  // run.
  if (guiFindBorder(IDENT::FromText(BUTTON_BORDER)) == nullptr) {
    CGuiBorder *pgb = guiRegisterBorder(IDENT::FromText(BUTTON_BORDER));
    guiAddBorderLine(pgb, 0xFFD4D0C8, 0xFFD4D0C8, 0xFF404040, 0xFF404040);
    guiAddBorderLine(pgb, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFF808080);
  }
  const IDENT idGroup = IDENT::FromText("ColorGroup.ScrollBar");
  guiRegisterColor(IDENT::FromText("Color.ScrollBarHolder"), idGroup, 0xFFD4D0C8);
  guiRegisterColor(IDENT::FromText("Color.ScrollBarButton"), idGroup, 0xFFD4D0C8);
  guiRegisterColor(IDENT::FromText("Color.ScrollBarSlider"), idGroup, 0xFFEAE8E4);
}

void StartScrollDecorator(void) {
  guiRegisterNodeKind<CScrollDecorator, IScrollDecorator>(Kind(), &guiNoCreationBracket, &SetUpScrollClass);
  guiRepeatClassSetUpOnRestart<&SetUpScrollClass>();
}

// These two pick the axis, x for TRUE and y for FALSE, so that slider, press and drag code is
// written once for both bars.
SLONG Along(const Vector2l &v, BOOL bHorizontal) { return bHorizontal ? v.x : v.y; }
SLONG Extent(const Box2l &box, BOOL bHorizontal) { return bHorizontal ? box.x1 - box.x0 : box.y1 - box.y0; }

// A part of the port at the box, filled and framed.
void PaintPart(CDrawPort *pdp, const Box2l &box, const char *strColor, CDrawPort &dpPart) {
  // The sub-port belongs to the caller, who can go on drawing in the part's own coordinates
  // afterwards, as PaintButton does with its icon.
  dpPart.InitSubPortFromBox(*pdp, box);
  guiFillBox(&dpPart, IDENT::FromText(strColor), nullptr);
  guiDrawBorder(&dpPart, IDENT::FromText(BUTTON_BORDER));
}

void PaintButton(CDrawPort *pdp, const Box2l &box, const char *strIcon) {
  CDrawPort dp;
  PaintPart(pdp, box, "Color.ScrollBarButton", dp);
  const GuiIcon gi = guiGetIcon(IDENT::FromText(strIcon));
  const SLONG slS = BarSize();
  // Centres the icon by taking the same margin from both ends: on a button of 16, an icon 8 wide
  // gets a margin of 4 and covers 4 to 12. The halves are cut to whole pixels.
  const SLONG slA = SLONG(FLOAT(slS - (gi.gi_boxRect.x1 - gi.gi_boxRect.x0)) * 0.5f);
  const SLONG slB = SLONG(FLOAT(slS - (gi.gi_boxRect.y1 - gi.gi_boxRect.y0)) * 0.5f);
  guiDrawTextureRect(&dp, gi, {slA, slB, slS - slA, slS - slB}, gi.gi_boxRect, OPAQUE_WHITE);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcScrollDecorator, "ScrollDecorator", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartScrollDecorator, nullptr)

void CScrollDecorator::AdjustParentClientBox(Box2l &boxClient) {
  CBaseDecorator::AdjustParentClientBox(boxClient);
  // Cleared at each layout, so a bar disappears again once its content fits.
  sd_bHorizontalShown = FALSE;
  sd_bVerticalShown = FALSE;
  CGuiNode *pgnHost = gn_pgnp->gnp_pgnParent;
  // An axis set never to show its bar keeps it hidden even when its content
  // overflows.
  const BOOL bMayHorizontal = sd_sbHorizontal != SB_NEVER;
  const BOOL bMayVertical = sd_sbVertical != SB_NEVER;
  const SLONG slS = BarSize();
  if ((bMayHorizontal || bMayVertical) && pgnHost != nullptr) {
    // Bar edges are always reckoned from this untouched box. Taking the thickness off boxWork
    // itself would shrink the client area again on each pass.
    const Box2l boxOffered = boxClient;
    Box2l boxWork = boxClient;
    Vector2l vPrevSize = GUI_INVALID_SIZE;
    Vector2l vPrevLogical = GUI_INVALID_SIZE;
    // Showing one bar narrows the other axis, so the test is repeated. With bars of 16, an offered
    // box of 100 by 100 and content that stays 100 by 150, pass one shows the vertical bar and
    // leaves a width of 84; pass two finds 100 over 84 and shows the horizontal one; pass three
    // changes nothing, and pass four sees equal sizes and stops.
    for (INDEX iPass = 0; iPass < LAYOUT_PASSES; iPass++) {
      const Vector2l vSize = {boxWork.x1 - boxWork.x0, boxWork.y1 - boxWork.y0};
      Vector2l vLogical;
      guiCalculateLogicalSize(vLogical, pgnHost, boxWork);
      // Both sizes are compared because the logical size is calculated from the working box and
      // may change with it.
      if (vSize == vPrevSize && vLogical == vPrevLogical) break;
      vPrevSize = vSize;
      vPrevLogical = vLogical;
      if (bMayHorizontal && (sd_sbHorizontal == SB_ALLWAYS || vLogical.x > vSize.x)) {
        sd_bHorizontalShown = TRUE;
        boxWork.y1 = boxOffered.y1 - slS;
      }
      if (bMayVertical && (sd_sbVertical == SB_ALLWAYS || vLogical.y > vSize.y)) {
        sd_bVerticalShown = TRUE;
        boxWork.x1 = boxOffered.x1 - slS;
      }
    }
    boxClient = boxWork;
  }
  // The boxes count from the client area's top left corner, with the bars just outside it. A
  // client area of 84 by 84 and bars of 16 give a horizontal bar {0, 84, 84, 100} and a vertical
  // bar {84, 0, 100, 84}; the corner square beyond both belongs to neither. They are filled in for
  // hidden bars as well, so painting and presses check the shown flags first.
  const SLONG slW = boxClient.x1 - boxClient.x0;
  const SLONG slH = boxClient.y1 - boxClient.y0;
  sd_boxHorizontalBar = {0, slH, slW, slH + slS};
  sd_boxLeftButton = {0, slH, slS, slH + slS};
  sd_boxRightButton = {slW - slS, slH, slW, slH + slS};
  sd_boxVerticalBar = {slW, 0, slW + slS, slH};
  sd_boxUpButton = {slW, 0, slW + slS, slS};
  sd_boxDownButton = {slW, slH - slS, slW + slS, slH};
}

// Say a vertical bar is 84 long with buttons of 16, so the track is 52. With a client height of
// 84, a logical height of 150 and a minimum below 29, the slider is 52 * 84 / 150 = 29.12 long. At
// offset 33 of a range of 66 it starts at 16 + 0.5 * 22.88, cut to 27, and ends at 56.
BOOL CScrollDecorator::GetSlider(BOOL bHorizontal, Box2l &boxOut) {
  boxOut = GUI_INVALID_BOX;
  CGuiNode *pgnHost = gn_pgnp->gnp_pgnParent;
  if (pgnHost == nullptr) return FALSE;
  const Box2l &boxBar = bHorizontal ? sd_boxHorizontalBar : sd_boxVerticalBar;
  const FLOAT fTrack = FLOAT(Extent(boxBar, bHorizontal)) - 2.0f * BarSizeF();
  Box2l boxClient;
  Vector2l vLogical;
  Vector2l vOffset;
  guiGetNodeClientBox(boxClient, pgnHost);
  guiGetNodeLogicalSize(vLogical, pgnHost);
  guiGetNodePhysicalOffset(vOffset, pgnHost);
  const SLONG slClient = Extent(boxClient, bHorizontal);
  const SLONG slLogical = Along(vLogical, bHorizontal);
  // The length is the client's share of the logical extent: without an
  // extent there is nothing to show a share of.
  if (slLogical <= 0) return FALSE;
  FLOAT fLength = std::max(MinimumSlider(), fTrack * FLOAT(slClient) / FLOAT(slLogical));
  // A track too short for the slider gives one of no length. The call still succeeds, so a press
  // on the track counts as before or after that point and scrolls by a track step.
  if (fTrack < fLength) fLength = 0.0f;
  // A bar that is always shown may have content that fits, with a difference of zero or less; the
  // floor of 1 keeps the division below defined.
  const SLONG slRange = std::max(SLONG(slLogical - slClient), SLONG(1));
  const SLONG slBarStart = bHorizontal ? boxBar.x0 : boxBar.y0;
  const FLOAT fPosition =
      FLOAT(slBarStart) + BarSizeF() + FLOAT(Along(vOffset, bHorizontal)) / FLOAT(slRange) * (fTrack - fLength);
  const SLONG slStart = SLONG(fPosition);
  const SLONG slEnd = SLONG(FLOAT(slStart) + fLength);
  boxOut = bHorizontal ? Box2l{slStart, boxBar.y0, slEnd, boxBar.y1} : Box2l{boxBar.x0, slStart, boxBar.x1, slEnd};
  return TRUE;
}

void CScrollDecorator::PaintBar(CDrawPort *pdp, BOOL bHorizontal) {
  CDrawPort dpBar;
  // Painted from back to front: track, slider, then the buttons at both ends.
  dpBar.InitSubPortFromBox(*pdp, bHorizontal ? sd_boxHorizontalBar : sd_boxVerticalBar);
  guiFillBox(&dpBar, IDENT::FromText("Color.ScrollBarSlider"), nullptr);
  Box2l boxSlider;
  if (GetSlider(bHorizontal, boxSlider)) {
    CDrawPort dpSlider;
    PaintPart(pdp, boxSlider, "Color.ScrollBarHolder", dpSlider);
  }
  if (bHorizontal) {
    PaintButton(pdp, sd_boxLeftButton, "Icon.Direction.Left_Enabled");
    PaintButton(pdp, sd_boxRightButton, "Icon.Direction.Right_Enabled");
  } else {
    PaintButton(pdp, sd_boxUpButton, "Icon.Direction.Up_Enabled");
    PaintButton(pdp, sd_boxDownButton, "Icon.Direction.Down_Enabled");
  }
}

BOOL CScrollDecorator::PaintContent(CDrawPort *pdpClient) {
  if (sd_bHorizontalShown) PaintBar(pdpClient, TRUE);
  if (sd_bVerticalShown) PaintBar(pdpClient, FALSE);
  return sd_bHorizontalShown || sd_bVerticalShown;
}

// Reads the whole offset and writes it back with one axis changed, so the other axis keeps its
// place.
void CScrollDecorator::ScrollBy(BOOL bHorizontal, SLONG slDelta) {
  CGuiNode *pgnHost = gn_pgnp->gnp_pgnParent;
  if (pgnHost == nullptr) return;
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, pgnHost);
  (bHorizontal ? vOffset.x : vOffset.y) += slDelta;
  guiSetNodePhysicalOffset(pgnHost, vOffset);
}

// Tests the end buttons first, then the slider, then the track on either side. The buttons work
// even when GetSlider fails, while a track press then does nothing.
void CScrollDecorator::PressBar(BOOL bHorizontal, const Vector2l &vPoint) {
  if (guiIsPointInBox(bHorizontal ? sd_boxLeftButton : sd_boxUpButton, vPoint)) {
    ScrollBy(bHorizontal, -STEP_BUTTON);
    return;
  }
  if (guiIsPointInBox(bHorizontal ? sd_boxRightButton : sd_boxDownButton, vPoint)) {
    ScrollBy(bHorizontal, STEP_BUTTON);
    return;
  }
  Box2l boxSlider;
  if (!GetSlider(bHorizontal, boxSlider)) return;
  if (guiIsPointInBox(boxSlider, vPoint)) {
    // A refused capture still flags the drag: it follows the pointer while
    // the decorator still hears the mouse.
    guiSetMouseCapture(this, FALSE);
    (bHorizontal ? sd_bDraggingHorizontal : sd_bDraggingVertical) = TRUE;
    // Taken from guiGetCursorPosition and not from vPoint, because DragTo measures with the same
    // call; a travel needs both its ends in one space.
    sd_vDragStart = guiGetCursorPosition();
    Vector2l vOffset;
    guiGetNodePhysicalOffset(vOffset, gn_pgnp->gnp_pgnParent);
    sd_slDragStartOffset = Along(vOffset, bHorizontal);
    return;
  }
  const SLONG slPoint = Along(vPoint, bHorizontal);
  // With a slider from 27 to 56, a press at 20 scrolls back by 100 and one at 70 forward by 100.
  // The slider does not jump to the pointer.
  if (slPoint <= (bHorizontal ? boxSlider.x0 : boxSlider.y0)) {
    ScrollBy(bHorizontal, -STEP_TRACK);
  } else if (slPoint >= (bHorizontal ? boxSlider.x1 : boxSlider.y1)) {
    ScrollBy(bHorizontal, STEP_TRACK);
  }
}

// Works from the cursor and offset saved at the press, so the fractions cut off at each move do
// not add up. With a track of 52 and a logical extent of 150, a travel of 10 gives 28.8, cut to
// 28; a drag begun at offset 5 then sets 33.
void CScrollDecorator::DragTo(BOOL bHorizontal) {
  CGuiNode *pgnHost = gn_pgnp->gnp_pgnParent;
  if (pgnHost == nullptr) return;
  const Box2l &boxBar = bHorizontal ? sd_boxHorizontalBar : sd_boxVerticalBar;
  const FLOAT fTrack = FLOAT(Extent(boxBar, bHorizontal)) - 2.0f * BarSizeF();
  // The pointer's travel over the track maps to the logical extent; a
  // track of no length maps to nothing.
  if (!(fTrack > 0.0f)) return;
  Vector2l vLogical;
  Vector2l vOffset;
  guiGetNodeLogicalSize(vLogical, pgnHost);
  guiGetNodePhysicalOffset(vOffset, pgnHost);
  const SLONG slTravel = Along(guiGetCursorPosition(), bHorizontal) - Along(sd_vDragStart, bHorizontal);
  // Kept in 64 bits so that adding the starting offset cannot overflow before the clamp.
  const int64_t slMoved = int64_t(FLOAT(slTravel) * FLOAT(Along(vLogical, bHorizontal)) / fTrack);
  // The core clamps the offset to the content; this only keeps a wild
  // travel inside the offset's range.
  const int64_t slNew = std::clamp(int64_t(sd_slDragStartOffset) + slMoved, int64_t(-0x7FFFFFFF), int64_t(0x7FFFFFFF));
  (bHorizontal ? vOffset.x : vOffset.y) = SLONG(slNew);
  guiSetNodePhysicalOffset(pgnHost, vOffset);
}

// Returns TRUE where the event was used. A press on a shown bar counts as used even if PressBar
// found nothing to move.
BOOL CScrollDecorator::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  if (met == MET_LMOUSE_DOWN || met == MET_LMOUSE_DOWN2X) {
    if (sd_bHorizontalShown && guiIsPointInBox(sd_boxHorizontalBar, vClientPoint)) {
      PressBar(TRUE, vClientPoint);
      return TRUE;
    }
    if (sd_bVerticalShown && guiIsPointInBox(sd_boxVerticalBar, vClientPoint)) {
      PressBar(FALSE, vClientPoint);
      return TRUE;
    }
    return FALSE;
  }
  if (met == MET_MOUSE_MOVE) {
    if (sd_bDraggingHorizontal || sd_bDraggingVertical) {
      DragTo(sd_bDraggingHorizontal);
      return TRUE;
    }
    return guiIsPointInBox(sd_boxHorizontalBar, vClientPoint) || guiIsPointInBox(sd_boxVerticalBar, vClientPoint);
  }
  if (met == MET_LMOUSE_UP) {
    if (!sd_bDraggingHorizontal && !sd_bDraggingVertical) return FALSE;
    // The drag may run without the capture, so it is released only if this decorator holds it;
    // another node's capture stays.
    if (guiGetMouseCaptureNode() == this) guiReleaseMouseCapture();
    if (sd_bDraggingHorizontal) {
      sd_bDraggingHorizontal = FALSE;
    } else {
      sd_bDraggingVertical = FALSE;
    }
    return TRUE;
  }
  if (met == MET_MOUSEWHEELUP || met == MET_MOUSEWHEELDOWN) {
    const SLONG slDelta = met == MET_MOUSEWHEELUP ? -STEP_WHEEL : STEP_WHEEL;
    const ULONG ulModifiers = guiGetModifierKeys();
    // Shift sends the wheel to the horizontal bar, if that is shown. Otherwise the vertical bar
    // takes it, unless Control is held, in which case the event is left unused.
    if ((ulModifiers & MODIFIER_SHIFT) && sd_bHorizontalShown) {
      ScrollBy(TRUE, slDelta);
      return TRUE;
    }
    if (sd_bVerticalShown && !(ulModifiers & MODIFIER_CONTROL)) {
      ScrollBy(FALSE, slDelta);
      return TRUE;
    }
    return FALSE;
  }
  return FALSE;
}

void IScrollDecorator::SetHorizontalBehavior(IScrollDecorator *psdi, ScrollBehavior sb) {
  CScrollDecorator *psd = guiGetTypedImpl<CScrollDecorator>(psdi);
  if (CODEGUARD_FAILS(psd != nullptr)) return;
  psd->sd_sbHorizontal = sb;
  // The new behaviour shows only after a layout, since AdjustParentClientBox is what turns it into
  // the shown flags and boxes.
  guiInvalidateDecoratorLayout(psd);
}

void IScrollDecorator::SetVerticalBehavior(IScrollDecorator *psdi, ScrollBehavior sb) {
  CScrollDecorator *psd = guiGetTypedImpl<CScrollDecorator>(psdi);
  if (CODEGUARD_FAILS(psd != nullptr)) return;
  psd->sd_sbVertical = sb;
  guiInvalidateDecoratorLayout(psd);
}

IScrollDecorator *guiCreateScrollDecorator(CGuiNode *pgnParent, ScrollBehavior sbHorizontal, ScrollBehavior sbVertical,
                                           IDENT idIdentifier) {
  return guiCreateNodeOfKind<IScrollDecorator>(pgnParent, Kind(), [&](IScrollDecorator *psdi, CGuiNode *pgn) {
    guiSetNodeIdentifier(pgn, idIdentifier);
    // The decorator is placed over the full decorator area; which parts of it are bars is decided
    // later, at layout.
    guiApplyNodePlacement(pgn, guiDecoratorFullArea());
    IScrollDecorator::SetHorizontalBehavior(psdi, sbHorizontal);
    IScrollDecorator::SetVerticalBehavior(psdi, sbVertical);
  });
}

IScrollDecorator *guiGetScrollDecorator(CGuiNode *pgn, IDENT idIdentifier) {
  return guiFindChildOfKind<IScrollDecorator>(pgn, idIdentifier, 0);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(ScrollBehavior, 0)
    MD_VALUE(SB_ALLWAYS, "Always")
    MD_VALUE(SB_ONDEMAND, "On demand")
    MD_VALUE(SB_NEVER, "Never")
  MD_END_ENUM()
  MD_CLASS(IScrollDecorator, IBaseDecorator, 1)
  MD_END_CLASS()
  MD_CLASS(CScrollDecorator, CBaseDecorator, 1)
    MD_MEMBER(ScrollBehavior, sd_sbVertical, 1, 0)
    MD_MEMBER(ScrollBehavior, sd_sbHorizontal, 2, 0)
    MD_MEMBER(BOOL, sd_bHorizontalShown, 3, 0)
    MD_MEMBER(BOOL, sd_bVerticalShown, 4, 0)
    MD_MEMBER(Box2l, sd_boxHorizontalBar, 5, 0)
    MD_MEMBER(Box2l, sd_boxVerticalBar, 6, 0)
    MD_MEMBER(Box2l, sd_boxLeftButton, 7, 0)
    MD_MEMBER(Box2l, sd_boxRightButton, 8, 0)
    MD_MEMBER(Box2l, sd_boxUpButton, 9, 0)
    MD_MEMBER(Box2l, sd_boxDownButton, 10, 0)
    MD_MEMBER(Vector2l, sd_vDragStart, 11, 0)
    MD_MEMBER(SLONG, sd_slDragStartOffset, 12, 0)
    MD_MEMBER(BOOL, sd_bDraggingHorizontal, 13, 0)
    MD_MEMBER(BOOL, sd_bDraggingVertical, 14, 0)
  MD_END_CLASS()
}
