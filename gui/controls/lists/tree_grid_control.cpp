/*
 * Lays out, paints and operates a tree whose nodes are rows with one cell per column. Layout walks
 * the open nodes and stores tops, bottoms and cell positions in them; painting, hit testing, range
 * selection and scrolling only read these numbers, so a change to nodes, cells or columns has to
 * go through InvalidateSize first. Columns come from the column bar as shares of the client width,
 * and BeginPass turns them into pixels for both layout and painting. Hooks with empty bodies leave
 * the content and the reactions to a derived tree. The free functions at the end check the
 * control's type and then forward to it.
 */
#include "gui/controls/lists/tree_grid_control.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/ident/ident_text.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/meta_pointer.h"
#include "core/modules/service.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/layout/column_bar.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/decorators/scroll_decorator.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/controls/meta/data_path.h"
#include "gui/core/input/command_router.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/drawing/text_measure.h"
#include "platform/gfx/draw_port.h"
#include "platform/window/keyboard_state.h"

namespace {
const char *const DESC = "Desc.TreeGridControl";
// Layout numbers: the expand icon's column, the indent of a level, the
// space before the text.
constexpr SLONG EXPAND_ICON_SPACE = 12;
// Added once per level: a node two levels below a root is indented by 24.
constexpr SLONG LEVEL_INDENT = 12;
constexpr SLONG TEXT_MARGIN = 4;
constexpr SLONG CELL_ICON_SIZE = 15;
// The icon's 15 plus a gap of 4.
constexpr SLONG CELL_ICON_TEXT_OFFSET = 19;

IDENT TreeGridType(void) { return Id("Control.TreeGrid"); }

// Registered without a creation step or class set-up of its own; the control adds its decorators
// and augments in OnInitialize.
void StartTreeControl(void) {
  guiRegisterObjectType(TreeGridType(), Id("Control.Base"), &guiNewControlImplementation<CTreeGridControl>,
                        &guiNewControlHandle<ITreeControl>, &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}

// "Event.ColumnsModified" of the column bar.
ULONG OnColumnsModified(void *pvTree, CGuiObject *) {
  // The pointer is cast back unchecked, which holds because OnInitialize subscribes with its own
  // this pointer.
  static_cast<CTreeGridControl *>(pvTree)->InvalidateSize();
  return 0;
}

// Compares the fixed values of the four sides with the box. A side without a value counts as not
// placed, so LayoutNode then places the control.
BOOL IsPlacedAt(CGuiNode *pgn, const Box2l &box) {
  const CGNodeRect &rc = pgn->gn_pgnp->gnp_rcRelative;
  if (rc.px0 == nullptr || rc.py0 == nullptr || rc.px1 == nullptr || rc.py1 == nullptr) return FALSE;
  return rc.px0->GetFixedValue() == box.x0 && rc.py0->GetFixedValue() == box.y0 && rc.px1->GetFixedValue() == box.x1 &&
         rc.py1->GetFixedValue() == box.y1;
}

SLONG ClientWidth(CGuiNode *pgn) {
  Box2l box;
  guiGetNodeClientBox(box, pgn);
  return box.x1 - box.x0;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcTreeControl, "TreeControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartTreeControl,
            nullptr)

CTreeGridControl::CTreeGridControl(void) {
  bc_ulControlFlags |= BCF_SYNC_ALLWAYS;
  tgc_idTreeGridDefaultFont = Id("Font.Default_Normal");
  tgc_idTreeGridTextColor = Id("TreeGrid.TextColor");
  tgc_idTreeGridSelectedTextColor = Id("TreeGrid.SelectedTextColor");
  tgc_idTreeGridBackColor = Id("TreeGrid.BackColor");
  tgc_idTreeGridSelectedBackColor = Id("TreeGrid.SelectedBackColor");
  tgc_idTreeGridFocusedBackColor = Id("TreeGrid.FocusedBackColor");
  tgc_idTreeGridFocusedAndSelectedBackColor = Id("TreeGrid.FocusedAndSelectedBackColor");
  tgc_idTreeGridBackColorNoInput = Id("TreeGrid.BackColorNoInput");
  tgc_idTreeGridSelectedBackColorNoInput = Id("TreeGrid.SelectedBackColorNoInput");
  tgc_idTreeGridFocusedBackColorNoInput = Id("TreeGrid.FocusedBackColorNoInput");
  tgc_idTreeGridFocusedAndSelectedBackColorNoInput = Id("TreeGrid.FocusedAndSelectedBackColorNoInput");
  tgc_idTreeGridGridColor = Id("TreeGrid.GridColor");
  tgc_idTreeGridSelectedGridColor = Id("TreeGrid.SelectedGridColor");
  tgc_idTreeGridFocusedGridColor = Id("TreeGrid.FocusedGridColor");
  tgc_idTreeGridFocusedAndSelectedGridColor = Id("TreeGrid.FocusedAndSelectedGridColor");
  tgc_idTreeGridGridColorNoInput = Id("TreeGrid.GridColorNoInput");
  tgc_idTreeGridSelectedGridColorNoInput = Id("TreeGrid.SelectedGridColorNoInput");
  tgc_idTreeGridFocusedGridColorNoInput = Id("TreeGrid.FocusedGridColorNoInput");
  tgc_idTreeGridFocusedAndSelectedGridColorNoInput = Id("TreeGrid.FocusedAndSelectedGridColorNoInput");
  tgc_atgccColumns.SetGrowStep(16);
  tgc_atgnSelection.SetGrowStep(16);
}

// Empties only the arrays; the nodes themselves are deleted earlier, in OnTerminate.
CTreeGridControl::~CTreeGridControl(void) {
  tgc_atgccColumns.Clear();
  tgc_atgnSelection.Clear();
}

// The selection is dropped while its nodes still exist, then the nodes are deleted, and the base
// class ends last.
BOOL CTreeGridControl::OnTerminate(void) {
  DeselectAll();
  DeleteAllNodes(TRUE);
  return CBaseControl::OnTerminate();
}

// OnInitializeTree comes last, so a derived tree finds the column bar, scrolling and command
// routing in place and can add its columns there.
void CTreeGridControl::OnInitialize(void) {
  CBaseControl::OnInitialize();
  guiCreateBorderDecorator(this, Id("Border.Thin_3D"), FALSE, IDENT());
  tgc_pcbColumnBar = guiCreateColumnBarDecorator(this, GNS_TOP, 16, IDENT());
  // The bar can be missing. Sizing and BeginPass then work with no columns, and functions that
  // need a column refuse through GuardedTree.
  if (tgc_pcbColumnBar != nullptr) {
    guiSubscribeEvent(guiGetNode(tgc_pcbColumnBar), Id("Event.ColumnsModified"), this, &OnColumnsModified, DESC);
  }
  guiCreateScrollDecorator(this, SB_ONDEMAND, SB_ONDEMAND, IDENT());
  IActivationAugment::AddGroup(guiAddActivationAugment(this), Id("ActivationGroup.FocusedControl"), TRUE);
  guiAddTabStopAugment(this);
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(this), guiGetGlobalCommandRouter(), 1000, FALSE,
                                   Id("CommandHandler.TreeGridControl"), TRUE);
  OnInitializeTree();
}

// Call after a change that moves rows or cells. The flag stays set until LayoutNodes has run.
void CTreeGridControl::InvalidateSize(void) {
  tgc_ulFlags |= TGF_INVALID_SIZE;
  guiInvalidateNodeLayout(this);
}

// The layout runs first because the height is read from its results. The width is the sum of the
// column shares times the client width: shares adding up to 1.25 in a client 400 wide give 500,
// more than is visible. Without a column bar the width is 0.
void CTreeGridControl::ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) {
  const SLONG slWidth = boxClient.x1 - boxClient.x0;
  LayoutNodes(slWidth);
  const FLOAT fTotal = tgc_pcbColumnBar != nullptr ? IColumnBar::GetTotalRatio(tgc_pcbColumnBar) : 0.0f;
  vOut.x = SLONG(fTotal * FLOAT(slWidth));
  vOut.y = 0;
  // The list ends in a tail link whose next pointer is null and which is no tree node, so the loop
  // stops before converting it; an empty list gives that link at once. The roots are enough here,
  // since a node's bottom includes its open descendants.
  for (CListNode *pln = tgc_lhRoots.First(); pln->ln_pNext != nullptr; pln = pln->ln_pNext) {
    const SLONG slBottom = guiTreeGridNodeOfLink(pln)->tgn_slBottom;
    if (slBottom > vOut.y) vOut.y = slBottom;
  }
}

