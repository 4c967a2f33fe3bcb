/*
 * Turns named commands and their keys into operations on a resource browser.
 * guiRegisterResourceBrowserCommands walks one table and registers each row with a small function
 * that checks the routed object before it acts. Those functions call members of
 * CResourceBrowserControl, many of them defined below: making, renaming, inserting and deleting
 * entries, searching, and running Perforce. Operations that change a custom tree follow one order:
 * change the tree, save the trees, then request a refill, which only marks the rows as out of
 * date. The context menu is built from the chosen rows and leads back to the same commands by
 * name.
 */
#include "gui/dialogs/resources/resource_browser_commands.h"

#include <cstring>

#include "core/clipboard/clipboard.h"
#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/ident/ident_text.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/variants/variant_list.h"
#include "core/objects/ptr.h"
#include "core/paths/paths.h"
#include "core/paths/pattern_list.h"
#include "core/resources/browse_info.h"
#include "core/resources/resource.h"
#include "core/resources/stock.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/dialogs/common/message_box.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/gui_startup.h"
#include "gui/core/meta_functions.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/settings/resource_filter.h"
#include "gui/core/drawing/wait_cursor_scope.h"
#include "gui/dialogs/resources/custom_trees.h"
#include "gui/dialogs/common/find_dialog.h"
#include "gui/dialogs/common/input_dialogs.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_node.h"
#include "gui/dialogs/resources/resource_browse_items.h"
#include "gui/dialogs/resources/resource_browser_control.h"
#include "gui/dialogs/resources/resource_browser_paths.h"
#include "gui/dialogs/resources/resource_browser_preferences.h"
#include "gui/dialogs/resources/resource_file_browser.h"
#include "gui/dialogs/resources/resource_path.h"
#include "gui/dialogs/resources/source_control.h"

using QuorvelEngine::CException;

