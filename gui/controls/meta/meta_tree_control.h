#pragma once
// The meta tree ("Control.MetaTree"): the property grid of the development
// tools. It shows one object, or several edited together, through their
// metadata: a row per data path step (member, array entry, pointed object)
// with the step's name, an editor control bound to the step's path, and the
// type. Rows are built when their parent expands; the tree rebuilds when the
// root's change stamp moves or a shown row's child count changes, and keeps
// expanded, selected and focused rows and the scroll offset across the
// rebuild by remembering them as data paths. The tree shows the first
// object's structure; the editors edit every object.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/lists/tree_grid_control.h"

class CGuiNode;

// Owned paths, counted.
typedef CStaticStackArray<CDataPath> CDataPathArray;

// The user data of every row the tree makes.
struct MetaTreeNodeData {
  CDataPath *mtnd_pdpPath = nullptr;       // owned
  CDataPath *mtnd_pdpValuePath = nullptr;  // owned; the editor's path, null without editor
  INDEX mtnd_ctChildren = 0;               // the path's child count when the row was built
};

// A hook answers non-zero when it handled the step.
typedef BOOL (*MetaTreeFillHook)(CTreeGridControl *ptgc, CTreeGridNode *ptgn, const CDataPath &dp);
typedef BOOL (*MetaTreeChildrenHook)(const CDataPath &dp, CDataPathList &dplChildren);
typedef BOOL (*MetaTreeCountHook)(const CDataPath &dp, INDEX &ctChildren);

// An entry of the modifier registry, keyed by a data type. Nothing in this
// system adds one; an empty registry leaves the tree's own behaviour.
struct MetaTreeModifier {
  DataTypeKind mtm_dtkKind = DTT_NONE;
  CDataType *mtm_pdtType = nullptr;
  MetaTreeFillHook mtm_pfFill = nullptr;
  MetaTreeChildrenHook mtm_pfChildren = nullptr;
  MetaTreeCountHook mtm_pfCount = nullptr;
};

// The texts of a row.
struct MetaTreeRowTexts {
  CString mrt_strName;
  CString mrt_strEditorKey;
  CString mrt_strValue;
  CString mrt_strType;
};

class IMetaTreeControl : public ITreeControl {
public:
  MD_DECLARE_TYPE()
};

class CMetaTreeControl : public CTreeGridControl {
public:
  MD_DECLARE_TYPE()
  SLONG mtc_slRootStamp = -1;  // the root's stamp at the last rebuild; -1: rebuild at the next read
  CDataPathArray mtc_adpExpanded;
  CDataPathArray mtc_adpSelected;
  CDataPath *mtc_pdpFocused = nullptr;  // owned, may be null
  Vector2l mtc_vScrollOffset = {0, 0};

  CMetaTreeControl(void);
  ~CMetaTreeControl(void) override;

  void GetStyleIdent(IDENT &idOut) override;
  void OnDataPathSet(const CDataPath &dp) override;
  void OnDataPathCleared(void) override;
  BOOL ReadValue(void) override;
  void OnInitializeTree(void) override;
  void BuildRootNodes(void) override;
  void BuildChildNodes(CTreeGridNode *ptgn) override;
  void OnNodeDeleted(CTreeGridNode *ptgn) override;
  CTreeGridRestoreData *CollectRestoreData(void) override;
  void ApplyRestoreData(CTreeGridRestoreData *ptgrd) override;
  // Copies of the selected rows' paths in selection order, else of the
  // focused row's; rows without data are skipped.
  void GetSelectedDataPaths(CDataPathArray &adpOut) override;

  CTreeGridNode *AddNodeForPath(const CDataPath &dp, CTreeGridNode *ptgnParent);
  void FillRow(CTreeGridNode *ptgn, const CDataPath &dp, const CMetaPointer &mp);
  BOOL CreateValueEditor(CTreeGridNode *ptgn, const char *strName, IDENT idColumn, const char *strKey,
                         const CDataPath &dp);
  BOOL IsOutOfDate(void);

  // The clipboard commands on the focused row; non-zero when handled.
  BOOL Copy(void);
  BOOL CopyLink(void);
  BOOL Paste(void);
  // The focused row's path (its value path when auto-routed); null without
  // a focused row with data.
  const CDataPath *GetFocusedRowPath(void);
};

// A row's data, or null.
inline MetaTreeNodeData *guiMetaTreeNodeData(CTreeGridNode *ptgn) {
  return ptgn != nullptr ? static_cast<MetaTreeNodeData *>(ptgn->tgn_pvReserved) : nullptr;
}

// The name of the element k places before the last; empty without one.
CString guiMetaTreeElementName(const CDataPath &dp, INDEX iOffset);
// The row texts of a path resolved to the value.
void guiMetaTreeRowTexts(const CDataPath &dp, const CMetaPointer &mp, MetaTreeRowTexts &mrt);
// The editor style of a key ("*" for a pointer key without its own); empty
// without one.
IDENT guiMetaTreeEditorStyle(const char *strKey);
// The child paths of a path and their count, a matching modifier first.
void guiMetaTreeChildren(const CDataPath &dp, CDataPathList &dplChildren);
INDEX guiMetaTreeChildCount(const CDataPath &dp);
// The meta tree's selected paths; a control that is no meta tree is a report.
void guiGetMetaTreeSelectedPaths(CBaseControl *pbc, CDataPathArray &adpOut);

// A new CMetaTreeControl, or null while there is none.
CGuiNode *guiNewMetaTreeControl(void);
// What the class registers once per control type (preferences, commands,
// colours, info tips).
void guiSetupMetaTreeControl(IDENT idControlType);
// The clipboard commands of every meta tree, registered once.
void guiRegisterMetaTreeClipboardCommands(void);