// Reads the bottoms left by the last layout and runs none itself. Without roots, or before their
// first layout, the answer is -1 and not 0.
PIX CTreeGridControl::GetDesiredHeight(void) {
  SLONG slBottom = 0;
  for (CListNode *pln = tgc_lhRoots.First(); pln->ln_pNext != nullptr; pln = pln->ln_pNext) {
    if (guiTreeGridNodeOfLink(pln)->tgn_slBottom > slBottom) slBottom = guiTreeGridNodeOfLink(pln)->tgn_slBottom;
  }
  return slBottom == 0 ? -1 : slBottom;
}

void CTreeGridControl::GetStyleIdent(IDENT &idOut) { idOut = TreeGridType(); }

// Most keyboard commands need a focused node, so a tree that gains the input without one starts at
// its first root. The repaint is needed because row colours depend on whether the control has the
// input.
BOOL CTreeGridControl::OnActivate(void) {
  if (tgc_ptgnFocused == nullptr && !tgc_lhRoots.IsEmpty()) SetFocusedNode(GetFirstRootNode());
  Invalidate();
  return TRUE;
}

BOOL CTreeGridControl::OnDeactivate(void) {
  Invalidate();
  return TRUE;
}

void CTreeGridControl::OnInitializeTree(void) {}
void CTreeGridControl::BuildRootNodes(void) {}
void CTreeGridControl::BuildChildNodes(CTreeGridNode *) {}
void CTreeGridControl::OnNodeDeleted(CTreeGridNode *) {}
// FALSE means not handled and lets ExecuteNode open or close the node.
BOOL CTreeGridControl::OnNodeExecute(CTreeGridNode *, TreeGridNodeExecuteType) { return FALSE; }
void CTreeGridControl::OnNodeSelected(CTreeGridNode *) {}
void CTreeGridControl::OnNodeDeselected(CTreeGridNode *) {}
void CTreeGridControl::GetSelectedDataPaths(CStaticStackArray<CDataPath> &) {}

