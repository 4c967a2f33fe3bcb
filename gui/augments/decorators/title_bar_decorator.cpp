/*
 * Gives a host node a title strip: its look, its place, its buttons and the dragging that moves
 * the host. GetCurrentPreset and GetEffectiveSide work out look and side from the host's present
 * state each time layout or painting asks, so a change of activation or docking needs no more than
 * a new layout. Entering or leaving bar mode removes or creates the stock bar held in
 * tbd_hasbiBar. OnMouse offers a press to the host's docking and carrying augments before it moves
 * the host itself, using one drag record shared by all title bars.
 */
#include "gui/augments/decorators/title_bar_decorator.h"

#include "core/ident/ident_text.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/commands/action_stock_augment.h"
#include "gui/augments/commands/action_stock_bar.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/docking/carrier_augment.h"
#include "gui/augments/docking/dock_source_augment.h"
#include "gui/augments/docking/dock_target_augment.h"
#include "gui/augments/layout/persistent_placement_augment.h"
#include "gui/core/input/captures.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_registries.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/drawing/text_measure.h"
#include "platform/gfx/draw_port.h"

namespace {
const char *const DESC = "Desc.TitleBar";
// Reads the other way round from most flags: bar mode is on while this state is blocked on the
// host.
const char *const BAR_MODE = "NodeState.UseBarModeTitleBar";

IDENT Kind(void) { return IDENT::FromText("Decorator.TitleBar"); }

// The one move drag of the process: what the press saw.
struct TitleBarDrag {
  // Filled at a press that gained the mouse capture and meaningful only while that capture lasts.
  // One record is enough, since only the capturing title bar reads it for a move.
  Vector2l tbdr_vPressCursor = {0, 0};
  CGNodeRect tbdr_rcPressPlacement;
};

// Never freed: its placement copy may hold coordinates until the program
// ends, after the engine heap's last user.
TitleBarDrag &Drag(void) {
  static TitleBarDrag *ptbdr = ::new (memAllocate(sizeof(TitleBarDrag), nullptr)) TitleBarDrag;
  return *ptbdr;
}

// Also run at every start of the GUI after the first: a new colour scheme
// knows none of the title bar's colours.
void SetUpTitleBarClass(void) {
  // Strip thicknesses. The presets name them by identifier and Thickness looks the value up at
  // each call, so no title bar holds a copy.
  guiRegisterValue(Id("Value.TitleBarSize_Floating"), 17.0f);
  guiRegisterValue(Id("Value.TitleBarSize_Docked"), 13.0f);
  guiRegisterValue(Id("Value.TitleBarSize_BarDocked"), 8.0f);
  const IDENT idGroup = Id("ColorGroup.TitleBar");
  // Background colours come in pairs, the two ends of a gradient. The active docked pair has equal
  // ends, so that look is a flat fill.
  const struct {
    const char *strColor;
    COLOR col;
  } acol[] = {
      {"Color.TitleBarText_Active", 0xFFFFFFFF},
      {"Color.TitleBarText_Inactive", 0xFFD4D0C8},
      {"Color.TitleBarDragHandle", 0xFFA0A0A0},
      {"Color.TitleBarBackColor01_ActiveFloating", 0xFF0A246A},
      {"Color.TitleBarBackColor02_ActiveFloating", 0xFFA6CAF0},
      {"Color.TitleBarBackColor01_InactiveFloating", 0xFF808080},
      {"Color.TitleBarBackColor02_InactiveFloating", 0xFFC0C0C0},
      {"Color.TitleBarBackColor01_ActiveDocked", 0xFF0A246A},
      {"Color.TitleBarBackColor02_ActiveDocked", 0xFF0A246A},
      {"Color.TitleBarBackColor01_InactiveDocked", 0xFF808080},
      {"Color.TitleBarBackColor02_InactiveDocked", 0xFFC0C0C0},
  };
  for (const auto &c : acol) guiRegisterColor(Id(c.strColor), idGroup, c.col);
}

void StartTitleBarDecorator(void) {
  guiRegisterNodeKind<CTitleBarDecorator, ITitleBarDecorator>(Kind(), &guiNoCreationBracket, &SetUpTitleBarClass);
  guiRepeatClassSetUpOnRestart<&SetUpTitleBarClass>();
}

// An empty name leaves a null identifier, which the painting code takes as leaving that part out:
// no font or text colour means no caption, a missing background colour no fill. The size has no
// such test; each preset of the constructor names one.
TitleBarPreset Preset(const char *strFont, const char *strSize, const char *strText, const char *strBack1,
                      const char *strBack2) {
  TitleBarPreset tbp;
  tbp.tbp_idFont = strFont[0] != 0 ? Id(strFont) : IDENT();
  tbp.tbp_idSize = Id(strSize);
  tbp.tbp_idTextColor = strText[0] != 0 ? Id(strText) : IDENT();
  tbp.tbp_idBackColor1 = strBack1[0] != 0 ? Id(strBack1) : IDENT();
  tbp.tbp_idBackColor2 = strBack2[0] != 0 ? Id(strBack2) : IDENT();
  return tbp;
}

BOOL IsBlocked(CGuiNode *pgnHost, const char *strState) { return guiIsStateBlocked(pgnHost, Id(strState)); }

// A host without the augment counts as not carried, and likewise below as not docked. Having a
// dock source augment is not enough to be docked: it must have a target node.
BOOL IsCarried(CGuiNode *pgnHost) {
  ICarrierAugment *pca = guiGetCarrierAugment(pgnHost);
  return pca != nullptr && ICarrierAugment::IsCarried(pca);
}

BOOL IsDocked(CGuiNode *pgnHost) {
  IDockSourceAugment *pdsa = guiGetDockSourceAugment(pgnHost);
  return pdsa != nullptr && IDockSourceAugment::GetTargetNode(pdsa) != nullptr;
}

// Forbidden or carried, the title bar is an empty box that takes nothing.
BOOL IsAbsent(CGuiNode *pgnHost) { return IsBlocked(pgnHost, "NodeState.ForbidenTitleBar") || IsCarried(pgnHost); }

// A preset without a size gives a strip of no thickness. Fractions of the registered value are cut
// off.
SLONG Thickness(const TitleBarPreset &tbp) {
  return tbp.tbp_idSize == IDENT() ? 0 : SLONG(guiGetRegisteredValue(tbp.tbp_idSize));
}

// A change of the host's state gives the title bar a new look and strip.
ULONG OnHostStateChanged(void *pvTitleBar, CGuiObject *) {
  // A new layout is needed and not just new painting, because thickness differs between looks: 17
  // floating against 13 docked.
  guiInvalidateNodeLayout(static_cast<CTitleBarDecorator *>(pvTitleBar));
  return TRUE;
}

// The blocked state (argument 0) when it could be read; a report otherwise.
BOOL ReadState(IDENT &idState) {
  // The argument has to be read first, as guiArgumentsOk then tells whether that reading worked.
  const CString strState = guiGetArgumentString(0);
  if (CODEGUARD_FAILS(guiArgumentsOk())) return FALSE;
  idState = Id(strState.Text());
  return TRUE;
}

ULONG OnHostStateBlocked(void *pvTitleBar, CGuiObject *) {
  IDENT idState;
  // The event comes for any state of the host, so other names are passed over. Blocking this one
  // starts bar mode, whose narrow grip has no stock bar.
  if (!ReadState(idState) || idState != Id(BAR_MODE)) return FALSE;
  static_cast<CTitleBarDecorator *>(pvTitleBar)->RemoveStockBar();
  return TRUE;
}

ULONG OnHostStateUnblocked(void *pvTitleBar, CGuiObject *) {
  IDENT idState;
  // Bar mode has ended, so the stock bar is made anew; the earlier one was terminated when the
  // mode began.
  if (ReadState(idState) && idState == Id(BAR_MODE)) static_cast<CTitleBarDecorator *>(pvTitleBar)->CreateStockBar();
  return FALSE;
}

struct HostSubscription {
  const char *hs_strEvent;
  GuiSimpleCallback hs_pf;
};
// Subscribing and unsubscribing both walk this table, so an entry added here is taken off again as
// well.
const HostSubscription HOST_SUBSCRIPTIONS[] = {
    {"Event.Activate", &OnHostStateChanged},       {"Event.Deactivate", &OnHostStateChanged},
    {"Message.NodeDocked", &OnHostStateChanged},   {"Message.NodeUndocked", &OnHostStateChanged},
    {"Message.StateBlocked", &OnHostStateBlocked}, {"Message.StateUnblocked", &OnHostStateUnblocked},
};

// Grip lines every other pixel across the strip.
void PaintGrip(CDrawPort *pdp, GNodeSide gns) {
  // Lines run across the strip with a border of two pixels. On a left strip 8 wide and 20 high
  // they lie at y = 2, 4 and so on to 16, each from x = 2 to 5. A strip 4 pixels high or less gets
  // none.
  const SLONG slW = pdp->GetWidth();
  const SLONG slH = pdp->GetHeight();
  const IDENT idColor = Id("Color.TitleBarDragHandle");
  switch (gns) {
    case GNS_LEFT:
    case GNS_RIGHT:
      for (SLONG y = 2; y < slH - 2; y += 2) guiDrawLine(pdp, 2, y, slW - 3, y, idColor);
      break;
    case GNS_TOP:
    case GNS_BOTTOM:
      for (SLONG x = 2; x < slW - 2; x += 2) guiDrawLine(pdp, x, 2, x, slH - 3, idColor);
      break;
  }
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcTitleBarDecorator, "TitleBarDecorator", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartTitleBarDecorator, nullptr)

CTitleBarDecorator::CTitleBarDecorator(void)
    : tbd_tbpActiveFloating(Preset("Font.Default_Bold", "Value.TitleBarSize_Floating", "Color.TitleBarText_Active",
                                   "Color.TitleBarBackColor01_ActiveFloating",
                                   "Color.TitleBarBackColor02_ActiveFloating")),
      tbd_tbpInactiveFloating(Preset("Font.Default_Bold", "Value.TitleBarSize_Floating", "Color.TitleBarText_Inactive",
                                     "Color.TitleBarBackColor01_InactiveFloating",
                                     "Color.TitleBarBackColor02_InactiveFloating")),
      tbd_tbpActiveDocked(Preset("Font.Default_Normal", "Value.TitleBarSize_Docked", "Color.TitleBarText_Active",
                                 "Color.TitleBarBackColor01_ActiveDocked", "Color.TitleBarBackColor02_ActiveDocked")),
      tbd_tbpInactiveDocked(Preset("Font.Default_Normal", "Value.TitleBarSize_Docked", "Color.TitleBarText_Inactive",
                                   "Color.TitleBarBackColor01_InactiveDocked",
                                   "Color.TitleBarBackColor02_InactiveDocked")),
      tbd_tbpDockedBar(Preset("", "Value.TitleBarSize_BarDocked", "", "", "")) {}

// The result points into this decorator and must not be kept beyond it. Null means there is no
// host, and callers then leave things as they are.
const TitleBarPreset *CTitleBarDecorator::GetCurrentPreset(void) {
  CGuiNode *pgnHost = gn_pgnp->gnp_pgnParent;
  if (CODEGUARD_FAILS(pgnHost != nullptr)) return nullptr;
  // Bar mode comes before activation and docking: its grip looks the same in every other state.
  if (IsBlocked(pgnHost, BAR_MODE)) return &tbd_tbpDockedBar;
  IActivationAugment *paa = guiGetActivationAugment(pgnHost);
  // A host without an activation augment is drawn as inactive.
  BOOL bActive = FALSE;
  if (paa != nullptr) {
    const IDENT idGroup =
        tbd_idActivationGroup != IDENT() ? tbd_idActivationGroup : IActivationAugment::GetDefaultGroup(paa);
    bActive = IActivationAugment::IsActiveInGroup(paa, idGroup);
  }
  // A carried host takes the docked look even without a dock target of its own.
  if (IsCarried(pgnHost) || IsDocked(pgnHost)) return bActive ? &tbd_tbpActiveDocked : &tbd_tbpInactiveDocked;
  return bActive ? &tbd_tbpActiveFloating : &tbd_tbpInactiveFloating;
}

// The side set by SetSide holds, except in bar mode on a host that can dock. There the grip
// follows the docking: docked left or right it sits at the top, docked top or bottom, or not
// docked at all, at the left.
GNodeSide CTitleBarDecorator::GetEffectiveSide(void) {
  CGuiNode *pgnHost = gn_pgnp->gnp_pgnParent;
  if (pgnHost == nullptr || !IsBlocked(pgnHost, BAR_MODE) || guiGetDockSourceAugment(pgnHost) == nullptr) {
    return tbd_gns;
  }
  // The grip runs across the short side of a docked strip.
  if (!IsDocked(pgnHost)) return GNS_LEFT;
  const INDEX iSide = guiGetNodeDockSide(pgnHost);
  if (iSide == GNS_LEFT || iSide == GNS_RIGHT) return GNS_TOP;
  if (iSide == GNS_TOP || iSide == GNS_BOTTOM) return GNS_LEFT;
  return tbd_gns;
}

// TRUE writes the rectangle straight into the node, for ComputeBox, which is already working out
// the box; FALSE goes through guiApplyNodePlacement, for a change from outside.
void CTitleBarDecorator::ApplyPlacement(BOOL bAssign) {
  CGNodeRect rc;
  CGuiNode *pgnHost = gn_pgnp->gnp_pgnParent;
  if (pgnHost != nullptr && IsAbsent(pgnHost)) {
    rc = CGNodeRect::FromFixed(0, 0, 0, 0);
  } else {
    const TitleBarPreset *ptbp = GetCurrentPreset();
    if (ptbp == nullptr) return;
    // A side for which no strip can be made leaves the earlier placement untouched.
    if (!guiGetStripPlacement(GetEffectiveSide(), Thickness(*ptbp), rc)) return;
  }
  if (bAssign) {
    gn_pgnp->gnp_rcRelative = rc;
  } else {
    guiApplyNodePlacement(this, rc);
  }
}

void CTitleBarDecorator::ComputeBox(Box2l &boxOut) {
  // Comes before the base call, so that the box is computed from the strip of the host's present
  // state and not from the one last applied.
  ApplyPlacement(TRUE);
  CBaseDecorator::ComputeBox(boxOut);
}

void CTitleBarDecorator::AdjustParentClientBox(Box2l &boxClient) {
  CBaseDecorator::AdjustParentClientBox(boxClient);
  CGuiNode *pgnHost = gn_pgnp->gnp_pgnParent;
  if (pgnHost == nullptr || IsAbsent(pgnHost)) return;
  const TitleBarPreset *ptbp = GetCurrentPreset();
  if (ptbp == nullptr) return;
  // Takes off the same side and thickness that ApplyPlacement gives the strip. If the two
  // differed, the strip would cover content or leave a gap.
  guiTakeStrip(boxClient, GetEffectiveSide(), Thickness(*ptbp));
}

// Asks for a size only across the strip: 13 thick at the top gives {-1, 13}, at the left {13, -1}.
// Both stay -1 when the title bar is absent or its preset has no size.
void CTitleBarDecorator::GetDesiredSize(Vector2l &vOut) {
  vOut = {-1, -1};
  CGuiNode *pgnHost = gn_pgnp->gnp_pgnParent;
  if (pgnHost == nullptr || IsAbsent(pgnHost)) return;
  const TitleBarPreset *ptbp = GetCurrentPreset();
  if (ptbp == nullptr || ptbp->tbp_idSize == IDENT()) return;
  const SLONG slT = Thickness(*ptbp);
  switch (GetEffectiveSide()) {
    case GNS_LEFT:
    case GNS_RIGHT: vOut = {slT, -1}; break;
    case GNS_TOP:
    case GNS_BOTTOM: vOut = {-1, slT}; break;
  }
}

void CTitleBarDecorator::CreateStockBar(void) {
  // The bar is a child of the title bar but acts on the host, hence the two different nodes
  // passed.
  IActionStockBar *pasbi = guiCreateActionStockBar(this, gn_pgnp->gnp_pgnParent, GNS_RIGHT, IDENT());
  tbd_hasbiBar = guiGetNode(pasbi);
}

void CTitleBarDecorator::RemoveStockBar(void) {
  CGuiNode *pgnBar = tbd_hasbiBar.Get();
  // The stock bar can end before its title bar, or be ending already; the checks avoid terminating
  // it a second time.
  if (pgnBar != nullptr && !guiIsNodeTerminated(pgnBar)) guiTerminateNode(pgnBar);
  tbd_hasbiBar = nullptr;
}

void CTitleBarDecorator::OnInitialize(void) { CreateStockBar(); }

void CTitleBarDecorator::OnParentSet(CGuiNode *pgnParent) {
  for (const HostSubscription &hs : HOST_SUBSCRIPTIONS) {
    guiSubscribeEvent(pgnParent, Id(hs.hs_strEvent), this, hs.hs_pf, DESC);
  }
  // A bar that exists already is pointed at the new host; one created later takes the host from
  // CreateStockBar.
  CGuiNode *pgnBar = tbd_hasbiBar.Get();
  if (pgnBar != nullptr)
    IActionStockBar::SetTarget(static_cast<IActionStockBar *>(guiGetNodeInterface(pgnBar)), pgnParent);
}

// Undoes OnParentSet with the same event, subscriber and function. Clearing the target keeps the
// bar from acting on a host it has left.
void CTitleBarDecorator::OnParentUnset(CGuiNode *pgnParent) {
  for (const HostSubscription &hs : HOST_SUBSCRIPTIONS) {
    guiUnsubscribeEvent(pgnParent, Id(hs.hs_strEvent), this, hs.hs_pf);
  }
  CGuiNode *pgnBar = tbd_hasbiBar.Get();
  if (pgnBar != nullptr)
    IActionStockBar::SetTarget(static_cast<IActionStockBar *>(guiGetNodeInterface(pgnBar)), nullptr);
}

BOOL CTitleBarDecorator::PaintContent(CDrawPort *pdpClient) {
  CGuiNode *pgnHost = gn_pgnp->gnp_pgnParent;
  // Bar mode paints the grip alone, before any background or caption is considered.
  if (pgnHost != nullptr && IsBlocked(pgnHost, BAR_MODE)) {
    PaintGrip(pdpClient, GetEffectiveSide());
    return TRUE;
  }
  const TitleBarPreset *ptbp = GetCurrentPreset();
  if (ptbp == nullptr) return FALSE;
  BOOL bPainted = FALSE;
  // The gradient needs both ends, so a preset with one colour gets no background.
  if (ptbp->tbp_idBackColor1 != IDENT() && ptbp->tbp_idBackColor2 != IDENT()) {
    guiFillGradient(pdpClient, ptbp->tbp_idBackColor1, ptbp->tbp_idBackColor2, FALSE);
    bPainted = TRUE;
  }
  // The host cannot be null here, since GetCurrentPreset would have returned null above.
  ICaptionAugment *pca = guiGetCaptionAugment(pgnHost);
  if (pca != nullptr && ptbp->tbp_idTextColor != IDENT() && ptbp->tbp_idFont != IDENT()) {
    const CString strCaption = ICaptionAugment::GetCaption(pca);
    if (!strCaption.IsEmpty()) {
      // Centres the caption in height: text 13 high in a strip of 17 starts at y = 2. Taller text
      // starts above the strip.
      const SLONG slY = (pdpClient->GetHeight() - guiGetTextHeight(strCaption.Text(), ptbp->tbp_idFont)) / 2;
      guiDrawText(pdpClient, 2, slY, ptbp->tbp_idFont, strCaption.Text(), ptbp->tbp_idTextColor, TRUE);
      bPainted = TRUE;
    }
  }
  return bPainted;
}

BOOL CTitleBarDecorator::OnMouse(MouseEventType met, const Vector2l &) {
  CGuiNode *pgnHost = gn_pgnp->gnp_pgnParent;
  if (CODEGUARD_FAILS(pgnHost != nullptr)) return FALSE;
  TitleBarDrag &tbdr = Drag();
  const BOOL bCaptured = guiGetMouseCaptureNode() == this;
  if (met == MET_LMOUSE_DOWN) {
    // A host blocked from moving still has the press taken, but no drag of any kind begins.
    if (IsBlocked(pgnHost, "NodeState.Movable")) return TRUE;
    IDockSourceAugment *pdsa = guiGetDockSourceAugment(pgnHost);
    // Docking has the first claim on the press and carrying the second. Whichever accepts runs the
    // drag itself, so the title bar must not capture the mouse as well.
    if (pdsa != nullptr && IDockSourceAugment::BeginDrag(pdsa)) return TRUE;
    ICarrierAugment *pca = guiGetCarrierAugment(pgnHost);
    if (pca != nullptr && ICarrierAugment::BeginDrag(pca)) return TRUE;
    // Without the capture there is no drag, and the record is left alone: moves are acted on only
    // while this node holds the capture.
    if (!guiSetMouseCapture(this, FALSE)) return TRUE;
    tbdr.tbdr_rcPressPlacement = guiGetNodePlacement(pgnHost);
    tbdr.tbdr_vPressCursor = guiGetCursorPosition();
    return TRUE;
  }
  if (met == MET_LMOUSE_UP) {
    if (bCaptured) {
      guiReleaseMouseCapture();
      // Lets go of the coordinates saved at the press; the next press saves new ones.
      tbdr.tbdr_rcPressPlacement = CGNodeRect();
    }
    return TRUE;
  }
  if (met == MET_LMOUSE_DOWN2X) {
    IActionStockAugment *pasa = guiGetActionStockAugment(pgnHost);
    if (pasa != nullptr) {
      // A double click runs the host's default action, if it has one, and is taken either way.
      const IDENT idDefault = IActionStockAugment::GetDefaultAction(pasa);
      if (idDefault != IDENT()) IActionStockAugment::Execute(pasa, idDefault);
    }
    return TRUE;
  }
  if (met == MET_MOUSE_MOVE && bCaptured) {
    // Every move starts again from the placement of the press, so the whole
    // travel applies once, never a sum of steps.
    CGNodeRect rc = tbdr.tbdr_rcPressPlacement;
    // All four coordinates are called through below, so an incomplete placement ends the move
    // here.
    if (CODEGUARD_FAILS(rc.px0 != nullptr && rc.py0 != nullptr && rc.px1 != nullptr && rc.py1 != nullptr)) {
      return FALSE;
    }
    Box2l boxHost;
    guiGetNodeAbsoluteBox(boxHost, pgnHost);
    const SLONG slW = boxHost.x1 - boxHost.x0;
    const SLONG slH = boxHost.y1 - boxHost.y0;
    // A host without a parent has no area to relate to, so both sizes stay zero.
    Vector2l vClient = {0, 0};
    Vector2l vLogical = {0, 0};
    CGuiNode *pgnHostParent = guiGetNodeParent(pgnHost);
    if (pgnHostParent != nullptr) {
      Box2l boxClient;
      guiGetNodeClientBox(boxClient, pgnHostParent);
      vClient = {boxClient.x1 - boxClient.x0, boxClient.y1 - boxClient.y0};
      guiGetNodeLogicalSize(vLogical, pgnHostParent);
    }
    // Travel since the press: from (100, 50) to (130, 45) it is 30 and -5. Both x coordinates get
    // the first and both y coordinates the second, so the box shifts and is not stretched.
    const Vector2l vCursor = guiGetCursorPosition();
    const SLONG slDX = vCursor.x - tbdr.tbdr_vPressCursor.x;
    const SLONG slDY = vCursor.y - tbdr.tbdr_vPressCursor.y;
    // A move: coordinates targeted at other nodes stay.
    rc.px0->Shift(slDX, slW, vLogical.x, vClient.x, 0, FALSE);
    rc.py0->Shift(slDY, slH, vLogical.y, vClient.y, 1, FALSE);
    rc.px1->Shift(slDX, slW, vLogical.x, vClient.x, 2, FALSE);
    rc.py1->Shift(slDY, slH, vLogical.y, vClient.y, 3, FALSE);
    guiApplyNodePlacement(pgnHost, rc);
    // Stored at every move, after it is applied; the release does no storing of its own.
    guiStoreNodePlacement(pgnHost);
    return TRUE;
  }
  return TRUE;
}

void ITitleBarDecorator::SetSide(ITitleBarDecorator *ptbdi, GNodeSide gns) {
  CTitleBarDecorator *ptbd = guiGetTypedImpl<CTitleBarDecorator>(ptbdi);
  if (CODEGUARD_FAILS(ptbd != nullptr)) return;
  // Kept even while bar mode overrides it, and back in force once that mode ends.
  ptbd->tbd_gns = gns;
  ptbd->ApplyPlacement(FALSE);
}

ITitleBarDecorator *guiCreateTitleBarDecorator(CGuiNode *pgnParent, IDENT idIdentifier) {
  return guiCreateNodeOfKind<ITitleBarDecorator>(pgnParent, Kind(), [&](ITitleBarDecorator *ptbdi, CGuiNode *pgn) {
    guiSetNodeIdentifier(pgn, idIdentifier);
    // Also gives the new strip its first placement, as SetSide applies one at once.
    ITitleBarDecorator::SetSide(ptbdi, GNS_TOP);
  });
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(TitleBarPreset, 1)
    MD_MEMBER(IDENT, tbp_idFont, 1, 0)
    MD_MEMBER(IDENT, tbp_idSize, 2, 0)
    MD_MEMBER(IDENT, tbp_idTextColor, 3, 0)
    MD_MEMBER(IDENT, tbp_idBackColor1, 4, 0)
    MD_MEMBER(IDENT, tbp_idBackColor2, 5, 0)
  MD_END_CLASS()
  MD_CLASS(ITitleBarDecorator, IBaseDecorator, 1)
  MD_END_CLASS()
  MD_CLASS(CTitleBarDecorator, CBaseDecorator, 1)
    MD_MEMBER(GNodeSide, tbd_gns, 1, 0)
    MD_MEMBER(IDENT, tbd_idActivationGroup, 2, 0)
    MD_MEMBER(TitleBarPreset, tbd_tbpActiveFloating, 3, 0)
    MD_MEMBER(TitleBarPreset, tbd_tbpInactiveFloating, 4, 0)
    MD_MEMBER(TitleBarPreset, tbd_tbpActiveDocked, 5, 0)
    MD_MEMBER(TitleBarPreset, tbd_tbpInactiveDocked, 6, 0)
    MD_MEMBER(TitleBarPreset, tbd_tbpDockedBar, 7, 0)
    MD_MEMBER(Handle<CGuiNode>, tbd_hasbiBar, 8, 0)
  MD_END_CLASS()
}
