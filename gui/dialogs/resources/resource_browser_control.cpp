/*
 * Shows the contents of a disk directory, drive list or custom tree as rows of a list, with a
 * toolbar, a path label and four view styles. Changes of path, filter or style do not rebuild the
 * rows at once: RequestRefill marks them as out of date, and Refill does the work when the list is
 * next measured, painted or searched for a path. Refill filters the entries and hands each to the
 * method that builds its kind of row, and the focus is restored by path on the next paint.
 * Dragging carries the chosen paths as a container of texts, created at the start of a drag and
 * freed at its end. All browsers share one command handler, filled on first use.
 */
#include "gui/dialogs/resources/resource_browser_control.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/ident/ident_text.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "core/paths/paths.h"
#include "core/paths/pattern_list.h"
#include "core/text/compare.h"
#include "core/time/dates.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/augments/panels/info_tip_augment.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/drop_down_control.h"
#include "gui/controls/basic/label_control.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/drag_drop.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/settings/resource_filter.h"
#include "gui/core/drawing/wait_cursor_scope.h"
#include "gui/dialogs/resources/file_type_filters.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/augments/commands/meta_container.h"
#include "gui/dialogs/resources/resource_browse_items.h"
#include "gui/dialogs/resources/resource_browser_commands.h"
#include "gui/dialogs/resources/resource_browser_paths.h"
#include "gui/dialogs/resources/resource_list_items.h"
#include "gui/dialogs/resources/thumbnail_cache.h"
#include "platform/window/keyboard_state.h"

using QuorvelEngine::CException;