namespace {
// The modifiers occupy the top bits and the key codes the low byte, so a shortcut is one OR of
// both: KEY_SHIFT | KeyF(10) is 0x20000000 | 0x5A = 0x2000005A.
constexpr ULONG KEY_CTRL = 0x80000000u;
constexpr ULONG KEY_ALT = 0x40000000u;
constexpr ULONG KEY_SHIFT = 0x20000000u;
constexpr ULONG KEY_BACKSPACE = 0x62;
constexpr ULONG KEY_ENTER = 0x65;
constexpr ULONG KEY_NUM_ENTER = 0xA5;
constexpr ULONG KEY_BACKSLASH = 0x2C;
constexpr ULONG KEY_Q = 0x20;
constexpr ULONG KEY_W = 0x21;
constexpr ULONG KEY_D = 0x32;
constexpr ULONG KEY_F = 0x33;
constexpr ULONG KEY_L = 0x38;
// Function keys are numbered from 1, so KeyF(2) is 0x52 and KeyF(12) is 0x5C.
constexpr ULONG KeyF(ULONG n) { return 0x50 + n; }
constexpr ULONG KEY_ARROW_DOWN = 0x81;
constexpr ULONG KEY_ARROW_LEFT = 0x82;
constexpr ULONG KEY_ARROW_RIGHT = 0x83;
constexpr ULONG KEY_INSERT = 0x84;
constexpr ULONG KEY_DELETE = 0x85;

// A display path longer than this is shown by its end in the delete question.
constexpr INDEX DISPLAY_PATH_LIMIT = 40;

// The context arrives as an untyped pointer, so it must point at a CObject. The type is tested
// before the cast, and an object of another type gives null.
CResourceBrowserControl *Target(void *pvContext) {
  CObject *pobj = static_cast<CObject *>(pvContext);
  if (!guiIsObjectOfType(pobj, mdGetType<CResourceBrowserControl>())) return nullptr;
  return static_cast<CResourceBrowserControl *>(pobj);
}

typedef BOOL (*BrowserAction)(CResourceBrowserControl *prbc);
// Adapts an action on a browser to the signature the command table stores. Each action is a
// template argument, so each gets its own plain function. A context that is no browser yields 0
// and the action is not called.
template <BrowserAction ACTION> ULONG Run(void *pvContext) {
  CResourceBrowserControl *prbc = Target(pvContext);
  if (prbc == nullptr) return 0;
  return ACTION(prbc);
}

// Brings the selection in line with the focus before the menu opens, because FillContextMenu
// builds its items from the selected rows. A focused row that is already part of a selection
// leaves that selection whole.
BOOL SpawnContextMenu(CResourceBrowserControl *prbc) {
  CListControlItem *plci = prbc->GetFocusedItem();
  if (plci != nullptr && prbc->lc_bSelectionEnabled) {
    const INDEX iFocused = prbc->lc_iFocused;
    // A focused but unselected row replaces the old selection; otherwise the menu would act on
    // rows other than the one the user is on.
    if (prbc->IsSelectable(iFocused) && !prbc->IsItemSelected(iFocused)) {
      prbc->DeselectAll();
      prbc->SelectItem(iFocused);
      prbc->ReportSelectionChanged();
    }
  }
  IMenuAugment *pma = guiGetMenuAugment(prbc);
  if (pma != nullptr) IMenuAugment::SpawnMenu(pma, Id("Menu.ContextMenu"), nullptr);
  return TRUE;
}

BOOL FavouriteClicked(CResourceBrowserControl *prbc) {
  const CString str = guiGetArgumentString(0);
  // Asked after the argument has been read and before it is used, so a bad argument ends the
  // command without touching the browser.
  if (CODEGUARD_FAILS(guiArgumentsOk())) return FALSE;
  return prbc->OnFavouriteClicked(str.Text());
}

BOOL HistoryClicked(CResourceBrowserControl *prbc) {
  const INDEX i = guiGetArgumentIndex(0);
  if (CODEGUARD_FAILS(guiArgumentsOk())) return FALSE;
  return prbc->OnHistoryClicked(i);
}

// STEP is -1 for back and 1 for forward, the same steps the toolbar's Back and Forward buttons
// pass to WalkHistory.
template <INDEX STEP> BOOL Walk(CResourceBrowserControl *prbc) {
  prbc->WalkHistory(STEP);
  return TRUE;
}

template <BrowserViewStyle VVS> BOOL ViewStyle(CResourceBrowserControl *prbc) {
  prbc->SetViewStyle(VVS);
  return TRUE;
}

BOOL TogglePreview(CResourceBrowserControl *prbc) {
  prbc->rbc_bPreview = !prbc->rbc_bPreview;
  return TRUE;
}

// A string literal cannot be a template argument, so the template takes the address of a named
// constant that points at the text.
template <const char *const *NAME> BOOL SortBy(CResourceBrowserControl *prbc) {
  prbc->SortByColumn(*NAME);
  return TRUE;
}
// These texts equal the column titles that BuildStyle passes to AddColumn, so a renamed column has
// to be changed in both places.
const char *const COLUMN_NAME = "Name";
const char *const COLUMN_EXT = "Ext";
const char *const COLUMN_SIZE = "Size";

// Uses the same pointer-to-constant template argument as SortBy; the text it points at is the
// Perforce command to run.
template <const char *const *COMMAND> BOOL SourceControl(CResourceBrowserControl *prbc) {
  prbc->RunSourceControl(*COMMAND);
  return TRUE;
}
const char *const P4_SYNC = "sync";
const char *const P4_ADD = "add";
// RunSourceControl compares its command with the text "edit" to decide whether to ask about
// folders, so this value and that comparison belong together.
const char *const P4_EDIT = "edit";
const char *const P4_DELETE = "delete";
const char *const P4_REVERT = "revert";
const char *const P4_SUBMIT = "submit";
const char *const P4_DIFF = "diff";
const char *const P4_FSTAT = "fstat";

BOOL Refresh(CResourceBrowserControl *prbc) {
  prbc->RequestRefill();
  return TRUE;
}

// The dialog starts with the current filter and edits the local copy. On cancel the browser keeps
// its old filter, and the command still counts as handled.
BOOL AskForResourceFilter(CResourceBrowserControl *prbc) {
  CString strFilter = prbc->GetResourceFilter();
  if (!guiInputText("Resource filter", "Set new resource filter", strFilter, FALSE, 1)) return TRUE;
  prbc->SetResourceFilter(strFilter.Text());
  prbc->RequestRefill();
  return TRUE;
}

BOOL OneLevelUp(CResourceBrowserControl *prbc) { return prbc->OneLevelUp(); }
BOOL GoToRoot(CResourceBrowserControl *prbc) { return prbc->GoToRoot(); }
BOOL OpenResourceFile(CResourceBrowserControl *prbc) { return prbc->OpenItemContents(); }
BOOL GoToDrives(CResourceBrowserControl *prbc) { return prbc->GoToDrives(); }
BOOL HistoryMenu(CResourceBrowserControl *prbc) { return prbc->SpawnHistoryMenu(); }
BOOL FavoritesMenu(CResourceBrowserControl *prbc) { return prbc->SpawnFavoritesMenu(); }
BOOL NewDirectory(CResourceBrowserControl *prbc) { return prbc->NewDirectory(); }
BOOL InsertFiles(CResourceBrowserControl *prbc) { return prbc->InsertFiles(); }
BOOL RenameDirectory(CResourceBrowserControl *prbc) { return prbc->ChangeDirectoryName(); }
BOOL DeleteSelected(CResourceBrowserControl *prbc) { return prbc->DeleteSelected(); }
BOOL Find(CResourceBrowserControl *prbc) { return prbc->Find(); }
BOOL LocateFocusedFile(CResourceBrowserControl *prbc) { return prbc->LocateFocusedFile(); }
BOOL CopyItemPath(CResourceBrowserControl *prbc) { return prbc->CopyItemPath(); }
BOOL LoadForMetaFunction(CResourceBrowserControl *prbc) { return prbc->LoadResourceForMetaFunction(); }

// One row per command. Keys left out of the braces are zero by aggregate initialisation, so
// {KEY_BACKSPACE} becomes {0x62, 0, 0} and the two zeros are skipped at registration.
struct BrowserCommand {
  const char *bc_strCommand;
  const char *bc_strCaption;
  GuiCommandExecute bc_pfExecute;
  ULONG bc_aulKeys[3];         // 0: none
  const char *bc_strShortcut;  // null: the command's name
};

// clang-format off
const BrowserCommand BROWSER_COMMANDS[] = {
  {"ResourceBrowser.OneLevelUp", "One level up", &Run<&OneLevelUp>, {KEY_BACKSPACE}, nullptr},
  {"ResourceBrowser.GoToRoot", "Go to root", &Run<&GoToRoot>, {KEY_CTRL | KEY_BACKSPACE}, nullptr},
  {"ResourceBrowser.OpenResourceFile", "Open resource file", &Run<&OpenResourceFile>,
   {KEY_CTRL | KEY_ENTER, KEY_CTRL | KEY_NUM_ENTER}, nullptr},
  {"ResourceBrowser.GoToDrives", "Go to drives", &Run<&GoToDrives>, {KEY_CTRL | KEY_BACKSLASH}, nullptr},
  {"ResourceBrowser.ContextMenu", "Context menu", &Run<&SpawnContextMenu>, {KEY_SHIFT | KeyF(10)}, nullptr},
  {"ResourceBrowser.HistoryMenu", "History menu", &Run<&HistoryMenu>,
   {KEY_CTRL | KEY_W, KEY_ALT | KEY_ARROW_DOWN}, nullptr},
  {"ResourceBrowser.FavoritesMenu", "Favorites menu", &Run<&FavoritesMenu>, {KEY_CTRL | KEY_D, KEY_CTRL | KEY_F},
   nullptr},
  {"ResourceBrowser.OnFavouriteClicked", "On favourite clicked", &Run<&FavouriteClicked>, {}, nullptr},
  {"ResourceBrowser.OnHistoryClicked", "On history clicked", &Run<&HistoryClicked>, {}, nullptr},
  {"ResourceBrowser.OnHistoryWalkBackward", "On history walk backward", &Run<&Walk<-1>>, {KEY_ALT | KEY_ARROW_LEFT},
   "ResourceBrowser.HistoryWalkBackward"},
  {"ResourceBrowser.OnHistoryWalkForward", "On history walk forward", &Run<&Walk<1>>, {KEY_ALT | KEY_ARROW_RIGHT},
   "ResourceBrowser.HistoryWalkForward"},
  {"ResourceBrowser.OnAddDirectoryClicked", "On add directory clicked", &Run<&NewDirectory>, {KeyF(7)}, nullptr},
  {"ResourceBrowser.InsertFiles", "Insert files", &Run<&InsertFiles>, {KEY_CTRL | KEY_SHIFT | KEY_INSERT}, nullptr},
  {"ResourceBrowser.OnRenameDirectoryClicked", "On rename directory clicked", &Run<&RenameDirectory>, {KeyF(2)},
   nullptr},
  {"ResourceBrowser.OnDeleteClicked", "On delete clicked", &Run<&DeleteSelected>,
   {KEY_DELETE, KEY_SHIFT | KEY_DELETE, KeyF(8)}, nullptr},
  {"ResourceBrowser.FileViewStyle", "File view style", &Run<&ViewStyle<BVS_FILE>>, {}, nullptr},
  {"ResourceBrowser.ThumbnailPureViewStyle", "Thumbnail pure view style", &Run<&ViewStyle<BVS_THUMBNAILS_ONLY>>, {},
   nullptr},
  {"ResourceBrowser.ThumbnailViewStyle", "Thumbnail view style", &Run<&ViewStyle<BVS_THUMBNAILS_DETAIL>>, {},
   nullptr},
  {"ResourceBrowser.FullSizeViewStyle", "Full size view style", &Run<&ViewStyle<BVS_THUMBNAILS_MAX>>, {}, nullptr},
  {"ResourceBrowser.TogglePreview", "Toggle preview", &Run<&TogglePreview>, {KEY_CTRL | KEY_Q}, nullptr},
  {"ResourceBrowser.SortByName", "Sort by name", &Run<&SortBy<&COLUMN_NAME>>, {KEY_CTRL | KeyF(3)}, nullptr},
  {"ResourceBrowser.SortByExtension", "Sort by extension", &Run<&SortBy<&COLUMN_EXT>>, {KEY_CTRL | KeyF(4)},
   nullptr},
  {"ResourceBrowser.SortBySize", "Sort by size", &Run<&SortBy<&COLUMN_SIZE>>, {KEY_CTRL | KeyF(6)}, nullptr},
  {"ResourceBrowser.Find", "Find", &Run<&Find>, {KEY_ALT | KeyF(7)}, nullptr},
  {"ResourceBrowser.LocateFocusedFileOnDisk", "Locate focused file on disk", &Run<&LocateFocusedFile>,
   {KEY_CTRL | KEY_L}, nullptr},
  {"ResourceBrowser.CopyItemPath", "Copy item path", &Run<&CopyItemPath>, {}, nullptr},
  {"ResourceBrowser.LoadResourceForMetaFunction", "Load resource for meta function", &Run<&LoadForMetaFunction>, {},
   nullptr},
  {"ResourceBrowser.SyncToHeadRevision", "Sync to head revision", &Run<&SourceControl<&P4_SYNC>>, {}, nullptr},
  {"ResourceBrowser.OpenForAdd", "Open for add", &Run<&SourceControl<&P4_ADD>>, {}, nullptr},
  {"ResourceBrowser.OpenForEdit", "Open for edit", &Run<&SourceControl<&P4_EDIT>>, {}, nullptr},
  {"ResourceBrowser.OpenForDelete", "Open for delete", &Run<&SourceControl<&P4_DELETE>>, {}, nullptr},
  {"ResourceBrowser.Revert", "Revert", &Run<&SourceControl<&P4_REVERT>>, {}, nullptr},
  {"ResourceBrowser.Submit", "Submit", &Run<&SourceControl<&P4_SUBMIT>>, {}, nullptr},
  {"ResourceBrowser.Diff", "Diff", &Run<&SourceControl<&P4_DIFF>>, {}, nullptr},
  {"ResourceBrowser.FileInfo", "File info", &Run<&SourceControl<&P4_FSTAT>>, {}, nullptr},
  {"ResourceBrowser.Refresh", "Refresh", &Run<&Refresh>, {}, nullptr},
  {"ResourceBrowser.SetResourceFilter", "Sets resource filter", &Run<&AskForResourceFilter>, {KEY_CTRL | KeyF(12)},
   nullptr},
};
// clang-format on

// The rows the context menu and the source-control commands act on: the
// selected ones, else the focused one.
void ChosenPaths(CResourceBrowserControl *prbc, CStaticStackArray<CString> &astrPaths) {
  // The paths are appended, so callers start with an empty array.
  prbc->GetSelectedPaths(astrPaths);
}

// Refill shows paths that pass guiResourcePathExists as folders, so such a path is ruled out first
// and only a real file on disk remains.
BOOL IsExistingFile(const CString &strPath) {
  return !guiResourcePathExists(strPath.Text()) && filFileExists(strPath.Text());
}

// A custom tree listed at "@".
BOOL IsTopLevelTree(const CString &strPath) {
  // A folder inside a tree is of the same kind but has another parent, so only the tree's own
  // entry passes.
  return guiGetResourcePathKind(strPath.Text()) == RPK_CUSTOM_TREE &&
         guiGetResourcePathParent(strPath.Text(), TRUE) == "@";
}

// What the source-control client gets for a browser path: a tree at "@" is
// its file; a folder stands for every file below it.
CString ClientPathOf(const CString &strPath, BOOL &bDirectory) {
  // Set at once, so the returns for a tree or a file leave it FALSE and only the folder case turns
  // it on.
  bDirectory = FALSE;
  // Has to come before the folder test: a tree can be browsed like a folder, and would otherwise
  // be turned into a wildcard for files below it.
  if (IsTopLevelTree(strPath)) {
    CCustomTree *pct = guiFindCustomTree(strPath.Text());
    // If no tree is found under the path, the browser path is returned unchanged.
    return pct != nullptr ? filVirtualToNativePath(pct->ct_strFileName.Text()) : strPath;
  }
  if (!guiResourcePathExists(strPath.Text())) return filVirtualToNativePath(strPath.Text());
  bDirectory = TRUE;
  // "..." is Perforce's wildcard for the files below a folder at any depth. Nothing is put in
  // between, so the path has to end in its separator already.
  return filVirtualToNativePath(strPath.Text()) + "...";
}

// The class of the first file type whose patterns match the path; null
// when none does.
CDataType *ResourceClassOf(const CString &strPath) {
  CStaticStackArray<CResourceBrowseInfo> arbi;
  resListFileTypes(arbi);
  // Only the name with its extension is matched, so the names of the folders above cannot satisfy
  // a pattern.
  const CString strName = strGetFileNameExt(strPath.Text());
  for (INDEX i = 0; i < arbi.Count(); i++) {
    // One file type can carry several patterns separated by ';'. The first type that matches ends
    // the search, so the order of the list decides between overlapping patterns.
    if (strMatchesPatternList(strName.Text(), arbi[i].rbi_strPatterns.Text(), ';')) {
      return mdFindDataTypeByName(arbi[i].rbi_strClassName.Text());
    }
  }
  return nullptr;
}

// The resource of a file; null when the stock gives none.
Ptr<CResource> ResourceOfFile(const CString &strPath) {
  // FillContextMenu calls this for each chosen file, so a file that fails to load must not stop
  // the menu. Only CException is turned into null; other exceptions pass through.
  try {
    return guiObtainBrowsedResource(strPath.Text());
  } catch (const CException &) {
    return Ptr<CResource>();
  }
}

// The menu filler takes a plain function and an untyped pointer. The cast is unchecked, so the
// pointer handed over with it must be a CResourceBrowserControl.
SLONG FillSourceControlMenuOf(void *pv, IMenuNode *pmn) {
  return static_cast<CResourceBrowserControl *>(pv)->FillSourceControlMenu(pmn);
}

// Adds an item without arguments and without an icon; items that need either call AddItem
// themselves.
void AddCommand(IMenuNode *pmn, const char *strCaption, const char *strCommand) {
  IMenuNode::AddItem(pmn, strCaption, Id(strCommand), nullptr, IDENT());
}
}  // namespace

