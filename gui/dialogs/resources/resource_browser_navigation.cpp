/*
 * Moves a resource browser from one location to another and remembers the way. The moves work out
 * a target path and hand it to SetPath, which stores it, records it if asked, brings the drives
 * drop-down in line and fires the change event. Two lists are kept in the shared preferences: a
 * history with a current position, which WalkHistory steps through, and a filtered one without
 * repeats, which fills the history menu. Code that touches them first calls
 * guiGetSaneBrowserPreferences, so limits and position are in range before use.
 */
#include "gui/dialogs/resources/resource_browser_navigation.h"

#include <algorithm>
#include <cstring>

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/ident/ident_text.h"
#include "core/paths/paths.h"
#include "core/text/compare.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/drop_down_control.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_node.h"
#include "gui/dialogs/resources/resource_browse_items.h"
#include "gui/dialogs/resources/resource_browser_control.h"
#include "gui/dialogs/resources/resource_browser_paths.h"
#include "gui/dialogs/resources/resource_browser_preferences.h"

namespace {
// The last item of the favourites menu sends one of these words where the other items send a path,
// so OnFavouriteClicked compares with them before it treats the text as a location.
const char *const ADD_TO_FAVORITES = "AddToFavorites";
const char *const REMOVE_FROM_FAVORITES = "RemoveCurrDirFromFavorites";

BOOL SamePath(const char *strA, const char *strB) { return strCompareNoCase(strA, strB) == 0; }

// CutToLimit loops while the count is above the limit, so a negative limit would have it removing
// from an empty list.
void KeepLimitAtLeastOne(INDEX &ctLimit) { ctLimit = std::max(ctLimit, INDEX(1)); }

// Drops the oldest entries until the list holds fewer than the limit;
// answers how many went.
INDEX MakeRoomFor(CStaticStackArray<CUserVirtualDir> &auvd, INDEX ctLimit) {
  INDEX ctRemoved = 0;
  // Stops one short of the limit because an Append follows: with 10 entries and a limit of 10 one
  // goes, and the new entry makes 10 again. The test for an empty list ends the loop at a limit of
  // 0 or less.
  while (auvd.Count() > 0 && auvd.Count() >= ctLimit) {
    auvd.RemoveAt(0);
    ctRemoved++;
  }
  return ctRemoved;
}

// Drops the oldest entries beyond the limit.
INDEX CutToLimit(CStaticStackArray<CUserVirtualDir> &auvd, INDEX ctLimit) {
  INDEX ctRemoved = 0;
  // Unlike MakeRoomFor this may leave the list full: 12 entries under a limit of 10 lose 2.
  while (auvd.Count() > ctLimit) {
    auvd.RemoveAt(0);
    ctRemoved++;
  }
  return ctRemoved;
}

// New entries go to the end, which is what makes index 0 the oldest one for the two trimming
// loops.
void Append(CStaticStackArray<CUserVirtualDir> &auvd, const CString &strPath) {
  CUserVirtualDir &uvd = auvd.Push();
  uvd.uvd_strUserName = guiGetResourcePathDisplayPath(strPath.Text());
  uvd.uvd_strVirtualDir = strPath;
}

CBaseControl *DrivesOf(CResourceBrowserControl *prbc) {
  return guiFindControl(prbc, Id("Drives"), GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
}

CBaseControl *PathLabelOf(CResourceBrowserControl *prbc) {
  CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(prbc->rbc_hPathLabel));
  return pobj != nullptr ? guiAsControl(dynamic_cast<CGuiNode *>(pobj)) : nullptr;
}

CGuiNode *NodeOfItem(IMenuItem *pmi) { return pmi != nullptr ? guiGetNode(pmi) : nullptr; }
}  // namespace