namespace {
const char *const PREVIEW_PARENT = "Content/QuorvelEditor2/Gui/Default/ParentDirectoryPreview.tga";
const char *const PREVIEW_DIRECTORY = "Content/QuorvelEditor2/Gui/Default/DirectoryPreview.tga";
const char *const PREVIEW_FILE = "Content/QuorvelEditor2/Gui/Default/FilePreview.tga";

// Allocates through the operator new that takes a data type, so the cell is created under the type
// registered for T.
template <class T> T *NewCell(void) { return new (mdGetType<T>()) T; }

CStringSubItem *Text(const char *strText, INDEX iAlignment = 0) {
  CStringSubItem *pssi = NewCell<CStringSubItem>();
  pssi->ssi_strText = strText;
  pssi->ssi_iAlignment = iAlignment;
  return pssi;
}

CIconSubItem *Icon(IDENT idIcon) {
  CIconSubItem *pisi = new (mdGetType<CListControlSubItem>()) CIconSubItem;
  pisi->isi_idIcon = idIcon;
  return pisi;
}

// Used for the fixed pictures of places and of files without a thumbnail.
template <class T> T *Preview(const char *strImage) {
  T *pfpsi = NewCell<T>();
  pfpsi->SetTextureFromFile(strImage);
  return pfpsi;
}

// The cells of a row that is a place rather than a file: its preview, icon
// and name, and "<DIR>" under the size.
void AddPlaceCells(CResourceBrowseItem *prbi, CFilePreviewSubItem *pfpsi, IDENT idIcon, const char *strName) {
  // The numbers are column indices and follow the order of the columns in BuildStyle: 0 texture, 1
  // icon, 2 name, 3 extension, 4 size, 5 file name, 6 info, 7 date.
  prbi->AddSubItem(0, pfpsi);
  prbi->AddSubItem(1, Icon(idIcon));
  prbi->AddSubItem(2, Text(strName));
  prbi->AppendEmptySubItem(3);
  prbi->AddSubItem(4, Text("<DIR>", 2));
  // Columns 5 to 7 get empty cells, so a place has eight cells just like a file row.
  for (INDEX i = 5; i < 8; i++) prbi->AppendEmptySubItem(i);
}

constexpr INDEX ROUTER_PRIORITY = 1000;
constexpr SLONG TOOLBAR_SIZE = 22;
constexpr SLONG PATH_BAR_SIZE = 18;
// A coordinate code glued to the parent's far edge at distance 0.
constexpr SLONG GLUED_FAR_EDGE = 300000;
// Farther than this from the press (in whole pixels) a move starts a drag.
constexpr PIX DRAG_DISTANCE = 15;

// One name for the browsers' common handler: it is looked up, filled and given to each browser's
// command router under this text.
const char *const HANDLER = "CommandHandler.ResourceBrowserControl";

// The cast is unchecked. It holds because the callbacks below and the menu fillers are registered
// with the browser itself as their context.
CResourceBrowserControl *BrowserOf(void *pv) { return static_cast<CResourceBrowserControl *>(pv); }

ULONG OnDrivesValueChange(void *pv, CGuiObject *) {
  BrowserOf(pv)->OnDrivesChanged();
  return 1;
}
ULONG OnRootButton(void *pv, CGuiObject *) { return BrowserOf(pv)->GoToDrives(); }
ULONG OnUpButton(void *pv, CGuiObject *) { return BrowserOf(pv)->OneLevelUp(); }
ULONG OnBackButton(void *pv, CGuiObject *) {
  BrowserOf(pv)->WalkHistory(-1);
  return 1;
}
ULONG OnForwardButton(void *pv, CGuiObject *) {
  BrowserOf(pv)->WalkHistory(+1);
  return 1;
}
ULONG OnFavoritesButton(void *pv, CGuiObject *) { return BrowserOf(pv)->SpawnFavoritesMenu(); }
ULONG OnHistoryButton(void *pv, CGuiObject *) { return BrowserOf(pv)->SpawnHistoryMenu(); }
ULONG OnMenuButton(void *pv, CGuiObject *) {
  IMenuAugment::SpawnMenu(guiGetMenuAugment(BrowserOf(pv)), Id("Menu.ContextMenu"), nullptr);
  return 1;
}
ULONG OnFindButton(void *pv, CGuiObject *) { return BrowserOf(pv)->Find(); }
ULONG OnNewDirectoryButton(void *pv, CGuiObject *) { return BrowserOf(pv)->NewDirectory(); }

SLONG FillContextMenuOf(void *pv, IMenuNode *pmn) { return BrowserOf(pv)->FillContextMenu(pmn); }
SLONG FillHistoryMenuOf(void *pv, IMenuNode *pmn) { return BrowserOf(pv)->FillHistoryMenu(pmn); }
SLONG FillFavoritesMenuOf(void *pv, IMenuNode *pmn) { return BrowserOf(pv)->FillFavoritesMenu(pmn); }

// tb_bFullOnly marks buttons that BuildStyle leaves out of the plain browser; the box gives the
// fixed place on the bar.
struct ToolButton {
  BOOL tb_bFullOnly;
  Box2l tb_box;
  const char *tb_strIcon;
  const char *tb_strIdent;  // "" for none
  GuiSimpleCallback tb_pfExecute;
  const char *tb_strTip;
};

// Each button is 16 units wide, such as 47 to 63, with one unit to its neighbour and a wider gap
// between groups.
const ToolButton TOOL_BUTTONS[] = {
    {TRUE, {47, 1, 63, 17}, "Icon.Root", "", &OnRootButton, "Go to root directory (Ctrl+\\)"},
    {FALSE, {64, 1, 80, 17}, "Icon.OneLevelUp", "", &OnUpButton, "Go one level up (Backspace)"},
    {FALSE, {91, 1, 107, 17}, "Icon.Previous", "", &OnBackButton, "Go to previous directory (Alt+Left)"},
    {FALSE, {108, 1, 124, 17}, "Icon.Next", "", &OnForwardButton, "Go to next directory (Alt+Right)"},
    {TRUE, {135, 1, 151, 17}, "Icon.Favorites", "Ident.FavoritesButton", &OnFavoritesButton,
     "Favorites (Ctrl+F or Ctrl+D)"},
    {TRUE, {152, 1, 168, 17}, "Icon.SmallClock", "Ident.HistoryButton", &OnHistoryButton,
     "History (Ctrl+W or Alt+Down)"},
    {TRUE, {169, 1, 185, 17}, "Icon.List", "", &OnMenuButton,
     "Display context menu with currently enabled options (Shift+F10)"},
    {TRUE, {186, 1, 202, 17}, "Icon.Find", "", &OnFindButton, "Find files (Alt+F7)"},
};

// Creates one flat button with an icon, no caption and an info tip. If the control cannot be
// created, the failure is reported and the bar goes without that button.
void AddToolButton(CResourceBrowserControl *prbc, CGuiNode *pgnBar, const Box2l &box, const char *strIcon,
                   const char *strIdent, GuiSimpleCallback pfExecute, const char *strTip) {
  CBaseControl *pbc = guiCreateControl(pgnBar, Id("Control.Button_Flat"), box, Id(strIdent));
  if (CODEGUARD_FAILS(pbc != nullptr)) return;
  guiSetControlIcon(pbc, Id(strIcon), IDENT());
  guiSetControlCaption(pbc, "");
  // The browser is passed as the context that BrowserOf casts back, so it has to be this object
  // and not the bar or the button.
  guiSubscribeControlEvent(pbc, Id("Execute event"), prbc, pfExecute);
  IInfoTipAugment::SetSimpleText(guiAddInfoTipAugment(pbc), strTip);
}

// The column flags and list layout of each view style.
struct ViewStyleLayout {
  // One digit per column, counted from column 0: "0111100" shows columns 1 to 4, which are icon,
  // name, extension and size.
  const char *vsl_strColumns;
  BOOL vsl_bRowLayoutFlags;
  INDEX vsl_iListMode;
};

// A style outside the four returns FALSE and leaves vsl unset, so the result must be tested before
// the layout is used.
BOOL LayoutOf(BrowserViewStyle vvs, ViewStyleLayout &vsl) {
  switch (vvs) {
    case BVS_FILE: vsl = {"0111100", TRUE, 0}; return TRUE;
    case BVS_THUMBNAILS_ONLY: vsl = {"1000000", FALSE, 1}; return TRUE;
    // Shows columns 0, 5 and 6, which are picture, file name and info. The largest style has the
    // same columns and differs only in its list mode.
    case BVS_THUMBNAILS_DETAIL: vsl = {"1000011", FALSE, 1}; return TRUE;
    case BVS_THUMBNAILS_MAX: vsl = {"1000011", FALSE, 2}; return TRUE;
  }
  return FALSE;
}

// Ctrl+wheel: up goes back one style, down forward, both around the four.
BrowserViewStyle CycledStyle(BrowserViewStyle vvs, BOOL bDown) {
  // Adding 3 before the remainder steps back by one without going below zero: from 0, up gives (0
  // + 3) % 4 = 3, and from 3, down gives (3 + 1) % 4 = 0. This needs the four styles to be
  // numbered 0 to 3.
  const SLONG sl = (SLONG(vvs) + (bDown ? 1 : 3)) % 4;
  return BrowserViewStyle(sl);
}

// A payload made only of texts: a container whose every element is a
// CString.
CMetaContainer *PathContainerOf(const CMetaPointer &mp) {
  // The type must be exactly CMetaContainer. One element of another type refuses the whole
  // payload, while an empty container passes.
  if (!mp.IsValid() || mp.mp_pdtType != mdGetType<CMetaContainer>()) return nullptr;
  CMetaContainer *pmc = static_cast<CMetaContainer *>(mp.mp_pvObject);
  for (INDEX i = 0; i < pmc->Count(); i++) {
    const CMetaPointer &mpElement = (*pmc)[i];
    if (!mpElement.IsValid() || mpElement.mp_pdtType != mdGetType<CString>()) return nullptr;
  }
  return pmc;
}

// The elements are cast without a test, so the container must hold texts only. The texts are
// copied, and the result does not depend on the container's lifetime.
void PathsOf(CMetaContainer *pmc, CStaticStackArray<CString> &astrPaths) {
  for (INDEX i = 0; i < pmc->Count(); i++) astrPaths.Push() = *static_cast<CString *>((*pmc)[i].mp_pvObject);
}
}  // namespace