// Runs over the table twice, so each shortcut refers to a command the handler has already been
// given. A null handler is reported and nothing is registered.
void guiRegisterResourceBrowserCommands(CCommandHandler *pch) {
  if (CODEGUARD_FAILS(pch != nullptr)) return;
  for (const BrowserCommand &bc : BROWSER_COMMANDS) {
    guiRegisterCommand(pch, bc.bc_strCommand, bc.bc_strCaption, "", bc.bc_pfExecute, nullptr);
  }
  for (const BrowserCommand &bc : BROWSER_COMMANDS) {
    for (ULONG ulKey : bc.bc_aulKeys) {
      if (ulKey == 0) continue;
      // A command with several keys is bound once per key: OnDeleteClicked gets three calls. The
      // shortcut goes by its own name where the row has one, so OnHistoryWalkBackward is bound
      // under "ResourceBrowser.HistoryWalkBackward".
      guiRegisterShortcut(pch, bc.bc_strCommand, bc.bc_strShortcut != nullptr ? bc.bc_strShortcut : bc.bc_strCommand,
                          ulKey, CAE_PRESSANDHELD, nullptr);
    }
  }
}

// Creates a directory under the current path. A cancelled dialog, an empty name or a refused
// creation returns FALSE before anything is saved or refilled.
BOOL CResourceBrowserControl::NewDirectory(void) {
  CString strName;
  if (!guiInputText(guiGetApplicationTitle(), "New directory", strName, FALSE, 1) || strName.IsEmpty()) return FALSE;
  CString strNewPath;
  if (!guiCreateResourceDirectory(rbc_strPath.Text(), strName.Text(), strNewPath)) return FALSE;
  guiSaveCustomTrees();
  RequestRefill();
  // Must come after RequestRefill, which stores the path of the focused row here. Set in this
  // order, the next paint puts the focus on the new directory instead.
  rbc_strFocusPath = strNewPath;
  return TRUE;
}

