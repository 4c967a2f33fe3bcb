// The list control towards the user: focus and selection, the mouse with
// its modifier keys, the keyboard commands, the incremental search over
// typed letters and digits, scrolling the focus into view and info tips.

#include <algorithm>
#include <cstring>

#include "core/errors/code_guard.h"
#include "core/ident/ident_text.h"
#include "core/meta/types/data_type.h"
#include "core/text/compare.h"
#include "core/time/timer.h"
#include "gui/controls/lists/list_control.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/input/shortcut_text.h"
#include "gui/dialogs/resources/resource_list_items.h"
#include "platform/window/keyboard_state.h"

namespace {
// Limits in pixels for both thumbnail sides during the Ctrl+Shift drag in OnMouse. The lower one
// stops a long drag to the left from giving a zero or negative size.
constexpr PIX THUMBNAIL_MIN = 4;
constexpr PIX THUMBNAIL_MAX = 1024;

// Plain ASCII ranges, independent of the locale. An accented or other char above 127, negative
// where char is signed, falls outside all three.
BOOL IsSearchable(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// The static_cast holds only if the pointer was a CObject pointer before it became void. The
// dynamic_cast then gives null for any object that is not a list, which each command checks.
CListControl *ListOf(void *pv) { return dynamic_cast<CListControl *>(static_cast<CObject *>(pv)); }

// Passes the method's own BOOL on as the command's result, where ListAction below reports 1 even
// if the method found nothing to do.
template <BOOL (CListControl::*Op)(void)> ULONG ListAnswer(void *pv) {
  CListControl *plc = ListOf(pv);
  if (CODEGUARD_FAILS(plc != nullptr)) return 0;
  return (plc->*Op)();
}

template <void (CListControl::*Op)(void)> ULONG ListAction(void *pv) {
  CListControl *plc = ListOf(pv);
  if (CODEGUARD_FAILS(plc != nullptr)) return 0;
  (plc->*Op)();
  return 1;
}

// The toggle of the focused item followed by a move.
template <void (CListControl::*Move)(void)> ULONG ToggleAndMove(void *pv) {
  CListControl *plc = ListOf(pv);
  if (CODEGUARD_FAILS(plc != nullptr)) return 0;
  // Toggling comes first, so it affects the item being left: from item 3, Shift+Down toggles 3 and
  // then focuses the item below it.
  plc->ToggleFocusedSelection();
  (plc->*Move)();
  return 1;
}

// Focus the previous or the next index, after toggling the focused item when asked.
template <BOOL bToggle, INDEX iDelta> ULONG FocusBy(void *pv) {
  CListControl *plc = ListOf(pv);
  if (CODEGUARD_FAILS(plc != nullptr)) return 0;
  if (bToggle) plc->ToggleFocusedSelection();
  // The sum is not checked here; SetFocusedItem clamps it at both ends of the list.
  plc->MoveFocusBy(iDelta);
  return 1;
}

ULONG DeselectAllCommand(void *pv) {
  CListControl *plc = ListOf(pv);
  if (CODEGUARD_FAILS(plc != nullptr)) return 0;
  return plc->DeselectAllAndReport();
}

// Each row gives the command's name, its caption, its function and two shortcut slots, where 0
// leaves a slot empty. A row with {0, 0} has no key here and runs only by its name. The functions
// take a void pointer, hence the templates that wrap the methods.
void RegisterListCommands(void) {
  // clang-format off
  static const CommandTableRow actr[] = {
    {"ToggleItemSelection", "Toggle item selection", &ListAnswer<&CListControl::ToggleFocusedSelection>, {KEY_SPACE, 0}, CAE_PRESSANDHELD},
    {"ToggleItemSelectionAndMoveUp", "Toggle item selection and move up",
     &ToggleAndMove<&CListControl::MoveFocusUp>, {SHIFT | KEY_UP, 0}, CAE_PRESSANDHELD},
    {"ToggleItemSelectionAndMoveDown", "Toggle item selection and move down",
     &ToggleAndMove<&CListControl::MoveFocusDown>, {SHIFT | KEY_DOWN, 0}, CAE_PRESSANDHELD},
    {"ToggleItemSelectionAndMoveLeft", "Toggle item selection and move left", &FocusBy<TRUE, -1>, {SHIFT | KEY_LEFT, 0}, CAE_PRESSANDHELD},
    {"ToggleItemSelectionAndMoveRight", "Toggle Item Selection And Move Right", &FocusBy<TRUE, 1>, {KEY_INSERT, SHIFT | KEY_RIGHT}, CAE_PRESSANDHELD},
    {"SelectAllItems", "Select all items", &ListAction<&CListControl::SelectAllItems>, {CTRL | KEY_A, KEY_NUM_PLUS}, CAE_PRESSANDHELD},
    {"RestoreAllItems", "Restore all items", &ListAction<&CListControl::RestoreAllItems>, {0, 0}, CAE_PRESSANDHELD},
    {"DeselectAllItems", "Deselect all items", &DeselectAllCommand, {KEY_NUM_MINUS, KEY_TILDE}, CAE_PRESSANDHELD},
    {"InvertItemSelection", "Invert item selection", &ListAction<&CListControl::InvertSelection>, {KEY_NUM_MULTIPLY, 0}, CAE_PRESSANDHELD},
    {"MoveFocusedItemUp", "Move focused item up", &ListAction<&CListControl::MoveFocusUp>, {KEY_UP, 0}, CAE_PRESSANDHELD},
    {"MoveFocusedItemDown", "Move focused item down", &ListAction<&CListControl::MoveFocusDown>, {KEY_DOWN, 0}, CAE_PRESSANDHELD},
    {"MoveFocusedItemLeft", "Move focused item left", &FocusBy<FALSE, -1>, {KEY_LEFT, 0}, CAE_PRESSANDHELD},
    {"MoveFocusedItemRight", "Move focused item right", &FocusBy<FALSE, 1>, {KEY_RIGHT, 0}, CAE_PRESSANDHELD},
    {"MoveFocusedItemToTop", "Move focused item to top", &ListAction<&CListControl::MoveFocusToTop>, {KEY_HOME, 0}, CAE_PRESSANDHELD},
    {"MoveFocusedItemToBottom", "Move focused item to bottom", &ListAction<&CListControl::MoveFocusToBottom>,
     {KEY_END, 0}, CAE_PRESSANDHELD},
    {"SelectOnlyFocusedIfIsntSelected", "Select only focused if isn't selected",
     &ListAnswer<&CListControl::SelectOnlyFocusedIfNotSelected>, {0, 0}, CAE_PRESSANDHELD},
    {"ExecuteItem", "Execute item", &ListAnswer<&CListControl::ExecuteFocusedItem>, {KEY_ENTER, KEY_NUM_ENTER}, CAE_PRESSANDHELD},
    {"DeleteItem", "Delete item", &ListAnswer<&CListControl::DeleteFocusedItem>, {KEY_DELETE, 0}, CAE_PRESSANDHELD},
    {"PageUp", "Page up", &ListAnswer<&CListControl::PageUp>, {KEY_PAGE_UP, 0}, CAE_PRESSANDHELD},
    {"PageDown", "Page down", &ListAnswer<&CListControl::PageDown>, {KEY_PAGE_DOWN, 0}, CAE_PRESSANDHELD},
  };
  // clang-format on
  guiRegisterCommandTable(IDENT::FromText("CommandHandler.ListControl"), actr);
}
}  // namespace

void guiSetupListControl(IDENT) { RegisterListCommands(); }

// ---- focus

void CListControl::SetFocusedItem(INDEX iItem, BOOL bKeepAnchor, BOOL bResetSearch) {
  // The incremental search passes FALSE here, so that the prefix typed so far survives its own
  // focus moves. Other moves end the search.
  if (bResetSearch) lc_strSearch = "";
  // With selection disabled, moving the focus clears what is still selected. The test uses the
  // index as passed, before the clamp, so a move past either end clears nothing.
  if (!lc_bSelectionEnabled && iItem >= 0 && iItem < lc_aplciItems.Count()) DeselectAll();
  // EnsureFocusedVisible would scroll only as far as the top of the first item; offset 0 also
  // shows whatever lies above it.
  if (iItem == 0) guiSetNodePhysicalOffset(this, {0, 0});
  lc_iFocused = iItem;
  // The anchor takes the index unclamped, so the Shift click checks it against the list before
  // use.
  if (!bKeepAnchor) lc_iAnchor = iItem;
  // Must precede the calls below, which need a focus within the list: -1 becomes 0, and 10 in a
  // list of ten items becomes 9.
  ClampFocus();
  EnsureFocusedVisible();
  OnFocusChanged(lc_iFocused);
  guiFireEvent(this, Id("Focus changed"));
}

// On an empty list the upper bound is -1 and the outer max turns the focus into 0. Index 0 is then
// no valid item, so callers must test the result before they use lc_iFocused.
BOOL CListControl::ClampFocus(void) {
  lc_iFocused = std::max(INDEX(0), std::min(lc_iFocused, lc_aplciItems.Count() - 1));
  return lc_aplciItems.Count() > 0;
}

void CListControl::EnsureFocusedVisible(void) {
  if (!ClampFocus() || guiIsNodeHidden(this)) return;
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  const PIX h = boxClient.y1 - boxClient.y0;
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, this);
  const Box2l &box = lc_aplciItems[lc_iFocused]->lci_boxBox;
  // Scrolls by the least amount. With a client height of 100 and offset 50, an item from 140 to
  // 170 gives offset 70. If the item is taller than the client area both tests can apply, and the
  // later one wins, showing the item's bottom.
  Vector2l vNew = vOffset;
  if (box.y0 < vOffset.y) vNew.y = box.y0;
  if (box.y1 > vOffset.y + h) vNew.y = box.y1 - h;
  if (vNew.y != vOffset.y) guiSetNodePhysicalOffset(this, vNew);
  // Needed without a scroll too, since the focus may have moved between two visible items.
  Invalidate();
}

