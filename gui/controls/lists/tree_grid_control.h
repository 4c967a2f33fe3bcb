#pragma once
// The tree grid ("Control.TreeGrid", handle ITreeControl): the base of every
// tree view of the GUI. It shows its nodes as rows under a bar of resizable
// columns, with expand icons, multiple selection, a focused row, keyboard
// navigation, text search, and cells that host other controls. Derived
// trees fill it through its hooks; the control interface functions below
// add nodes, set cells and select and focus nodes.

#include "core/containers/dynamic_container.h"
#include "core/containers/list.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/lists/tree_grid_node.h"

class CDataPath;
class IColumnBar;

enum TreeGridFlags : ULONG {
  TGF_SHOWGRID = 0x1,
  TGF_ROOT_EXPAND = 0x2,
  TGF_USE_EXPAND_ICON = 0x4,
  TGF_AUTO_EXPAND = 0x8,
  TGF_INVALID_SIZE = 0x10,
  TGF_REGISTERED_SIZES = 0x20,
  TGF_NO_MULTISELECT = 0x40,
  TGF_RESTORE_AFTER_BUILD = 0x80,
};

// What a layout or paint pass caches: the expand icon's size (0 without
// expand icons), the default font's height, the scroll offset and client
// size, and each column's left edge and width.
struct TreeGridPass {
  Vector2l tgp_vIconSize = {0, 0};
  SLONG tgp_slFontHeight = 0;
  Vector2l tgp_vOffset = {0, 0};
  Vector2l tgp_vClientSize = {0, 0};
  CStaticStackArray<SLONG> tgp_aslLeft;
  CStaticStackArray<SLONG> tgp_aslWidth;
  BOOL tgp_bInput = FALSE;  // the tree is the focused control
};

class ITreeControl : public IBaseControl {
public:
  MD_DECLARE_TYPE()
};

class CTreeGridControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  ULONG tgc_ulFlags = TGF_SHOWGRID | TGF_USE_EXPAND_ICON | TGF_AUTO_EXPAND | TGF_REGISTERED_SIZES;
  IDENT tgc_idTreeGridDefaultFont;
  IDENT tgc_idTreeGridTextColor;
  IDENT tgc_idTreeGridSelectedTextColor;
  CString tgc_strLastSearch;
  IColumnBar *tgc_pcbColumnBar = nullptr;  // made at initialisation
  IDENT tgc_idTreeGridBackColor;
  IDENT tgc_idTreeGridSelectedBackColor;
  IDENT tgc_idTreeGridFocusedBackColor;
  IDENT tgc_idTreeGridFocusedAndSelectedBackColor;
  IDENT tgc_idTreeGridBackColorNoInput;
  IDENT tgc_idTreeGridSelectedBackColorNoInput;
  IDENT tgc_idTreeGridFocusedBackColorNoInput;
  IDENT tgc_idTreeGridFocusedAndSelectedBackColorNoInput;
  IDENT tgc_idTreeGridGridColor;
  IDENT tgc_idTreeGridSelectedGridColor;
  IDENT tgc_idTreeGridFocusedGridColor;
  IDENT tgc_idTreeGridFocusedAndSelectedGridColor;
  IDENT tgc_idTreeGridGridColorNoInput;
  IDENT tgc_idTreeGridSelectedGridColorNoInput;
  IDENT tgc_idTreeGridFocusedGridColorNoInput;
  IDENT tgc_idTreeGridFocusedAndSelectedGridColorNoInput;
  CListHead tgc_lhRoots;
  CStaticStackArray<TreeGridControlColumn> tgc_atgccColumns;
  CDynamicContainer<CTreeGridNode> tgc_atgnSelection;  // in selection order
  CTreeGridNode *tgc_ptgnFocused = nullptr;

  CTreeGridControl(void);
  ~CTreeGridControl(void) override;

  // Empties the tree before the node goes.
  BOOL OnTerminate(void) override;
  void OnInitialize(void) override;
  void ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  void GetStyleIdent(IDENT &idOut) override;
  PIX GetDesiredHeight(void) override;
  BOOL OnActivate(void) override;
  BOOL OnDeactivate(void) override;

  // Hooks of derived trees.
  virtual void OnInitializeTree(void);
  virtual void BuildRootNodes(void);
  virtual void BuildChildNodes(CTreeGridNode *ptgn);
  virtual void OnNodeDeleted(CTreeGridNode *ptgn);
  // TRUE: handled.
  virtual BOOL OnNodeExecute(CTreeGridNode *ptgn, TreeGridNodeExecuteType tgnet);
  virtual void OnNodeSelected(CTreeGridNode *ptgn);
  virtual void OnNodeDeselected(CTreeGridNode *ptgn);
  // Null without TGF_RESTORE_AFTER_BUILD; the caller owns the data.
  virtual CTreeGridRestoreData *CollectRestoreData(void);
  // Takes and frees the data.
  virtual void ApplyRestoreData(CTreeGridRestoreData *ptgrd);
  // Appends the data path of every selected node; plain nodes carry none.
  virtual void GetSelectedDataPaths(CStaticStackArray<CDataPath> &adpOut);

  // Nodes.
  CTreeGridNode *AddNode(CTreeGridNode *ptgnParent, BOOL bExpandable, BOOL bAutoExpand, BOOL bResident,
                         IDENT idIdentifier);
  void DeleteNode(CTreeGridNode *ptgn, BOOL bForce);
  void DeleteAllNodes(BOOL bForce);
  void ExpandNode(CTreeGridNode *ptgn);
  void CollapseNode(CTreeGridNode *ptgn);
  void ExpandSubtree(CTreeGridNode *ptgn, BOOL bCollapse);
  void SelectNode(CTreeGridNode *ptgn);
  void DeselectNode(CTreeGridNode *ptgn);
  void DeselectAll(void);
  // The selection, or the focused node alone when none is selected.
  void GetSelectedNodes(CStaticStackArray<CTreeGridNode *> &aptgnOut);
  BOOL IsNodeSelected(CTreeGridNode *ptgn) const;
  void SetFocusedNode(CTreeGridNode *ptgn);
  CTreeGridNode *GetPrevSibling(CTreeGridNode *ptgn);
  CTreeGridNode *GetNextSibling(CTreeGridNode *ptgn);
  INDEX GetChildIndex(CTreeGridNode *ptgn);
  // The direct children of the node, or the root nodes for null.
  void CollectChildren(CTreeGridNode *ptgn, CStaticStackArray<CTreeGridNode *> &aptgnOut);
  CTreeGridNode *GetFirstRootNode(void);
  CTreeGridNode *GetNextVisibleNode(CTreeGridNode *ptgn);
  CTreeGridNode *GetPrevVisibleNode(CTreeGridNode *ptgn);
  CTreeGridNode *GetLastVisibleNode(void);
  // The callback answers 1 to go into the node's children, 0 to skip them,
  // -1 to stop; a stopped walk answers 1.
  template <class F> INDEX WalkForward(F fCallback) { return WalkForwardIn(tgc_lhRoots, fCallback); }
  template <class F> INDEX WalkBackward(F fCallback) { return WalkBackwardIn(tgc_lhRoots, fCallback); }
  // The next node (or previous, backward) after the start whose text cells
  // contain the text, wrapping around once; null when none does.
  CTreeGridNode *FindNode(CTreeGridNode *ptgnStart, const char *strText, BOOL bBackward);

  // The control.
  void RefreshTree(void);
  void ClearTree(void);
  BOOL ExecuteNode(CTreeGridNode *ptgn, TreeGridNodeExecuteType tgnet);
  CTreeGridNode *HitTestNode(const Vector2l &vPosition);
  void ScrollNodeIntoView(CTreeGridNode *ptgn);
  void SelectRange(SLONG slTop, SLONG slBottom);
  // Lays the visible rows out for the client width.
  void LayoutNodes(SLONG slClientWidth);
  // The number of columns of the column bar (0 without one).
  INDEX GetColumnCount(void);
  // Sets TGF_INVALID_SIZE and queues a layout.
  void InvalidateSize(void);

  // Commands.
  void FindAndFocus(BOOL bBackward);
  void MoveFocusTo(CTreeGridNode *ptgn);

private:
  template <class F> static INDEX WalkForwardIn(CListHead &lh, F &fCallback);
  template <class F> static INDEX WalkBackwardIn(CListHead &lh, F &fCallback);
  void BeginPass(TreeGridPass &tgp, SLONG slClientWidth);
  SLONG LayoutNode(const TreeGridPass &tgp, CTreeGridNode *ptgn, SLONG slIndent, SLONG slY);
  void PaintNode(const TreeGridPass &tgp, CDrawPort *pdp, CTreeGridNode *ptgn);
  CTreeGridNode *HitTestIn(CListHead &lh, SLONG slY);
};