// Renames the focused directory in its custom tree. The new path comes back from
// guiRenameCustomDirectory and is used to find the row again after the refill.
BOOL CResourceBrowserControl::ChangeDirectoryName(void) {
  // Only the row's path is kept: rows are rebuilt by any refill, and one
  // may run while the name is asked for.
  const CListControlItem *plci = GetFocusedItem();
  const BOOL bFocused = plci != nullptr;
  const CString strPath = bFocused ? static_cast<const CResourceBrowseItem *>(plci)->rbi_strPath : CString();
  // The ".." row carries the parent's path, so this comparison recognises it; it is refused
  // without a message.
  if (bFocused && strPath == guiGetResourcePathParent(rbc_strPath.Text(), rbc_bFullBrowser)) return FALSE;
  // A row that is not a place, such as a file or a resource inside one, fails
  // guiResourcePathExists and gets the warning.
  if (!bFocused || !guiResourcePathExists(strPath.Text())) {
    conWarning("Only directory can be renamed.\n");
    return FALSE;
  }
  // The dialog opens with the present name as its text, ready to be edited.
  CString strName = guiGetResourcePathName(strPath.Text());
  if (!guiInputText("Rename directory", "Enter new name", strName, FALSE, 1)) return FALSE;
  CString strNewPath;
  if (!guiRenameCustomDirectory(strPath.Text(), strName.Text(), strNewPath)) return FALSE;
  guiSaveCustomTrees();
  RequestRefill();
  // The renamed row keeps the focus under its new name.
  rbc_strFocusPath = strNewPath;
  return TRUE;
}

