/*
 * Shows one level of a virtual path as rows and moves to another path when a folder row is opened.
 * SetPath turns the path into a node type in rtc_rnRoot and refreshes the tree; BuildRootNodes
 * then fills the top level from that node. FillNode runs the listings that suit the type, each
 * into one shared scratch list, and AddEntryNode turns the entries into rows. Each such row owns a
 * CResourceNode, which the event handlers read and OnNodeDeleted frees.
 */
#include "gui/dialogs/resources/resource_tree_control.h"

#include <string>

#include "core/containers/dynamic_container.h"
#include "core/files/file_listing.h"
#include "core/files/file_ops.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/ident/ident_text.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/resources/resource.h"
#include "core/resources/stock.h"
#include "gui/augments/layout/column_bar.h"
#include "gui/core/input/gui_events.h"
#include "gui/dialogs/resources/file_type_filters.h"

namespace {
struct ResourceTreeIdents {
  IDENT rti_idStyle = Id("Control.ResourceTree");
  IDENT rti_idNameColumn = Id("Column resource name");
  IDENT rti_idSizeColumn = Id("Column resource size");
  IDENT rti_idPathChanged = Id("Path changed");
  IDENT rti_idFileExecute = Id("File execute event");
  IDENT rti_idSelectionChanged = Id("File selection changed");
  IDENT rti_idFolderIcon = Id("DirectoryIcon");
  IDENT rti_idFileIcon = Id("Icon.BlankFile");
  IDENT rti_idStockIcon = Id("StockIcon");
  IDENT rti_idVirtualIcon = Id("VirtualTreeIcon");
};
// One instance serves every tree; it is built at the first call, so the idents are not made during
// static initialization.
const ResourceTreeIdents &Idents(void) {
  static const ResourceTreeIdents rti;
  return rti;
}

// The closing "/" matters: the listings compare whole paths with this text to tell the list of
// types from the folder of one type.
constexpr const char *STOCK_PATH = "$Stock/";

// The one list every listing of every resource tree fills.
CStaticStackArray<VirtualFile> &ScratchList(void) {
  static CStaticStackArray<VirtualFile> avf = [] {
    CStaticStackArray<VirtualFile> avfNew;
    avfNew.SetGrowStep(16);
    return avfNew;
  }();
  return avf;
}

void Append(CStaticStackArray<VirtualFile> &avf, const CString &strPath, const CString &strName, const CString &strFile,
            const CString &strResource, IDENT idIcon, BOOL bExpandable) {
  // All six fields are written, so an entry does not depend on what Push leaves in the slot.
  VirtualFile &vf = avf.Push();
  vf.vf_strVirtualPath = strPath;
  vf.vf_strDisplayName = strName;
  vf.vf_strResourceFileName = strFile;
  vf.vf_strResourceName = strResource;
  vf.vf_idIcon = idIcon;
  vf.vf_bExpandable = bExpandable;
}

// A listed entry's name without its folder and without a trailing "/".
CString EntryName(const CString &strEntry) {
  std::string str = strEntry.Text();
  // A folder's closing "/" has to go first, or the search below would find it and give an empty
  // name: "Data/Textures/" becomes "Data/Textures", then "Textures".
  if (!str.empty() && str.back() == '/') str.pop_back();
  const size_t iSlash = str.rfind('/');
  return CString((iSlash == std::string::npos ? str : str.substr(iSlash + 1)).c_str());
}

// File rows are the ones that fire the execute and selection events; a row without node data
// counts as none.
BOOL IsFileRow(const CResourceNode *prn) {
  return prn != nullptr && (prn->rn_rntType == RNT_SYSTEM_FILE || prn->rn_rntType == RNT_STOCK_FILE);
}
}  // namespace

CResourceNode *guiGetResourceTreeNode(CTreeGridNode *ptgn) {
  return ptgn != nullptr ? static_cast<CResourceNode *>(ptgn->tgn_pvReserved) : nullptr;
}