CResourceBrowserControl::CResourceBrowserControl(void) {
  rbc_astrExtensionMasks.SetGrowStep(16);
  rbc_astrResourceTypes.SetGrowStep(16);
  // Selecting is on from the start; SetMultiSelection can switch it off.
  lc_bSelectionEnabled = TRUE;
}

CResourceBrowserControl::~CResourceBrowserControl(void) {}

// Builds the parts around the list: command routing, menus, the two bars at the top, and the
// columns. The style itself is that of "Control.List" for either control type; the given type only
// decides whether this is the full browser.
void CResourceBrowserControl::BuildStyle(IDENT idControlType) {
  CListControl::BuildStyle(Id("Control.List"));
  // The handler is filled before the router refers to it by name. Later browsers find it already
  // there.
  guiSetUpResourceBrowserCommandHandler();
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(this), guiGetGlobalCommandRouter(), ROUTER_PRIORITY,
                                   FALSE, Id(HANDLER), TRUE);
  // Read by the rest of this method for menus, drives and buttons, so it must be set before them.
  rbc_bFullBrowser = idControlType == Id("Control.ResourceBrowseList");

  if (rbc_bFullBrowser) {
    // Only the full browser gets these menus, which is why OnMouse opens the context menu only
    // there.
    IMenuAugment *pma = guiAddMenuAugment(this, IDENT());
    const struct {
      const char *strMenu;
      MenuFillCallback pfFill;
    } amenu[] = {{"Menu.ContextMenu", &FillContextMenuOf},
                 {"Menu.HistoryMenu", &FillHistoryMenuOf},
                 {"Menu.FavoritesMenu", &FillFavoritesMenuOf}};
    for (const auto &menu : amenu) {
      IMenuAugment::AddMenuEntry(pma, Id(menu.strMenu));
      const CCustomMenuFiller cmf(this, menu.pfFill);
      IMenuAugment::SetMenuFiller(pma, &cmf, Id(menu.strMenu));
    }
  }

  CGuiNode *pgnToolStrip = guiGetNode(guiCreateHolderDecorator(this, GNS_TOP, TOOLBAR_SIZE, IDENT()));
  if (CODEGUARD_FAILS(pgnToolStrip != nullptr)) return;
  CBaseControl *pbcBar = guiCreateControl(pgnToolStrip, Id("Control.Holder"),
                                          {0, 0, GLUED_FAR_EDGE, GLUED_FAR_EDGE}, IDENT());
  if (CODEGUARD_FAILS(pbcBar != nullptr)) return;
  guiCreateBorderDecorator(pbcBar, Id("Border.S3D_Out"), FALSE, IDENT());

  CGuiNode *pgnPathStrip = guiGetNode(guiCreateHolderDecorator(this, GNS_TOP, PATH_BAR_SIZE, IDENT()));
  if (CODEGUARD_FAILS(pgnPathStrip != nullptr)) return;
  ILabelControl *plc = guiCreateLabelControl(
      pgnPathStrip, CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCGlued(0)),
      Id("Ident.ResourceBrowserLabelPath"));
  CBaseControl *pbcLabel = guiGetTypedImpl<CBaseControl>(static_cast<IGuiObject *>(plc));
  if (pbcLabel != nullptr) {
    // The label is remembered through a handle and not as a raw pointer.
    rbc_hPathLabel = hdlPointerToHandle(pbcLabel);
    guiCreateBorderDecorator(pbcLabel, Id("Border.S3D_Out"), FALSE, IDENT());
  }

  CGuiNode *pgnScroll = guiFindChild(this, Id("Ident.ListControlScrollBar"), GFC_INCLUDE_HIDDEN);
  if (pgnScroll != nullptr) guiSetNodeOrder(pgnScroll, GNO_BACK);

  CBaseControl *pbcDrives = guiCreateControl(pbcBar, Id("Control.DropDown"), {1, 1, 36, 17}, Id("Drives"));
  if (pbcDrives != nullptr) {
    guiSubscribeControlEvent(pbcDrives, Id("Value change"), this, &OnDrivesValueChange);
    // Drive letters only: the top of the disks comes next in any case.
    const CStaticStackArray<CString> astrRoots = filGetDriveRoots();
    // Counts the members actually added, so a root that is skipped leaves no gap in the numbering.
    INDEX iMember = 0;
    for (INDEX i = 0; i < astrRoots.Count(); i++) {
      if (!guiIsDriveRootPath(astrRoots[i].Text())) continue;
      guiAddDropDownMember(pbcDrives, guiGetResourcePathDisplayPath(astrRoots[i].Text()).Text(), iMember++,
                           Id(astrRoots[i].Text()));
    }
    // The member shows "/" but carries the path "$/" as its ident, just as each drive carries its
    // root path.
    guiAddDropDownMember(pbcDrives, "/", iMember++, Id("$/"));
    // Left out of the plain browser, where Refill would send a path that is not on disk back to
    // "$/".
    if (rbc_bFullBrowser) guiAddDropDownMember(pbcDrives, "@", iMember++, Id("@"));
  }
  for (const ToolButton &tb : TOOL_BUTTONS) {
    if (tb.tb_bFullOnly && !rbc_bFullBrowser) continue;
    AddToolButton(this, pbcBar, tb.tb_box, tb.tb_strIcon, tb.tb_strIdent, tb.tb_pfExecute, tb.tb_strTip);
  }
  // Follows one unit after the last button shown: 203 after Find, which ends at 202, or 125 after
  // Forward, which ends at 124 in the plain browser.
  const Box2l boxNewDirectory = rbc_bFullBrowser ? Box2l{203, 1, 219, 17} : Box2l{125, 1, 141, 17};
  AddToolButton(this, pbcBar, boxNewDirectory, "Icon.NewDirectory", "", &OnNewDirectoryButton,
                "Create new directory (F7)");

  // These calls set up the file style with the values LayoutOf gives for BVS_FILE, so the columns,
  // the list mode and rbc_vvsViewStyle agree from the start.
  SetColumnVisibility("0111100", TRUE);
  SetViewMode(0);
  SetThumbnails(FALSE);
  rbc_vvsViewStyle = BVS_FILE;
  const struct {
    const char *strTitle;
    FLOAT fWidth;
    BOOL bRows, bThumbnails, bOption;
    INDEX iPriority;
    BOOL bAscending;
  } acol[] = {{"Texture", 30, FALSE, TRUE, TRUE, 0, TRUE},  {"", 18, TRUE, FALSE, TRUE, 0, TRUE},
              {"Name", 165, TRUE, FALSE, TRUE, 4, TRUE},    {"Ext", 40, TRUE, FALSE, TRUE, 3, TRUE},
              {"Size", 80, TRUE, FALSE, FALSE, 2, FALSE},   {"File name", 100, FALSE, TRUE, TRUE, 5, TRUE},
              {"Info", 200, FALSE, TRUE, FALSE, 0, TRUE},   {"Date", 140, TRUE, FALSE, TRUE, 1, TRUE}};
  // The order of the table fixes the column indices. The visibility texts and the AddSubItem calls
  // rely on it, so a column cannot be moved here alone.
  for (const auto &col : acol) {
    AddColumn(col.strTitle, col.fWidth, col.bRows, col.bThumbnails, col.bOption, col.iPriority, col.bAscending,
              FALSE);
  }
  RebuildColumnHeaders();
}