// Lets the user pick several files or resources and adds them to the custom directory being shown.
// A path of another kind is refused with a warning before the dialog opens.
BOOL CResourceBrowserControl::InsertFiles(void) {
  if (guiGetResourcePathKind(rbc_strPath.Text()) != RPK_CUSTOM_TREE) {
    conWarning("Items can be inserted only to custom directory.\n");
    return FALSE;
  }
  // A list without a focused row, an empty one for instance, opens no dialog.
  if (GetFocusedItem() == nullptr) return FALSE;
  const ResourceFilter rf("All files", "*.*", "*");
  CStaticStackArray<CResourcePath> arp;
  if (!guiBrowseForResourceFile("Insert items", Id("Custom tree"), FBM_OPENMANY, "", rf, arp, FALSE, TRUE, FALSE,
                                470.0f, 400.0f)) {
    return FALSE;
  }
  InsertPathPairs(arp, TRUE);
  return TRUE;
}

// Adds file and resource pairs to the current custom directory, and does nothing for a path of
// another kind. With bRefill FALSE the rows stay as they are until something else requests a
// refill.
void CResourceBrowserControl::InsertPathPairs(const CStaticStackArray<CResourcePath> &arp, BOOL bRefill) {
  if (guiGetResourcePathKind(rbc_strPath.Text()) != RPK_CUSTOM_TREE) return;
  CCustomTree *pct = guiFindCustomTree(rbc_strPath.Text());
  // Tested before the first entry is added, so the tree in memory does not gain entries that its
  // read-only file could not take.
  if (pct != nullptr && filIsFileReadOnly(pct->ct_strFileName.Text())) {
    conWarning("Current custom tree is read-only.\n");
    return;
  }
  for (INDEX i = 0; i < arp.Count(); i++) {
    // File and resource become one text joined at a bar, the form that Refill splits again when it
    // lists the directory.
    const CString strPath = strJoinAtBar(arp[i].rp_strFileName.Text(), arp[i].rp_strName.Text());
    guiAddFileToCustomDirectory(rbc_strPath.Text(), strPath.Text());
  }
  // Saved once after the loop rather than after each entry.
  guiSaveCustomTrees();
  if (bRefill) RequestRefill();
}

// Checks that the selection may be deleted, asks if the preferences want it, and leaves the
// removal to DeleteItems. Entries are taken out of a custom tree; a disk path is refused at the
// start.
BOOL CResourceBrowserControl::DeleteSelected(void) {
  if (guiGetResourcePathKind(rbc_strPath.Text()) == RPK_DISK) {
    conInfo("Can't delete anything from disk.\n");
    return FALSE;
  }
  CStaticStackArray<CString> astrPaths;
  GetSelectedPaths(astrPaths);
  // GetSelectedPaths falls back to the focused row, so with nothing selected and the focus on ".."
  // the parent's path arrives here alone. It is refused quietly.
  if (astrPaths.Count() == 1 && astrPaths[0] == guiGetResourcePathParent(rbc_strPath.Text(), rbc_bFullBrowser)) {
    return FALSE;
  }
  CResourceBrowserPreferences *prbp = guiGetResourceBrowserPreferences();
  // With asking turned off, or no preferences object to consult, the items are deleted without a
  // question.
  if (prbp == nullptr || !prbp->rbp_bAskForDelete) return DeleteItems(astrPaths);
  CString strWhere = guiGetResourcePathDisplayPath(rbc_strPath.Text());
  if (strWhere.Length() > DISPLAY_PATH_LIMIT) {
    // The end of the path tells the most, so the front is cut: a path of 60 characters becomes
    // "..." and its last 40, 43 in all, while one of exactly 40 is shown whole.
    strWhere = "..." + strRight(strWhere.Text(), DISPLAY_PATH_LIMIT);
  }
  const CString strQuestion = strPrintF("Delete selected item(s) from %1?", strWhere);
  // Only an answer of yes deletes; anything else keeps the entries.
  if (guiMessageBoxF("", strQuestion.Text(), MBF_YESNO | MBF_QUESTION_IMG, MBF_NO) != MBF_YES) return FALSE;
  return DeleteItems(astrPaths);
}

// Searches below the current path and shows the hits as a directory of the search results tree.
// The directory is prepared first, then the search runs, and only a successful search moves the
// browser there and inserts what was found.
BOOL CResourceBrowserControl::Find(void) {
  CResourceBrowserPreferences *prbp = guiGetResourceBrowserPreferences();
  if (prbp == nullptr) return FALSE;
  CString strFileMask = prbp->rbp_strLastSearchFileMask;
  CString strTextMask = prbp->rbp_strLastSearchTextMask;
  const BOOL bAccepted = guiShowFindDialog(strFileMask, strTextMask);
  // Stored before the answer is looked at, so the dialog's texts are remembered even when it is
  // cancelled.
  prbp->rbp_strLastSearchFileMask = strFileMask;
  prbp->rbp_strLastSearchTextMask = strTextMask;
  if (!bAccepted || strFileMask.IsEmpty()) return FALSE;
  // The mask names the results' directory in a browser path, where a "|"
  // would end the name at the bar and the next search could not replace it.
  if (std::strpbrk(strFileMask.Text(), "/\\|") != nullptr) {
    conWarning("%1 is not valid string for searching.\n", strFileMask);
    return FALSE;
  }
  CCustomTree *pct = guiFindCustomTree(GUI_SEARCH_RESULTS_TREE_PATH);
  // The results tree is created by the first search and found again by later ones.
  if (pct == nullptr) pct = guiCreateCustomTree(GUI_SEARCH_RESULTS_TREE_NAME);
  if (pct == nullptr) return FALSE;
  const CString strTree = pct->GetPath();
  // The mask in brackets is the directory's name: "*.tga" gives "[*.tga]", and the path to show is
  // the tree's path followed by "[*.tga]/".
  const CString strName = "[" + strFileMask + "]";
  const CString strResults = strTree + strName + "/";
  // Removes the directory left by an earlier search with the same mask, so a repeated search
  // replaces its results. Other masks keep their own directories.
  guiDeleteFromCustomTree(strTree.Text(), strResults.Text());
  // The mask's wildcards are no characters of a directory name the user
  // could type, so the directory is made without that check; the results
  // tree is never written, so no reading checks it either.
  CCustomTreeDirectory *pctdRoot = pct->FindDirectory(strTree.Text());
  if (pctdRoot == nullptr) return FALSE;
  CCustomTreeDirectory *pctdResults = guiNewCustomTreeDirectory();
  pctdResults->ctd_strName = strName;
  // Once accepted, the directory belongs to the tree. If it is refused it still belongs to this
  // method, which has to delete it.
  if (!pctdRoot->AddDirectoryObject(pctdResults)) {
    mdDeleteObject(mdGetType<CCustomTreeDirectory>(), pctdResults);
    return FALSE;
  }
  CStaticStackArray<CMetaPointer> ampFound;
  BOOL bFound = FALSE;
  {
    // The inner braces end the wait cursor as soon as the search returns.
    CWaitCursorScope wcs;
    // Needs the path the user was on, so it runs before SetPath switches to the results.
    bFound = guiFindResourceFiles(rbc_strPath.Text(), strFileMask, ampFound);
  }
  CStaticStackArray<CString> astrFound;
  for (INDEX i = 0; i < ampFound.Count(); i++) {
    // Each hit is a CString object that this method has to free, so its text is copied out and the
    // object deleted. This happens before bFound is tested, so hits are freed after a failed
    // search too.
    astrFound.Push() = *static_cast<CString *>(ampFound[i].mp_pvObject);
    mdDeleteObject(ampFound[i].mp_pdtType, ampFound[i].mp_pvObject);
  }
  if (!bFound) return FALSE;
  // Must precede InsertItems, which copies into the current path and refuses one outside a custom
  // tree.
  SetPath(strResults.Text(), "", TRUE);
  InsertItems(astrFound);
  return TRUE;
}

