/*
 * Implements the rows of the resource browser: how they sort, paint, show tips and react to being
 * executed. SetPath stores a row's path together with the archive flag that Paint later reads.
 * Executing a row either points the owning browser at another path or fires an event on the owning
 * list. Tips and descriptions load the row's resource through one shared function and catch its
 * exceptions, so an entry that fails to load still has a usable row.
 */
#include "gui/dialogs/resources/resource_browse_items.h"

#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/file_settings.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/paths/paths.h"
#include "core/resources/resource.h"
#include "core/resources/stock.h"
#include "core/text/compare.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/info_tips.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/drawing/text_measure.h"
#include "gui/dialogs/resources/resource_browser_control.h"
#include "gui/dialogs/resources/resource_browser_paths.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"

using QuorvelEngine::CException;

namespace {
// Unsigned, since shifting a signed 32-bit 1 by 31 would not fit its positive range.
constexpr ULONG MODIFIER_CONTROL = 1ul << 31;

// Compares the type itself, so an item of a class derived from pdt does not count.
BOOL IsOfExactType(CListControlItem *plci, CDataType *pdt) { return plci->mdGetDataType() == pdt; }

BOOL ShowsThumbnails(CResourceBrowseItem *prbi) {
  CResourceBrowserControl *prbc = prbi->GetBrowser();
  return prbc != nullptr && prbc->rbc_bThumbnails;
}

// The qualified call bypasses the virtual GetViewMode. The overrides below come through here, so a
// plain call would land in them again and recurse without end.
INDEX OwnersMode(CResourceBrowseItem *prbi) { return prbi->CListControlItem::GetViewMode(); }

INDEX FileItemMode(CResourceBrowseItem *prbi) {
  // With thumbnails on, a file row that has sub-items still takes the list's own mode; location
  // rows make no such exception.
  if (ShowsThumbnails(prbi) && !prbi->AnySubItem()) return 0;
  return OwnersMode(prbi);
}

INDEX LocationMode(CResourceBrowseItem *prbi) { return ShowsThumbnails(prbi) ? 0 : OwnersMode(prbi); }

// Drives and directories are entered: the browser shows what they hold.
BOOL EnterLocation(CResourceBrowseItem *prbi) {
  CResourceBrowserControl *prbc = prbi->GetBrowser();
  if (prbc == nullptr) return FALSE;
  prbc->SetPath(prbi->rbi_strPath.Text(), "", TRUE);
  return TRUE;
}

BOOL FireFileExecute(CResourceBrowseItem *prbi) {
  // A row without an owner fires nothing but still reports TRUE.
  if (prbi->lci_plcOwner != nullptr) guiFireEvent(prbi->lci_plcOwner, IDENT::FromText("File execute event"));
  return TRUE;
}
}  // namespace

Ptr<CResource> guiObtainBrowsedResource(const char *strPath) {
  Ptr<CResource> pres = resObtainAnyResource(strPath, "");
  // The result can be null, so callers test it besides catching CException.
  if (pres != nullptr && (pres->so_ulFlags & RSF_RESOLVE)) pres = static_cast<CResource *>(pres->Resolve());
  return pres;
}

void CResourceBrowseItem::SetPath(const char *strPath) {
  rbi_strPath = strPath;
  rbi_bInArchive = FALSE;
  // The flag was cleared above, so a path of another kind never keeps the value of an earlier
  // path.
  if (guiGetResourcePathKind(strPath) != RPK_DISK) return;
  const BOOL bOnDisk = filFileExistsOnDisk(strPath);
  const BOOL bInArchive = filFileExistsInArchive(strPath);
  // A file found only in an archive gives TRUE. One found in both places gives TRUE only while
  // fil_bPreferZips is set.
  rbi_bInArchive = bInArchive && (!bOnDisk || fil_bPreferZips);
}

CResourceBrowserControl *CResourceBrowseItem::GetBrowser(void) { return guiAsResourceBrowser(lci_plcOwner); }

BOOL CResourceBrowseItem::HasInfoTip(void) { return guiIsInfoTipForced(); }

BOOL CResourceBrowseItem::CreateInfoTip(void) {
  const char *strPath = rbi_strPath.Text();
  // Directories skip the loading and get the path tip, as does a file whose resource comes back
  // null or throws.
  if (filFileExists(strPath) && !filDirectoryExists(strPath)) {
    try {
      Ptr<CResource> spres = guiObtainBrowsedResource(strPath);
      if (spres.Get() != nullptr) {
        guiShowTypeInfoTip(lci_plcOwner, CMetaPointer(spres->mdGetDataType(), spres.Get()), InfoTipArguments(),
                           nullptr);
        return TRUE;
      }
    } catch (const CException &) {
      // The path tip below stands in for the resource's.
    }
  }
  CString strText = rbi_strPath;
  // A path that no longer exists is shown as stored.
  if (guiResourcePathExists(strPath)) strText = guiGetResourcePathDisplayPath(strPath);
  const Vector2l vExtent = guiGetTextExtent(strText.Text(), IDENT::FromText("Font.Default_Normal"));
  const Box2l box = {0, 0, vExtent.x, vExtent.y};
  guiShowTextInfoTip(lci_plcOwner, strText.Text(), &box);
  return TRUE;
}