CString guiGetResourceTreeTarget(const CString &strRowPath) {
  std::string strRest = strRowPath.Text();
  // Drops the closing "/" so that the last part can be read: "a/b/../" becomes "a/b/..", whose
  // last part is "..".
  if (!strRest.empty()) strRest.pop_back();
  const size_t iSlash = strRest.rfind('/');
  if (iSlash == std::string::npos || strRest.substr(iSlash + 1) != "..") return strRowPath;
  // Two parts are cut, the ".." and the folder it stands in: "a/b/.." gives "a/b", then "a/". From
  // "a/.." only "a" is left, with no slash, and the result is the empty top-level path.
  std::string strParent = strRest.substr(0, iSlash);
  const size_t iCut = strParent.rfind('/');
  return CString(iCut == std::string::npos ? "" : strParent.substr(0, iCut + 1).c_str());
}

// Opening a row replaces the whole list instead of unfolding children below it, so the expand icon
// and automatic expansion are switched off.
CResourceTreeControl::CResourceTreeControl(void) { tgc_ulFlags &= ~ULONG(TGF_USE_EXPAND_ICON | TGF_AUTO_EXPAND); }

CResourceTreeControl::~CResourceTreeControl(void) {
  rtc_astrMaskExt.Clear();
  rtc_astrMaskDataTypes.Clear();
}

void CResourceTreeControl::GetStyleIdent(IDENT &idOut) { idOut = Idents().rti_idStyle; }

void CResourceTreeControl::OnInitializeTree(void) {
  // AddEntryNode finds this column again by its ident, so the two must use the same one.
  guiAddTreeGridColumn(this, "Name", IDENT(), 0.7f, Idents().rti_idNameColumn);
  guiAddTreeGridColumn(this, "Size", IDENT(), 0.3f, Idents().rti_idSizeColumn);
}

// A null parent puts the rows at the top level; the current path itself has no row.
void CResourceTreeControl::BuildRootNodes(void) { FillNode(rtc_rnRoot, nullptr); }

// Adds no children to the row: it reads the row's path and makes the target the control's new
// path. A row without node data leads nowhere.
void CResourceTreeControl::BuildChildNodes(CTreeGridNode *ptgn) {
  const CResourceNode *prn = guiGetResourceTreeNode(ptgn);
  if (prn == nullptr) return;
  // The rebuild below deletes the row: nothing of it is used after.
  const CString strTarget = guiGetResourceTreeTarget(prn->rn_strVirtualPath);
  SetPath(strTarget);
  rtc_strPath = strTarget;
  guiFireEvent(this, Idents().rti_idPathChanged);
}

void CResourceTreeControl::OnNodeDeleted(CTreeGridNode *ptgn) {
  CResourceNode *prn = guiGetResourceTreeNode(ptgn);
  // The row owns its node data. The pointer is cleared before the object is freed, so
  // guiGetResourceTreeNode gives null for this row from here on.
  ptgn->tgn_pvReserved = nullptr;
  if (prn != nullptr) memDeleteObject(prn);
}

BOOL CResourceTreeControl::OnNodeExecute(CTreeGridNode *ptgn, TreeGridNodeExecuteType tgnet) {
  // Folder rows and triggers other than a double click are reported as not handled.
  if (tgnet != TGNET_DOUBLE_CLICK || !IsFileRow(guiGetResourceTreeNode(ptgn))) return FALSE;
  guiFireEvent(this, Idents().rti_idFileExecute);
  return TRUE;
}

void CResourceTreeControl::OnNodeSelected(CTreeGridNode *ptgn) {
  if (IsFileRow(guiGetResourceTreeNode(ptgn))) guiFireEvent(this, Idents().rti_idSelectionChanged);
}

void CResourceTreeControl::OnNodeDeselected(CTreeGridNode *ptgn) {
  // Deselecting fires the same event as selecting, so leaving a file row for a folder row is
  // noticed too.
  if (IsFileRow(guiGetResourceTreeNode(ptgn))) guiFireEvent(this, Idents().rti_idSelectionChanged);
}