CResourceBrowserPreferences *guiGetSaneBrowserPreferences(void) {
  CResourceBrowserPreferences *prbp = guiGetResourceBrowserPreferences();
  if (prbp == nullptr) return nullptr;
  KeepLimitAtLeastOne(prbp->rbp_ctMaxHistoryDirs);
  KeepLimitAtLeastOne(prbp->rbp_ctMaxFilteredHistoryDirs);
  KeepLimitAtLeastOne(prbp->rbp_ctMaxFavouriteDirectories);
  CStaticStackArray<CUserVirtualDir> &auvdHistory = prbp->rbp_auvdHistory;
  INDEX &iPosition = prbp->rbp_iCurrentHistoryPos;
  // The position is checked before the cut, while it still counts from the start of the uncut
  // list. -1 is let through even when there are entries.
  if (iPosition < -1 || iPosition >= auvdHistory.Count()) iPosition = auvdHistory.Count() - 1;
  const INDEX ctCut = CutToLimit(auvdHistory, prbp->rbp_ctMaxHistoryDirs);
  // Cutting from the front shifts the remaining entries down, so the position moves with them: 12
  // entries under a limit of 10 turn position 11 into 9. A position whose entry was cut, such as
  // 1, ends at 0 rather than at -1.
  if (iPosition >= 0) iPosition = std::max(iPosition - ctCut, auvdHistory.Count() > 0 ? INDEX(0) : INDEX(-1));
  CutToLimit(prbp->rbp_auvdFilteredHistory, prbp->rbp_ctMaxFilteredHistoryDirs);
  CutToLimit(prbp->rbp_auvdFavorites, prbp->rbp_ctMaxFavouriteDirectories);
  return prbp;
}

void CResourceBrowserControl::SetPath(const char *strPath, const char *strFocusPath, BOOL bAddToHistory) {
  // Either text may point into this control's own members.
  const CString strNew = strPath;
  const CString strFocus = strFocusPath;
  CBaseControl *pbcLabel = PathLabelOf(this);
  if (pbcLabel != nullptr) guiSetControlCaption(pbcLabel, guiGetResourcePathDisplayPath(strNew.Text()));
  // The old path has to be saved before it is overwritten, and the history test below needs it:
  // setting the path the browser is already at records nothing.
  rbc_strPreviousPath = rbc_strPath;
  rbc_strPath = strNew;
  if (bAddToHistory && !SamePath(strNew.Text(), rbc_strPreviousPath.Text())) AddToHistory(strNew.Text());
  rbc_bUpToDate = FALSE;
  rbc_bFocusRestored = FALSE;
  rbc_strFocusPath = strFocus;
  // Reads rbc_strPath, so it has to come after the assignment above.
  SyncDriveSelection();
  Invalidate();
  // Fired last, so a listener finds the path, the focus path and the drop-down already changed.
  guiFireEvent(this, Id("Path changed"));
}

// Selects the root of the current location in the drives drop-down: "@" at the top, "$/" on disk.
// A location in a custom tree leaves the selection as it was.
void CResourceBrowserControl::SyncDriveSelection(void) {
  switch (guiGetResourcePathKind(rbc_strPath.Text())) {
    case RPK_TOP:
    case RPK_DISK: break;
    case RPK_CUSTOM_TREE: return;
  }
  CString strRoot = guiGetResourcePathRoot(rbc_strPath.Text());
  // Network paths have no entry of their own.
  if (strncmp(strRoot.Text(), "//", 2) == 0) strRoot = "$/";
  CBaseControl *pbcDrives = DrivesOf(this);
  if (pbcDrives == nullptr) return;
  // OnDrivesChanged calls SetPath, which comes back here; when the chosen entry already is the
  // root, the selection is left alone instead of being set again.
  if (SamePath(guiGetDropDownSelection(pbcDrives).GetText(), strRoot.Text())) return;
  guiSetDropDownSelection(pbcDrives, Id(strRoot.Text()));
}

void CResourceBrowserControl::OnDrivesChanged(void) {
  CBaseControl *pbcDrives = DrivesOf(this);
  if (pbcDrives == nullptr) return;
  const IDENT idChosen = guiGetDropDownSelection(pbcDrives);
  // An empty selection names no location, so the path stays.
  if (idChosen == IDENT()) return;
  SetPath(idChosen.GetText());
}

BOOL CResourceBrowserControl::OneLevelUp(void) {
  const CString strLeft = rbc_strPath;
  // rbc_bFullBrowser decides whether going up from the disk's root folder may reach "@". The path
  // being left becomes the focus path: from "<T>/A/B/" the browser goes to "<T>/A/" and is given
  // "<T>/A/B/" to focus.
  const CString strParent = guiGetResourcePathParent(strLeft.Text(), rbc_bFullBrowser);
  SetPath(strParent.Text(), strLeft.Text(), TRUE);
  return TRUE;
}

