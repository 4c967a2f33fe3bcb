/*
 * Lays out, paints, sorts and hides the items of a list whose cells are objects supplied by its
 * owner. Layout starts in ComputeLogicalSize, which asks each shown item for its size; the item in
 * turn places its sub-items, and the boxes stored on the way are what painting and mouse hit tests
 * read later. Sorting goes from the list to the item and on to the sub-item of the key column.
 * Shown and hidden items sit in two owned arrays, and hiding moves an item between them without
 * deleting it. The focus is an index into the shown array, so code that reorders that array has to
 * carry the focus along.
 */
#include "gui/controls/lists/list_control.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/text/compare.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/augments/activation/keyboard_focus_augment.h"
#include "gui/augments/decorators/scroll_decorator.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/input/command_router.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/window/keyboard_state.h"

namespace {
constexpr PIX HEADER_HEIGHT = 18;
constexpr COLOR COL_CELL_BORDER = 0xFFDFDFDF;
constexpr COLOR COL_FOCUS_INPUT = 0xFFFF0000;
constexpr COLOR COL_FOCUS_SELECTED = 0xFFFFBFBF;
constexpr COLOR COL_FOCUS_PLAIN = 0xFFBFBFBF;
// The two overlay colours carry no alpha of their own: PaintContent passes them through WithAlpha,
// which fills the top byte, with a different alpha for the outer and the inner frame.
constexpr COLOR COL_OVERLAY_INPUT = 0x0000FF;
constexpr COLOR COL_OVERLAY_PLAIN = 0xBFBFFF;

struct ListIdents {
  IDENT li_idType = IDENT::FromText("Control.List");
  IDENT li_idScrollBar = IDENT::FromText("Ident.ListControlScrollBar");
  IDENT li_idFocusGroup = IDENT::FromText("ActivationGroup.FocusedControl");
  IDENT li_idHandler = IDENT::FromText("CommandHandler.ListControl");
  IDENT li_idSelectionChanged = IDENT::FromText("Selection changed");
  IDENT li_idExecuteEvent = IDENT::FromText("Execute event");
};
// The identifiers are made from their texts once, on the first call, and shared by every list
// afterwards.
const ListIdents &Idents(void) {
  static const ListIdents li;
  return li;
}

// Null while the sub-item has no item, or its item has not been added to a list yet.
CListControl *OwnerList(CListControlSubItem *plcsi) {
  CListControlItem *plci = plcsi->lcsi_plciOwner;
  return plci != nullptr ? plci->lci_plcOwner : nullptr;
}

// A header button of the list was pressed.
ULONG OnHeaderExecute(void *pv, CGuiObject *pgo) {
  // The cast relies on RebuildColumnHeaders subscribing with the list itself as the event's user
  // pointer. The button's node identifier is the column's name, which is how the click finds its
  // column again.
  CListControl *plc = static_cast<CListControl *>(pv);
  if (CODEGUARD_FAILS(plc != nullptr && guiIsObjectOfType(pgo, mdGetType<CGuiNode>()))) return 0;
  return plc->OnHeaderClicked(guiGetNodeIdentifier(static_cast<CGuiNode *>(pgo)));
}

// The arrays hold plain pointers, so clearing one frees no item; each object has to be deleted
// first.
void DeleteItems(CStaticStackArray<CListControlItem *> &aplci) {
  for (INDEX i = 0; i < aplci.Count(); i++) memDeleteObject(aplci[i]);
  aplci.Clear();
}

// The colour with the alpha replaced.
COLOR WithAlpha(COLOR col, ULONG ulAlpha) { return (col & 0x00FFFFFFu) | (ulAlpha << 24); }

// Callers pass coordinates ending in .5 so that the one pixel line runs through pixel centres. The
// z extent is zero because the box is drawn flat.
void Outline(FLOAT fX0, FLOAT fY0, FLOAT fX1, FLOAT fY1, COLOR col) {
  gfuDrawRect(Box3f{fX0, fY0, 0.0f, fX1, fY1, 0.0f}, col, GFU_SOLID);
}
}  // namespace

// ---- sub-items

CListControlSubItem::~CListControlSubItem(void) {}
PIX CListControlSubItem::GetHeight(void) { return 0; }
PIX CListControlSubItem::GetWidth(void) { return 0; }
BOOL CListControlSubItem::Paint(CDrawPort *) { return TRUE; }
INDEX CListControlSubItem::Compare(CListControlSubItem *, BOOL) { return 0; }

// Turns a press with modifier keys into a hiding rule for HideItemsByColumn. Control+Alt hides the
// items that differ from the clicked one (left, 4) or equal it (right, 3). With Shift added it
// hides those before it (left, 2) or after it (right, 1). Alt+Shift hides the unselected (left, 6)
// or the selected items (right, 5). Other combinations, Control or Shift alone among them, return
// FALSE so that the press stays unhandled here.
BOOL CListControlSubItem::HandleMouse(MouseEventType met, const Vector2l &) {
  if (met != MET_LMOUSE_DOWN && met != MET_RMOUSE_DOWN) return FALSE;
  const BOOL bLeft = met == MET_LMOUSE_DOWN;
  INDEX iRule = 0;
  switch (guiGetModifierKeys() & (WND_MOD_CONTROL | WND_MOD_ALT | WND_MOD_SHIFT)) {
    case WND_MOD_CONTROL | WND_MOD_ALT: iRule = bLeft ? 4 : 3; break;
    case WND_MOD_CONTROL | WND_MOD_ALT | WND_MOD_SHIFT: iRule = bLeft ? 2 : 1; break;
    case WND_MOD_ALT | WND_MOD_SHIFT: iRule = bLeft ? 6 : 5; break;
    default: return FALSE;
  }
  CListControl *plc = OwnerList(this);
  if (CODEGUARD_FAILS(plc != nullptr)) return FALSE;
  plc->HideItemsByColumn(lcsi_iColumn, this, iRule);
  // The clicked item may itself be hidden by now, but hiding keeps the object alive, so returning
  // into this sub-item is valid.
  return TRUE;
}