// Marks the rows as out of date and asks for a repaint; nothing is listed yet, so several requests
// in a row cost one refill.
void CResourceBrowserControl::RequestRefill(void) {
  rbc_bUpToDate = FALSE;
  rbc_bFocusRestored = FALSE;
  CListControlItem *plci = GetFocusedItem();
  // Kept as a path because the row itself is deleted by the refill. A caller that wants another
  // row focused must set rbc_strFocusPath after this call. With no focused row the earlier path
  // stays.
  if (plci != nullptr) rbc_strFocusPath = static_cast<CResourceBrowseItem *>(plci)->rbi_strPath;
  Invalidate();
}

// Rebuilds the rows from the current path. It returns at once while they are up to date, so
// callers can invoke it freely before they use the rows.
void CResourceBrowserControl::Refill(void) {
  if (rbc_bUpToDate) return;
  CWaitCursorScope wcs;
  // Set before the work, so a directory that cannot be listed is not tried again on every paint
  // but only after the next request.
  rbc_bUpToDate = TRUE;
  // A path that no longer exists falls back to the root of the virtual disk, not to an empty list.
  if (!guiResourcePathExists(rbc_strPath.Text())) rbc_strPath = "$/";
  // The plain browser stays on disk paths; drive tops and custom trees send it back to "$/".
  if (!rbc_bFullBrowser && guiGetResourcePathKind(rbc_strPath.Text()) != RPK_DISK) {
    conInfo("Browsing through virtual drives is disabled.\n");
    rbc_strPath = "$/";
  }
  CStaticStackArray<CString> astrEntries;
  if (!guiListResourcePath(rbc_strPath.Text(), rbc_strListMask, astrEntries)) {
    conWarning("Can't open directory %1.\n", rbc_strPath);
    return;
  }
  // Comes after the listing has succeeded, so a failed one leaves the old rows in place.
  DeleteAllItems();
  if (!guiIsResourceRootPath(rbc_strPath.Text())) AddParentItem();
  for (INDEX i = 0; i < astrEntries.Count(); i++) {
    const char *strEntry = astrEntries[i].Text();
    // Drive roots are tested before other places, because an existing drive would pass the next
    // test as well and become an ordinary directory row.
    if (guiIsDriveRootPath(strEntry)) {
      AddDriveItem(strEntry);
      continue;
    }
    if (guiResourcePathExists(strEntry)) {
      AddDirectoryItem(strEntry);
      continue;
    }
    // Places were added above, so only files and resources inside files are dropped.
    if (rbc_bDirectoriesOnly) continue;
    CString strFile, strResource;
    // An entry with a resource part is judged by its resource type; one without is judged by its
    // file name.
    strSplitAtBar(strEntry, strFile, strResource);
    if (!strResource.IsEmpty()) {
      // Only classes are filtered by type; other names inside files stay.
      CDataType *pdt = mdFindDataType(Id(strResource.Text()));
      if (pdt != nullptr && pdt->dt_slKind == DTT_STRUCT &&
          guiIsResourceTypeMaskedOut(strResource.Text(), rbc_astrResourceTypes)) {
        continue;
      }
    } else {
      const CString strName = strGetFileNameExt(strEntry);
      // A custom mask replaces the extension masks rather than adding to them. With "*.tga" set, a
      // file that only the extension masks allow is left out.
      if (!rbc_strCustomExtMask.IsEmpty()) {
        if (!strMatchesPatternList(strName.Text(), rbc_strCustomExtMask.Text(), ';')) continue;
      } else if (guiIsFileMaskedOut(strName.Text(), rbc_astrExtensionMasks)) {
        continue;
      }
    }
    AddFileItem(strEntry);
  }
  // Sorted once when the rows are complete, not after each addition.
  Sort(FALSE);
}