BOOL CListControl::FocusItem(CListControlItem *plci) {
  const INDEX iItem = GetItemIndex(plci);
  if (iItem < 0) return FALSE;
  SetFocusedItem(iItem, FALSE, TRUE);
  return TRUE;
}

// ---- selection

BOOL CListControl::IsSelectable(INDEX iItem) {
  return lc_bSelectionEnabled && iItem >= 0 && iItem < lc_aplciItems.Count() &&
         !lc_aplciItems[iItem]->IsSelectionLocked();
}

// Unlike IsSelectable this ignores lc_bSelectionEnabled. SetFocusedItem depends on that when it
// clears the selection of a list whose selection is disabled.
BOOL CListControl::IsDeselectable(INDEX iItem) {
  return iItem >= 0 && iItem < lc_aplciItems.Count() && !lc_aplciItems[iItem]->IsDeselectionLocked();
}

void CListControl::ReportSelectionChanged(void) {
  guiFireEvent(this, Id("Selection changed"));
  OnSelectionChanged();
}

// Any index within the list is reported, even if the item is locked or was selected already; an
// index outside does nothing.
void CListControl::SelectItem(INDEX iItem) {
  if (iItem < 0 || iItem >= lc_aplciItems.Count()) return;
  if (IsSelectable(iItem)) lc_aplciItems[iItem]->lci_bSelected = TRUE;
  ReportSelectionChanged();
}