BOOL CListControlSubItem::HandleMouseEntry(MouseEventType met, const Vector2l &vPoint) {
  return HandleMouse(met, vPoint);
}

Vector2l CListControlSubItem::GetSize(void) {
  return {lcsi_boxBox.x1 - lcsi_boxBox.x0, lcsi_boxBox.y1 - lcsi_boxBox.y0};
}

BOOL CListControlSubItem::Query(void) { return FALSE; }

// An override of Compare can call this first and cast the other sub-item to its own class only
// after FALSE. The result is left untouched in that case. TRUE can still come with a result of 0,
// when two different types have names that differ only in case.
BOOL CListControlSubItem::CompareTypes(CListControlSubItem *plcsiOther, INDEX &iResult, BOOL bAscending) {
  CDataType *pdtThis = mdGetDataType();
  CDataType *pdtOther = plcsiOther->mdGetDataType();
  if (pdtThis == pdtOther) return FALSE;
  const INDEX iCompare = strCompareNoCase(pdtThis->GetName().GetText(), pdtOther->GetName().GetText());
  iResult = bAscending ? iCompare : -iCompare;
  return TRUE;
}

// ---- items

CListControlItem::CListControlItem(void) { lci_aplcsiSubItems.SetGrowStep(16); }

CListControlItem::~CListControlItem(void) {
  for (INDEX i = 0; i < lci_aplcsiSubItems.Count(); i++) memDeleteObject(lci_aplcsiSubItems[i]);
}

BOOL CListControlItem::HasInfoTip(void) { return FALSE; }
BOOL CListControlItem::CreateInfoTip(void) { return FALSE; }
void CListControlItem::Notify(SLONG, SLONG) {}

BOOL CListControlItem::Paint(CDrawPort *pdp) {
  const INDEX iMode = GetViewMode();
  for (INDEX i = 0; i < lci_aplcsiSubItems.Count(); i++) {
    CListControlSubItem *plcsi = lci_aplcsiSubItems[i];
    // Column visibility depends on the owner, so an item without a list paints no sub-items.
    // Skipped columns also have no box from the current layout, since GetSize passes over them.
    if (lci_plcOwner == nullptr || !lci_plcOwner->IsColumnShown(plcsi->lcsi_iColumn, iMode)) continue;
    CDrawPort dpSub;
    const Box2l &box = plcsi->lcsi_boxBox;
    // The sub-item's box is relative to the item, and so is the port passed in; the sub-port lets
    // the sub-item paint from its own origin.
    dpSub.InitSubPort(*pdp, box.x0, box.y0, box.x1, box.y1);
    gfxBeginDrawPort(&dpSub, TRUE);
    plcsi->Paint(&dpSub);
    gfxEndDrawPort();
  }
  return TRUE;
}

INDEX CListControlItem::GetViewMode(void) { return lci_plcOwner != nullptr ? lci_plcOwner->lc_iViewMode : 0; }

BOOL CListControlItem::AnySubItem(void) {
  for (INDEX i = 0; i < lci_aplcsiSubItems.Count(); i++) {
    if (lci_aplcsiSubItems[i]->Query()) return TRUE;
  }
  return FALSE;
}