void CResourceTreeControl::SetPath(const CString &strPath) {
  rtc_strPath = strPath;
  ResourceNodeType rnt = RNT_SYSTEM_DIRECTORY;
  // The path's first character decides: "" is the top level, "$Stock/" or anything else with a "$"
  // is stock, and "Data/" is a folder of the file system.
  if (strPath.Length() == 0) {
    rnt = RNT_ROOT;
  } else if (strPath.Text()[0] == '$') {
    rnt = RNT_STOCK_DIRECTORY;
  }
  // The root node must be complete before RefreshTree, because BuildRootNodes lists from it and
  // not from rtc_strPath.
  rtc_rnRoot.rn_rntType = rnt;
  rtc_rnRoot.rn_strVirtualPath = strPath;
  // The current path is a folder, so no file or resource name may linger here.
  rtc_rnRoot.rn_strResourceFileName = "";
  rtc_rnRoot.rn_strResourceName = "";
  RefreshTree();
  guiFireEvent(this, Idents().rti_idPathChanged);
}

void CResourceTreeControl::FillNode(const CResourceNode &rnNode, CTreeGridNode *ptgnParent) {
  // The node may be the control's own root, which a listing never changes.
  const CResourceNode rn(rnNode);
  const ResourceNodeType rnt = rn.rn_rntType;
  const BOOL bRoot = rnt == RNT_ROOT;
  // The list is shared by every tree, so each listing clears it first and is turned into rows
  // before the next one starts. Nothing called while rows are added may fill it.
  CStaticStackArray<VirtualFile> &avf = ScratchList();
  // One row type applies to a whole listing, which is why folders and files are listed separately.
  const auto Rows = [&](ResourceNodeType rntRow) {
    for (INDEX i = 0; i < avf.Count(); i++) AddEntryNode(avf[i], rntRow, ptgnParent);
  };
  // The order of these blocks is the order of the rows. The top level shows system folders, Stock,
  // Virtual, then system files; a system folder shows its folders, then its files.
  if (bRoot || rnt == RNT_SYSTEM_DIRECTORY) {
    avf.Clear();
    ListSystemDirectories(rn.rn_strVirtualPath, avf);
    Rows(RNT_SYSTEM_DIRECTORY);
  }
  if (bRoot || rnt == RNT_STOCK_DIRECTORY) {
    avf.Clear();
    ListStockDirectories(rn.rn_strVirtualPath, avf);
    Rows(RNT_STOCK_DIRECTORY);
  }
  if (bRoot || rnt == RNT_VIRTUAL_DIRECTORY) {
    avf.Clear();
    ListVirtualTree(rn.rn_strVirtualPath, avf);
    Rows(RNT_VIRTUAL_DIRECTORY);
  }
  if (bRoot || rnt == RNT_SYSTEM_DIRECTORY) {
    avf.Clear();
    ListSystemFiles(rn.rn_strVirtualPath, avf);
    Rows(RNT_SYSTEM_FILE);
  }
  // The top level is left out, as stock resources appear only inside a type's folder.
  if (rnt == RNT_STOCK_DIRECTORY) {
    avf.Clear();
    ListStockFiles(rn.rn_strVirtualPath, avf);
    Rows(RNT_STOCK_FILE);
  }
  avf.Clear();
}

CTreeGridNode *CResourceTreeControl::AddEntryNode(const VirtualFile &vf, ResourceNodeType rntRow,
                                                  CTreeGridNode *ptgnParent) {
  CTreeGridNode *ptgn = AddNode(ptgnParent, vf.vf_bExpandable, FALSE, FALSE, IDENT());
  const INDEX iColumn = IColumnBar::FindItem(tgc_pcbColumnBar, Idents().rti_idNameColumn);
  // Without a name column the row stays blank but still gets its node data, so it can be opened or
  // selected as usual.
  if (iColumn >= 0) ptgn->SetText(iColumn, vf.vf_strDisplayName.Text(), vf.vf_idIcon);
  // Created with its metadata type and released by memDeleteObject in OnNodeDeleted; the two
  // belong together.
  CResourceNode *prn = new (mdGetType<CResourceNode>()) CResourceNode;
  prn->rn_rntType = rntRow;
  prn->rn_strVirtualPath = vf.vf_strVirtualPath;
  prn->rn_strResourceFileName = vf.vf_strResourceFileName;
  prn->rn_strResourceName = vf.vf_strResourceName;
  ptgn->tgn_pvReserved = prn;
  InvalidateSize();
  return ptgn;
}