void CListControl::DeselectItem(INDEX iItem) {
  if (iItem < 0 || iItem >= lc_aplciItems.Count()) return;
  if (IsDeselectable(iItem)) lc_aplciItems[iItem]->lci_bSelected = FALSE;
  ReportSelectionChanged();
}

// Sends no report, so that InvertSelection can toggle the whole list and report once. Callers must
// call ReportSelectionChanged themselves.
void CListControl::ToggleItemSelection(INDEX iItem) {
  if (iItem < 0 || iItem >= lc_aplciItems.Count()) return;
  CListControlItem *plci = lc_aplciItems[iItem];
  if (plci->lci_bSelected) {
    if (IsDeselectable(iItem)) plci->lci_bSelected = FALSE;
  } else if (IsSelectable(iItem)) {
    plci->lci_bSelected = TRUE;
  }
}

void CListControl::DeselectAll(void) {
  BOOL bAny = FALSE;
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) {
    if (!lc_aplciItems[i]->lci_bSelected) continue;
    // Set before the lock is checked, so a list with only locked items selected still reports.
    // With nothing selected there is no report.
    bAny = TRUE;
    if (IsDeselectable(i)) lc_aplciItems[i]->lci_bSelected = FALSE;
  }
  if (bAny) ReportSelectionChanged();
  Invalidate();
}