Vector2l CListControlItem::GetSize(const Box2l &boxClient) {
  CListControl *plc = lci_plcOwner;
  if (CODEGUARD_FAILS(plc != nullptr)) return {0, 0};
  const INDEX iMode = GetViewMode();
  // Sub-item k belongs to column k; columns past the sub-items take no part.
  auto Shown = [&](INDEX iColumn) {
    // The position in the array decides the column here, not the sub-item's stored column number.
    // An item with fewer sub-items than the list has columns simply ends early.
    return iColumn < lci_aplcsiSubItems.Count() && plc->IsColumnShown(iColumn, iMode);
  };
  const INDEX ctColumns = plc->lc_alccColumns.Count();
  switch (iMode) {
    case 0: {
      // The row height is needed before any box can be stored, hence two passes: the tallest shown
      // sub-item sets the height that all cells of the row share.
      PIX pixHeight = 0;
      for (INDEX i = 0; i < ctColumns; i++) {
        if (Shown(i)) pixHeight = std::max(pixHeight, lci_aplcsiSubItems[i]->GetHeight());
      }
      const FLOAT fClientWidth = FLOAT(boxClient.x1 - boxClient.x0);
      PIX d = 0;
      for (INDEX i = 0; i < ctColumns; i++) {
        if (!Shown(i)) continue;
        const ListControlColumn &lcc = plc->lc_alccColumns[i];
        // A relative width is a fraction of the client width and is cut to whole pixels: 0.25 of a
        // client 250 wide gives 62.5, stored as 62. The next cell starts at the sum of the cut
        // widths, so cells never leave gaps.
        const PIX pixWidth = PIX(lcc.lcc_bRelativeWidth ? fClientWidth * lcc.lcc_fWidth : lcc.lcc_fWidth);
        lci_aplcsiSubItems[i]->lcsi_boxBox = {d, 0, d + pixWidth, pixHeight};
        d += pixWidth;
      }
      return {d, pixHeight};
    }
    case 1: {
      PIX e = 0;
      BOOL bFirst = TRUE;
      for (INDEX i = 0; i < ctColumns; i++) {
        if (!Shown(i)) continue;
        CListControlSubItem *plcsi = lci_aplcsiSubItems[i];
        // The first shown sub-item is the picture and gets the thumbnail height; the ones below
        // keep their own. With the default size of 80 by 80 and a second sub-item 14 high, the
        // boxes span 0 to 80 and 80 to 94, and the item measures 80 by 94.
        const PIX pixHeight = bFirst ? plc->lc_pixThumbnailHeight : plcsi->GetHeight();
        plcsi->lcsi_boxBox = {0, e, plc->lc_pixThumbnailWidth, e + pixHeight};
        e += pixHeight;
        bFirst = FALSE;
      }
      return {plc->lc_pixThumbnailWidth, e};
    }
    case 2: {
      // The widest shown sub-item sets the item's width, and the others are centred on it. With
      // widths 40 and 20 the second box runs from 20 - 10 = 10 to 20 + 10 = 30.
      PIX pixF = 0;
      for (INDEX i = 0; i < ctColumns; i++) {
        if (Shown(i)) pixF = std::max(pixF, lci_aplcsiSubItems[i]->GetWidth());
      }
      PIX e = 0;
      for (INDEX i = 0; i < ctColumns; i++) {
        if (!Shown(i)) continue;
        CListControlSubItem *plcsi = lci_aplcsiSubItems[i];
        const PIX g = plcsi->GetWidth();
        const PIX h = plcsi->GetHeight();
        plcsi->lcsi_boxBox = {pixF / 2 - g / 2, e, pixF / 2 + g / 2, e + h};
        e += h;
      }
      return {pixF, e};
    }
    default: return {0, 0};
  }
}

// Orders two items by one column, with the sign already turned for a descending column, so callers
// must not negate it again. Items of different data types are grouped by type name, and their
// sub-items are not consulted. Where either item has no sub-item for the column they count as
// equal, and the next sort key decides.
INDEX CListControlItem::Compare(CListControlItem *plciOther, INDEX iColumn) {
  CListControl *plc = lci_plcOwner;
  if (CODEGUARD_FAILS(plc != nullptr && iColumn >= 0 && iColumn < plc->lc_alccColumns.Count())) return 0;
  const BOOL bAscending = plc->lc_alccColumns[iColumn].lcc_bAscending;
  CDataType *pdtThis = mdGetDataType();
  CDataType *pdtOther = plciOther->mdGetDataType();
  if (pdtThis != pdtOther) {
    const INDEX iCompare = strCompareNoCase(pdtThis->GetName().GetText(), pdtOther->GetName().GetText());
    return bAscending ? iCompare : -iCompare;
  }
  if (iColumn >= lci_aplcsiSubItems.Count() || iColumn >= plciOther->lci_aplcsiSubItems.Count()) return 0;
  return lci_aplcsiSubItems[iColumn]->Compare(plciOther->lci_aplcsiSubItems[iColumn], bAscending);
}

// A double click executes the list's focused item, whichever item received the click, so it
// depends on the focus having moved here before.
BOOL CListControlItem::HandleDefaultMouse(MouseEventType met, const Vector2l &) {
  if (met != MET_LMOUSE_DOWN2X || lci_plcOwner == nullptr) return FALSE;
  return lci_plcOwner->ExecuteFocusedItem();
}

BOOL CListControlItem::HandleMouse(MouseEventType met, const Vector2l &vPoint) {
  for (INDEX i = 0; i < lci_aplcsiSubItems.Count(); i++) {
    CListControlSubItem *plcsi = lci_aplcsiSubItems[i];
    const Box2l &box = plcsi->lcsi_boxBox;
    // Points on a box's edge belong to no sub-item, so a click on the line between two cells goes
    // to HandleDefaultMouse.
    if (vPoint.x <= box.x0 || vPoint.x >= box.x1 || vPoint.y <= box.y0 || vPoint.y >= box.y1) continue;
    if (plcsi->HandleMouseEntry(met, {vPoint.x - box.x0, vPoint.y - box.y0})) return TRUE;
    // Only the first sub-item under the point is asked; if it declines, the item's default
    // handling follows.
    break;
  }
  return HandleDefaultMouse(met, vPoint);
}

BOOL CListControlItem::Execute(void) { return FALSE; }
BOOL CListControlItem::IsSelectionLocked(void) { return FALSE; }
BOOL CListControlItem::IsDeselectionLocked(void) { return FALSE; }
BOOL CListControlItem::Reserved(void) { return FALSE; }