void CResourceTreeControl::ListSystemDirectories(const CString &strPath, CStaticStackArray<VirtualFile> &avf) {
  const ResourceTreeIdents &rti = Idents();
  // The path is left unreduced, as in "a/b/../", for guiGetResourceTreeTarget to work out when the
  // row is opened. The top level has no parent and gets no such row.
  if (strPath.Length() > 0) Append(avf, strPath + "../", "..", "", "", rti.rti_idFolderIcon, TRUE);
  const CStaticStackArray<CString> astr = filFindFiles(strPath.Text(), "*");
  const CString strNativeFolder = filVirtualToNativePath(strPath.Text());
  for (INDEX i = 0; i < astr.Count(); i++) {
    const CString strName = EntryName(astr[i]);
    const CString strNative = strNativeFolder + strName;
    // The search returns files and folders alike, so each entry is tested on disk; ListSystemFiles
    // makes the opposite test, and an entry lands in one listing or the other.
    if (!filNativeDirectoryExists(strNative.Text()) || astr[i] == ".") continue;
    // Folder paths end in "/", because "../" and stock names are appended to them directly and
    // guiGetResourceTreeTarget removes the last character unread.
    const CString strVirtual = filNativeToVirtualPath(strNative.Text()) + CString("/");
    Append(avf, strVirtual, strName, "", "", rti.rti_idFolderIcon, TRUE);
  }
}

void CResourceTreeControl::ListSystemFiles(const CString &strPath, CStaticStackArray<VirtualFile> &avf) const {
  const CStaticStackArray<CString> astr = filFindFiles(strPath.Text(), "*");
  const CString strNativeFolder = filVirtualToNativePath(strPath.Text());
  for (INDEX i = 0; i < astr.Count(); i++) {
    const CString strName = EntryName(astr[i]);
    const CString strNative = strNativeFolder + strName;
    if (filNativeDirectoryExists(strNative.Text())) continue;
    const CString strVirtual = filNativeToVirtualPath(strNative.Text());
    // The masks see the virtual path, not the bare name shown in the row.
    if (guiIsFileMaskedOut(strVirtual.Text(), rtc_astrMaskExt)) continue;
    Append(avf, astr[i], strName, strVirtual, "", Idents().rti_idFileIcon, FALSE);
  }
}

void CResourceTreeControl::ListVirtualTree(const CString &strPath, CStaticStackArray<VirtualFile> &avf) {
  // The branch is offered at the top level only; deeper paths add nothing.
  if (strPath.Length() == 0) Append(avf, "$Virtual/", "Virtual", "", "", Idents().rti_idVirtualIcon, FALSE);
}

void CResourceTreeControl::ListStockDirectories(const CString &strPath, CStaticStackArray<VirtualFile> &avf) {
  const IDENT idIcon = Idents().rti_idStockIcon;
  if (strPath.Length() == 0) {
    Append(avf, STOCK_PATH, "Stock", "", "", idIcon, TRUE);
    return;
  }
  Append(avf, strPath + "../", "..", "", "", idIcon, TRUE);
  // Types are listed directly under "$Stock/" only; inside a type's folder the ".." row is the
  // sole folder row. The type masks are not applied here, so a masked type keeps its folder but
  // ListStockFiles leaves it empty.
  if (strPath != STOCK_PATH) return;
  CDynamicContainer<CDataType> cdt;
  resListStockDataTypes(cdt);
  for (INDEX i = 0; i < cdt.Count(); i++) {
    const CString strType = cdt[i]->GetName().GetText();
    Append(avf, strPath + strType + "/", strType, "", "", idIcon, TRUE);
  }
}