// The size depends on the rows, so they are brought up to date before the base class measures
// them.
void CResourceBrowserControl::ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) {
  Refill();
  CListControl::ComputeLogicalSize(vOut, boxClient);
}

// Refills if needed, then restores the focus once per refill. The order matters, because the saved
// path can only be found among the new rows.
BOOL CResourceBrowserControl::PaintContent(CDrawPort *pdp) {
  Refill();
  if (!rbc_bFocusRestored) {
    rbc_bFocusRestored = TRUE;
    if (!FocusItemByPath(rbc_strFocusPath.Text())) {
      // If the saved path is gone, the first row takes the focus; ClampFocus corrects the index
      // for a list where that is not possible.
      lc_iFocused = 0;
      ClampFocus();
    }
    EnsureFocusedVisible();
  }
  return CListControl::PaintContent(pdp);
}

// Applies columns, list mode and thumbnails together. An unknown style changes nothing and returns
// FALSE.
BOOL CResourceBrowserControl::SetViewStyle(BrowserViewStyle vvs) {
  ViewStyleLayout vsl;
  if (!LayoutOf(vvs, vsl)) return FALSE;
  SetColumnVisibility(vsl.vsl_strColumns, vsl.vsl_bRowLayoutFlags);
  SetViewMode(vsl.vsl_iListMode);
  // Requests a refill only when thumbnails go on or off. Changing between two thumbnail styles
  // keeps the rows.
  SetThumbnails(vvs != BVS_FILE);
  rbc_vvsViewStyle = vvs;
  return TRUE;
}

void CResourceBrowserControl::SetThumbnails(BOOL bThumbnails) {
  if (rbc_bThumbnails == bThumbnails) return;
  rbc_bThumbnails = bThumbnails;
  RequestRefill();
}

void CResourceBrowserControl::SetDirectoriesOnly(BOOL bDirectoriesOnly) {
  if (rbc_bDirectoriesOnly == bDirectoriesOnly) return;
  rbc_bDirectoriesOnly = bDirectoriesOnly;
  RequestRefill();
}

void CResourceBrowserControl::SetMultiSelection(BOOL bMultiSelection) { lc_bSelectionEnabled = bMultiSelection; }

void CResourceBrowserControl::SetResourceFilter(const char *strFilter) {
  rbc_strCustomExtMask = strFilter;
  // Fired after the new text is stored, so a listener that calls GetResourceFilter gets the new
  // filter.
  guiFireEvent(this, Id("Resource filter set"));
  RequestRefill();
}

CString CResourceBrowserControl::GetResourceFilter(void) { return rbc_strCustomExtMask; }

// Replaces both filters: name masks for files and type names for resources inside files. Either
// list may end up empty.
void CResourceBrowserControl::SetExtensionMasks(const ResourceMask &rm) {
  // The custom mask has to go first, as Refill ignores the extension masks while one is set. This
  // also fires the "Resource filter set" event.
  SetResourceFilter("");
  rbc_astrExtensionMasks.Clear();
  const CStaticStackArray<CString> astrMasks = guiSplitMaskList(rm.rm_strMasks.Text());
  // An empty text gives no mask at all: every file passes.
  for (INDEX i = 0; i < astrMasks.Count(); i++) {
    if (!astrMasks[i].IsEmpty()) rbc_astrExtensionMasks.Push() = astrMasks[i];
  }
  rbc_astrResourceTypes.Clear();
  if (!rm.rm_strExtensions.IsEmpty()) {
    // Class names are taken as written, spaces included.
    const CStaticStackArray<CString> astrTypes = guiSplitAtSemicolons(rm.rm_strExtensions.Text(), FALSE);
    for (INDEX i = 0; i < astrTypes.Count(); i++) rbc_astrResourceTypes.Push() = astrTypes[i];
  }
  RequestRefill();
}