// Sub-items have to be added in column order, one for each column, because GetSize and Compare
// find them by array position. The column number stored here serves painting and the hiding
// clicks; a mismatch between the two would lay out one column and hide by another.
void CListControlItem::AddSubItem(INDEX iColumn, CListControlSubItem *plcsi) {
  if (CODEGUARD_FAILS(plcsi != nullptr)) return;
  plcsi->lcsi_plciOwner = this;
  plcsi->lcsi_iColumn = iColumn;
  lci_aplcsiSubItems.Push() = plcsi;
}

// Fills the place of a column the item has nothing for, so that later sub-items keep their
// position. The base sub-item has no size, paints nothing and compares equal.
void CListControlItem::AppendEmptySubItem(INDEX iColumn) {
  AddSubItem(iColumn, new (mdGetType<CListControlSubItem>()) CListControlSubItem);
}

// ---- the list: items

CListControl::CListControl(void) {
  lc_aplciItems.SetGrowStep(16);
  lc_aplciHidden.SetGrowStep(16);
  lc_alccColumns.SetGrowStep(16);
}

CListControl::~CListControl(void) {
  DeleteItems(lc_aplciItems);
  DeleteItems(lc_aplciHidden);
}

void CListControl::AddItem(CListControlItem *plci, BOOL bSelected, BOOL bFocus) {
  if (CODEGUARD_FAILS(plci != nullptr)) return;
  // The list owns the item from here on. The item goes to the end of the shown array whatever the
  // sort order, so a caller who wants it in place calls Sort after adding. No event is fired for
  // the selection or the focus set here.
  plci->lci_plcOwner = this;
  plci->lci_bSelected = bSelected;
  lc_aplciItems.Push() = plci;
  if (bFocus) lc_iFocused = lc_aplciItems.Count() - 1;
  guiInvalidateNodeLayout(this);
}

void CListControl::DeleteAllItems(void) {
  // The count rises before the first item is freed, and the report comes last, when both arrays
  // are empty. A handler of the event may thus add new items at once, and a caller that compares
  // the count before and after knows that its item pointers are gone.
  lc_ctItemDeletions++;
  DeleteItems(lc_aplciItems);
  DeleteItems(lc_aplciHidden);
  ReportSelectionChanged();
}

void CListControl::CollectItems(CStaticStackArray<CListControlItem *> &aplci) {
  // Appends to what the array already holds, unlike GetSelectedItems, which empties it first.
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) aplci.Push() = lc_aplciItems[i];
}

void CListControl::GetSelectedItems(CStaticStackArray<CListControlItem *> &aplci, BOOL bIncludeFocused) {
  aplci.Clear();
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) {
    if (lc_aplciItems[i]->lci_bSelected) aplci.Push() = lc_aplciItems[i];
  }
  // The focused item stands in only when nothing is selected, so a command can act on the
  // selection or, failing that, on the item under the focus.
  if (aplci.Count() == 0 && bIncludeFocused) {
    CListControlItem *plci = GetFocusedItem();
    if (plci != nullptr) aplci.Push() = plci;
  }
}

CListControlItem *CListControl::GetFocusedItem(void) {
  // The index can lie outside the array, for example after all items were deleted, so the range
  // check is what turns it into null.
  return lc_iFocused >= 0 && lc_iFocused < lc_aplciItems.Count() ? lc_aplciItems[lc_iFocused] : nullptr;
}

INDEX CListControl::GetItemIndex(CListControlItem *plci) {
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) {
    if (lc_aplciItems[i] == plci) return i;
  }
  return -1;
}

BOOL CListControl::IsItemSelected(INDEX iItem) {
  return iItem >= 0 && iItem < lc_aplciItems.Count() && lc_aplciItems[iItem]->lci_bSelected;
}

INDEX CListControl::ItemAt(const Vector2l &vPoint) {
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) {
    const Box2l &box = lc_aplciItems[i]->lci_boxBox;
    // Neighbouring boxes share an edge and the edges count as inside, so the lower index wins:
    // with rows at y 0 to 20 and 20 to 40, a point at y = 20 gives the first row. The boxes are
    // those of the last layout.
    if (vPoint.x >= box.x0 && vPoint.x <= box.x1 && vPoint.y >= box.y0 && vPoint.y <= box.y1) return i;
  }
  return -1;
}

// ---- columns and views

void CListControl::AddColumn(const char *strName, FLOAT fWidth, BOOL bShownInDetails, BOOL bShownInIcons,
                             BOOL bSearchable, INDEX iSortPriority, BOOL bAscending, BOOL bRelativeWidth) {
  ListControlColumn &lcc = lc_alccColumns.Push();
  // Every field starts from its default before the arguments are stored. Adding a column creates
  // no header button; that happens at the next RebuildColumnHeaders.
  lcc = ListControlColumn();
  lcc.lcc_iIndex = lc_alccColumns.Count() - 1;
  lcc.lcc_strName = strName != nullptr ? strName : "";
  lcc.lcc_fWidth = fWidth;
  lcc.lcc_bShownInDetails = bShownInDetails;
  lcc.lcc_bShownInIcons = bShownInIcons;
  lcc.lcc_bSearchable = bSearchable;
  lcc.lcc_iSortPriority = iSortPriority;
  lcc.lcc_bAscending = bAscending;
  lcc.lcc_bRelativeWidth = bRelativeWidth;
}