BOOL CResourceBrowserControl::GoToRoot(void) {
  const CString strRoot = guiGetResourcePathRoot(rbc_strPath.Text());
  SetPath(strRoot.Text(), "", TRUE);
  return TRUE;
}

BOOL CResourceBrowserControl::GoToDrives(void) {
  // Only the full browser is sent to the top level, where the custom trees are listed beside the
  // disk; any other goes to the disk root.
  SetPath(rbc_bFullBrowser ? "@" : "$/", "", TRUE);
  return TRUE;
}

BOOL CResourceBrowserControl::GoToFile(const char *strPath) {
  const CString strFile = strPath;
  // A bar separates a file from a resource inside it. For "A.res|B" the bar is at index 5, so the
  // first 6 characters, "A.res|", are the location and the bar stays on it. Without a bar the
  // location is the file's directory. Either way the whole text becomes the focus path.
  const char *pchBar = strchr(strFile.Text(), '|');
  const CString strLocation =
      pchBar != nullptr ? strLeft(strFile.Text(), INDEX(pchBar - strFile.Text()) + 1) : strGetPath(strFile.Text());
  SetPath(strLocation.Text(), strFile.Text(), TRUE);
  return TRUE;
}

BOOL CResourceBrowserControl::LocateFocusedFile(void) {
  CListControlItem *plci = GetFocusedItem();
  if (plci == nullptr) return TRUE;
  const CString strPath = static_cast<CResourceBrowseItem *>(plci)->rbi_strPath;
  // A path that guiResourcePathExists accepts is a location to enter, not a file, and is left
  // alone.
  if (!guiResourcePathExists(strPath.Text())) GoToFile(strPath.Text());
  return TRUE;
}

BOOL CResourceBrowserControl::OpenItemContents(void) {
  CString strPath;
  // guiResourcePathExists says no to a plain file path, which is the case wanted here; a folder or
  // a path already ending in a bar gives FALSE.
  if (!GetSingleSelectedPath(strPath) || guiResourcePathExists(strPath.Text())) return FALSE;
  // The trailing bar turns the file's path into the location of its contents, which
  // guiListResourcePath lists as resources.
  const CString strContents = strPath + "|";
  SetPath(strContents.Text(), "", TRUE);
  return TRUE;
}

void CResourceBrowserControl::AddToHistory(const char *strPath) {
  CResourceBrowserPreferences *prbp = guiGetSaneBrowserPreferences();
  if (prbp == nullptr) return;
  const CString strLocation = strPath;
  CStaticStackArray<CUserVirtualDir> &auvd = prbp->rbp_auvdHistory;
  INDEX &iPosition = prbp->rbp_iCurrentHistoryPos;
  // Entries dropped from the front shift the rest down, so the position follows: at a limit of 10,
  // position 9 of 10 entries becomes 8 of 9, still the last one.
  iPosition -= MakeRoomFor(auvd, prbp->rbp_ctMaxHistoryDirs);
  // A new location after stepping back discards the forward part.
  if (iPosition >= 0 && iPosition < auvd.Count() - 1) {
    while (auvd.Count() > iPosition + 1) auvd.RemoveAt(auvd.Count() - 1);
  }
  // SetPath has compared only with this browser's own previous path. The list is shared, so it may
  // already end with this location because of another browser.
  if (auvd.Count() == 0 || !SamePath(auvd[auvd.Count() - 1].uvd_strVirtualDir.Text(), strLocation.Text())) {
    Append(auvd, strLocation);
  }
  iPosition = auvd.Count() - 1;

  CStaticStackArray<CUserVirtualDir> &auvdFiltered = prbp->rbp_auvdFilteredHistory;
  MakeRoomFor(auvdFiltered, prbp->rbp_ctMaxFilteredHistoryDirs);
  // An earlier visit is taken out before the new entry goes to the end, so visiting A again turns
  // A, B, C into B, C, A. Walking backwards keeps RemoveAt from shifting entries not yet looked
  // at.
  for (INDEX i = auvdFiltered.Count() - 1; i >= 0; i--) {
    if (SamePath(auvdFiltered[i].uvd_strVirtualDir.Text(), strLocation.Text())) auvdFiltered.RemoveAt(i);
  }
  Append(auvdFiltered, strLocation);
}

