/*
 * Makes the rows of the resource browser's list and the browser control itself. Each Add method
 * creates an item of its own type, gives it a path, fills cells 0 to 7 and hands it to the list
 * unselected and unfocused. Parent, drive and directory rows share AddPlaceCells, while file rows
 * are built cell by cell from what the disk and the thumbnail cache know. The cells are preview,
 * icon, name, extension, size, full file name, an empty one and the date.
 */
#include "gui/dialogs/resource_browser_control.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/meta/types/declare.h"
#include "core/paths/paths.h"
#include "core/time/dates.h"
#include "gui/controls/control_interface.h"
#include "gui/dialogs/resource_browse_items.h"
#include "gui/dialogs/resource_browser_paths.h"
#include "gui/dialogs/resource_list_items.h"
#include "gui/dialogs/thumbnail_cache.h"

using QuorvelEngine::CException;

namespace {
const char *const PREVIEW_PARENT = "Content/QuorvelEditor2/Gui/Default/ParentDirectoryPreview.tga";
const char *const PREVIEW_DIRECTORY = "Content/QuorvelEditor2/Gui/Default/DirectoryPreview.tga";
const char *const PREVIEW_FILE = "Content/QuorvelEditor2/Gui/Default/FilePreview.tga";

// Objects here are created under a type of the type system, passed to new; this helper uses the
// cell's own type.
template <class T> T *NewCell(void) { return new (mdGetType<T>()) T; }

CStringSubItem *Text(const char *strText, INDEX iAlignment = 0) {
  CStringSubItem *pssi = NewCell<CStringSubItem>();
  pssi->ssi_strText = strText;
  pssi->ssi_iAlignment = iAlignment;
  return pssi;
}

// Not made through NewCell: the icon cell is created under the type CListControlSubItem instead of
// one of its own.
CIconSubItem *Icon(IDENT idIcon) {
  CIconSubItem *pisi = new (mdGetType<CListControlSubItem>()) CIconSubItem;
  pisi->isi_idIcon = idIcon;
  return pisi;
}

template <class T> T *Preview(const char *strImage) {
  T *pfpsi = NewCell<T>();
  pfpsi->SetTextureFromFile(strImage);
  return pfpsi;
}

// The cells of a row that is a place rather than a file: its preview, icon
// and name, and "<DIR>" under the size.
void AddPlaceCells(CResourceBrowseItem *prbi, CFilePreviewSubItem *pfpsi, IDENT idIcon, const char *strName) {
  prbi->AddSubItem(0, pfpsi);
  prbi->AddSubItem(1, Icon(idIcon));
  prbi->AddSubItem(2, Text(strName));
  prbi->AppendEmptySubItem(3);
  prbi->AddSubItem(4, Text("<DIR>", 2));
  // Columns 5 to 7 have nothing to show for a place but are still filled, so that each row has its
  // eight cells.
  for (INDEX i = 5; i < 8; i++) prbi->AppendEmptySubItem(i);
}
}  // namespace

// Neutral until the browser navigation exists: keeps the paths only.
void CResourceBrowserControl::SetPath(const char *strPath, const char *strFocusPath, BOOL) {
  // The old path has to be saved before the next line overwrites it.
  rbc_strPreviousPath = rbc_strPath;
  rbc_strPath = strPath;
  rbc_strFocusPath = strFocusPath;
}

// The row leads to the parent of the current path, but its icon is chosen by the current path
// itself. It relies on rbc_strPath being set first.
CResourceBrowseItem *CResourceBrowserControl::AddParentItem(void) {
  CResourceBrowseItem *prbi = new (mdGetType<CResourceBrowseParentItem>()) CResourceBrowseParentItem;
  prbi->SetPath(guiGetResourcePathParent(rbc_strPath.Text(), rbc_bFullBrowser).Text());
  AddPlaceCells(prbi, Preview<CParentPreviewSubItem>(PREVIEW_PARENT),
                guiGetResourcePathIcon(rbc_strPath.Text(), FALSE), "..");
  AddItem(prbi, FALSE, FALSE);
  return prbi;
}

CResourceBrowseItem *CResourceBrowserControl::AddDriveItem(const char *strPath) {
  CResourceBrowseItem *prbi = new (mdGetType<CResourceBrowseDriveItem>()) CResourceBrowseDriveItem;
  prbi->SetPath(strPath);
  AddPlaceCells(prbi, Preview<CDirectoryPreviewSubItem>(PREVIEW_DIRECTORY), IDENT::FromText("DrivesIcon"),
                guiGetResourcePathName(strPath).Text());
  AddItem(prbi, FALSE, FALSE);
  return prbi;
}