BOOL CListControl::DeselectAllAndReport(void) {
  DeselectAll();
  return TRUE;
}

// ---- mouse

BOOL CListControl::OnMouse(MouseEventType met, const Vector2l &vPoint) {
  // The modifier word also carries the mouse buttons; ulKeys keeps just Ctrl, Alt and Shift, so
  // that exact combinations can be compared.
  const ULONG ulModifiers = guiGetModifierKeys();
  const ULONG ulKeys = ulModifiers & (WND_MOD_CONTROL | WND_MOD_ALT | WND_MOD_SHIFT);
  // A plain right click ends here with the event, leaving focus and selection as they are. The
  // right button branch of HandleItemMouseEvent is thus reached from here only with a modifier
  // held.
  if (met == MET_RMOUSE_DOWN && ulKeys == 0) return BOOL(guiFireEvent(this, Id("Context menu required")) != 0);
  if (met == MET_LMOUSE_DOWN || met == MET_RMOUSE_DOWN) {
    lc_vPressPosition = vPoint;
    if (met == MET_LMOUSE_DOWN && ulKeys == (WND_MOD_CONTROL | WND_MOD_SHIFT)) {
      // The size at the press is the base for the whole drag. Returning here keeps the Ctrl+Shift
      // press from also changing the selection.
      lc_vThumbnailSizeAtPress = {lc_pixThumbnailWidth, lc_pixThumbnailHeight};
      return FALSE;
    }
  }
  if (met == MET_MOUSE_MOVE && ulKeys == (WND_MOD_CONTROL | WND_MOD_SHIFT) && (ulModifiers & WND_MOD_LBUTTON)) {
    // Both sides follow the horizontal movement.
    const PIX dx = vPoint.x - lc_vPressPosition.x;
    // Computed from the press, not from the last move, so dragging back restores the size even
    // after a limit was hit. Pressed at x 200 with 100 by 80, moving to 230 gives 130 by 110, and
    // moving to 0 gives 4 by 4.
    lc_pixThumbnailWidth = std::clamp(lc_vThumbnailSizeAtPress.x + dx, THUMBNAIL_MIN, THUMBNAIL_MAX);
    lc_pixThumbnailHeight = std::clamp(lc_vThumbnailSizeAtPress.y + dx, THUMBNAIL_MIN, THUMBNAIL_MAX);
    guiInvalidateNodeLayout(this);
    return FALSE;
  }
  const INDEX iItem = ItemAt(vPoint);
  if (iItem >= 0) {
    CListControlItem *plci = lc_aplciItems[iItem];
    const Box2l box = plci->lci_boxBox;
    // The item gets the event before the list does, in coordinates relative to its own top left
    // corner. If it handles the event, focus and selection do not change here.
    if (plci->HandleMouse(met, {vPoint.x - box.x0, vPoint.y - box.y0})) return FALSE;
    if (met == MET_REQUEST_INFOTIP) {
      const BOOL bTip = plci->HasInfoTip();
      // This only asks for the tip; OnCreateInfoTip has the item build it.
      if (bTip) guiRequestNodeInfoTip(this);
      return bTip;
    }
  }
  // The index may be negative here, because the middle button works off the items as well.
  if (HandleItemMouseEvent(iItem, met, vPoint)) return FALSE;
  return guiIsConsumedMouseEvent(met);
}