// Gathers what every node of one pass needs, so it is measured once and not per node. Shares of
// 0.25 and 0.5 at a width of 400 give left edges 0 and 100 and widths 100 and 200.
void CTreeGridControl::BeginPass(TreeGridPass &tgp, SLONG slClientWidth) {
  if (tgc_ulFlags & TGF_USE_EXPAND_ICON) tgp.tgp_vIconSize = guiGetIconSize(Id("Icon.Expand_Normal"));
  tgp.tgp_slFontHeight = guiGetTextHeight("Ag", tgc_idTreeGridDefaultFont);
  guiGetNodePhysicalOffset(tgp.tgp_vOffset, this);
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  tgp.tgp_vClientSize = {boxClient.x1 - boxClient.x0, boxClient.y1 - boxClient.y0};
  tgp.tgp_bInput = IsFocused();
  CColumnBar *pcb = guiGetTypedImpl<CColumnBar>(tgc_pcbColumnBar);
  // Without a bar the column arrays stay empty, which makes the cell count 0 in LayoutNode and
  // PaintNode. Values that do not depend on columns must be filled in above this line.
  if (pcb == nullptr) return;
  SLONG slLeft = 0;
  for (INDEX i = 0; i < pcb->cb_acbiItems.Count(); i++) {
    // Each width is cut to whole pixels before it is added up, so columns touch without gaps: two
    // halves of 101 are 50 wide each and start at 0 and 50.
    const SLONG slWidth = SLONG(pcb->cb_acbiItems[i].cbi_fSizeRatio * FLOAT(slClientWidth));
    tgp.tgp_aslLeft.Push(slLeft);
    tgp.tgp_aslWidth.Push(slWidth);
    slLeft += slWidth;
  }
}

// Stacks the roots: each one starts at the bottom the previous one returned, below its open
// descendants.
void CTreeGridControl::LayoutNodes(SLONG slClientWidth) {
  TreeGridPass tgp;
  BeginPass(tgp, slClientWidth);
  SLONG slY = 0;
  for (CListNode *pln = tgc_lhRoots.First(); pln->ln_pNext != nullptr; pln = pln->ln_pNext) {
    slY = LayoutNode(tgp, guiTreeGridNodeOfLink(pln), 0, slY);
  }
  tgc_ulFlags &= ~ULONG(TGF_INVALID_SIZE);
}

// Places a node and its open subtree and returns the y where the next node starts. With rows 16
// high, an open A at 0 with children A1 and A2 puts them at 16 and 32; A's bottom becomes 48, and
// the next root starts there.
SLONG CTreeGridControl::LayoutNode(const TreeGridPass &tgp, CTreeGridNode *ptgn, SLONG slIndent, SLONG slY) {
  const BOOL bIcons = (tgc_ulFlags & TGF_USE_EXPAND_ICON) != 0;
  const SLONG slE = bIcons ? EXPAND_ICON_SPACE : 0;
  const SLONG slH = ptgn->tgn_slHeight;
  // Centres the icon in its 12-wide column: an icon 8 wide sits at x 6 on a root and at 18 one
  // level down.
  ptgn->tgn_slExpandIconX = (slE - tgp.tgp_vIconSize.x) / 2 + slIndent + TEXT_MARGIN;
  ptgn->tgn_slTop = slY;
  ptgn->tgn_slExpandIconY = slY + (slH - tgp.tgp_vIconSize.y) / 2;
  // Cells missing on a node made before its column count as empty.
  const INDEX ctCells = std::min(ptgn->tgc_atgvValues.Count(), tgp.tgp_aslLeft.Count());
  for (INDEX i = 0; i < ctCells; i++) {
    ITreeGridValue *ptgv = ptgn->tgc_atgvValues[i].tgv_ptgvValue;
    if (ptgv == nullptr) continue;
    // Only the first column is indented and leaves room for the expand icon. One level down with
    // icons on, its content starts at 0 + 12 + 4 + 12 + 4 = 32, and without icons at 16; other
    // columns start 4 after their left edge.
    const SLONG slX = i == 0 ? tgp.tgp_aslLeft[0] + slIndent + TEXT_MARGIN + slE + (bIcons ? TEXT_MARGIN : 0)
                             : tgp.tgp_aslLeft[i] + TEXT_MARGIN;
    ptgv->tgv_slPosX = slX;
    ptgv->tgv_slPosY = slY;
    CBaseControl *pbcHosted = nullptr;
    switch (ptgv->tgv_tgvtValueType) {
      case TGVT_TEXT: {
        CTreeGridTextValue *ptgtv = static_cast<CTreeGridTextValue *>(ptgv);
        ptgtv->tgtv_slPositionX = slX;
        if (ptgtv->tgtv_idIcon != IDENT()) {
          ptgtv->tgtv_slIconX = slX;
          // Centred in the row: a height of 21 puts the icon 3 below the top.
          ptgtv->tgtv_slIconY = slY + (slH - CELL_ICON_SIZE) / 2;
          ptgtv->tgtv_slPositionX = slX + CELL_ICON_TEXT_OFFSET;
        }
        ptgtv->tgtv_slPositionY = slY + (slH - tgp.tgp_slFontHeight) / 2;
        break;
      }
      case TGVT_CONTROL: pbcHosted = static_cast<CTreeGridControlValue *>(ptgv)->tgcv_pbcControl; break;
      case TGVT_CHECK: pbcHosted = static_cast<CTreeGridCheckValue *>(ptgv)->tgcv_pbcCheck; break;
      case TGVT_NONE: break;
    }
    // A hosted control can end before its node does; it must not be placed any more.
    if (pbcHosted != nullptr && !guiIsNodeTerminated(pbcHosted)) {
      // Runs from the content's start to the column's right edge: a second column at 100, 80 wide,
      // gives its control x 104 to 180.
      const Box2l boxCell = {slX, slY, tgp.tgp_aslLeft[i] + tgp.tgp_aslWidth[i], slY + slH};
      // Placing queues a layout: only a moved control is placed again.
      if (!IsPlacedAt(pbcHosted, boxCell)) {
        guiApplyNodePlacement(pbcHosted, CGNodeRect::FromFixed(boxCell.x0, boxCell.y0, boxCell.x1, boxCell.y1));
      }
    }
  }
  SLONG slBottom = slY + slH;
  // Children of a closed node are not visited and keep positions from an earlier layout, so
  // painting and hit testing must not descend into closed nodes.
  if (ptgn->IsExpanded()) {
    for (CListNode *pln = ptgn->tgn_lhChildren.First(); pln->ln_pNext != nullptr; pln = pln->ln_pNext) {
      slBottom = LayoutNode(tgp, guiTreeGridNodeOfLink(pln), slIndent + LEVEL_INDENT, slBottom);
    }
  }
  // Covers the whole open subtree, not just the node's own row; the skip test in PaintNode and the
  // search in HitTestIn depend on that.
  ptgn->tgn_slBottom = slBottom;
  return slBottom;
}