void CResourceBrowseItem::GetDescription(CString &strFileName, CString &strExtraFiles) {
  if (rbi_strPath.IsEmpty()) return;
  try {
    Ptr<CResource> spres = guiObtainBrowsedResource(rbi_strPath.Text());
    if (spres.Get() != nullptr) spres->GetSourceFileName(strFileName, strExtraFiles);
  } catch (const CException &ex) {
    conWarning("%1\n", ex.GetMessage());
  }
}

BOOL CResourceBrowseItem::Paint(CDrawPort *pdp) {
  if (rbi_bInArchive) {
    // Files served from group files are told apart by their checks.
    gfxBeginDrawPort(pdp, TRUE);
    gfuDrawCheckerboard(4, 0x60DFDFDF, 0x60BFBFFF);
    gfxEndDrawPort();
  }
  // Drawn after the checkerboard, so the row's content lies on top of it.
  return CListControlItem::Paint(pdp);
}

// Ranks the parent row first, then directories, then the rest, drives included; the base class
// orders rows of equal rank by column. A directory "z" against a file "a" gives -1 whatever the
// column.
INDEX CResourceBrowseItem::Compare(CListControlItem *plciOther, INDEX iColumn) {
  CDataType *pdtParent = mdGetType<CResourceBrowseParentItem>();
  CDataType *pdtDirectory = mdGetType<CResourceBrowseDirectoryItem>();
  if (IsOfExactType(this, pdtParent)) return -1;
  if (IsOfExactType(plciOther, pdtParent)) return +1;
  const BOOL bThisDirectory = IsOfExactType(this, pdtDirectory);
  const BOOL bOtherDirectory = IsOfExactType(plciOther, pdtDirectory);
  if (bThisDirectory && !bOtherDirectory) return -1;
  if (!bThisDirectory && bOtherDirectory) return +1;
  return CListControlItem::Compare(plciOther, iColumn);
}

// The three location rows share one rule and the two file rows the other, so a change to either
// helper reaches all its rows.
INDEX CResourceBrowseParentItem::GetViewMode(void) { return LocationMode(this); }
INDEX CResourceBrowseDriveItem::GetViewMode(void) { return LocationMode(this); }
INDEX CResourceBrowseDirectoryItem::GetViewMode(void) { return LocationMode(this); }
INDEX CResourceBrowseFileItem::GetViewMode(void) { return FileItemMode(this); }
INDEX CResourceBrowseTextureItem::GetViewMode(void) { return FileItemMode(this); }

BOOL CResourceBrowseParentItem::Execute(void) {
  CResourceBrowserControl *prbc = GetBrowser();
  if (prbc == nullptr) return FALSE;
  // The location left is focused in the parent's listing.
  const CString strLeft = prbc->rbc_strPath;
  // strLeft is a copy, so its text stays valid even if the call changes rbc_strPath.
  prbc->SetPath(rbi_strPath.Text(), strLeft.Text(), TRUE);
  return TRUE;
}

BOOL CResourceBrowseDriveItem::Execute(void) { return EnterLocation(this); }

BOOL CResourceBrowseDirectoryItem::Execute(void) { return EnterLocation(this); }

// Ctrl is tested first, so it gives TRUE even without a browser. Otherwise a row outside a browser
// gives FALSE and fires no event.
BOOL CResourceBrowseFileItem::Execute(void) {
  // With Ctrl held the browser itself opens the item's contents.
  if (guiGetModifierKeys() & MODIFIER_CONTROL) return TRUE;
  CResourceBrowserControl *prbc = GetBrowser();
  if (prbc == nullptr) return FALSE;
  const CString strExt = strGetFileExt(rbi_strPath.Text());
  if (strCompareNoCase(strExt.Text(), ".module") == 0 || strCompareNoCase(strExt.Text(), ".scm") == 0) {
    // The appended "|" makes the browser list what is inside the file: "a.scm" is entered as
    // "a.scm|". Other extensions fall through to the event.
    const CString strContents = rbi_strPath + "|";
    prbc->SetPath(strContents.Text(), "", TRUE);
    return TRUE;
  }
  return FireFileExecute(this);
}

// Needs no browser and looks at neither Ctrl nor the extension, unlike the file row.
BOOL CResourceBrowseTextureItem::Execute(void) { return FireFileExecute(this); }

MD_DECLARATIONS(DovuvaDuz) {
  // Each entry names the class's direct C++ base and must stay in step with the header; the shared
  // base comes before the classes derived from it.
  MD_CLASS(CResourceBrowseItem, CListControlItem, 1)
  MD_END_CLASS()
  MD_CLASS(CResourceBrowseParentItem, CResourceBrowseItem, 1)
  MD_END_CLASS()
  MD_CLASS(CResourceBrowseDriveItem, CResourceBrowseItem, 1)
  MD_END_CLASS()
  MD_CLASS(CResourceBrowseDirectoryItem, CResourceBrowseItem, 1)
  MD_END_CLASS()
  MD_CLASS(CResourceBrowseFileItem, CResourceBrowseItem, 1)
  MD_END_CLASS()
  MD_CLASS(CResourceBrowseTextureItem, CResourceBrowseItem, 1)
  MD_END_CLASS()
}