// TRUE means that the list has acted on the event. Some branches change focus or selection and
// still return FALSE, which leaves the answer to guiIsConsumedMouseEvent in OnMouse.
BOOL CListControl::HandleItemMouseEvent(INDEX iItem, MouseEventType met, const Vector2l &) {
  const ULONG ulModifiers = guiGetModifierKeys();
  const BOOL bCtrl = (ulModifiers & WND_MOD_CONTROL) != 0;
  const BOOL bShift = (ulModifiers & WND_MOD_SHIFT) != 0;
  const BOOL bAlt = (ulModifiers & WND_MOD_ALT) != 0;
  const BOOL bOnItem = iItem >= 0 && iItem < lc_aplciItems.Count();
  switch (met) {
    case MET_MMOUSE_DOWN: RestoreAllItems(); return TRUE;
    case MET_RMOUSE_DOWN:
      if (!bOnItem) return FALSE;
      if (!bShift) {
        SetFocusedItem(iItem, FALSE, TRUE);
        // If the item is already selected the others stay selected too, so a right click within a
        // multiple selection does not break it up.
        SelectOnlyFocusedIfNotSelected();
        return FALSE;
      }
      // The drag that follows gives this one value to each item it meets instead of toggling.
      // Starting on an unselected item selects, starting on a selected one deselects, and crossing
      // an item twice does not undo it.
      lc_bDragSelectValue = !lc_aplciItems[iItem]->lci_bSelected;
      if (lc_aplciItems[iItem]->lci_bSelected) {
        DeselectItem(iItem);
      } else {
        SelectItem(iItem);
      }
      ReportSelectionChanged();
      Invalidate();
      return TRUE;
    case MET_MOUSE_MOVE: {
      if (!bOnItem || !bShift || !(ulModifiers & WND_MOD_RBUTTON)) return FALSE;
      SetFocusedItem(iItem, FALSE, TRUE);
      CListControlItem *plci = lc_aplciItems[iItem];
      if (lc_bDragSelectValue) {
        if (!plci->lci_bSelected && IsSelectable(iItem)) plci->lci_bSelected = TRUE;
      } else if (plci->lci_bSelected && IsDeselectable(iItem)) {
        plci->lci_bSelected = FALSE;
      }
      ReportSelectionChanged();
      Invalidate();
      return TRUE;
    }
    case MET_LMOUSE_DOWN: {
      if (!bOnItem) return FALSE;
      // Must be read before SetFocusedItem overwrites it; the Ctrl branch needs the item that had
      // the focus.
      const INDEX iOld = lc_iFocused;
      SetFocusedItem(iItem, bShift, TRUE);
      if (bCtrl) {
        // A plain click only focuses its item and leaves this flag set. The next Ctrl click then
        // selects that item as well: a click on 2 followed by a Ctrl click on 5 leaves both
        // selected. The flag is cleared so that later Ctrl clicks toggle only their own item.
        if (lc_bPendingFocusSelection) {
          if (iOld != iItem && IsSelectable(iOld)) lc_aplciItems[iOld]->lci_bSelected = TRUE;
          lc_bPendingFocusSelection = FALSE;
        }
        ToggleItemSelection(iItem);
        ReportSelectionChanged();
        Invalidate();
        return TRUE;
      }
      if (!bShift) {
        lc_iAnchor = lc_iFocused;
        // The press leaves the selection alone; the plain release over an item clears it below.
        lc_bPendingFocusSelection = TRUE;
        return TRUE;
      }
      // The range replaces the old selection, so this has to run before the loop. The anchor stays
      // put between Shift clicks: with anchor 7, a Shift click on 4 selects 4 to 7, and the next
      // one on 9 selects 7 to 9.
      DeselectAll();
      // An anchor outside the list would make the loop index past its ends; the range then shrinks
      // to the clicked item.
      if (lc_iAnchor < 0 || lc_iAnchor >= lc_aplciItems.Count()) lc_iAnchor = lc_iFocused;
      for (INDEX i = std::min(lc_iAnchor, lc_iFocused); i <= std::max(lc_iAnchor, lc_iFocused); i++) {
        if (IsSelectable(i)) lc_aplciItems[i]->lci_bSelected = TRUE;
      }
      ReportSelectionChanged();
      Invalidate();
      return TRUE;
    }
    case MET_LMOUSE_UP:
      // A release beside the items, or with a modifier held, keeps the selection.
      if (bOnItem && !bCtrl && !bShift && !bAlt) DeselectAll();
      return FALSE;
    default: return FALSE;
  }
}

// ---- keyboard commands

BOOL CListControl::ToggleFocusedSelection(void) {
  if (ClampFocus()) {
    ToggleItemSelection(lc_iFocused);
    ReportSelectionChanged();
    Invalidate();
  }
  return TRUE;
}