CResourceBrowseItem *CResourceBrowserControl::AddDirectoryItem(const char *strPath) {
  CResourceBrowseItem *prbi = new (mdGetType<CResourceBrowseDirectoryItem>()) CResourceBrowseDirectoryItem;
  prbi->SetPath(strPath);
  IDENT idIcon;
  // A path of the top kind keeps the default IDENT as its icon; disk directories share one icon,
  // and directories of custom trees get one chosen by their path.
  switch (guiGetResourcePathKind(strPath)) {
    case RPK_TOP: break;
    case RPK_DISK: idIcon = IDENT::FromText("DirectoryIcon"); break;
    case RPK_CUSTOM_TREE: idIcon = guiGetResourcePathIcon(strPath, FALSE); break;
  }
  AddPlaceCells(prbi, Preview<CDirectoryPreviewSubItem>(PREVIEW_DIRECTORY), idIcon,
                guiGetResourcePathName(strPath).Text());
  AddItem(prbi, FALSE, FALSE);
  return prbi;
}

// Works for paths that are not on disk too: the size then is -1 and the date stays empty. For
// "Wall.old.tex" the name column shows "Wall.old", the extension column "tex" and column 5
// "Wall.old.tex" again.
CResourceBrowseItem *CResourceBrowserControl::AddFileItem(const char *strPath) {
  CString strName = guiGetResourcePathName(strPath);
  // Only the last dot counts, so earlier dots remain part of the name.
  const char *pchDot = strrchr(strName.Text(), '.');
  if (pchDot != nullptr) strName = strLeft(strName.Text(), INDEX(pchDot - strName.Text()));
  CResourceBrowseItem *prbi = new (mdGetType<CResourceBrowseFileItem>()) CResourceBrowseFileItem;
  prbi->SetPath(strPath);

  CThumbnail *ptbn = guiGetThumbnail(strPath);
  if (ptbn != nullptr) {
    CTexturePreviewSubItem *ptpsi = NewCell<CTexturePreviewSubItem>();
    ptpsi->SetTexture(ptbn);
    // Marks the cell as showing a real thumbnail; the generic image used otherwise does not get
    // the mark here.
    ptpsi->fpsi_bHasPreview = TRUE;
    prbi->AddSubItem(0, ptpsi);
  } else {
    prbi->AddSubItem(0, Preview<CFilePreviewSubItem>(PREVIEW_FILE));
  }
  const BOOL bExists = filFileExists(strPath);
  prbi->AddSubItem(1, Icon(IDENT::FromText(filIsFileReadOnly(strPath) ? "Icon.InvalidFile" : "Icon.BlankFile")));
  prbi->AddSubItem(2, Text(strName.Text()));
  CString strExt = strGetFileExt(strPath);
  // A path with a '|' gets no extension, so column 3 is empty and column 5 repeats the bare name.
  if (strchr(strPath, '|') != nullptr) strExt = "";
  if (strExt.Length() > 0 && strExt.Text()[0] == '.') strExt = strExt.Text() + 1;
  prbi->AddSubItem(3, Text(strExt.Text()));
  CNumberSubItem *pnsi = new (mdGetType<CStringSubItem>()) CNumberSubItem;
  pnsi->SetValue(bExists ? SLONG(filGetFileSize(strPath)) : -1);
  prbi->AddSubItem(4, pnsi);
  const CString strFileName = strExt.Length() > 0 ? strName + "." + strExt : strName;
  prbi->AddSubItem(5, Text(strFileName.Text()));
  prbi->AppendEmptySubItem(6);
  CDateSubItem *pdsi = nullptr;
  if (bExists) {
    try {
      // The time is read before the cell is created: if reading throws, pdsi is still null and the
      // empty cell is added below.
      const Time tm = filGetFileTime_t(strPath);
      pdsi = new (mdGetType<CStringSubItem>()) CDateSubItem;
      pdsi->dsi_tmTime = tm;
      pdsi->ssi_strText = timFormatDateTime(tm);
    } catch (const CException &) {
      // An unreadable time leaves the column empty.
    }
  }
  if (pdsi != nullptr) {
    prbi->AddSubItem(7, pdsi);
  } else {
    prbi->AppendEmptySubItem(7);
  }
  AddItem(prbi, FALSE, FALSE);
  return prbi;
}

// The control is linked to an interface object that carries the id "Control.List", so by that id
// the browser is a list control.
CGuiNode *guiNewResourceBrowserControl(void) {
  CResourceBrowserControl *prbc = new (mdGetType<CResourceBrowserControl>()) CResourceBrowserControl;
  IBaseControl *pbci = new (mdGetType<IBaseControl>()) IBaseControl;
  pbci->goi_id = IDENT::FromText("Control.List");
  guiLinkObject(prbc, pbci);
  return prbc;
}

// Tells a browser from other lists by its runtime type; a null list gives null as well.
CResourceBrowserControl *guiAsResourceBrowser(CListControl *plc) { return dynamic_cast<CResourceBrowserControl *>(plc); }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CResourceBrowserControl, CBaseControl, 1)
  MD_END_CLASS()
}