BOOL CTreeGridControl::PaintContent(CDrawPort *pdp) {
  if (tgc_idTreeGridBackColor != IDENT()) guiFillBox(pdp, tgc_idTreeGridBackColor, nullptr);
  TreeGridPass tgp;
  // Uses the client width again, as layout did, so the cell areas painted agree with the stored
  // cell positions.
  BeginPass(tgp, ClientWidth(this));
  if (tgc_ulFlags & TGF_SHOWGRID) {
    SLONG slX = 0;
    for (INDEX i = 0; i < tgp.tgp_aslWidth.Count(); i++) {
      // A line stands at the right edge of each column: widths 100 and 200 give lines at 100 and
      // 300.
      slX += tgp.tgp_aslWidth[i];
      guiDrawLine(pdp, slX, 0, slX, pdp->GetHeight(), tgc_idTreeGridGridColor);
    }
  }
  for (CListNode *pln = tgc_lhRoots.First(); pln->ln_pNext != nullptr; pln = pln->ln_pNext) {
    PaintNode(tgp, pdp, guiTreeGridNodeOfLink(pln));
  }
  return TRUE;
}

void CTreeGridControl::PaintNode(const TreeGridPass &tgp, CDrawPort *pdp, CTreeGridNode *ptgn) {
  const SLONG slTop = ptgn->tgn_slTop;
  const SLONG slH = ptgn->tgn_slHeight;
  // Compares with the bottom of the subtree, so a node scrolled out above still leads to its
  // visible children. With an offset of 100 and a client height of 200, a node from 0 to 90 is
  // skipped, one from 0 to 150 is entered, and one starting at 320 is skipped.
  if (slTop > tgp.tgp_vOffset.y + tgp.tgp_vClientSize.y || ptgn->tgn_slBottom < tgp.tgp_vOffset.y) return;
  const BOOL bSelected = (ptgn->tgn_ulFlags & TGNF_SELECTED) != 0;
  const BOOL bFocused = tgc_ptgnFocused == ptgn;
  const BOOL bInput = tgp.tgp_bInput;
  // Stays empty for a row that is neither selected nor focused, which then shows the control's
  // background.
  IDENT idRow;
  if (bSelected && bFocused) {
    idRow = bInput ? tgc_idTreeGridFocusedAndSelectedBackColor : tgc_idTreeGridFocusedAndSelectedBackColorNoInput;
  } else if (bSelected) {
    idRow = bInput ? tgc_idTreeGridSelectedBackColor : tgc_idTreeGridSelectedBackColorNoInput;
  } else if (bFocused) {
    idRow = bInput ? tgc_idTreeGridFocusedBackColor : tgc_idTreeGridFocusedBackColorNoInput;
  }
  const SLONG slPortW = pdp->GetWidth();
  if (idRow != IDENT()) {
    const Box2l boxRow = {0, slTop, slPortW, slTop + slH};
    guiFillBox(pdp, idRow, &boxRow);
    // The fill has just covered the line that the row above drew along its bottom at this same y,
    // so it is drawn again.
    guiDrawLine(pdp, 0, slTop, slPortW, slTop, tgc_idTreeGridGridColor);
  }
  if ((tgc_ulFlags & TGF_USE_EXPAND_ICON) && ptgn->HasChildrenOrIsExpandable()) {
    const char *strIcon = ptgn->IsExpanded() ? (bSelected ? "Icon.Colapse_Selected" : "Icon.Colapse_Normal")
                                             : (bSelected ? "Icon.Expand_Selected" : "Icon.Expand_Normal");
    guiDrawIcon(pdp, ptgn->tgn_slExpandIconX, ptgn->tgn_slExpandIconY, Id(strIcon));
  }
  const INDEX ctCells = std::min(ptgn->tgc_atgvValues.Count(), tgp.tgp_aslLeft.Count());
  for (INDEX i = 0; i < ctCells; i++) {
    const ITreeGridValue *ptgv = ptgn->tgc_atgvValues[i].tgv_ptgvValue;
    // Control and check cells hold controls of their own, which LayoutNode places; only text cells
    // are drawn here.
    if (ptgv == nullptr || ptgv->tgv_tgvtValueType != TGVT_TEXT) continue;
    const CTreeGridTextValue *ptgtv = static_cast<const CTreeGridTextValue *>(ptgv);
    const SLONG slLeft = tgp.tgp_aslLeft[i];
    CDrawPort dpCell;
    // The port covers just this cell, so the stored positions are made relative to its corner:
    // text at x 123 in a column starting at 100 is drawn at 23.
    dpCell.InitSubPort(*pdp, slLeft, slTop, slLeft + tgp.tgp_aslWidth[i], slTop + slH);
    if (ptgtv->tgtv_idIcon != IDENT()) {
      guiDrawIcon(&dpCell, ptgtv->tgtv_slIconX - slLeft, ptgtv->tgtv_slIconY - slTop, ptgtv->tgtv_idIcon);
    }
    guiDrawText(&dpCell, ptgtv->tgtv_slPositionX - slLeft, ptgtv->tgtv_slPositionY - slTop, tgc_idTreeGridDefaultFont,
                ptgtv->tgtv_strText.Text(), bSelected ? tgc_idTreeGridSelectedTextColor : tgc_idTreeGridTextColor,
                TRUE);
  }
  guiDrawLine(pdp, 0, slTop + slH, slPortW, slTop + slH, tgc_idTreeGridGridColor);
  if (!ptgn->IsExpanded()) return;
  for (CListNode *pln = ptgn->tgn_lhChildren.First(); pln->ln_pNext != nullptr; pln = pln->ln_pNext) {
    PaintNode(tgp, pdp, guiTreeGridNodeOfLink(pln));
  }
}