ListControlColumn *CListControl::FindColumn(const char *strName) {
  const INDEX iColumn = FindColumnIndex(strName);
  return iColumn >= 0 ? &lc_alccColumns[iColumn] : nullptr;
}

INDEX CListControl::FindColumnIndex(const char *strName) {
  for (INDEX i = 0; i < lc_alccColumns.Count(); i++) {
    // Names are matched ignoring case and the first match wins, so columns need distinct names to
    // be reachable. A null name is looked up as the empty one.
    if (strCompareNoCase(lc_alccColumns[i].lcc_strName.Text(), strName != nullptr ? strName : "") == 0) return i;
  }
  return -1;
}

BOOL CListControl::IsColumnShown(INDEX iColumn, INDEX iViewMode) {
  if (iColumn < 0 || iColumn >= lc_alccColumns.Count()) return FALSE;
  const ListControlColumn &lcc = lc_alccColumns[iColumn];
  // The thumbnail and icon views share one flag; any mode other than 0 reads it.
  return iViewMode == 0 ? lcc.lcc_bShownInDetails : lcc.lcc_bShownInIcons;
}

void CListControl::SetViewMode(INDEX iMode) {
  lc_iViewMode = iMode;
  // Headers exist in the details view alone, so a change of mode has to create or remove them as
  // well as lay the items out again.
  RebuildColumnHeaders();
  guiInvalidateNodeLayout(this);
}

void CListControl::SetColumnVisibility(const char *strMask, BOOL bDetails) {
  const INDEX ctMask = strMask != nullptr ? INDEX(strlen(strMask)) : 0;
  // The mask has one character per column, '1' for shown and anything else for hidden: "101" hides
  // the second column. Columns beyond its end keep their state, and a null mask changes none.
  for (INDEX i = 0; i < lc_alccColumns.Count() && i < ctMask; i++) {
    BOOL &bShown = bDetails ? lc_alccColumns[i].lcc_bShownInDetails : lc_alccColumns[i].lcc_bShownInIcons;
    bShown = strMask[i] == '1';
  }
  RebuildColumnHeaders();
  guiInvalidateNodeLayout(this);
}

void CListControl::SetThumbnailSize(PIX pixWidth, PIX pixHeight) {
  lc_pixThumbnailWidth = pixWidth;
  lc_pixThumbnailHeight = pixHeight;
}

// Replaces the header row as a whole: the old holder goes with its buttons, and a new one is built
// only in the details view with headers turned on. Anything that changes which columns are shown
// has to call this.
void CListControl::RebuildColumnHeaders(void) {
  CGuiNode *pgnOld = lc_hgnHeaderHolder.Get();
  // The holder may already have been terminated along with other nodes, and it must not be
  // terminated twice.
  if (pgnOld != nullptr && !guiIsNodeTerminated(pgnOld)) guiTerminateNode(pgnOld);
  lc_hgnHeaderHolder = nullptr;
  if (!lc_bShowColumnHeaders || lc_iViewMode != 0) return;
  CGuiNode *pgnHolder = guiGetNode(guiCreateHolderDecorator(this, GNS_TOP, HEADER_HEIGHT, IDENT()));
  if (CODEGUARD_FAILS(pgnHolder != nullptr)) return;
  lc_hgnHeaderHolder = pgnHolder;
  // Found through the identifier that BuildStyle gives the scroll decorator. The order is set
  // again on each rebuild because the holder is a new child each time.
  CGuiNode *pgnScroll = guiFindChild(this, Idents().li_idScrollBar, GFC_INCLUDE_HIDDEN);
  if (pgnScroll != nullptr) guiSetNodeOrder(pgnScroll, GNO_BACK);
  FLOAT p = 0.0f;
  for (INDEX i = 0; i < lc_alccColumns.Count(); i++) {
    const ListControlColumn &lcc = lc_alccColumns[i];
    if (!lcc.lcc_bShownInDetails) continue;
    SLONG slLeft;
    SLONG slRight;
    if (lcc.lcc_bRelativeWidth) {
      // Relative edges are stored as encoded ratios, so the buttons follow the width of the holder
      // without a rebuild. Widths 0.25 and 0.5 give the edges 0 to 0.25 and 0.25 to 0.75.
      slLeft = guiEncodeRatio(p);
      slRight = guiEncodeRatio(p + lcc.lcc_fWidth);
    } else {
      slLeft = SLONG(p);
      slRight = SLONG(p + lcc.lcc_fWidth);
    }
    p += lcc.lcc_fWidth;
    // The name doubles as the button's identifier, which OnHeaderClicked turns back into a column
    // index.
    const IDENT idName = IDENT::FromText(lcc.lcc_strName.Text());
    CBaseControl *pbcButton = guiCreateControl(pgnHolder, IDENT::FromText("Control.Button"),
                                               Box2l{slLeft, 0, slRight, HEADER_HEIGHT}, idName);
    if (CODEGUARD_FAILS(pbcButton != nullptr)) continue;
    guiSetControlCaption(pbcButton, lcc.lcc_strName);
    guiSubscribeControlEvent(pbcButton, Idents().li_idExecuteEvent, this, &OnHeaderExecute);
  }
}

