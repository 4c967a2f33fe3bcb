#pragma once
// The nodes of the tree grid: one row each, in intrusive lists (the roots in
// the control, children in their parent), with one cell per column of the
// control's column bar. A cell holds nothing, a text with an optional icon,
// a hosted control or a hosted check box; hosted controls are child nodes of
// the tree grid that its layout places. Resident nodes survive the collapse
// of their parent and a refresh, with their hosted controls hidden.

#include "core/containers/list.h"
#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/vector.h"
#include "core/objects/object.h"
#include "core/strings/string.h"
#include "gui/core/settings/preferences.h"

class CBaseControl;
class CGuiNode;
class CTreeGridControl;
class CTreeGridNode;

enum TreeGridNodeFlags : ULONG {
  TGNF_EXPANDABLE = 0x1,  // an expand icon even without children: they are built on expansion
  TGNF_AUTOEXPAND = 0x2,
  TGNF_EXPANDED = 0x4,
  TGNF_SELECTED = 0x8,
  TGNF_RESIDENT = 0x10,
};

enum TreeGridValueType : SLONG {
  TGVT_NONE = 0,
  TGVT_TEXT = 1,
  TGVT_CONTROL = 2,
  TGVT_CHECK = 3,
};

// What the user did to execute a node.
enum TreeGridNodeExecuteType : SLONG {
  TGNET_EXPAND_ICON = 0,
  TGNET_DOUBLE_CLICK = 1,
  TGNET_KEYBOARD = 2,
};

// An empty cell, and the base of the others.
class ITreeGridValue : public CObject {
public:
  MD_DECLARE_TYPE()
  SLONG tgv_slPosX = 0;  // the cell's origin, set by layout
  SLONG tgv_slPosY = 0;
  TreeGridValueType tgv_tgvtValueType = TGVT_NONE;
  CTreeGridNode *tgv_ptgnNode = nullptr;
};

class CTreeGridTextValue : public ITreeGridValue {
public:
  MD_DECLARE_TYPE()
  IDENT tgtv_idIcon;
  CString tgtv_strText;
  SLONG tgtv_slPositionX = 0;  // text and icon positions, set by layout
  SLONG tgtv_slPositionY = 0;
  SLONG tgtv_slIconX = 0;
  SLONG tgtv_slIconY = 0;

  CTreeGridTextValue(void) { tgv_tgvtValueType = TGVT_TEXT; }
};

// A control hosted in the cell; the value's end terminates it.
class CTreeGridControlValue : public ITreeGridValue {
public:
  MD_DECLARE_TYPE()
  CBaseControl *tgcv_pbcControl = nullptr;

  CTreeGridControlValue(void) { tgv_tgvtValueType = TGVT_CONTROL; }
  ~CTreeGridControlValue(void) override;
};

// A check box hosted in the cell; the value's end terminates it.
class CTreeGridCheckValue : public ITreeGridValue {
public:
  MD_DECLARE_TYPE()
  CBaseControl *tgcv_pbcCheck = nullptr;
  BOOL tgcv_bValue = FALSE;
  BOOL tgcv_bHierarchical = FALSE;
  IDENT tgcv_idSharedType;

  CTreeGridCheckValue(void) { tgv_tgvtValueType = TGVT_CHECK; }
  ~CTreeGridCheckValue(void) override;
};

// The holder of one cell: owns its value.
class CTreeGridValue {
public:
  ITreeGridValue *tgv_ptgvValue = nullptr;

  CTreeGridValue(void) = default;
  CTreeGridValue(const CTreeGridValue &) = delete;
  CTreeGridValue &operator=(const CTreeGridValue &) = delete;
  CTreeGridValue &operator=(CTreeGridValue &&tgv) noexcept;
  ~CTreeGridValue(void);
  // Deletes the old value and takes the new one.
  void Replace(ITreeGridValue *ptgv);
};

// A node's link in its sibling list, pointing back at the node.
class CTreeGridLink : public CListNode {
public:
  CTreeGridNode *tgl_ptgnNode = nullptr;
};

