#pragma once
// The list control ("Control.List"): a collection of items that its owner
// creates and adds, each split into sub-items, one per column. It shows
// them in a details view (one row per item, sub-items side by side under
// column headers), a thumbnail view or an icon view (items flowing left to
// right, sub-items stacked), sorts them by columns, hides items compared
// with a clicked one, and keeps a focused item and a set of selected items
// that the mouse, the keyboard and an incremental search change. It reports
// through events fired on itself: "Selection changed", "Focus changed",
// "Execute item", "Delete item" and "Context menu required".
//
// The list has no metadata record of its own: its data type is the control
// base's, and guiAsListControl tells a list from other controls.

#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "core/time/time.h"
#include "gui/controls/basic/base_control.h"

class CListControl;
class CListControlItem;

// A cell: the part of an item in one column. Derived classes measure,
// paint and compare it.
class CListControlSubItem : public CObject {
public:
  MD_DECLARE_TYPE()
  CListControlItem *lcsi_plciOwner = nullptr;
  INDEX lcsi_iColumn = -1;
  Box2l lcsi_boxBox = {0, 0, 0, 0};  // relative to the owner item's box

  ~CListControlSubItem(void) override;
  virtual PIX GetHeight(void);
  virtual PIX GetWidth(void);
  // The port covers the sub-item's box.
  virtual BOOL Paint(CDrawPort *pdp);
  // Negative, zero or positive: this one before, equal to or after the other.
  virtual INDEX Compare(CListControlSubItem *plcsiOther, BOOL bAscending);
  // The hiding clicks; the point is relative to the sub-item's box.
  virtual BOOL HandleMouse(MouseEventType met, const Vector2l &vPoint);
  virtual BOOL HandleMouseEntry(MouseEventType met, const Vector2l &vPoint);
  virtual Vector2l GetSize(void);
  virtual BOOL Query(void);

  // For sub-items of different data types: their type names compared
  // ignoring ASCII case (negated when descending) into the result, and TRUE.
  // FALSE for the same data type, leaving the comparison to the caller.
  BOOL CompareTypes(CListControlSubItem *plcsiOther, INDEX &iResult, BOOL bAscending);
};

// An item: a row in the details view, a cell of the flow in the others.
class CListControlItem : public CObject {
public:
  MD_DECLARE_TYPE()
  CListControl *lci_plcOwner = nullptr;
  CStaticStackArray<CListControlSubItem *> lci_aplcsiSubItems;  // one per column; owned
  Box2l lci_boxBox = {0, 0, 0, 0};  // in the list's content coordinates, set by the layout
  BOOL lci_bSelected = FALSE;
  BOOL lci_bHideable = TRUE;

  CListControlItem(void);
  // Deletes the sub-items.
  ~CListControlItem(void) override;
  virtual BOOL HasInfoTip(void);
  virtual BOOL CreateInfoTip(void);
  virtual void Notify(SLONG slA, SLONG slB);
  // The port covers the item's box.
  virtual BOOL Paint(CDrawPort *pdp);
  virtual INDEX GetViewMode(void);
  virtual BOOL AnySubItem(void);
  // Lays the sub-items out for the client box and gives the item's size.
  virtual Vector2l GetSize(const Box2l &boxClient);
  virtual INDEX Compare(CListControlItem *plciOther, INDEX iColumn);
  virtual BOOL HandleDefaultMouse(MouseEventType met, const Vector2l &vPoint);
  // The point is relative to the item's box.
  virtual BOOL HandleMouse(MouseEventType met, const Vector2l &vPoint);
  virtual BOOL Execute(void);
  virtual BOOL IsSelectionLocked(void);
  virtual BOOL IsDeselectionLocked(void);
  virtual BOOL Reserved(void);

  // Appends the sub-item (owned from now on) for the column.
  void AddSubItem(INDEX iColumn, CListControlSubItem *plcsi);
  void AppendEmptySubItem(INDEX iColumn);
};

// One column of the list.
class ListControlColumn {
public:
  INDEX lcc_iIndex = -1;
  CString lcc_strName;  // header caption, header button identifier and key
  FLOAT lcc_fWidth = 0.0f;  // pixels, or a fraction of the client width when relative
  BOOL lcc_bSearchable = TRUE;
  BOOL lcc_bAscending = TRUE;
  INDEX lcc_iSortPriority = 0;  // 0 or more: a sort key, higher first
  BOOL lcc_bShownInDetails = TRUE;
  BOOL lcc_bShownInIcons = TRUE;
  BOOL lcc_bRelativeWidth = FALSE;
};

class CListControl : public CBaseControl {
public:
  CStaticStackArray<CListControlItem *> lc_aplciItems;   // shown, in display order; owned
  CStaticStackArray<CListControlItem *> lc_aplciHidden;  // hidden by column; owned
  CStaticStackArray<ListControlColumn> lc_alccColumns;
  INDEX lc_iViewMode = 0;  // 0 details, 1 thumbnails, 2 icons
  BOOL lc_bShowColumnHeaders = TRUE;
  Vector2l lc_vPressPosition = {0, 0};
  Vector2l lc_vThumbnailSizeAtPress = {0, 0};
  BOOL lc_bSelectionEnabled = TRUE;
  BOOL lc_bDragSelectValue = FALSE;
  INDEX lc_iFocused = 0;
  INDEX lc_iInfoTip = -1;
  INDEX lc_iAnchor = 1;
  BOOL lc_bPendingFocusSelection = TRUE;
  PIX lc_pixThumbnailWidth = 80;
  PIX lc_pixThumbnailHeight = 80;
  CString lc_strSearch;
  Time lc_tmLastKey;
  FLOAT lc_fSearchTimeOut = 1.0f;
  Handle<CGuiNode> lc_hgnHeaderHolder;
  // Raised whenever items are freed: an event handler may refill the list, and
  // whoever fired the event can tell that its item pointers went stale.
  INDEX lc_ctItemDeletions = 0;