// A negative step goes back, a positive one forward. Past either end the position stops at the
// first or last entry. A position of 0 or more means the list has entries, which keeps the clamp's
// upper bound from falling below 0.
void CResourceBrowserControl::WalkHistory(INDEX iStep) {
  CResourceBrowserPreferences *prbp = guiGetSaneBrowserPreferences();
  if (prbp == nullptr || prbp->rbp_iCurrentHistoryPos < 0) return;
  const CStaticStackArray<CUserVirtualDir> &auvd = prbp->rbp_auvdHistory;
  prbp->rbp_iCurrentHistoryPos = std::clamp(prbp->rbp_iCurrentHistoryPos + iStep, INDEX(0), auvd.Count() - 1);
  const CString strPath = auvd[prbp->rbp_iCurrentHistoryPos].uvd_strVirtualDir;
  // Not added to the history: AddToHistory would discard the entries ahead of the position, and
  // stepping forward again would be impossible.
  SetPath(strPath.Text(), "", FALSE);
}

// The entry is an index into the filtered history, as FillHistoryMenu gave it to the menu item. It
// is checked again because the shared list can change while the menu is open.
BOOL CResourceBrowserControl::OnHistoryClicked(INDEX iEntry) {
  CResourceBrowserPreferences *prbp = guiGetSaneBrowserPreferences();
  if (prbp == nullptr) return TRUE;
  const CStaticStackArray<CUserVirtualDir> &auvdFiltered = prbp->rbp_auvdFilteredHistory;
  if (iEntry < 0 || iEntry >= auvdFiltered.Count()) return TRUE;
  const CString strPath = auvdFiltered[iEntry].uvd_strVirtualDir;
  if (!guiResourcePathExists(strPath.Text())) return TRUE;
  SetPath(strPath.Text(), "", FALSE);
  const CStaticStackArray<CUserVirtualDir> &auvd = prbp->rbp_auvdHistory;
  // The position moves to the newest visit of that location, so stepping continues from there: in
  // A, B, A a click on A gives 2. If the history no longer holds it, the position stays.
  for (INDEX i = auvd.Count() - 1; i >= 0; i--) {
    if (!SamePath(auvd[i].uvd_strVirtualDir.Text(), strPath.Text())) continue;
    prbp->rbp_iCurrentHistoryPos = i;
    break;
  }
  return TRUE;
}

BOOL CResourceBrowserControl::OnFavouriteClicked(const char *strText) {
  if (CODEGUARD_FAILS(strText != nullptr && strText[0] != 0)) return FALSE;
  const CString strChosen = strText;
  if (strChosen == ADD_TO_FAVORITES) {
    AddCurrentToFavorites();
  } else if (strChosen == REMOVE_FROM_FAVORITES) {
    RemoveCurrentFromFavorites();
  } else if (guiResourcePathExists(strChosen.Text())) {
    SetPath(strChosen.Text(), "", TRUE);
  }
  return TRUE;
}

void CResourceBrowserControl::AddCurrentToFavorites(void) {
  CResourceBrowserPreferences *prbp = guiGetSaneBrowserPreferences();
  if (prbp == nullptr) return;
  // There is no test for a repeat here; FillFavoritesMenu offers the add item only when the
  // current location is not in the list. At the limit the oldest favourite gives way.
  MakeRoomFor(prbp->rbp_auvdFavorites, prbp->rbp_ctMaxFavouriteDirectories);
  Append(prbp->rbp_auvdFavorites, rbc_strPath);
}

void CResourceBrowserControl::RemoveCurrentFromFavorites(void) {
  if (guiGetSaneBrowserPreferences() == nullptr) return;
  guiRemoveFavoriteResourcePath(rbc_strPath.Text());
}