CString CResourceBrowserControl::GetPath(void) { return rbc_strPath; }

void CResourceBrowserControl::SetUserText(const char *strText) { rbc_strUserText = strText; }

// Refills first, so the search runs over rows that match the current path. Letter case is ignored
// and the first match gets the focus; with no match the focus stays and FALSE is returned.
BOOL CResourceBrowserControl::FocusItemByPath(const char *strPath) {
  Refill();
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) {
    CResourceBrowseItem *prbi = static_cast<CResourceBrowseItem *>(lc_aplciItems[i]);
    if (strCompareNoCase(prbi->rbi_strPath.Text(), strPath) == 0) return FocusItem(prbi);
  }
  return FALSE;
}

// Appends the path of each row as the list stands, the ".." row with its parent's path included.
// No refill is made first.
void CResourceBrowserControl::GetAllPaths(CStaticStackArray<CString> &astrPaths) {
  for (INDEX i = 0; i < lc_aplciItems.Count(); i++) {
    astrPaths.Push() = static_cast<CResourceBrowseItem *>(lc_aplciItems[i])->rbi_strPath;
  }
}

void CResourceBrowserControl::GetSelectedPaths(CStaticStackArray<CString> &astrPaths) {
  CStaticStackArray<CListControlItem *> aplci;
  GetSelectedItems(aplci, TRUE);
  for (INDEX i = 0; i < aplci.Count(); i++) astrPaths.Push() = static_cast<CResourceBrowseItem *>(aplci[i])->rbi_strPath;
}

// Succeeds for exactly one row, which may be the focused one when nothing is selected. For none or
// several, strPath is left as it was.
BOOL CResourceBrowserControl::GetSingleSelectedPath(CString &strPath) {
  CStaticStackArray<CListControlItem *> aplci;
  GetSelectedItems(aplci, TRUE);
  if (aplci.Count() != 1) return FALSE;
  strPath = static_cast<CResourceBrowseItem *>(aplci[0])->rbi_strPath;
  return TRUE;
}

// Each path becomes a new CString object that passes to the caller. A path whose object cannot be
// created is skipped, so there may be fewer pointers than rows.
void CResourceBrowserControl::GetSelectedPathPointers(CStaticStackArray<CMetaPointer> &ampPaths) {
  CStaticStackArray<CString> astrPaths;
  GetSelectedPaths(astrPaths);
  for (INDEX i = 0; i < astrPaths.Count(); i++) {
    const CMetaPointer mp = mdCreateObject(mdGetType<CString>());
    if (CODEGUARD_FAILS(mp.IsValid())) continue;
    *static_cast<CString *>(mp.mp_pvObject) = astrPaths[i];
    ampPaths.Push() = mp;
  }
}

// Copies what is needed to reopen the browser: thumbnail size, path, selected entry, style and
// custom filter.
BOOL CResourceBrowserControl::SaveState(CResourceBrowserInstanceData *prbid) {
  if (prbid == nullptr) return FALSE;
  prbid->rbid_slIconWidth = lc_pixThumbnailWidth;
  prbid->rbid_slIconHeight = lc_pixThumbnailHeight;
  prbid->rbid_epExtendedPath.ep_strVirtualDir = rbc_strPath;
  CString strSelected;
  // With none or several rows chosen, an empty path is stored, so no row is remembered.
  if (!GetSingleSelectedPath(strSelected)) strSelected = "";
  prbid->rbid_epExtendedPath.ep_strPhysicalPath = strSelected;
  prbid->rbid_vvsBrowserViewStyle = rbc_vvsViewStyle;
  prbid->rbid_strCustomExtMask = rbc_strCustomExtMask;
  return TRUE;
}

BOOL CResourceBrowserControl::LoadState(const CResourceBrowserInstanceData *prbid) {
  if (prbid == nullptr) return FALSE;
  // Assigned directly and not through SetResourceFilter, so restoring a state fires no filter
  // event. It is in place before SetPath is given the saved directory.
  rbc_strCustomExtMask = prbid->rbid_strCustomExtMask;
  SetViewStyle(prbid->rbid_vvsBrowserViewStyle);
  SetThumbnailSize(prbid->rbid_slIconWidth, prbid->rbid_slIconHeight);
  SetPath(prbid->rbid_epExtendedPath.ep_strVirtualDir.Text(), prbid->rbid_epExtendedPath.ep_strPhysicalPath.Text(),
          TRUE);
  return TRUE;
}