// Looks for the deepest open node at the height. A node's range includes its open subtree, so the
// children are asked first and the node itself is the answer when the point is in its own row. The
// bottom is exclusive, so a y on the border of two rows belongs to the lower one; below the last
// row the answer is null.
CTreeGridNode *CTreeGridControl::HitTestIn(CListHead &lh, SLONG slY) {
  for (CListNode *pln = lh.First(); pln->ln_pNext != nullptr; pln = pln->ln_pNext) {
    CTreeGridNode *ptgn = guiTreeGridNodeOfLink(pln);
    if (slY < ptgn->tgn_slTop || slY >= ptgn->tgn_slBottom) continue;
    if (ptgn->IsExpanded()) {
      CTreeGridNode *ptgnChild = HitTestIn(ptgn->tgn_lhChildren, slY);
      if (ptgnChild != nullptr) return ptgnChild;
    }
    return ptgn;
  }
  return nullptr;
}

CTreeGridNode *CTreeGridControl::HitTestNode(const Vector2l &vPosition) { return HitTestIn(tgc_lhRoots, vPosition.y); }

// Only left presses do anything; the other consumed events are swallowed. A press is tested
// against the expand icon first, then as a double click, and last as a selection change that also
// moves the focus.
BOOL CTreeGridControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  const ULONG ulModifiers = wndGetModifierState();
  const BOOL bCtrl = (ulModifiers & WND_MOD_CONTROL) != 0;
  const BOOL bShift = (ulModifiers & WND_MOD_SHIFT) != 0;
  // The wheel, data drags passing over and info-tip requests go on to the
  // parents and decorators.
  if (!guiIsConsumedMouseEvent(met)) return FALSE;
  switch (met) {
    case MET_LMOUSE_DOWN:
    case MET_LMOUSE_DOWN2X: break;
    case MET_MOUSEWHEELUP:
    case MET_MOUSEWHEELDOWN:
    case MET_MOUSE_MOVE:
    case MET_MOUSE_PROBE:
    case MET_LMOUSE_UP:
    case MET_RMOUSE_UP:
    case MET_RMOUSE_DOWN:
    case MET_RMOUSE_DOWN2X:
    case MET_MMOUSE_UP:
    case MET_MMOUSE_DOWN:
    case MET_MMOUSE_DOWN2X: return TRUE;
  }
  CTreeGridNode *ptgn = HitTestNode(vClientPoint);
  // Tested before the double click, so a quick second press on the icon acts on the icon again and
  // does not execute the row. With the icon at x 6, the points 7 to 17 count.
  if ((tgc_ulFlags & TGF_USE_EXPAND_ICON) && ptgn != nullptr && ptgn->tgn_slExpandIconX < vClientPoint.x &&
      vClientPoint.x < ptgn->tgn_slExpandIconX + EXPAND_ICON_SPACE) {
    if (bCtrl) {
      ExpandSubtree(ptgn, ptgn->IsExpanded());
    } else {
      ExecuteNode(ptgn, TGNET_EXPAND_ICON);
    }
    return TRUE;
  }
  if (met == MET_LMOUSE_DOWN2X) {
    if (ptgn != nullptr) ExecuteNode(ptgn, TGNET_DOUBLE_CLICK);
    return TRUE;
  }
  if (ptgn == nullptr) return TRUE;
  if (!(tgc_ulFlags & TGF_NO_MULTISELECT)) {
    if (bShift && tgc_ptgnFocused != nullptr) {
      // The range runs between the focused and the pressed row in either order: focus at 64 and a
      // press at 16 with rows 16 high give 16 to 80. What was selected before stays selected.
      const SLONG slTop = std::min(ptgn->tgn_slTop, tgc_ptgnFocused->tgn_slTop);
      const SLONG slBottom = std::max(ptgn->tgn_slTop + ptgn->tgn_slHeight,
                                      tgc_ptgnFocused->tgn_slTop + tgc_ptgnFocused->tgn_slHeight);
      SelectRange(slTop, slBottom);
      SetFocusedNode(ptgn);
      return TRUE;
    }
    if (!bCtrl) {
      // A plain press empties the selection without adding the pressed node, which is only focused
      // further down.
      DeselectAll();
    } else if (tgc_atgnSelection.Count() > 0) {
      if (IsNodeSelected(ptgn)) {
        DeselectNode(ptgn);
      } else {
        SelectNode(ptgn);
      }
    } else {
      // After a plain press the focused node is not in the selection, so the first control press
      // takes it in along with the pressed one. The test on the next line covers pressing the
      // focused node itself.
      if (tgc_ptgnFocused != nullptr) SelectNode(tgc_ptgnFocused);
      if (!IsNodeSelected(ptgn)) SelectNode(ptgn);
    }
  }
  // Has to follow the selection changes, since the shift and control cases start from the node
  // focused before the press.
  SetFocusedNode(ptgn);
  ScrollNodeIntoView(ptgn);
  Invalidate();
  return TRUE;
}