void CResourceTreeControl::ListStockFiles(const CString &strPath, CStaticStackArray<VirtualFile> &avf) const {
  if (strPath.Length() == 0 || strPath == STOCK_PATH) return;
  std::string strType = strPath.Text();
  // Searching backwards from position 0 tests for the prefix alone. "$Stock/CTexture/" loses its
  // first 7 characters and becomes "CTexture/", and the next line cuts it at the slash to
  // "CTexture".
  if (strType.rfind(STOCK_PATH, 0) == 0) strType = strType.substr(std::string(STOCK_PATH).size());
  strType = strType.substr(0, strType.find('/'));
  if (guiIsResourceTypeMaskedOut(strType.c_str(), rtc_astrMaskDataTypes)) return;
  CDynamicContainer<CDataType> cdt;
  resListStockDataTypes(cdt);
  for (INDEX i = 0; i < cdt.Count(); i++) {
    // The type name must match exactly, including case; an unknown type gives no rows.
    if (strType != cdt[i]->GetName().GetText()) continue;
    CDynamicContainer<CResource> cres;
    resListStockResourcesOfType(cdt[i], cres);
    for (INDEX j = 0; j < cres.Count(); j++) {
      CResource *pres = cres[j];
      const CString strName = pres->GetName();
      const CString strFile = pres->GetFileName();
      // A resource "Wood" in "a.tex" with three references reads "Wood [a.tex] (3)". The count is
      // taken while listing and does not follow later changes.
      const CString strDisplay = strName + " [" + strFile + "]" + strPrintF(" (%1)", pres->GetRefCount());
      // File and resource name are also stored apart, so nobody has to take the display text to
      // pieces.
      Append(avf, strPath + strName + "/", strDisplay, strFile, strName, Idents().rti_idFileIcon, FALSE);
    }
  }
}

CGuiNode *guiNewResourceTreeControl(void) {
  // The style ident is the one GetStyleIdent reports.
  return guiNewControlPair<CResourceTreeControl, ITreeControl>(Idents().rti_idStyle);
}

// clang-format off
MD_DECLARATIONS(DovuvaDuz) {
  // Of the tree control's own members, the root node and the two mask lists are declared to the
  // metadata; rtc_strPath is not.
  MD_ENUM(ResourceNodeType, 1)
    MD_VALUE(RNT_ROOT, "Root")
    MD_VALUE(RNT_SYSTEM_DIRECTORY, "System directory")
    MD_VALUE(RNT_SYSTEM_FILE, "System file")
    MD_VALUE(RNT_ARCHIVE_DIRECTORY, "Archive directory")
    MD_VALUE(RNT_ARCHIVE_FILE, "Archive file")
    MD_VALUE(RNT_STOCK_ROOT, "Stock root")
    MD_VALUE(RNT_STOCK_DIRECTORY, "Stock directory")
    MD_VALUE(RNT_STOCK_FILE, "Stock file")
    MD_VALUE(RNT_VIRTUAL_DIRECTORY, "Virtual directory")
    MD_VALUE(RNT_VIRTUAL_FILE, "Virtual file")
  MD_END_ENUM()
  MD_CLASS(CResourceNode, CObject, 1)
    MD_MEMBER(ResourceNodeType, rn_rntType, 1, 0)
    MD_MEMBER(CString, rn_strVirtualPath, 2, 0)
    MD_MEMBER(CString, rn_strResourceFileName, 3, 0)
    MD_MEMBER(CString, rn_strResourceName, 4, 0)
  MD_END_CLASS()
  MD_STRUCT(VirtualFile, 1)
    MD_MEMBER(CString, vf_strVirtualPath, 1, 0)
    MD_MEMBER(CString, vf_strDisplayName, 2, 0)
    MD_MEMBER(CString, vf_strResourceFileName, 3, 0)
    MD_MEMBER(CString, vf_strResourceName, 4, 0)
    MD_MEMBER(IDENT, vf_idIcon, 5, 0)
    MD_MEMBER(BOOL, vf_bExpandable, 6, 0)
  MD_END_CLASS()
  MD_CLASS(CResourceTreeControl, CTreeGridControl, 1)
    MD_MEMBER(CResourceNode, rtc_rnRoot, 1, 0)
    MD_MEMBER(CStaticStackArray<CString>, rtc_astrMaskExt, 3, 0)
    MD_MEMBER(CStaticStackArray<CString>, rtc_astrMaskDataTypes, 4, 0)
  MD_END_CLASS()
}