void CListControl::GetSortKeys(CStaticStackArray<INDEX> &aiKeys) {
  aiKeys.Clear();
  for (INDEX i = 0; i < lc_alccColumns.Count(); i++) {
    // A negative priority keeps a column out of sorting altogether.
    if (lc_alccColumns[i].lcc_iSortPriority >= 0) aiKeys.Push() = i;
  }
  // Higher priority first; among equals the later column first.
  std::vector<INDEX> ai(aiKeys.Count());
  for (INDEX i = 0; i < aiKeys.Count(); i++) ai[size_t(i)] = aiKeys[i];
  // The indices are distinct, so no two keys tie and the result is fully determined. Priorities 0,
  // 2, -1, 2 give the keys 3, 1, 0.
  std::sort(ai.begin(), ai.end(), [this](INDEX a, INDEX b) {
    const INDEX pa = lc_alccColumns[a].lcc_iSortPriority;
    const INDEX pb = lc_alccColumns[b].lcc_iSortPriority;
    return pa != pb ? pa > pb : a > b;
  });
  for (INDEX i = 0; i < aiKeys.Count(); i++) aiKeys[i] = ai[size_t(i)];
}

// ---- sorting and hiding

void CListControl::Sort(BOOL bKeepFocusedItem) {
  // The focused item is remembered as a pointer, since its index means another item once the order
  // has changed.
  CListControlItem *plciFocused = GetFocusedItem();
  CStaticStackArray<INDEX> aiKeys;
  GetSortKeys(aiKeys);
  std::vector<CListControlItem *> aplci(size_t(lc_aplciItems.Count()));
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) aplci[size_t(i)] = lc_aplciItems[i];
  // A merge sort: item comparisons come from the owners and need not be a
  // consistent order, which a partitioning sort may run past the ends on.
  std::stable_sort(aplci.begin(), aplci.end(), [&aiKeys](CListControlItem *plciA, CListControlItem *plciB) {
    // The first key that tells two items apart decides. Items equal in all keys keep their present
    // order, and without any keys the whole list does.
    for (INDEX k = 0; k < aiKeys.Count(); k++) {
      const INDEX iCompare = plciA->Compare(plciB, aiKeys[k]);
      if (iCompare != 0) return iCompare < 0;
    }
    return false;
  });
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) lc_aplciItems[i] = aplci[size_t(i)];
  guiInvalidateNodeLayout(this);
  // Without this request the focus index stays as it was and names whichever item has landed at
  // that position.
  if (!bKeepFocusedItem) return;
  const INDEX iFocused = plciFocused != nullptr ? GetItemIndex(plciFocused) : -1;
  if (iFocused >= 0) {
    SetFocusedItem(iFocused, FALSE, TRUE);
  } else {
    ClampFocus();
    EnsureFocusedVisible();
  }
}

BOOL CListControl::SortByColumn(const char *strName) {
  const INDEX iColumn = FindColumnIndex(strName);
  if (iColumn < 0) return FALSE;
  INDEX iPrimary = 0;
  for (INDEX i = 1; i < lc_alccColumns.Count(); i++) {
    if (lc_alccColumns[i].lcc_iSortPriority > lc_alccColumns[iPrimary].lcc_iSortPriority) iPrimary = i;
  }
  ListControlColumn &lcc = lc_alccColumns[iColumn];
  if (iColumn == iPrimary) {
    // Sorting again by the leading column reverses it. Another column gets one more than the
    // highest priority, and the former leader stays behind it as a tie-break: priorities 0, 2, 1
    // with the third column chosen become 0, 2, 3, giving the keys 2, 1, 0.
    lcc.lcc_bAscending = !lcc.lcc_bAscending;
  } else {
    lcc.lcc_iSortPriority = lc_alccColumns[iPrimary].lcc_iSortPriority + 1;
  }
  Sort(TRUE);
  return TRUE;
}

BOOL CListControl::OnHeaderClicked(IDENT idColumn) {
  const INDEX iColumn = FindColumnIndex(idColumn.GetText());
  CStaticStackArray<INDEX> aiKeys;
  GetSortKeys(aiKeys);
  if (iColumn < 0 || iColumn >= aiKeys.Count()) return FALSE;
  // The check above leaves at least one key, so the first one exists; it is the column the list is
  // sorted by now.
  ListControlColumn &lccFirst = lc_alccColumns[aiKeys[0]];
  ListControlColumn &lcc = lc_alccColumns[iColumn];
  if (strCompareNoCase(lccFirst.lcc_strName.Text(), lcc.lcc_strName.Text()) == 0) {
    lcc.lcc_bAscending = !lcc.lcc_bAscending;
  } else {
    lcc.lcc_iSortPriority = lccFirst.lcc_iSortPriority + 1;
  }
  Sort(TRUE);
  return TRUE;
}