  CListControl(void);
  // Deletes the shown and hidden items without events.
  ~CListControl(void) override;
  void ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  BOOL OnKeyboard(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) override;
  void GetStyleIdent(IDENT &idOut) override;
  void BuildStyle(IDENT idControlType) override;
  BOOL OnActivate(void) override;
  BOOL OnDeactivate(void) override;
  BOOL OnCreateInfoTip(void) override;
  BOOL OnUpdateInfoTip(void) override;
  void NotifyAtPoint(SLONG slA, SLONG slB, const Vector2l &vPoint) override;

  virtual BOOL FocusItem(CListControlItem *plci);
  virtual BOOL HandleItemMouseEvent(INDEX iItem, MouseEventType met, const Vector2l &vPoint);
  virtual BOOL Reserved(SLONG slA, SLONG slB, SLONG slC);
  virtual void OnFocusChanged(INDEX iFocused);
  virtual void OnSelectionChanged(void);

  // Items.
  void AddItem(CListControlItem *plci, BOOL bSelected, BOOL bFocus);
  void DeleteAllItems(void);
  void CollectItems(CStaticStackArray<CListControlItem *> &aplci);
  void GetSelectedItems(CStaticStackArray<CListControlItem *> &aplci, BOOL bIncludeFocused);
  CListControlItem *GetFocusedItem(void);
  INDEX GetItemIndex(CListControlItem *plci);
  BOOL IsItemSelected(INDEX iItem);
  // The first shown item whose box holds the point (edges included); -1.
  INDEX ItemAt(const Vector2l &vPoint);

  // Columns and views.
  void AddColumn(const char *strName, FLOAT fWidth, BOOL bShownInDetails, BOOL bShownInIcons, BOOL bSearchable,
                 INDEX iSortPriority, BOOL bAscending, BOOL bRelativeWidth);
  ListControlColumn *FindColumn(const char *strName);
  INDEX FindColumnIndex(const char *strName);
  BOOL IsColumnShown(INDEX iColumn, INDEX iViewMode);
  void SetViewMode(INDEX iMode);
  void SetColumnVisibility(const char *strMask, BOOL bDetails);
  void SetThumbnailSize(PIX pixWidth, PIX pixHeight);
  void RebuildColumnHeaders(void);
  // The sort keys: column indices, highest priority first, later column
  // first among equals.
  void GetSortKeys(CStaticStackArray<INDEX> &aiKeys);

  // Sorting and hiding.
  void Sort(BOOL bKeepFocusedItem);
  BOOL SortByColumn(const char *strName);
  // The header button's click.
  BOOL OnHeaderClicked(IDENT idColumn);
  void HideItemsByColumn(INDEX iColumn, CListControlSubItem *plcsiClicked, INDEX iRule);
  void RestoreAllItems(void);

  // Focus and selection.
  void SetFocusedItem(INDEX iItem, BOOL bKeepAnchor, BOOL bResetSearch);
  BOOL ClampFocus(void);
  void EnsureFocusedVisible(void);
  BOOL IsSelectable(INDEX iItem);
  BOOL IsDeselectable(INDEX iItem);
  void SelectItem(INDEX iItem);
  void DeselectItem(INDEX iItem);
  void ToggleItemSelection(INDEX iItem);
  void DeselectAll(void);
  BOOL DeselectAllAndReport(void);
  // Fires "Selection changed" and calls OnSelectionChanged.
  void ReportSelectionChanged(void);

  // Keyboard commands.
  BOOL ToggleFocusedSelection(void);
  void MoveFocusUp(void);
  void MoveFocusDown(void);
  void MoveFocusBy(INDEX iDelta);
  void MoveFocusToTop(void);
  void MoveFocusToBottom(void);
  void SelectAllItems(void);
  void InvertSelection(void);
  BOOL SelectOnlyFocusedIfNotSelected(void);
  BOOL ExecuteFocusedItem(void);
  BOOL DeleteFocusedItem(void);
  BOOL PageUp(void);
  BOOL PageDown(void);

  // Incremental search of one typed character.
  void SearchCharacter(char ch);
  // The column the search consults (-1: none), and a match in it.
  INDEX GetSearchColumn(void);
  BOOL ItemMatchesInColumn(INDEX iItem, INDEX iColumn, const char *strText);
  // The back colour of the item's state; empty when it has none.
  IDENT GetItemBackColor(INDEX iItem, BOOL bHasInput);
};

// The list of a node, or null when the node is no list.
CListControl *guiAsListControl(CGuiNode *pgn);

// A new CListControl (control type "Control.List").
CGuiNode *guiNewListControl(void);
// What the control type registers once: the list's commands.
void guiSetupListControl(IDENT idControlType);
