#pragma once
// The resource tree ("Control.ResourceTree"): a tree grid that browses, one
// level at a time, the root folder of the file system and its folders, the
// resources the stock holds grouped by data type ("$Stock/"), and a
// placeholder "Virtual" branch. Opening a folder row makes it the current
// path instead of expanding it in place. Double-clicking a file row fires
// "File execute event", selecting or deselecting one "File selection
// changed", and every change of path "Path changed". The file masks and
// data-type masks, set through the metadata, filter the listed files and
// stock resources.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/objects/object.h"
#include "core/strings/string.h"
#include "gui/controls/lists/tree_grid_control.h"

class CGuiNode;

enum ResourceNodeType : SLONG {
  RNT_ROOT = 0,
  RNT_SYSTEM_DIRECTORY = 1,
  RNT_SYSTEM_FILE = 2,
  RNT_ARCHIVE_DIRECTORY = 3,
  RNT_ARCHIVE_FILE = 4,
  RNT_STOCK_ROOT = 5,
  RNT_STOCK_DIRECTORY = 6,
  RNT_STOCK_FILE = 7,
  RNT_VIRTUAL_DIRECTORY = 8,
  RNT_VIRTUAL_FILE = 9,
};

// What a row (and the control's current path) stands for.
class CResourceNode : public CObject {
public:
  MD_DECLARE_TYPE()
  ResourceNodeType rn_rntType = RNT_ROOT;
  CString rn_strVirtualPath;       // where opening the row navigates
  CString rn_strResourceFileName;  // file rows: the file's virtual path
  CString rn_strResourceName;      // stock-file rows: the resource's name
};

// One listed entry before it becomes a row.
struct VirtualFile {
  CString vf_strVirtualPath;
  CString vf_strDisplayName;
  CString vf_strResourceFileName;
  CString vf_strResourceName;
  IDENT vf_idIcon;
  BOOL vf_bExpandable = FALSE;
};

class CResourceTreeControl : public CTreeGridControl {
public:
  MD_DECLARE_TYPE()
  CResourceNode rtc_rnRoot;
  CString rtc_strPath;
  CStaticStackArray<CString> rtc_astrMaskExt;        // file masks with wildcards
  CStaticStackArray<CString> rtc_astrMaskDataTypes;  // data-type names, or "*"

  CResourceTreeControl(void);
  ~CResourceTreeControl(void) override;

  void GetStyleIdent(IDENT &idOut) override;
  void OnInitializeTree(void) override;
  void BuildRootNodes(void) override;
  // Opening a row navigates to where it leads.
  void BuildChildNodes(CTreeGridNode *ptgn) override;
  void OnNodeDeleted(CTreeGridNode *ptgn) override;
  BOOL OnNodeExecute(CTreeGridNode *ptgn, TreeGridNodeExecuteType tgnet) override;
  void OnNodeSelected(CTreeGridNode *ptgn) override;
  void OnNodeDeselected(CTreeGridNode *ptgn) override;

  // Shows the children of the path: "" for the top level, "$Stock/..." (any
  // path beginning with "$") for the stock, a folder of the root otherwise.
  void SetPath(const CString &strPath);
  void FillNode(const CResourceNode &rn, CTreeGridNode *ptgnParent);
  CTreeGridNode *AddEntryNode(const VirtualFile &vf, ResourceNodeType rntRow, CTreeGridNode *ptgnParent);

  // The listings of the path, each appended to the list.
  static void ListSystemDirectories(const CString &strPath, CStaticStackArray<VirtualFile> &avf);
  void ListSystemFiles(const CString &strPath, CStaticStackArray<VirtualFile> &avf) const;
  static void ListVirtualTree(const CString &strPath, CStaticStackArray<VirtualFile> &avf);
  static void ListStockDirectories(const CString &strPath, CStaticStackArray<VirtualFile> &avf);
  void ListStockFiles(const CString &strPath, CStaticStackArray<VirtualFile> &avf) const;
};

// The row's node data, or null.
CResourceNode *guiGetResourceTreeNode(CTreeGridNode *ptgn);
// Where opening a row of that path leads: its parent's parent for a ".."
// row, else the path itself.
CString guiGetResourceTreeTarget(const CString &strRowPath);

// A new CResourceTreeControl.
CGuiNode *guiNewResourceTreeControl(void);