void CListControl::HideItemsByColumn(INDEX iColumn, CListControlSubItem *plcsiClicked, INDEX iRule) {
  if (CODEGUARD_FAILS(plcsiClicked != nullptr && plcsiClicked->lcsi_plciOwner != nullptr)) return;
  CListControlItem *plciClicked = plcsiClicked->lcsi_plciOwner;
  CListControlItem *plciFocused = GetFocusedItem();
  // All decisions are taken before the first item moves, because the removal below changes which
  // item stands at an index.
  std::vector<BOOL> abHide(size_t(lc_aplciItems.Count()), FALSE);
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) {
    CListControlItem *plci = lc_aplciItems[i];
    if (!plci->lci_bHideable) continue;
    // The clicked item is on the left: a negative result means that it sorts before this item. As
    // Compare takes the column's direction into account, rules 1 and 2 follow the order on screen
    // rather than the raw values.
    const INDEX r = plciClicked->Compare(plci, iColumn);
    BOOL bHide = FALSE;
    switch (iRule) {
      case 1: bHide = r < 0; break;
      case 2: bHide = r > 0; break;
      case 3: bHide = r == 0; break;
      case 4: bHide = r != 0; break;
      case 5: bHide = plci->lci_bSelected; break;
      case 6: bHide = !plci->lci_bSelected; break;
      default: break;
    }
    abHide[size_t(i)] = bHide;
  }
  // Each hidden item's place goes to the last shown item.
  for (INDEX i = 0; i < lc_aplciItems.Count();) {
    if (!abHide[size_t(i)]) {
      i++;
      continue;
    }
    const INDEX iLast = lc_aplciItems.Count() - 1;
    lc_aplciHidden.Push() = lc_aplciItems[i];
    lc_aplciItems[i] = lc_aplciItems[iLast];
    // The flag travels with the item, and the index stays put so that the newcomer is examined
    // next. Hiding B and D from A, B, C, D first gives A, D, C, then drops D and gives A, C.
    abHide[size_t(i)] = abHide[size_t(iLast)];
    lc_aplciItems.RemoveAt(iLast);
  }
  // Filling the gaps from the end has disturbed the display order, so the remaining items are
  // sorted again.
  Sort(TRUE);
  if (plciFocused != nullptr && GetItemIndex(plciFocused) >= 0) {
    SetFocusedItem(lc_iFocused, FALSE, TRUE);
  } else {
    MoveFocusToTop();
  }
}

void CListControl::RestoreAllItems(void) {
  // Appending leaves the indices of the shown items unchanged, so the focus index still names the
  // right item when Sort reads it.
  for (INDEX i = 0; i < lc_aplciHidden.Count(); i++) lc_aplciItems.Push() = lc_aplciHidden[i];
  lc_aplciHidden.Clear();
  Sort(TRUE);
}

// ---- node and control operations

void CListControl::ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) {
  // Places the items in content coordinates and reports the extent they cover, which makes this
  // the step that gives every shown item its box. Detail rows go one below the other; items of the
  // other views fill a line while they fit.
  const PIX pixWidth = boxClient.x1 - boxClient.x0;
  PIX x = 0;
  PIX y = 0;
  PIX pixLine = 0;
  vOut = {0, 0};
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) {
    CListControlItem *plci = lc_aplciItems[i];
    const Vector2l vSize = plci->GetSize(boxClient);
    const BOOL bFlows = plci->GetViewMode() != 0;
    // The first item of a line is accepted whatever its width, so one wider than the client still
    // gets a place. With a client 200 wide and items 80 wide, two fit at x 0 and 80; the third
    // would end at 240 and starts a new line below the tallest item of the first.
    if (x <= 0 || (bFlows && x + vSize.x <= pixWidth)) {
      pixLine = std::max(pixLine, vSize.y);
    } else {
      y += pixLine;
      x = 0;
      pixLine = vSize.y;
    }
    plci->lci_boxBox = {x, y, x + vSize.x, y + vSize.y};
    x += vSize.x;
    vOut.x = std::max(vOut.x, x);
    vOut.y = std::max(vOut.y, y + vSize.y);
  }
}

// Focus, selection and input together choose the colour. An item neither focused nor selected has
// none and shows the white ground of the list.
IDENT CListControl::GetItemBackColor(INDEX iItem, BOOL bHasInput) {
  const BOOL bFocused = iItem == lc_iFocused;
  const BOOL bSelected = IsItemSelected(iItem);
  const char *strColor = nullptr;
  if (bFocused && bSelected) {
    strColor = bHasInput ? "ListControl.SelectedAndFocusedBackColor" : "ListControl.NoInputSelectedAndFocusedBackColor";
  } else if (bFocused) {
    strColor = bHasInput ? "ListControl.FocusedBackColor" : "ListControl.NoInputFocusedBackColor";
  } else if (bSelected) {
    strColor = bHasInput ? "ListControl.SelectedBackColor" : "ListControl.NoInputSelectedBackColor";
  }
  return strColor != nullptr ? IDENT::FromText(strColor) : IDENT();
}