// Handles drags, the context menu, Ctrl with the wheel or a double-click, and incoming data.
// Events that do not return inside go on to the list's own handling.
BOOL CResourceBrowserControl::OnMouse(MouseEventType met, const Vector2l &vPoint) {
  const ULONG ulModifiers = guiGetModifierKeys();
  const ULONG ulKeys = ulModifiers & (WND_MOD_CONTROL | WND_MOD_ALT | WND_MOD_SHIFT);
  // With the left button up there is no row to drag, so a press that has ended cannot start a drag
  // on a later move.
  if (!(ulModifiers & WND_MOD_LBUTTON)) rbc_iDragItem = -1;
  if (met == MET_LMOUSE_DOWN) {
    rbc_vDragPress = vPoint;
    rbc_iDragItem = ItemAt(vPoint);
  } else if (met == MET_MOUSE_MOVE && rbc_iDragItem >= 0 && rbc_iDragItem < lc_aplciItems.Count()) {
    // The drag carries the selected rows, so a pressed row outside the selection becomes the only
    // selected one.
    if (!IsItemSelected(rbc_iDragItem)) {
      DeselectAll();
      SelectItem(rbc_iDragItem);
      ReportSelectionChanged();
      Invalidate();
    }
    const PIX dx = vPoint.x - rbc_vDragPress.x;
    const PIX dy = vPoint.y - rbc_vDragPress.y;
    // Each axis is judged on its own: from a press at (100, 100), a move to (115, 115) starts
    // nothing, while (116, 100) does.
    const BOOL bFar = dx > DRAG_DISTANCE || dx < -DRAG_DISTANCE || dy > DRAG_DISTANCE || dy < -DRAG_DISTANCE;
    // Ctrl+Shift with the left button resizes the thumbnails instead.
    const BOOL bResizing = (ulModifiers & WND_MOD_CONTROL) && (ulModifiers & WND_MOD_SHIFT);
    if (!guiIsDragging() && bFar && !bResizing) {
      // Cleared before the drag begins, so further moves of the same press do not start a second
      // one.
      rbc_iDragItem = -1;
      guiBeginNodeDataDrag(this, GUI_DROP_MOVE | GUI_DROP_COPY, GUI_DROP_COPY);
      return TRUE;
    }
  } else if (met == MET_LMOUSE_DOWN2X) {
    if (ulModifiers & WND_MOD_CONTROL) OpenItemContents();
  } else if (met == MET_RMOUSE_DOWN) {
    // Only a plain right-click opens the menu, and the event then stops here. FillContextMenu
    // finds the row under the cursor itself.
    if (ulKeys == 0 && rbc_bFullBrowser) {
      IMenuAugment::SpawnMenu(guiGetMenuAugment(this), Id("Menu.ContextMenu"), nullptr);
      return TRUE;
    }
  } else if (met == MET_MOUSEWHEELUP || met == MET_MOUSEWHEELDOWN) {
    if (ulModifiers & WND_MOD_CONTROL) {
      SetViewStyle(CycledStyle(rbc_vvsViewStyle, met == MET_MOUSEWHEELDOWN));
      return TRUE;
    }
  } else if (met == MET_DATA_DRAG_OVER) {
    // Anything but a container of texts is refused, so this list does not become the drop target
    // for it.
    if (PathContainerOf(guiGetDragData()) == nullptr) return FALSE;
    guiSetNodeDropTarget(this);
    return TRUE;
  }
  return CListControl::OnMouse(met, vPoint);
}

BOOL CResourceBrowserControl::OnDeactivate(void) {
  Invalidate();
  return TRUE;
}

// Packs copies of the chosen paths into a new container and sets it as the drag data. It lives
// until OnEndDataDrag deletes it.
BOOL CResourceBrowserControl::OnBeginDataDrag(void) {
  const CMetaPointer mp = mdCreateObject(mdFindDataTypeByName("CMetaContainer"));
  if (CODEGUARD_FAILS(mp.IsValid())) return FALSE;
  CMetaContainer *pmc = static_cast<CMetaContainer *>(mp.mp_pvObject);
  CStaticStackArray<CMetaPointer> ampPaths;
  GetSelectedPathPointers(ampPaths);
  for (INDEX i = 0; i < ampPaths.Count(); i++) pmc->Add(ampPaths[i]);
  guiSetDragData(mp.mp_pdtType, pmc);
  return TRUE;
}

// Finishes a drag that began here and frees the payload. Drag data of another type is left alone.
BOOL CResourceBrowserControl::OnEndDataDrag(void) {
  const CMetaPointer mp = guiGetDragData();
  if (!mp.IsValid() || mp.mp_pdtType != mdGetType<CMetaContainer>()) return FALSE;
  CMetaContainer *pmc = static_cast<CMetaContainer *>(mp.mp_pvObject);
  // A move takes the dragged entries out of the current directory; a copy leaves them. DeleteItems
  // refuses a disk path, so a move from disk removes nothing.
  if (guiGetDropEffect() == GUI_DROP_MOVE) {
    CStaticStackArray<CString> astrPaths;
    PathsOf(pmc, astrPaths);
    DeleteItems(astrPaths);
  }
  // The drag data is cleared before the container is deleted, so it does not point at freed
  // memory.
  guiSetDragData(nullptr, nullptr);
  mdDeleteObject(mp.mp_pdtType, pmc);
  return TRUE;
}

// Copies the dropped paths into the current custom directory. The container is only read here,
// since OnEndDataDrag deletes it.
BOOL CResourceBrowserControl::OnDropData(void) {
  CMetaContainer *pmc = PathContainerOf(guiGetDragData());
  if (pmc == nullptr) return FALSE;
  CStaticStackArray<CString> astrPaths;
  PathsOf(pmc, astrPaths);
  return InsertItems(astrPaths);
}