// Puts the native form of the focused row's path on the clipboard. With no focused row it does
// nothing and returns TRUE.
BOOL CResourceBrowserControl::CopyItemPath(void) {
  CListControlItem *plci = GetFocusedItem();
  if (plci == nullptr) return TRUE;
  // The clipboard call takes a data type and an object pointer, so the text is created through the
  // type system instead of being a local; it is not deleted here.
  const CMetaPointer mp = mdCreateObject(mdGetType<CString>());
  if (CODEGUARD_FAILS(mp.IsValid())) return FALSE;
  *static_cast<CString *>(mp.mp_pvObject) =
      filVirtualToNativePath(static_cast<CResourceBrowseItem *>(plci)->rbi_strPath.Text());
  sysSetClipboardText(mp.mp_pdtType, mp.mp_pvObject);
  return TRUE;
}

// Loads the resource of one row and runs a registered meta function on it. Argument 0 is the
// function's entry and argument 1 the row, given as a path or as a row pointer. Any other number
// of arguments ends the command at once.
BOOL CResourceBrowserControl::LoadResourceForMetaFunction(void) {
  if (guiGetArgumentCount() != 2) return TRUE;
  const CMetaPointer mpEntry = guiGetArgumentPointer(0);
  const CVariant vntItem = guiGetArgument(1);
  // The context menu names its row by path, which outlives the row: the
  // rows may be rebuilt before the item is chosen.
  const BOOL bByPath = vntItem.IsString();
  // A path is not read as a pointer at all, so guiArgumentsOk judges only reads that fit the
  // argument.
  const CMetaPointer mpItem = bByPath ? CMetaPointer() : guiGetArgumentPointer(1);
  if (CODEGUARD_FAILS(guiArgumentsOk())) return FALSE;
  Ptr<CResource> pres;
  CResourceBrowseItem *prbi = nullptr;
  if (bByPath) {
    // Loading needs only the path, so the function still gets its resource when the row has gone
    // from the list.
    pres = ResourceOfFile(vntItem.GetString());
    for (INDEX i = 0; i < lc_aplciItems.Count() && prbi == nullptr; i++) {
      CResourceBrowseItem *prbiRow = static_cast<CResourceBrowseItem *>(lc_aplciItems[i]);
      if (prbiRow->rbi_strPath == vntItem.GetString()) prbi = prbiRow;
    }
    // The row holds on to the resource through its own smart pointer.
    if (prbi != nullptr) prbi->rbi_spResource = pres;
  } else if (mpItem.mp_pvObject != nullptr &&
             CDataType::IsDerivedFrom(mpItem.mp_pdtType, mdGetType<CResourceBrowseItem>())) {
    // A row pointer from another caller is taken only while it names a row
    // of this list: one from before a refill would be a freed row.
    for (INDEX i = 0; i < lc_aplciItems.Count() && prbi == nullptr; i++) {
      CResourceBrowseItem *prbiRow = static_cast<CResourceBrowseItem *>(lc_aplciItems[i]);
      // Only addresses are compared, so the pointer passed in is not followed before it is known
      // to be a row of this list.
      if (prbiRow == mpItem.mp_pvObject) prbi = prbiRow;
    }
    if (prbi != nullptr) {
      prbi->rbi_spResource = ResourceOfFile(prbi->rbi_strPath);
      pres = prbi->rbi_spResource;
    }
  }
  // The inner command gets an argument list of its own, which guiPopArguments removes afterwards.
  // The values read above are held in locals, so they can be pushed here.
  guiPushArguments();
  guiPushArgumentPointer(mpEntry);
  CVariant vntList = CVariant::FromVariantList();
  // If nothing was loaded the list stays empty, and the command below runs all the same.
  if (pres != nullptr) vntList.GetVariantList()->Add(CVariant::FromResource(pres));
  guiPushArgument(vntList);
  guiPushArgumentPointer(CMetaPointer());
  guiExecuteCommand(Id("Command.CustomMetaFunction"));
  guiPopArguments();
  return TRUE;
}