void CListControl::MoveFocusUp(void) {
  if (!ClampFocus() || lc_iFocused == 0) return;
  const Box2l &boxFocused = lc_aplciItems[lc_iFocused]->lci_boxBox;
  const PIX c = (boxFocused.x0 + boxFocused.x1) / 2;
  INDEX iTarget = -1;
  // Walks back to the nearest earlier item whose box spans the centre of the focused one. With
  // three columns 100 wide, item 7 has its centre at 150, so 6 and 5 are passed over and 4 is
  // taken.
  for (INDEX i = lc_iFocused - 1; i >= 0 && iTarget < 0; i--) {
    const Box2l &box = lc_aplciItems[i]->lci_boxBox;
    if (box.x0 < c && c < box.x1) iTarget = i;
  }
  // If no item lies above, -1 is passed on and the clamp in SetFocusedItem focuses the first item.
  SetFocusedItem(iTarget, FALSE, TRUE);
}

void CListControl::MoveFocusDown(void) {
  if (!ClampFocus()) return;
  const INDEX iLast = lc_aplciItems.Count() - 1;
  const INDEX iFocused = lc_iFocused;
  // Also guarantees that the item at iFocused + 1, read below, exists.
  if (iFocused == iLast) return;
  const Box2l &boxFocused = lc_aplciItems[iFocused]->lci_boxBox;
  // Tells whether a neighbour starts on the same line. If not, the item stands alone on its line
  // and the next index is the one below.
  const BOOL bSharedLine = (iFocused > 0 && lc_aplciItems[iFocused - 1]->lci_boxBox.y0 >= boxFocused.y0) ||
                           lc_aplciItems[iFocused + 1]->lci_boxBox.y0 <= boxFocused.y0;
  INDEX iTarget = iFocused + 1;
  if (bSharedLine) {
    const PIX c = (boxFocused.x0 + boxFocused.x1) / 2;
    // The last item is the fallback and is therefore left out of the loop. With three columns and
    // eight items, down from item 5 finds nothing under it in the short last line and lands on 7.
    iTarget = iLast;
    for (INDEX i = iFocused + 1; i < iLast; i++) {
      const Box2l &box = lc_aplciItems[i]->lci_boxBox;
      if (box.x0 < c && c < box.x1) {
        iTarget = i;
        break;
      }
    }
  }
  SetFocusedItem(iTarget, FALSE, TRUE);
}

void CListControl::MoveFocusBy(INDEX iDelta) { SetFocusedItem(lc_iFocused + iDelta, FALSE, TRUE); }

void CListControl::MoveFocusToTop(void) {
  lc_strSearch = "";
  if (!lc_bSelectionEnabled && lc_aplciItems.Count() > 0) DeselectAll();
  // Done before EnsureFocusedVisible, which then finds the first item's top in view. On an empty
  // list focus and anchor become 0 and the event still fires.
  guiSetNodePhysicalOffset(this, {0, 0});
  lc_iFocused = 0;
  ClampFocus();
  lc_iAnchor = lc_iFocused;
  EnsureFocusedVisible();
  OnFocusChanged(lc_iFocused);
  guiFireEvent(this, Id("Focus changed"));
}

void CListControl::MoveFocusToBottom(void) { SetFocusedItem(lc_aplciItems.Count() - 1, FALSE, TRUE); }

void CListControl::SelectAllItems(void) {
  BOOL bAny = FALSE;
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) {
    if (lc_aplciItems[i]->lci_bSelected) continue;
    // Counts items that are not selected, locked ones included, so the list may report although no
    // item changed.
    bAny = TRUE;
    if (IsSelectable(i)) lc_aplciItems[i]->lci_bSelected = TRUE;
  }
  if (bAny) ReportSelectionChanged();
  Invalidate();
}

void CListControl::InvertSelection(void) {
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) ToggleItemSelection(i);
  ReportSelectionChanged();
  Invalidate();
}

BOOL CListControl::SelectOnlyFocusedIfNotSelected(void) {
  // Checks the focus instead of clamping it, so a stale index gives FALSE rather than selecting a
  // different item.
  if (lc_iFocused < 0 || lc_iFocused >= lc_aplciItems.Count()) return FALSE;
  if (!lc_aplciItems[lc_iFocused]->lci_bSelected) DeselectAll();
  if (IsSelectable(lc_iFocused)) SelectItem(lc_iFocused);
  return TRUE;
}