CResourceBrowseItem *CResourceBrowserControl::AddParentItem(void) {
  CResourceBrowseItem *prbi = new (mdGetType<CResourceBrowseParentItem>()) CResourceBrowseParentItem;
  // ChangeDirectoryName and DeleteSelected recognise the ".." row by comparing its path with this
  // same call, so all three must compute the parent alike.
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
  switch (guiGetResourcePathKind(strPath)) {
    // A place of this kind keeps an empty ident, so its row has no icon.
    case RPK_TOP: break;
    case RPK_DISK: idIcon = IDENT::FromText("DirectoryIcon"); break;
    case RPK_CUSTOM_TREE: idIcon = guiGetResourcePathIcon(strPath, FALSE); break;
  }
  AddPlaceCells(prbi, Preview<CDirectoryPreviewSubItem>(PREVIEW_DIRECTORY), idIcon,
                guiGetResourcePathName(strPath).Text());
  AddItem(prbi, FALSE, FALSE);
  return prbi;
}

// Builds the row of a file, or of a resource inside one, with a cell for each of the eight
// columns. For "rock.tga" the name column shows "rock", the extension "tga" and the file name
// column "rock.tga".
CResourceBrowseItem *CResourceBrowserControl::AddFileItem(const char *strPath) {
  CString strName = guiGetResourcePathName(strPath);
  const char *pchDot = strrchr(strName.Text(), '.');
  // Cuts at the last dot only, so "rock.old.tga" keeps "rock.old" as its name.
  if (pchDot != nullptr) strName = strLeft(strName.Text(), INDEX(pchDot - strName.Text()));
  CResourceBrowseItem *prbi = new (mdGetType<CResourceBrowseFileItem>()) CResourceBrowseFileItem;
  prbi->SetPath(strPath);

  CThumbnail *ptbn = guiGetThumbnail(strPath);
  // Without a thumbnail for the path, the row shows the general file picture.
  if (ptbn != nullptr) {
    CTexturePreviewSubItem *ptpsi = NewCell<CTexturePreviewSubItem>();
    ptpsi->SetTexture(ptbn);
    ptpsi->fpsi_bHasPreview = TRUE;
    prbi->AddSubItem(0, ptpsi);
  } else {
    prbi->AddSubItem(0, Preview<CFilePreviewSubItem>(PREVIEW_FILE));
  }
  const BOOL bExists = filFileExists(strPath);
  // The read-only state picks the icon, so the row has to be rebuilt to show a change of it.
  prbi->AddSubItem(1, Icon(IDENT::FromText(filIsFileReadOnly(strPath) ? "Icon.InvalidFile" : "Icon.BlankFile")));
  prbi->AddSubItem(2, Text(strName.Text()));
  CString strExt = strGetFileExt(strPath);
  // A path with a bar names a resource inside a file, so what follows the last dot is not shown as
  // an extension.
  if (strchr(strPath, '|') != nullptr) strExt = "";
  if (strExt.Length() > 0 && strExt.Text()[0] == '.') strExt = strExt.Text() + 1;
  prbi->AddSubItem(3, Text(strExt.Text()));
  CNumberSubItem *pnsi = new (mdGetType<CStringSubItem>()) CNumberSubItem;
  // The cell keeps a 32-bit value for sorting; a size beyond it sorts as the
  // largest and still shows its own number, never a wrapped negative one.
  const SQUAD sqSize = bExists ? filGetFileSize(strPath) : -1;
  pnsi->SetValue(sqSize > SQUAD(INT32_MAX) ? SLONG(INT32_MAX) : SLONG(sqSize));
  // Written after SetValue, so the exact number is the last text set. A file of 3000000000 bytes
  // sorts as 2147483647 but shows its real size.
  if (sqSize > SQUAD(INT32_MAX)) pnsi->ssi_strText = strPrintF("%1", sqSize);
  prbi->AddSubItem(4, pnsi);
  const CString strFileName = strExt.Length() > 0 ? strName + "." + strExt : strName;
  prbi->AddSubItem(5, Text(strFileName.Text()));
  prbi->AppendEmptySubItem(6);
  CDateSubItem *pdsi = nullptr;
  if (bExists) {
    try {
      // Read before the cell is allocated: if this throws, pdsi is still null and an empty cell is
      // appended below.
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

// Safe to call for each new browser: the commands are registered only while no handler of this
// name exists, so they are not added twice.
void guiSetUpResourceBrowserCommandHandler(void) {
  if (guiFindCommandHandler(Id(HANDLER)) != nullptr) return;
  guiRegisterResourceBrowserCommands(guiGetCommandHandler(Id(HANDLER)));
}

CGuiNode *guiNewResourceBrowserControl(void) {
  CResourceBrowserControl *prbc = new (mdGetType<CResourceBrowserControl>()) CResourceBrowserControl;
  IBaseControl *pbci = new (mdGetType<IBaseControl>()) IBaseControl;
  // The interface object carries the ident "Control.List", the same one BuildStyle passes to the
  // base class.
  pbci->goi_id = IDENT::FromText("Control.List");
  guiLinkObject(prbc, pbci);
  return prbc;
}

// Gives null for another kind of list and for a null pointer, so callers test the result and not
// the argument.
CResourceBrowserControl *guiAsResourceBrowser(CListControl *plc) { return dynamic_cast<CResourceBrowserControl *>(plc); }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CResourceBrowserControl, CBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CItems, CObject, 1)
    MD_MEMBER(CDynamicContainer<CListControlItem>, it_clciItems, 1, 0)
  MD_END_CLASS()
}