class CTreeGridNode {
public:
  ULONG tgn_ulFlags = 0;  // TreeGridNodeFlags
  CTreeGridNode *tgn_ptgnParent = nullptr;
  IDENT tgn_idIdentifier;  // the caller's
  SLONG tgn_slTop = 0;     // in content coordinates, set by layout
  SLONG tgn_slBottom = 0;  // below the row and its visible descendants
  SLONG tgn_slHeight = 15;
  SLONG tgn_slExpandIconX = 0;
  SLONG tgn_slExpandIconY = 0;
  void *tgn_pvReserved = nullptr;
  CListHead tgn_lhChildren;
  CTreeGridLink tgn_lnSibling;
  CStaticArray<CTreeGridValue> tgc_atgvValues;  // one cell per column
  CTreeGridControl *tgn_ptgcOwner = nullptr;

  CTreeGridNode(void) { tgn_lnSibling.tgl_ptgnNode = this; }

  BOOL HasChildrenOrIsExpandable(void) const {
    return !tgn_lhChildren.IsEmpty() || (tgn_ulFlags & TGNF_EXPANDABLE) != 0;
  }
  BOOL IsExpanded(void) const { return (tgn_ulFlags & TGNF_EXPANDED) != 0; }
  BOOL IsResident(void) const { return (tgn_ulFlags & TGNF_RESIDENT) != 0; }

  // The cell of the column; a column added after the node grows the node's
  // cells to the owner's column count first. Null for an index outside the
  // columns.
  CTreeGridValue *Cell(INDEX iColumn);
  // Only the text of a text cell is replaced (its icon stays); any other
  // cell becomes a text cell with the text and the icon.
  void SetText(INDEX iColumn, const char *strText, IDENT idIcon);
  // The text of a text cell; any other is a report and "".
  CString GetText(INDEX iColumn);
  // A hosted control of the style under the parent, in the cell.
  CBaseControl *SetControl(CGuiNode *pgnParent, INDEX iColumn, IDENT idStyle);
  // Of a resident node only; another is a report.
  void ShowControls(void);
  void HideControls(void);
  // The hosted controls (control and check cells), in column order.
  void CollectControls(CStaticStackArray<CBaseControl *> &apbcOut);
};

// The node of a link of a sibling list; null for the list's sentinels.
inline CTreeGridNode *guiTreeGridNodeOfLink(CListNode *pln) {
  if (pln == nullptr || pln->ln_pNext == nullptr || pln->ln_pPrev == nullptr) return nullptr;
  return static_cast<CTreeGridLink *>(pln)->tgl_ptgnNode;
}

// A column description; the columns in use live in the column bar.
class TreeGridControlColumn {
public:
  CString tgcc_strCaption;
  IDENT tgcc_idIcon;
  FLOAT tgcc_fWidth = 1.0f;
  IDENT tgcc_idRegWidth;
  IDENT tgcc_idIdentifier;
  IDENT tgcc_idSpliter;
  SLONG tgcc_slLeft = 0;
  SLONG tgcc_slWidth = 100;
  ULONG tgcc_ulFlags = 0;  // TGCF_HIDDEN
  CBaseControl *tgcc_pbc = nullptr;
};

enum TreeGridColumnFlags : ULONG {
  TGCF_HIDDEN = 0x1,
};

// The view kept across a rebuild: nodes by identifier and the scroll offset.
class CTreeGridRestoreData {
public:
  CStaticStackArray<IDENT> tgrd_aidExpandedNodes;
  CStaticStackArray<IDENT> tgrd_aidSelectedNodes;
  IDENT tgrd_idFocusedNode;
  Vector2l tgrd_ptPhysicalOffset = {0, 0};  // the scroll offset

  CTreeGridRestoreData(void) {
    tgrd_aidExpandedNodes.SetGrowStep(16);
    tgrd_aidSelectedNodes.SetGrowStep(16);
  }
};

class CTreeGridControlPreferences : public CBasePreferences {
public:
  MD_DECLARE_TYPE()
  BOOL tgcp_bAutoExpandMembers = TRUE;

  void SetDefaults(void) override;
};

// The current preferences of the section "Gui/Controls/TreeGridControl",
// or null while there are none.
CTreeGridControlPreferences *guiGetTreeGridControlPreferences(void);
// Registers the section (once per control type set-up).
void guiRegisterTreeGridPreferences(void);