template <class F> INDEX CTreeGridControl::WalkForwardIn(CListHead &lh, F &fCallback) {
  for (CListNode *pln = lh.First(); pln->ln_pNext != nullptr;) {
    CTreeGridNode *ptgn = guiTreeGridNodeOfLink(pln);
    pln = pln->ln_pNext;
    const INDEX iAnswer = fCallback(ptgn);
    if (iAnswer < 0) return 1;
    if (iAnswer > 0 && WalkForwardIn(ptgn->tgn_lhChildren, fCallback)) return 1;
  }
  return 0;
}

template <class F> INDEX CTreeGridControl::WalkBackwardIn(CListHead &lh, F &fCallback) {
  for (CListNode *pln = lh.Last(); pln->ln_pPrev != nullptr;) {
    CTreeGridNode *ptgn = guiTreeGridNodeOfLink(pln);
    pln = pln->ln_pPrev;
    const INDEX iAnswer = fCallback(ptgn);
    if (iAnswer < 0) return 1;
    if (iAnswer > 0 && WalkBackwardIn(ptgn->tgn_lhChildren, fCallback)) return 1;
  }
  return 0;
}

// The control as a tree grid, or null.
CTreeGridControl *guiAsTreeGrid(CGuiNode *pgn);

// A new CTreeGridControl (control type "Control.TreeGrid").
CGuiNode *guiNewTreeGridControl(void);
// The preference section and the commands, registered once.
void guiSetupTreeGridControl(IDENT idControlType);

// Control interface. The functions marked "guarded" report a control that
// is no tree grid or has no column bar, and an unknown column identifier.
CTreeGridNode *guiAddTreeGridNode(CBaseControl *pbc, CTreeGridNode *ptgnParent, BOOL bExpandable, BOOL bAutoExpand,
                                  BOOL bResident, IDENT idUserData);
// Guarded; an empty identifier is made from the caption.
void guiAddTreeGridColumn(CBaseControl *pbc, const char *strCaption, IDENT idIcon, FLOAT fRatio, IDENT idIdentifier);
// Guarded.
void guiSetTreeGridNodeText(CBaseControl *pbc, CTreeGridNode *ptgn, IDENT idColumn, const char *strText);
// Guarded.
CString guiGetTreeGridNodeText(CBaseControl *pbc, CTreeGridNode *ptgn, IDENT idColumn);
// Guarded; the hosted control, or null.
CBaseControl *guiSetTreeGridNodeControl(CBaseControl *pbc, CTreeGridNode *ptgn, IDENT idColumn, IDENT idStyle);
void guiSetTreeGridNodeData(CBaseControl *pbc, CTreeGridNode *ptgn, IDENT idUserData);
IDENT guiGetTreeGridNodeData(CBaseControl *pbc, CTreeGridNode *ptgn);
void guiSelectTreeGridNode(CBaseControl *pbc, CTreeGridNode *ptgn);
void guiDeselectTreeGridNode(CBaseControl *pbc, CTreeGridNode *ptgn);
BOOL guiIsTreeGridNodeSelected(CBaseControl *pbc, CTreeGridNode *ptgn);
void guiSetTreeGridFocus(CBaseControl *pbc, CTreeGridNode *ptgn);
CTreeGridNode *guiGetTreeGridFocus(CBaseControl *pbc);
void guiGetTreeGridSelection(CBaseControl *pbc, CStaticStackArray<CTreeGridNode *> &aptgnOut);
void guiGetTreeGridChildren(CBaseControl *pbc, CTreeGridNode *ptgn, CStaticStackArray<CTreeGridNode *> &aptgnOut);
CTreeGridNode *guiGetTreeGridPrevSibling(CBaseControl *pbc, CTreeGridNode *ptgn);
CTreeGridNode *guiGetTreeGridNextSibling(CBaseControl *pbc, CTreeGridNode *ptgn);
void guiRefreshTreeGrid(CBaseControl *pbc);
// Guarded.
void guiClearTreeGrid(CBaseControl *pbc);
// Guarded (a null node); the empty identifier for a node of no tree grid.
IDENT guiGetTreeGridNodeIdentifier(CTreeGridNode *ptgn);
// Guarded.
void guiRestoreTreeGridColumns(CBaseControl *pbc);
void guiGetTreeGridSelectedPaths(CBaseControl *pbc, CStaticStackArray<CDataPath> &adpOut);