BOOL CListControl::ExecuteFocusedItem(void) {
  if (!ClampFocus()) return FALSE;
  CListControlItem *plci = lc_aplciItems[lc_iFocused];
  // The handler may free plci, after which the pointer itself cannot be tested. Comparing the
  // deletion count taken before the event detects this.
  const INDEX ctDeletions = lc_ctItemDeletions;
  const BOOL bFired = guiFireEvent(this, Id("Execute item")) != 0;
  // A handler that refilled the list freed the item: it is not executed, nor
  // is whatever item now stands at the focused index.
  const BOOL bExecuted = lc_ctItemDeletions == ctDeletions && plci->Execute();
  return bFired || bExecuted;
}

BOOL CListControl::DeleteFocusedItem(void) {
  if (!ClampFocus()) return FALSE;
  // Removing the item is left to the event's handlers; the list itself only reports whether the
  // event returned nonzero.
  return guiFireEvent(this, Id("Delete item")) != 0;
}

BOOL CListControl::PageUp(void) {
  if (!ClampFocus()) return FALSE;
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  // A page is nine tenths of the client height, cut to whole pixels, so a strip of the old view
  // stays visible: 205 gives 184.
  const PIX d = PIX(FLOAT(boxClient.y1 - boxClient.y0) * 0.9f);
  if (lc_iFocused > 0) {
    const PIX pixTop = lc_aplciItems[lc_iFocused]->lci_boxBox.y0;
    INDEX i = lc_iFocused - 1;
    while (i > 0 && lc_aplciItems[i]->lci_boxBox.y0 > pixTop - d) i--;
    SetFocusedItem(i, FALSE, TRUE);
  }
  Vector2l vOffset;
  // Read only after SetFocusedItem, which may already have scrolled. With the focus on the first
  // item the view still scrolls.
  guiGetNodePhysicalOffset(vOffset, this);
  guiSetNodePhysicalOffset(this, {vOffset.x, vOffset.y - d});
  Invalidate();
  return TRUE;
}

BOOL CListControl::PageDown(void) {
  if (!ClampFocus()) return FALSE;
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  const PIX d = PIX(FLOAT(boxClient.y1 - boxClient.y0) * 0.9f);
  const INDEX iLast = lc_aplciItems.Count() - 1;
  if (lc_iFocused < iLast) {
    const PIX pixTop = lc_aplciItems[lc_iFocused]->lci_boxBox.y0;
    // Mirrors PageUp: goes on to the first item whose top is at least a page lower, or to the last
    // item.
    INDEX i = lc_iFocused + 1;
    while (i < iLast && lc_aplciItems[i]->lci_boxBox.y0 < pixTop + d) i++;
    SetFocusedItem(i, FALSE, TRUE);
  }
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, this);
  guiSetNodePhysicalOffset(this, {vOffset.x, vOffset.y + d});
  Invalidate();
  return TRUE;
}

// ---- incremental search

BOOL CListControl::OnKeyboard(KeyboardEventType ket, SLONG, SLONG) {
  if (ket != KET_KEY_PRESS && ket != KET_KEY_RELEASE) return FALSE;
  // Keeps key combinations such as Ctrl+A out of the search. Shift passes, since capitals need it.
  if (guiGetModifierKeys() & (WND_MOD_CONTROL | WND_MOD_ALT)) return FALSE;
  CStaticStackArray<CHAR> ach;
  guiGetTypedText(ach);
  // The first character decides whether the event belongs to the search at all; the loop then
  // skips any others that cannot be searched.
  if (ach.Count() == 0 || !IsSearchable(ach[0])) return FALSE;
  if (ket == KET_KEY_PRESS) {
    for (INDEX i = 0; i < ach.Count(); i++) {
      if (IsSearchable(ach[i])) SearchCharacter(ach[i]);
    }
  }
  // The release of a searchable key is answered like its press, though only the press searches.
  return TRUE;
}