// Runs one Perforce command on the chosen rows as a single call with the translated paths. The
// paths are collected first, so a cancelled question leaves no part of the command done.
BOOL CResourceBrowserControl::RunSourceControl(const char *strCommand) {
  CStaticStackArray<CString> astrPaths;
  ChosenPaths(this, astrPaths);
  if (astrPaths.Count() == 0) return TRUE;
  CStaticStackArray<CString> astrFiles;
  for (INDEX i = 0; i < astrPaths.Count(); i++) {
    BOOL bDirectory = FALSE;
    astrFiles.Push() = ClientPathOf(astrPaths[i], bDirectory);
    // Opening a folder for edit affects every file below it, so each chosen folder is asked about.
    // One answer other than yes drops the whole command, including the files chosen beside the
    // folder.
    if (bDirectory && std::strcmp(strCommand, "edit") == 0) {
      const MessageBoxFlags mbf =
          guiMessageBoxF("Warning", "You are attempting to open all files in the selected directory!\n\nProceed with edit?",
                         MBF_YESNO | MBF_WARNING_IMG, MBF_YES);
      if (mbf != MBF_YES) return TRUE;
    }
  }
  p4RunCommand(strCommand, astrFiles, TRUE);
  // Commands such as edit change the read-only attribute of files, which AddFileItem shows through
  // the row's icon.
  RequestRefill();
  return TRUE;
}

// Settles which rows the menu is about, then adds the groups that fit the path's kind and those
// rows. With no row at all the menu stays empty.
SLONG CResourceBrowserControl::FillContextMenu(IMenuNode *pmn) {
  Vector2l vMouse;
  // The cursor position is in root coordinates, while ItemAt works in the list's own.
  guiRootToClient(vMouse, this, guiGetCursorPosition());
  const INDEX iUnder = ItemAt(vMouse);
  if (iUnder >= 0 && iUnder < lc_aplciItems.Count()) {
    FocusItem(lc_aplciItems[iUnder]);
    // A right-click outside the selection drops it. GetSelectedItems then falls back to the row
    // just focused, so the menu is about the row under the cursor.
    if (!IsItemSelected(iUnder)) DeselectAll();
  }
  CStaticStackArray<CListControlItem *> aplci;
  GetSelectedItems(aplci, TRUE);
  if (aplci.Count() == 0) return 1;
  // Opened from the keyboard, the menu may have no row under the cursor; the first chosen row is
  // used then.
  CListControlItem *plciTarget = iUnder >= 0 && iUnder < lc_aplciItems.Count() ? lc_aplciItems[iUnder] : aplci[0];
  const ResourcePathKind rpk = guiGetResourcePathKind(rbc_strPath.Text());

  // The top offers only "Add directory" and a custom tree the full editing group, while a disk
  // path gets none of it.
  if (rpk == RPK_TOP || rpk == RPK_CUSTOM_TREE) {
    AddCommand(pmn, "Add directory", "ResourceBrowser.OnAddDirectoryClicked");
    if (rpk == RPK_CUSTOM_TREE) {
      const CString &strPath = static_cast<CResourceBrowseItem *>(aplci[0])->rbi_strPath;
      // Renaming works on one directory at a time, so several rows or a single file leave the item
      // out.
      if (aplci.Count() == 1 && guiResourcePathExists(strPath.Text())) {
        const CCmdArgHolder cah = CCmdArgHolder::FromString(strPath.Text());
        IMenuNode::AddItem(pmn, "Rename directory", Id("ResourceBrowser.OnRenameDirectoryClicked"), cah.cah_pcalList,
                           IDENT());
      }
      AddCommand(pmn, "Insert files", "ResourceBrowser.InsertFiles");
      AddCommand(pmn, "Delete selected", "ResourceBrowser.OnDeleteClicked");
      IMenuNode::AddSeparator(pmn);
    }
  }
  const struct {
    const char *strCaption;
    const char *strCommand;
    BrowserViewStyle vvs;
  } astyle[] = {{"View as files", "ResourceBrowser.FileViewStyle", BVS_FILE},
                {"View as pure thumbnails", "ResourceBrowser.ThumbnailPureViewStyle", BVS_THUMBNAILS_ONLY},
                {"View as thumbnails info", "ResourceBrowser.ThumbnailViewStyle", BVS_THUMBNAILS_DETAIL},
                {"View as full sized", "ResourceBrowser.FullSizeViewStyle", BVS_THUMBNAILS_MAX}};
  for (const auto &style : astyle) {
    // The style now in use carries the check mark, the others no icon.
    IMenuNode::AddItem(pmn, style.strCaption, Id(style.strCommand), nullptr,
                       style.vvs == rbc_vvsViewStyle ? Id("Icon.Check_Enabled") : IDENT());
  }
  IMenuNode::AddSeparator(pmn);
  AddCommand(pmn, "Refresh", "ResourceBrowser.Refresh");
  AddCommand(pmn, "Set filter", "ResourceBrowser.SetResourceFilter");

  BOOL bMetaFunctions = FALSE;
  if (aplci.Count() == 1) {
    const CString &strPath = static_cast<CResourceBrowseItem *>(plciTarget)->rbi_strPath;
    // The class comes from the file name's patterns, so the functions on offer are found without
    // loading the resource.
    CDataType *pdt = IsExistingFile(strPath) ? ResourceClassOf(strPath) : nullptr;
    CStaticStackArray<CRegisteredMetaFunction *> aprmf;
    if (pdt != nullptr) guiGetRegisteredMetaFunctions(aprmf, pdt);
    for (INDEX i = 0; i < aprmf.Count(); i++) {
      CCmdArgHolder cah;
      // The order matters: LoadResourceForMetaFunction expects exactly two arguments, the
      // function's entry first and the row's path second.
      cah.AddArgument(CVariant::FromMetaPointer(CMetaPointer(mdGetType<CRegisteredMetaFunction>(), aprmf[i])));
      cah.AddString(strPath.Text());
      IMenuNode::AddItem(pmn, aprmf[i]->rmf_strCaption.Text(), Id("ResourceBrowser.LoadResourceForMetaFunction"),
                         cah.cah_pcalList, IDENT());
      bMetaFunctions = TRUE;
    }
    // Offered for a single row only when no meta function was listed for it.
    if (!bMetaFunctions) AddCommand(pmn, "Copy path", "ResourceBrowser.CopyItemPath");
  }
  IMenuNode::AddSeparator(pmn);

  CCmdArgHolder cahPaths, cahResources;
  for (INDEX i = 0; i < aplci.Count(); i++) {
    const CString &strPath = static_cast<CResourceBrowseItem *>(aplci[i])->rbi_strPath;
    // Folders, drives and the ".." row drop out here, so the two items below get files only.
    if (!IsExistingFile(strPath)) continue;
    cahPaths.AddString(strPath.Text());
    // Building the menu loads each chosen file. One that fails keeps its place in the path list
    // but is absent from the resource list.
    Ptr<CResource> pres = ResourceOfFile(strPath);
    if (pres != nullptr) cahResources.AddArgument(CVariant::FromResource(pres));
  }
  IMenuNode::AddItem(pmn, "Select entities that are using these resource(s)", Id("Tool.SelectEntitiesByResource"),
                     cahPaths.cah_pcalList, IDENT());
  IMenuNode::AddItem(pmn, "Show used resources", Id("Command.ListArgsResources"), cahResources.cah_pcalList, IDENT());

  // The Perforce sub-menu appears when no meta functions were added, which includes a selection of
  // several rows.
  if (!bMetaFunctions) {
    IMenuNode::AddSeparator(pmn);
    const CCustomMenuFiller cmf(this, &FillSourceControlMenuOf);
    IMenuNode::AddSpawner(pmn, "Perforce", &cmf);
  }
  return 1;
}