SLONG CResourceBrowserControl::FillHistoryMenu(IMenuNode *pmn) {
  CResourceBrowserPreferences *prbp = guiGetSaneBrowserPreferences();
  if (prbp == nullptr) return 1;
  CStaticStackArray<CUserVirtualDir> &auvd = prbp->rbp_auvdFilteredHistory;
  // Pruning changes the shared list itself and must be finished before items are added, as each
  // item carries its index in that list.
  for (INDEX i = auvd.Count() - 1; i >= 0; i--) {
    if (!guiResourcePathExists(auvd[i].uvd_strVirtualDir.Text())) auvd.RemoveAt(i);
  }
  CGuiNode *pgnCurrent = nullptr;
  CGuiNode *pgnLast = nullptr;
  for (INDEX i = 0; i < auvd.Count(); i++) {
    const BOOL bCurrent = SamePath(auvd[i].uvd_strVirtualDir.Text(), rbc_strPath.Text());
    const CCmdArgHolder cah = CCmdArgHolder::FromIndex(i);
    pgnLast = NodeOfItem(IMenuNode::AddItem(pmn, auvd[i].uvd_strUserName.Text(), Id("ResourceBrowser.OnHistoryClicked"),
                                            cah.cah_pcalList,
                                            guiGetResourcePathIcon(auvd[i].uvd_strVirtualDir.Text(), bCurrent)));
    if (bCurrent && pgnCurrent == nullptr) pgnCurrent = pgnLast;
  }
  // Preselects the current location, or the most recent entry when the current one is not listed.
  // With no entries nothing is selected.
  CGuiNode *pgnSelected = pgnCurrent != nullptr ? pgnCurrent : pgnLast;
  if (pgnSelected != nullptr) IMenuNode::SelectItem(pmn, pgnSelected);
  return 1;
}

SLONG CResourceBrowserControl::FillFavoritesMenu(IMenuNode *pmn) {
  CResourceBrowserPreferences *prbp = guiGetSaneBrowserPreferences();
  if (prbp == nullptr) return 1;
  CStaticStackArray<CUserVirtualDir> &auvd = prbp->rbp_auvdFavorites;
  for (INDEX i = auvd.Count() - 1; i >= 0; i--) {
    if (!guiResourcePathExists(auvd[i].uvd_strVirtualDir.Text())) auvd.RemoveAt(i);
  }
  BOOL bCurrentIsFavorite = FALSE;
  for (INDEX i = 0; i < auvd.Count(); i++) {
    const BOOL bCurrent = SamePath(auvd[i].uvd_strVirtualDir.Text(), rbc_strPath.Text());
    bCurrentIsFavorite = bCurrentIsFavorite || bCurrent;
    // The item carries the path itself, not an index, so a click still leads to the right place if
    // the favourites have changed since.
    const CCmdArgHolder cah = CCmdArgHolder::FromString(auvd[i].uvd_strVirtualDir.Text());
    IMenuNode::AddItem(pmn, auvd[i].uvd_strUserName.Text(), Id("ResourceBrowser.OnFavouriteClicked"),
                       cah.cah_pcalList, guiGetResourcePathIcon(auvd[i].uvd_strVirtualDir.Text(), bCurrent));
  }
  IMenuNode::AddSeparator(pmn);
  // A single item serves both ways, depending on whether the loop above met the current location
  // among the favourites.
  const CCmdArgHolder cah =
      CCmdArgHolder::FromString(bCurrentIsFavorite ? REMOVE_FROM_FAVORITES : ADD_TO_FAVORITES);
  CGuiNode *pgnLast = NodeOfItem(IMenuNode::AddItem(pmn,
                                                    bCurrentIsFavorite ? "&Remove from favorites" : "&Add to favorites",
                                                    Id("ResourceBrowser.OnFavouriteClicked"), cah.cah_pcalList, IDENT()));
  if (pgnLast != nullptr) IMenuNode::SelectItem(pmn, pgnLast);
  return 1;
}

BOOL CResourceBrowserControl::SpawnMenuAtButton(IDENT idMenu, IDENT idButton) {
  // Hidden buttons are found too, so the menu can open at the place of a button that is not shown.
  CBaseControl *pbcButton = guiFindControl(this, idButton, GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
  IMenuAugment *pma = guiGetMenuAugment(this);
  // The disk-only browser has neither the buttons nor the menus.
  if (pbcButton == nullptr || pma == nullptr) return TRUE;
  Box2l boxAnchor;
  guiGetNodeTranslatedBox(boxAnchor, pbcButton);
  IMenuAugment::SpawnMenu(pma, idMenu, &boxAnchor);
  return TRUE;
}

BOOL CResourceBrowserControl::SpawnHistoryMenu(void) {
  return SpawnMenuAtButton(Id("Menu.HistoryMenu"), Id("Ident.HistoryButton"));
}

BOOL CResourceBrowserControl::SpawnFavoritesMenu(void) {
  return SpawnMenuAtButton(Id("Menu.FavoritesMenu"), Id("Ident.FavoritesButton"));
}