void CListControl::SearchCharacter(char ch) {
  const Time tmNow = timGetCurrentTime();
  // The pause is measured from the last searchable key, whether or not it found anything.
  if (timTimeToSeconds(timSubTime(tmNow, lc_tmLastKey)) > DOUBLE(lc_fSearchTimeOut)) lc_strSearch = "";
  lc_tmLastKey = tmNow;
  const INDEX ct = lc_aplciItems.Count();
  if (ct == 0) return;
  const char achChar[2] = {ch, 0};
  const CString strCandidate = lc_strSearch + achChar;
  const INDEX ctSearch = lc_strSearch.Length();
  const BOOL bRepeat = ctSearch > 0 && lc_strSearch.Text()[ctSearch - 1] == ch;
  // A local clamp keeps the start index non-negative, because the remainder of a negative number
  // in C++ is negative and would not be a valid index.
  const INDEX i = std::max(INDEX(0), std::min(lc_iFocused, ct - 1));
  // A new search starts behind the focused item, so typing the same letter after the timeout moves
  // on. A longer prefix starts at the focused item, which may still match.
  const INDEX iStart = ctSearch == 0 ? i + 1 : i;
  // The column once per search, not per item visited.
  const INDEX iColumn = GetSearchColumn();
  for (INDEX k = 0; k < ct; k++) {
    const INDEX iItem = (iStart + k) % ct;
    if (!ItemMatchesInColumn(iItem, iColumn, strCandidate.Text())) continue;
    SetFocusedItem(iItem, FALSE, FALSE);
    // Only a prefix that matched is kept, so a mistyped character does not spoil the search.
    lc_strSearch = strCandidate;
    return;
  }
  // Repeating the last character steps through the matches of the old prefix. With bar, ball and
  // box, the first b focuses bar; the second finds nothing for bb and goes on to ball.
  if (!bRepeat) return;
  for (INDEX k = 0; k < ct; k++) {
    const INDEX iItem = (i + 1 + k) % ct;
    if (!ItemMatchesInColumn(iItem, iColumn, lc_strSearch.Text())) continue;
    SetFocusedItem(iItem, FALSE, FALSE);
    return;
  }
}

// Takes the first sort key whose column is searchable and shown in the current view. A result of
// -1 makes ItemMatchesInColumn fail for each item, so typing moves nothing.
INDEX CListControl::GetSearchColumn(void) {
  CStaticStackArray<INDEX> aiKeys;
  GetSortKeys(aiKeys);
  for (INDEX k = 0; k < aiKeys.Count(); k++) {
    if (lc_alccColumns[aiKeys[k]].lcc_bSearchable && IsColumnShown(aiKeys[k], lc_iViewMode)) return aiKeys[k];
  }
  return -1;
}

BOOL CListControl::ItemMatchesInColumn(INDEX iItem, INDEX iColumn, const char *strText) {
  if (strText == nullptr || strText[0] == 0 || iItem < 0 || iItem >= lc_aplciItems.Count()) return FALSE;
  CListControlItem *plci = lc_aplciItems[iItem];
  // An item may have fewer sub-items than the list has columns.
  if (iColumn < 0 || iColumn >= plci->lci_aplcsiSubItems.Count()) return FALSE;
  CListControlSubItem *plcsi = plci->lci_aplcsiSubItems[iColumn];
  // The static_cast below relies on this exact type name; a sub-item of any other type, even a
  // derived one, does not match.
  if (strcmp(plcsi->mdGetDataType()->GetName().GetText(), "CStringSubItem") != 0) return FALSE;
  return strHasPrefix(static_cast<CStringSubItem *>(plcsi)->ssi_strText.Text(), strText);
}

// ---- info tips and notifications

BOOL CListControl::OnCreateInfoTip(void) {
  Vector2l vPoint;
  guiRootToClient(vPoint, this, guiGetCursorPosition());
  const INDEX iItem = ItemAt(vPoint);
  if (iItem < 0) return FALSE;
  if (!lc_aplciItems[iItem]->CreateInfoTip()) return FALSE;
  // Remembered so that OnUpdateInfoTip can tell whether the cursor is still over the item the tip
  // was built for.
  lc_iInfoTip = iItem;
  return TRUE;
}

BOOL CListControl::OnUpdateInfoTip(void) {
  Vector2l vPoint;
  guiRootToClient(vPoint, this, guiGetCursorPosition());
  const INDEX iItem = ItemAt(vPoint);
  // Turns FALSE once the cursor is over another item or none.
  return iItem >= 0 && iItem == lc_iInfoTip;
}

void CListControl::NotifyAtPoint(SLONG slA, SLONG slB, const Vector2l &vPoint) {
  const INDEX iItem = ItemAt(vPoint);
  if (iItem >= 0) lc_aplciItems[iItem]->Notify(slA, slB);
}