// Takes rows lying wholly inside the range and measures them by their own height, so an open
// parent counts by its row and not by its subtree. Nodes already selected are skipped.
void CTreeGridControl::SelectRange(SLONG slTop, SLONG slBottom) {
  WalkForward([&](CTreeGridNode *ptgn) -> INDEX {
    if (ptgn->tgn_slTop >= slTop && ptgn->tgn_slTop + ptgn->tgn_slHeight <= slBottom && !IsNodeSelected(ptgn)) {
      SelectNode(ptgn);
    }
    return 1;
  });
}

// Scrolls no further than needed. With an offset of 100 and a client height of 200, a row from 320
// to 336 moves the offset to 136, a row at 40 moves it to 40, and a row in view leaves it. For a
// row taller than the client the second test decides and shows its bottom.
void CTreeGridControl::ScrollNodeIntoView(CTreeGridNode *ptgn) {
  if (ptgn == nullptr) return;
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, this);
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  const SLONG slClientH = boxClient.y1 - boxClient.y0;
  if (ptgn->tgn_slTop < vOffset.y) vOffset.y = ptgn->tgn_slTop;
  if (ptgn->tgn_slTop + ptgn->tgn_slHeight > vOffset.y + slClientH) {
    vOffset.y = ptgn->tgn_slTop + ptgn->tgn_slHeight - slClientH;
  }
  guiSetNodePhysicalOffset(this, vOffset);
}

// Asks the hook, then fires the event for the type, and opens or closes the node only if neither
// handled it. The event is fired even when the hook did handle it. FALSE comes back for a null
// node or for an unhandled one with nothing to open.
BOOL CTreeGridControl::ExecuteNode(CTreeGridNode *ptgn, TreeGridNodeExecuteType tgnet) {
  if (CODEGUARD_FAILS(ptgn != nullptr)) return FALSE;
  BOOL bHandled = OnNodeExecute(ptgn, tgnet);
  const char *strEvent = nullptr;
  switch (tgnet) {
    case TGNET_EXPAND_ICON: strEvent = "Node execute by expand icon"; break;
    case TGNET_DOUBLE_CLICK: strEvent = "Node execute by double click"; break;
    case TGNET_KEYBOARD: break;
  }
  // The node travels to the event's handlers as an argument. Push and pop run whether or not an
  // event is fired, which keeps them paired.
  guiPushArguments();
  guiPushArgumentPointer(CMetaPointer(mdGetType<CTreeGridNode>(), ptgn));
  if (strEvent != nullptr) bHandled |= BOOL(guiFireEvent(this, Id(strEvent)) != 0);
  guiPopArguments();
  if (bHandled) return TRUE;
  if (!ptgn->HasChildrenOrIsExpandable()) return FALSE;
  if (ptgn->IsExpanded()) {
    CollapseNode(ptgn);
  } else {
    ExpandNode(ptgn);
  }
  return TRUE;
}

// The order matters: the restore data is collected while the old nodes exist and applied once the
// new ones are built.
void CTreeGridControl::RefreshTree(void) {
  CTreeGridRestoreData *ptgrd = CollectRestoreData();
  DeleteAllNodes(FALSE);
  // Set before building, so BuildRootNodes does not run with the focus on a deleted node.
  SetFocusedNode(GetFirstRootNode());
  BuildRootNodes();
  if (tgc_ulFlags & TGF_ROOT_EXPAND) {
    for (CListNode *pln = tgc_lhRoots.First(); pln->ln_pNext != nullptr;) {
      CTreeGridNode *ptgn = guiTreeGridNodeOfLink(pln);
      // The next link is read before ExpandNode runs, so the loop does not depend on the link
      // after that call.
      pln = pln->ln_pNext;
      if (ptgn->tgn_ulFlags & TGNF_AUTOEXPAND) ExpandNode(ptgn);
    }
  }
  // Only a default for after the rebuild; it stands before ApplyRestoreData so that it cannot
  // override what that restores.
  SetFocusedNode(GetFirstRootNode());
  ApplyRestoreData(ptgrd);
  InvalidateSize();
}