// Offers the commands that suit the state of the chosen files. Statuses are asked once for the
// whole selection, and a command that depends on them is added only if all files qualify. In a mix
// of one file in the depot and one outside it, neither "Sync to head revision" nor "Open for add"
// appears.
SLONG CResourceBrowserControl::FillSourceControlMenu(IMenuNode *pmn) {
  CStaticStackArray<CString> astrPaths;
  ChosenPaths(this, astrPaths);
  CStaticStackArray<CString> astrFiles;
  BOOL bAnyDirectory = FALSE;
  for (INDEX i = 0; i < astrPaths.Count(); i++) {
    const CString &strPath = astrPaths[i];
    const BOOL bInTree = guiGetResourcePathKind(strPath.Text()) == RPK_CUSTOM_TREE && !IsTopLevelTree(strPath);
    // Entries inside a custom tree and resources inside a file are not files of their own to
    // Perforce. One such row leaves the whole menu empty.
    if (bInTree || std::strchr(strPath.Text(), '|') != nullptr) return 1;
    BOOL bDirectory = FALSE;
    astrFiles.Push() = ClientPathOf(strPath, bDirectory);
    bAnyDirectory = bAnyDirectory || bDirectory;
  }
  if (astrFiles.Count() == 0) return 1;
  if (bAnyDirectory) {
    // A folder is accepted only on its own. It gets two commands without a status query, since its
    // "..." path names no single file.
    if (astrFiles.Count() != 1) return 1;
    AddCommand(pmn, "Sync to head revision", "ResourceBrowser.SyncToHeadRevision");
    AddCommand(pmn, "Open for edit", "ResourceBrowser.OpenForEdit");
    return 1;
  }
  CStaticStackArray<P4FileStatus> aps;
  p4GetFileStatuses(astrFiles, aps);
  if (astrFiles.Count() == 1) AddCommand(pmn, "Properties...", "ResourceBrowser.FileInfo");
  if (p4AreAllInDepot(aps)) AddCommand(pmn, "Sync to head revision", "ResourceBrowser.SyncToHeadRevision");
  if (p4AreAllNotInDepot(aps)) AddCommand(pmn, "Open for add", "ResourceBrowser.OpenForAdd");
  // Opening for edit or delete needs files that are in the depot and not already opened.
  if (p4AreAllInDepot(aps) && p4AreAllClosed(aps)) {
    AddCommand(pmn, "Open for edit", "ResourceBrowser.OpenForEdit");
    AddCommand(pmn, "Open for delete", "ResourceBrowser.OpenForDelete");
  }
  if (p4AreAllOpened(aps)) {
    AddCommand(pmn, "Revert", "ResourceBrowser.Revert");
    AddCommand(pmn, "Submit", "ResourceBrowser.Submit");
    // The comparison is offered for one file at a time, like the properties above.
    if (astrFiles.Count() == 1) AddCommand(pmn, "Diff file against depot", "ResourceBrowser.Diff");
  }
  return 1;
}

// Takes the paths out of the current custom directory. OnEndDataDrag calls it directly after a
// move, so the disk check of DeleteSelected is repeated here: files dragged from disk stay where
// they are.
BOOL CResourceBrowserControl::DeleteItems(const CStaticStackArray<CString> &astrPaths) {
  if (guiGetResourcePathKind(rbc_strPath.Text()) == RPK_DISK) {
    conWarning("Can't delete anything from disk.\n");
    return FALSE;
  }
  // The entries go one by one, then a single save and refill cover them all.
  for (INDEX i = 0; i < astrPaths.Count(); i++) guiDeleteFromCustomTree(rbc_strPath.Text(), astrPaths[i].Text());
  guiSaveCustomTrees();
  RequestRefill();
  return TRUE;
}

// Copies paths into the current custom directory, for Find and for data dropped on the list.
BOOL CResourceBrowserControl::InsertItems(const CStaticStackArray<CString> &astrPaths) {
  if (guiGetResourcePathKind(rbc_strPath.Text()) != RPK_CUSTOM_TREE) {
    conWarning("Items can be inserted only to custom directory.\n");
    return FALSE;
  }
  BOOL bAny = FALSE;
  for (INDEX i = 0; i < astrPaths.Count(); i++) {
    // The copy stands left of ||, so it runs for each path. With bAny on the left, the first
    // success would short-circuit the rest.
    bAny = guiCopyToCustomTree(astrPaths[i].Text(), rbc_strPath.Text()) || bAny;
  }
  // If nothing was copied, the trees are not saved and the rows are not rebuilt.
  if (!bAny) return FALSE;
  guiSaveCustomTrees();
  RequestRefill();
  return TRUE;
}