BOOL CListControl::PaintContent(CDrawPort *pdp) {
  guiFillBox(pdp, IDENT::FromText("Color.White"), nullptr);
  const BOOL bHasInput = guiGetFocusedControl() == this;
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, this);
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  // The part of the content now scrolled into view, in the same coordinates as the item boxes, so
  // the two can be compared directly.
  const Box2l boxBand = {vOffset.x, vOffset.y, vOffset.x + (boxClient.x1 - boxClient.x0),
                         vOffset.y + (boxClient.y1 - boxClient.y0)};
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) {
    CListControlItem *plci = lc_aplciItems[i];
    const Box2l box = plci->lci_boxBox;
    const FLOAT w = FLOAT(box.x1 - box.x0);
    const FLOAT h = FLOAT(box.y1 - box.y0);
    CDrawPort dpItem;
    dpItem.InitSubPort(*pdp, box.x0, box.y0, box.x1, box.y1);
    // The extra pixel at the bottom allows for the cell border, whose lower line is drawn at h +
    // 0.5, just below the box.
    const BOOL bVisible =
        box.x0 <= boxBand.x1 && box.x1 >= boxBand.x0 && box.y0 <= boxBand.y1 && box.y1 + 1 >= boxBand.y0;
    const IDENT idBack = GetItemBackColor(i, bHasInput);
    if (bVisible) {
      if (idBack != IDENT()) guiFillBox(&dpItem, idBack, nullptr);
      gfxBeginDrawPort(&dpItem, TRUE);
      plci->Paint(&dpItem);
      gfxEndDrawPort();
    }
    gfxBeginDrawPort(&dpItem, TRUE);
    Outline(0.5f, 0.5f, w - 0.5f, h + 0.5f, COL_CELL_BORDER);
    if (plci->GetViewMode() != 0 && plci->lci_bSelected) {
      const COLOR colFrame = bHasInput ? COL_OVERLAY_INPUT : COL_OVERLAY_PLAIN;
      // The item is selected here, so GetItemBackColor has given a colour name and not the empty
      // one. The half transparent fill goes over the finished item and tints a picture that covers
      // its own background.
      const COLOR colBack = WithAlpha(guiGetColor(idBack), 0x80);
      gfx_ftAPI.EnableBlend();
      gfuSetBlendType(GFU_BT_TRANSLUCENT);
      gfuFillRectGradient(Box3f{0.0f, 0.0f, 0.0f, w, h, 0.0f}, colBack, colBack, colBack, colBack);
      Outline(0.5f, 0.5f, w - 0.5f, h - 0.5f, WithAlpha(colFrame, 0x80));
      Outline(1.5f, 1.5f, w - 1.5f, h - 1.5f, WithAlpha(colFrame, 0xC0));
      gfx_ftAPI.DisableBlend();
    }
    gfxEndDrawPort();
  }
  // The focus frame is drawn after all items, in the list's own port, so that no neighbour's
  // border covers it.
  CListControlItem *plciFocused = GetFocusedItem();
  if (plciFocused != nullptr) {
    const Box2l &box = plciFocused->lci_boxBox;
    COLOR col = COL_FOCUS_INPUT;
    if (!bHasInput) col = plciFocused->lci_bSelected ? COL_FOCUS_SELECTED : COL_FOCUS_PLAIN;
    const FLOAT x0 = FLOAT(box.x0);
    const FLOAT y0 = FLOAT(box.y0);
    const FLOAT x1 = FLOAT(box.x1);
    const FLOAT y1 = FLOAT(box.y1);
    gfxBeginDrawPort(pdp, TRUE);
    Outline(x0 + 0.5f, y0 + 0.5f, x1 - 0.5f, y1 + 0.5f, col);
    if (plciFocused->GetViewMode() != 0) Outline(x0 + 1.5f, y0 + 1.5f, x1 - 1.5f, y1 - 1.5f, col);
    gfxEndDrawPort();
  }
  return TRUE;
}

void CListControl::GetStyleIdent(IDENT &idOut) { idOut = Idents().li_idType; }

void CListControl::BuildStyle(IDENT) {
  const ListIdents &li = Idents();
  guiCreateBorderDecorator(this, IDENT::FromText("Border.M3D_In"), FALSE, IDENT());
  // The identifier given here is the one RebuildColumnHeaders looks the scroll bar up by.
  guiCreateScrollDecorator(this, SB_ONDEMAND, SB_ONDEMAND, li.li_idScrollBar);
  IActivationAugment::AddGroup(guiAddActivationAugment(this), li.li_idFocusGroup, TRUE);
  guiAddTabStopAugment(this);
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(this), guiGetGlobalCommandRouter(), 1000, FALSE,
                                   li.li_idHandler, TRUE);
  guiAddKeyboardFocusAugment(this);
}

// The colours depend on whether the list has the input.
BOOL CListControl::OnActivate(void) {
  Invalidate();
  return TRUE;
}

BOOL CListControl::OnDeactivate(void) {
  Invalidate();
  return TRUE;
}

BOOL CListControl::Reserved(SLONG, SLONG, SLONG) { return FALSE; }
void CListControl::OnFocusChanged(INDEX) {}
void CListControl::OnSelectionChanged(void) {}

// Uses the C++ class, since the metadata type is the same as that of a plain control. A null node
// gives null.
CListControl *guiAsListControl(CGuiNode *pgn) { return dynamic_cast<CListControl *>(pgn); }

CGuiNode *guiNewListControl(void) {
  // No record of its own: the list is charged to the control base's type.
  CListControl *plc = new (mdGetType<CBaseControl>()) CListControl;
  // The linked object carries the control type's identifier, which the data type alone could not
  // tell, as the list is created under the base's type.
  IBaseControl *pbci = new (mdGetType<IBaseControl>()) IBaseControl;
  pbci->goi_id = Idents().li_idType;
  guiLinkObject(plc, pbci);
  return plc;
}

MD_DECLARATIONS(DovuvaDuz) {
  // The records give the cell and item classes the type names that comparisons between different
  // types use, and the types that their allocations are made with.
  MD_CLASS(CListControlSubItem, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CListControlItem, CObject, 1)
  MD_END_CLASS()
}