// Deletes the nodes without building new ones, unlike RefreshTree.
void CTreeGridControl::ClearTree(void) {
  DeleteAllNodes(TRUE);
  InvalidateSize();
}

// Gives null for another type without a report of its own; the callers' guards make the report.
CTreeGridControl *guiAsTreeGrid(CGuiNode *pgn) {
  return guiIsObjectOfType(pgn, mdGetType<CTreeGridControl>()) ? static_cast<CTreeGridControl *>(pgn) : nullptr;
}

CGuiNode *guiNewTreeGridControl(void) { return guiNewControlPair<CTreeGridControl, ITreeControl>(TreeGridType()); }

namespace {
// The tree grid and the column of the identifier, for the guarded
// functions; null or -1 after a report.
CTreeGridControl *GuardedTree(CBaseControl *pbc) {
  CTreeGridControl *ptgc = guiAsTreeGrid(pbc);
  // The bar is required as well, because ColumnOf hands it on to find the column.
  if (ptgc == nullptr || ptgc->tgc_pcbColumnBar == nullptr) return nullptr;
  return ptgc;
}

INDEX ColumnOf(CTreeGridControl *ptgc, IDENT idColumn) { return IColumnBar::FindItem(ptgc->tgc_pcbColumnBar, idColumn); }
}  // namespace

CTreeGridNode *guiAddTreeGridNode(CBaseControl *pbc, CTreeGridNode *ptgnParent, BOOL bExpandable, BOOL bAutoExpand,
                                  BOOL bResident, IDENT idUserData) {
  CTreeGridControl *ptgc = guiAsTreeGrid(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return nullptr;
  return ptgc->AddNode(ptgnParent, bExpandable, bAutoExpand, bResident, idUserData);
}

void guiAddTreeGridColumn(CBaseControl *pbc, const char *strCaption, IDENT idIcon, FLOAT fRatio, IDENT idIdentifier) {
  CTreeGridControl *ptgc = GuardedTree(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return;
  const char *strText = strCaption != nullptr ? strCaption : "";
  // A column without an identifier is known by its caption: one added as "Name" is addressed later
  // with the identifier made from "Name".
  if (idIdentifier == IDENT()) idIdentifier = IDENT::FromText(strText);
  IColumnBar::AddItem(ptgc->tgc_pcbColumnBar, strText, idIcon, fRatio, idIdentifier);
}

void guiSetTreeGridNodeText(CBaseControl *pbc, CTreeGridNode *ptgn, IDENT idColumn, const char *strText) {
  CTreeGridControl *ptgc = GuardedTree(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr && ptgn != nullptr)) return;
  const INDEX iColumn = ColumnOf(ptgc, idColumn);
  if (CODEGUARD_FAILS(iColumn >= 0)) return;
  ptgn->SetText(iColumn, strText, IDENT());
  // The new text gets its place in the cell only from the next layout.
  ptgc->InvalidateSize();
}

// Failures give an empty text too, so a caller cannot tell them from an empty cell.
CString guiGetTreeGridNodeText(CBaseControl *pbc, CTreeGridNode *ptgn, IDENT idColumn) {
  CTreeGridControl *ptgc = GuardedTree(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr && ptgn != nullptr)) return "";
  const INDEX iColumn = ColumnOf(ptgc, idColumn);
  if (CODEGUARD_FAILS(iColumn >= 0)) return "";
  return ptgn->GetText(iColumn);
}

CBaseControl *guiSetTreeGridNodeControl(CBaseControl *pbc, CTreeGridNode *ptgn, IDENT idColumn, IDENT idStyle) {
  CTreeGridControl *ptgc = GuardedTree(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr && ptgn != nullptr)) return nullptr;
  const INDEX iColumn = ColumnOf(ptgc, idColumn);
  if (CODEGUARD_FAILS(iColumn >= 0)) return nullptr;
  CBaseControl *pbcHosted = ptgn->SetControl(ptgc, iColumn, idStyle);
  // LayoutNode is what places the hosted control in its cell, so a layout has to follow.
  ptgc->InvalidateSize();
  return pbcHosted;
}

// The user data is the node's identifier: this writes the same field that guiGetTreeGridNodeData
// and guiGetTreeGridNodeIdentifier read. The control argument is not used.
void guiSetTreeGridNodeData(CBaseControl *, CTreeGridNode *ptgn, IDENT idUserData) {
  if (CODEGUARD_FAILS(ptgn != nullptr)) return;
  ptgn->tgn_idIdentifier = idUserData;
}

IDENT guiGetTreeGridNodeData(CBaseControl *, CTreeGridNode *ptgn) {
  if (CODEGUARD_FAILS(ptgn != nullptr)) return IDENT();
  return ptgn->tgn_idIdentifier;
}

void guiSelectTreeGridNode(CBaseControl *pbc, CTreeGridNode *ptgn) {
  CTreeGridControl *ptgc = guiAsTreeGrid(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return;
  ptgc->SelectNode(ptgn);
}

void guiDeselectTreeGridNode(CBaseControl *pbc, CTreeGridNode *ptgn) {
  CTreeGridControl *ptgc = guiAsTreeGrid(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return;
  ptgc->DeselectNode(ptgn);
}

BOOL guiIsTreeGridNodeSelected(CBaseControl *pbc, CTreeGridNode *ptgn) {
  CTreeGridControl *ptgc = guiAsTreeGrid(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return FALSE;
  return ptgc->IsNodeSelected(ptgn);
}

void guiSetTreeGridFocus(CBaseControl *pbc, CTreeGridNode *ptgn) {
  CTreeGridControl *ptgc = guiAsTreeGrid(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return;
  ptgc->SetFocusedNode(ptgn);
}

CTreeGridNode *guiGetTreeGridFocus(CBaseControl *pbc) {
  CTreeGridControl *ptgc = guiAsTreeGrid(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return nullptr;
  return ptgc->tgc_ptgnFocused;
}

// When the control is not a tree grid, the output array stays as it was passed in.
void guiGetTreeGridSelection(CBaseControl *pbc, CStaticStackArray<CTreeGridNode *> &aptgnOut) {
  CTreeGridControl *ptgc = guiAsTreeGrid(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return;
  ptgc->GetSelectedNodes(aptgnOut);
}

void guiGetTreeGridChildren(CBaseControl *pbc, CTreeGridNode *ptgn, CStaticStackArray<CTreeGridNode *> &aptgnOut) {
  CTreeGridControl *ptgc = guiAsTreeGrid(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return;
  ptgc->CollectChildren(ptgn, aptgnOut);
}

CTreeGridNode *guiGetTreeGridPrevSibling(CBaseControl *pbc, CTreeGridNode *ptgn) {
  CTreeGridControl *ptgc = guiAsTreeGrid(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return nullptr;
  return ptgc->GetPrevSibling(ptgn);
}

CTreeGridNode *guiGetTreeGridNextSibling(CBaseControl *pbc, CTreeGridNode *ptgn) {
  CTreeGridControl *ptgc = guiAsTreeGrid(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return nullptr;
  return ptgc->GetNextSibling(ptgn);
}

// Works without a column bar, while guiClearTreeGrid below refuses a tree that has none.
void guiRefreshTreeGrid(CBaseControl *pbc) {
  CTreeGridControl *ptgc = guiAsTreeGrid(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return;
  ptgc->RefreshTree();
}

void guiClearTreeGrid(CBaseControl *pbc) {
  CTreeGridControl *ptgc = GuardedTree(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return;
  ptgc->ClearTree();
}

IDENT guiGetTreeGridNodeIdentifier(CTreeGridNode *ptgn) {
  if (CODEGUARD_FAILS(ptgn != nullptr)) return IDENT();
  // A node that belongs to no tree gives the empty identifier without a report, unlike a null
  // node.
  if (ptgn->tgn_ptgcOwner == nullptr) return IDENT();
  return ptgn->tgn_idIdentifier;
}

void guiRestoreTreeGridColumns(CBaseControl *pbc) {
  CTreeGridControl *ptgc = GuardedTree(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return;
  IColumnBar::LoadRatios(ptgc->tgc_pcbColumnBar);
}

// The base hook adds nothing, so paths come only from a tree that overrides GetSelectedDataPaths.
void guiGetTreeGridSelectedPaths(CBaseControl *pbc, CStaticStackArray<CDataPath> &adpOut) {
  CTreeGridControl *ptgc = guiAsTreeGrid(pbc);
  if (CODEGUARD_FAILS(ptgc != nullptr)) return;
  ptgc->GetSelectedDataPaths(adpOut);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(TreeGridFlags, 1)
    MD_VALUE(TGF_SHOWGRID, "Show grid")
    MD_VALUE(TGF_ROOT_EXPAND, "Auto expand root nodes")
    MD_VALUE(TGF_USE_EXPAND_ICON, "Show expand icon")
    MD_VALUE(TGF_AUTO_EXPAND, "Auto expand nodes")
    MD_VALUE(TGF_INVALID_SIZE, "Tree has Invalid size")
    MD_VALUE(TGF_REGISTERED_SIZES, "Tree uses shared column sizes")
    MD_VALUE(TGF_NO_MULTISELECT, "No multiselect")
    MD_VALUE(TGF_RESTORE_AFTER_BUILD, "Restore data after tree refreshing")
  MD_END_ENUM()
  MD_CLASS(ITreeControl, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CTreeGridControl, CBaseControl, 1)
    MD_MEMBER(ULONG, tgc_ulFlags, 1, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridDefaultFont, 2, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridTextColor, 3, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridSelectedTextColor, 4, 0)
    MD_MEMBER(CString, tgc_strLastSearch, 5, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridBackColor, 6, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridSelectedBackColor, 7, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridFocusedBackColor, 8, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridFocusedAndSelectedBackColor, 9, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridBackColorNoInput, 10, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridSelectedBackColorNoInput, 11, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridFocusedBackColorNoInput, 12, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridFocusedAndSelectedBackColorNoInput, 13, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridGridColor, 14, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridSelectedGridColor, 15, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridFocusedGridColor, 16, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridFocusedAndSelectedGridColor, 17, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridGridColorNoInput, 18, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridSelectedGridColorNoInput, 19, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridFocusedGridColorNoInput, 20, 0)
    MD_MEMBER(IDENT, tgc_idTreeGridFocusedAndSelectedGridColorNoInput, 21, 0)
    MD_MEMBER(CStaticStackArray<TreeGridControlColumn>, tgc_atgccColumns, 22, SMF_DONTSAVE)
    MD_MEMBER(CTreeGridNode *, tgc_ptgnFocused, 23, SMF_DONTSAVE)
  MD_END_CLASS()
}
