/*
 * Checks how the resource browser moves between locations: by history, favourites, drives, tool
 * bar buttons and double clicks. Paths set with history on go into a linear list with a current
 * position and into a shorter list of recent places; both lists and the favourites live in the
 * preferences that all browsers share, and the fixture resets them around each test. Tests read
 * these lists directly, or through OpenMenu, which turns an open menu into one string. Opening a
 * menu also changes its list, as it drops locations that do not exist, so the order of menu calls
 * and list checks matters.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "gui/augments/panels/info_tip_augment.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/controls/lists/drop_down_control.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/settings/preferences.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_panel.h"
#include "gui/dialogs/resources/resource_browser_paths.h"
#include "tests/gui/dialogs/resources/resource_browser_fixture.h"

namespace {
// Shared by the three suites below, which differ in name only. Visit, MakeFolders and OpenMenu let
// a test write its steps and the expected menu on one line each.
class BrowserNavigationFixture : public ResourceBrowserFixture {
protected:
  // Every path, each as a folder on disk, with history on.
  static void Visit(CResourceBrowserControl *prbc, std::initializer_list<const char *> astrPaths) {
    // The third argument of SetPath is left at its default, which records each place; tests pass
    // FALSE to browse without a record. No folder is made here, so a test whose menus must keep
    // the places calls MakeFolders first.
    for (const char *str : astrPaths) prbc->SetPath(str);
  }
  void MakeFolders(std::initializer_list<const char *> astrFolders) {
    for (const char *str : astrFolders) af_tt.MakeFolder(str);
  }
  // The items of the browser's menu opened under its button, as
  // "caption" ("*caption" for the marked icon, "-" for a separator), with
  // the chosen entry last after "|"; the menu is closed again.
  static std::string OpenMenu(CResourceBrowserControl *prbc, BOOL bFavorites) {
    // Spawns the menu and reads its items in order. With "A/" and "B/" listed and "B/" current,
    // the history menu gives "A/ *B/ | B/".
    EXPECT_TRUE(bFavorites ? prbc->SpawnFavoritesMenu() : prbc->SpawnHistoryMenu());
    IMenuAugment *pma = guiGetMenuAugment(prbc);
    CMenuPanel *pmp = dynamic_cast<CMenuPanel *>(IMenuAugment::GetSpawnedMenu(pma));
    EXPECT_NE(pmp, nullptr);
    if (pmp == nullptr) return "";
    std::string str;
    for (INDEX i = 0; i < pmp->mp_ahgnControls.Count(); i++) {
      CMenuItem *pmi = dynamic_cast<CMenuItem *>(pmp->ControlAt(i));
      // Whatever in the panel is not a menu item is written as a separator.
      if (pmi == nullptr) {
        str += "- ";
        continue;
      }
      // The mark is told by the icon's name containing "Checked"; an item without an icon has no
      // mark.
      const BOOL bMarked = pmi->mi_idIcon != IDENT() &&
                           strstr(pmi->mi_idIcon.GetText(), "Checked") != nullptr;
      str += std::string(bMarked ? "*" : "") + pmi->GetCaption().Text() + " ";
    }
    CMenuItem *pmiSelected = dynamic_cast<CMenuItem *>(pmp->Selected());
    str += std::string("| ") + (pmiSelected != nullptr ? pmiSelected->GetCaption().Text() : "-");
    // The menu is closed and the GUI gets an idle pass, so the next call opens a new menu and does
    // not read this one.
    IMenuAugment::TerminateMenu(pma);
    Idle();
    return str;
  }
};
class BrowserHistory : public BrowserNavigationFixture {};
class BrowserFavorites : public BrowserNavigationFixture {};
class ResourceBrowserNavigation : public BrowserNavigationFixture {};

// Counts events for a test: pvCount is the pointer given when subscribing and must point to an
// INDEX.
ULONG CountEvent(void *pvCount, CGuiObject *) {
  ++*static_cast<INDEX *>(pvCount);
  return 0;
}
}  // namespace

TEST_F(BrowserHistory, ANewLocationAfterSteppingBackDropsTheForwardPart) {
  CResourceBrowserControl *prbc = NewBrowser();
  Visit(prbc, {"A/", "B/", "C/"});
  // Two steps back move the position from 2 to 0 and leave the list whole. The next new place then
  // cuts off "B/" and "C/" before it is added at position 1.
  prbc->WalkHistory(-1);
  prbc->WalkHistory(-1);
  EXPECT_STREQ(prbc->GetPath().Text(), "A/");
  EXPECT_EQ(Locations(Preferences().rbp_auvdHistory), (std::vector<std::string>{"A/", "B/", "C/"}));
  Visit(prbc, {"D/"});
  EXPECT_EQ(Locations(Preferences().rbp_auvdHistory), (std::vector<std::string>{"A/", "D/"}));
  EXPECT_EQ(Preferences().rbp_iCurrentHistoryPos, 1);
}

TEST_F(BrowserHistory, ARevisitStaysInTheLinearHistoryAndMovesUpInTheRecentOne) {
  CResourceBrowserControl *prbc = NewBrowser();
  // "a/" and "A/" are the same place, as letter case is ignored. The linear list keeps both
  // visits, while the recent one drops the earlier and puts the new spelling at its end, where the
  // newest belongs.
  Visit(prbc, {"A/", "B/", "a/"});
  EXPECT_EQ(Locations(Preferences().rbp_auvdHistory), (std::vector<std::string>{"A/", "B/", "a/"}));
  EXPECT_EQ(Locations(Preferences().rbp_auvdFilteredHistory), (std::vector<std::string>{"B/", "a/"}));
  EXPECT_EQ(Preferences().rbp_auvdFilteredHistory[1].uvd_strUserName, "a/");
  // The same place again adds nothing.
  prbc->SetPath("A/", "", FALSE);
  // The browser went to "A/" without a record, so the last entry is still "a/", and visiting it
  // again adds no fourth one.
  Visit(prbc, {"a/"});
  EXPECT_EQ(Preferences().rbp_auvdHistory.Count(), 3);
}

TEST_F(BrowserHistory, TheFortyFirstLocationDropsTheOldest) {
  CResourceBrowserControl *prbc = NewBrowser();
  // L0 to L40 are 41 places. The linear list holds 40 and so begins at L1, with the position on
  // its last index, 39. The recent list holds 20, so it begins at L21.
  for (INDEX i = 0; i < 41; i++) prbc->SetPath(("L" + std::to_string(i) + "/").c_str());
  const CStaticStackArray<CUserVirtualDir> &auvd = Preferences().rbp_auvdHistory;
  ASSERT_EQ(auvd.Count(), 40);
  EXPECT_EQ(auvd[0].uvd_strVirtualDir, "L1/");
  EXPECT_EQ(auvd[39].uvd_strVirtualDir, "L40/");
  EXPECT_EQ(Preferences().rbp_iCurrentHistoryPos, 39);
  EXPECT_EQ(Preferences().rbp_auvdFilteredHistory.Count(), 20);
  EXPECT_EQ(Preferences().rbp_auvdFilteredHistory[0].uvd_strVirtualDir, "L21/");
}

// With no history a step does nothing. With "A/" as the sole entry a step in either direction
// stays at position 0 but still opens that entry, which brings the browser back from "B/", a place
// it reached without a record.
TEST_F(BrowserHistory, WalkingBackAtTheStartStaysAndReopensIt) {
  CResourceBrowserControl *prbc = NewBrowser();
  prbc->WalkHistory(-1);
  EXPECT_STREQ(prbc->GetPath().Text(), "");
  Visit(prbc, {"A/"});
  prbc->SetPath("B/", "", FALSE);
  prbc->WalkHistory(-1);
  EXPECT_STREQ(prbc->GetPath().Text(), "A/");
  prbc->WalkHistory(+1);
  EXPECT_STREQ(prbc->GetPath().Text(), "A/");
  EXPECT_EQ(Preferences().rbp_iCurrentHistoryPos, 0);
  EXPECT_EQ(Locations(Preferences().rbp_auvdHistory), (std::vector<std::string>{"A/"}));
}

TEST_F(BrowserHistory, ClickedEntriesOpenExistingLocationsOnly) {
  MakeFolders({"A", "B"});
  CResourceBrowserControl *prbc = NewBrowser();
  // "Gone/" has no folder. It enters both lists when visited, and opening the menu takes it out of
  // the recent one.
  Visit(prbc, {"A/", "Gone/", "B/"});
  EXPECT_EQ(OpenMenu(prbc, FALSE), "A/ *B/ | B/");
  // The menu dropped the location that does not exist.
  EXPECT_EQ(Locations(Preferences().rbp_auvdFilteredHistory), (std::vector<std::string>{"A/", "B/"}));
  // Two places are left, so 2, 7 and -1 are all out of range: the click counts as handled and the
  // path stays.
  for (INDEX i : {2, 7, -1}) {
    EXPECT_TRUE(prbc->OnHistoryClicked(i));
    EXPECT_STREQ(prbc->GetPath().Text(), "B/");
  }
  EXPECT_TRUE(prbc->OnHistoryClicked(0));
  EXPECT_STREQ(prbc->GetPath().Text(), "A/");
  // Choosing "A/" moves the position back to its entry in the linear list and adds nothing. That
  // list still has three entries, "Gone/" among them. The menu keeps its order too, and just the
  // mark moves.
  EXPECT_EQ(Preferences().rbp_iCurrentHistoryPos, 0);
  EXPECT_EQ(Preferences().rbp_auvdHistory.Count(), 3);
  EXPECT_EQ(OpenMenu(prbc, FALSE), "*A/ B/ | A/");
}

TEST_F(BrowserHistory, GoingUpFocusesTheLocationLeft) {
  af_tt.WriteFile("A/a.txt", "a");
  af_tt.WriteFile("A/z.txt", "z");
  // Folders are listed before files, so "A/Zed/" is neither the first nor the last row, and
  // focusing it by chance is unlikely.
  MakeFolders({"A/Sub", "A/Zed"});
  CResourceBrowserControl *prbc = NewBrowser();
  prbc->SetPath("A/Zed/");
  Paint(prbc);
  EXPECT_TRUE(prbc->OneLevelUp());
  EXPECT_STREQ(prbc->GetPath().Text(), "A/");
  Paint(prbc);
  EXPECT_EQ(FocusedPath(prbc), "A/Zed/");
  // A location with nothing to focus starts at the first row.
  prbc->SetPath("A/Sub/");
  Paint(prbc);
  // "A/Sub/" is empty, so its first row is the way up, whose path is "A/".
  EXPECT_EQ(FocusedPath(prbc), "A/");
}

// A preference file may hold any numbers: they are brought back into range
// on first use and written back so.
TEST_F(BrowserHistory, AProfileWithAPositionAndLimitsOutOfRangeLoads) {
  MakeFolders({"A", "B", "C"});
  // This reference serves to fill the preferences before the restart; afterwards they are asked
  // for again through Preferences().
  CResourceBrowserPreferences &rbp = Preferences();
  for (const char *str : {"A/", "B/", "C/"}) {
    CUserVirtualDir &uvd = rbp.rbp_auvdHistory.Push();
    uvd.uvd_strUserName = str;
    uvd.uvd_strVirtualDir = str;
    // uvd refers to an entry of the linear list, and the copies go into two other arrays, so the
    // list it points into does not grow while it is in use.
    rbp.rbp_auvdFilteredHistory.Push() = uvd;
    rbp.rbp_auvdFavorites.Push() = uvd;
  }
  rbp.rbp_iCurrentHistoryPos = 99;
  rbp.rbp_ctMaxHistoryDirs = 0;
  rbp.rbp_ctMaxFilteredHistoryDirs = -5;
  rbp.rbp_ctMaxFavouriteDirectories = 0;
  ASSERT_TRUE(guiSaveCurrentProfilePreferences());
  // A new start of the GUI reads the profile again.
  ThumbnailFixture::TearDown();
  // The base fixture is restarted and not this one, whose SetUp and TearDown would reset the
  // preferences to their defaults and lose the numbers just saved.
  ThumbnailFixture::SetUp();
  // Loading alone corrects nothing: the 99 and the three entries are still there until the browser
  // first uses them.
  ASSERT_EQ(Preferences().rbp_iCurrentHistoryPos, 99);
  ASSERT_EQ(Preferences().rbp_auvdHistory.Count(), 3);

  CResourceBrowserControl *prbc = NewBrowser();
  // On this step the limits of 0 and below become 1, the history is cut to its newest entry, "C/",
  // and the position 99 becomes 0. Stepping back from there stays on "C/" and opens it.
  prbc->WalkHistory(-1);
  EXPECT_STREQ(prbc->GetPath().Text(), "C/");
  EXPECT_EQ(Locations(Preferences().rbp_auvdHistory), (std::vector<std::string>{"C/"}));
  EXPECT_EQ(Preferences().rbp_iCurrentHistoryPos, 0);
  EXPECT_EQ(OpenMenu(prbc, FALSE), "*C/ | C/");
  EXPECT_EQ(OpenMenu(prbc, TRUE), "*C/ - &Remove from favorites | &Remove from favorites");
  // All three limits, including the -5, were written back as 1.
  for (INDEX ct : {Preferences().rbp_ctMaxHistoryDirs, Preferences().rbp_ctMaxFilteredHistoryDirs,
                   Preferences().rbp_ctMaxFavouriteDirectories}) {
    EXPECT_EQ(ct, 1);
  }
  Visit(prbc, {"A/"});
  // With room for one entry, the new place pushes out "C/" and the position stays 0.
  EXPECT_EQ(Locations(Preferences().rbp_auvdHistory), (std::vector<std::string>{"A/"}));
  EXPECT_EQ(Preferences().rbp_iCurrentHistoryPos, 0);
  // A position into an empty history reads as none.
  Preferences().rbp_auvdHistory.Clear();
  Preferences().rbp_iCurrentHistoryPos = 5;
  prbc->WalkHistory(-1);
  EXPECT_STREQ(prbc->GetPath().Text(), "A/");
  // With no entries the position becomes -1 and the path is left alone.
  EXPECT_EQ(Preferences().rbp_iCurrentHistoryPos, -1);
}

TEST_F(BrowserFavorites, AddingTwiceGivesTwoAndRemovingTakesTheFirst) {
  MakeFolders({"A", "B"});
  CResourceBrowserControl *prbc = NewBrowser();
  Visit(prbc, {"A/"});
  // One handler takes both the menu's commands and paths: "AddToFavorites" does the same as
  // AddCurrentToFavorites, and any other text used here is a location to open.
  EXPECT_TRUE(prbc->OnFavouriteClicked("AddToFavorites"));
  Visit(prbc, {"B/"});
  prbc->AddCurrentToFavorites();
  Visit(prbc, {"A/"});
  prbc->AddCurrentToFavorites();
  // Unlike the recent places, favourites keep duplicates. Removing the current "A/" takes the
  // first of the two, which leaves "B/" before "A/".
  EXPECT_EQ(Locations(Preferences().rbp_auvdFavorites), (std::vector<std::string>{"A/", "B/", "A/"}));
  EXPECT_TRUE(prbc->OnFavouriteClicked("RemoveCurrDirFromFavorites"));
  EXPECT_EQ(Locations(Preferences().rbp_auvdFavorites), (std::vector<std::string>{"B/", "A/"}));
  // Favourites leave the history alone; choosing one browses with history.
  const INDEX ctHistory = Preferences().rbp_auvdHistory.Count();
  EXPECT_TRUE(prbc->OnFavouriteClicked("B/"));
  EXPECT_STREQ(prbc->GetPath().Text(), "B/");
  EXPECT_EQ(Preferences().rbp_auvdHistory.Count(), ctHistory + 1);
  // A location that does not exist counts as handled, but the browser stays where it is.
  EXPECT_TRUE(prbc->OnFavouriteClicked("Missing/"));
  EXPECT_STREQ(prbc->GetPath().Text(), "B/");
}

TEST_F(BrowserFavorites, TheMenuEndsWithRemoveAndDropsADeletedFolder) {
  MakeFolders({"A", "B"});
  CResourceBrowserControl *prbc = NewBrowser();
  Visit(prbc, {"B/"});
  prbc->AddCurrentToFavorites();
  Visit(prbc, {"A/"});
  prbc->AddCurrentToFavorites();
  // Favourites stand in the order they were added, with the current place marked. The last entry
  // offers to remove the current place if it is a favourite and to add it otherwise, and it is the
  // one selected when the menu opens.
  EXPECT_EQ(OpenMenu(prbc, TRUE), "B/ *A/ - &Remove from favorites | &Remove from favorites");
  std::filesystem::remove_all(af_tt.Path("B"));
  // The folder was deleted behind the browser's back; opening the menu notices this and takes it
  // out of the preferences as well.
  EXPECT_EQ(OpenMenu(prbc, TRUE), "*A/ - &Remove from favorites | &Remove from favorites");
  EXPECT_EQ(Locations(Preferences().rbp_auvdFavorites), (std::vector<std::string>{"A/"}));
  prbc->RemoveCurrentFromFavorites();
  // No favourites are left, so the menu starts with the separator.
  EXPECT_EQ(OpenMenu(prbc, TRUE), "- &Add to favorites | &Add to favorites");
}

TEST_F(ResourceBrowserNavigation, PathChangesShowTheDisplayPathAndMoveTheDrive) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  CResourceBrowserControl *prbc = NewBrowser();
  INDEX ctChanges = 0;
  guiSubscribeControlEvent(prbc, Id("Path changed"), &ctChanges, &CountEvent);
  CBaseControl *pbcDrives = guiFindControl(prbc, Id("Drives"), GFC_RECURSIVE);
  CBaseControl *pbcLabel = guiFindControl(prbc, Id("Ident.ResourceBrowserLabelPath"), GFC_RECURSIVE);
  ASSERT_TRUE(pbcDrives != nullptr && pbcLabel != nullptr);
  const struct {
    CString strPath;
    const char *strLabel;
    const char *strDrive;
  } acase[] = {
      {"@", "Root", "@"},
      {"Data/", "Data/", "$/"},
      {pct->GetPath(), "Props/", "$/"},  // custom trees leave the drive alone
      {"$/usr/", "/usr/", "$/"},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strPath.Text());
    prbc->SetPath(c.strPath.Text());
    EXPECT_STREQ(pbcLabel->GetCaption().Text(), c.strLabel);
    EXPECT_STREQ(guiGetDropDownSelection(pbcDrives).GetText(), c.strDrive);
  }
  // Each of the four SetPath calls raised the event once.
  EXPECT_EQ(ctChanges, 4);
  // Choosing a drive browses there.
  guiSetDropDownSelection(pbcDrives, Id("@"), TRUE);
  EXPECT_STREQ(prbc->GetPath().Text(), "@");
}

TEST_F(ResourceBrowserNavigation, RootDrivesFilesAndContents) {
  af_tt.WriteFile("Models/Box.mdl", "x");
  CResourceBrowserControl *prbc = NewBrowser();
  CResourceBrowserControl *prbcDisk = NewBrowser("Control.ResourceBrowseListSystem");
  const struct {
    CResourceBrowserControl *prbc;
    const char *strFrom;
    // A pointer to the move itself, so that one loop can run moves of different names on either
    // browser.
    BOOL (CResourceBrowserControl::*pfMove)(void);
    const char *strTo;
    const char *strFocus;
  } acase[] = {
      {prbc, "Models/", &CResourceBrowserControl::GoToDrives, "@", ""},
      {prbcDisk, "Models/", &CResourceBrowserControl::GoToDrives, "$/", ""},
      {prbc, "Models/", &CResourceBrowserControl::GoToRoot, "$/", ""},
      {prbc, "@", &CResourceBrowserControl::GoToRoot, "@", ""},
      {prbc, "", &CResourceBrowserControl::OneLevelUp, "@", ""},
      {prbcDisk, "Models/", &CResourceBrowserControl::OneLevelUp, "", "Models/"},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(std::string(c.strFrom) + " to " + c.strTo);
    c.prbc->SetPath(c.strFrom);
    EXPECT_TRUE((c.prbc->*c.pfMove)());
    EXPECT_STREQ(c.prbc->GetPath().Text(), c.strTo);
    // The focus path is read before any paint, while it is still waiting for the rows it will be
    // matched with.
    EXPECT_STREQ(c.prbc->rbc_strFocusPath.Text(), c.strFocus);
  }
  // A file is shown in its folder. For a name after "|" the part up to and including the "|" is
  // the location, so "Models/Box.mdl|Lid" opens "Models/Box.mdl|". The whole path is kept for the
  // focus in both cases.
  for (const char *strFile : {"Models/Box.mdl", "Models/Box.mdl|Lid"}) {
    EXPECT_TRUE(prbc->GoToFile(strFile));
    EXPECT_STREQ(prbc->GetPath().Text(), strchr(strFile, '|') != nullptr ? "Models/Box.mdl|" : "Models/");
    EXPECT_STREQ(prbc->rbc_strFocusPath.Text(), strFile);
  }
  prbc->SetPath("Models/");
  // The rows must exist before one can be focused by path, hence the paint after each SetPath.
  Paint(prbc);
  ASSERT_TRUE(prbc->FocusItemByPath("Models/Box.mdl"));
  EXPECT_TRUE(prbc->OpenItemContents());
  EXPECT_STREQ(prbc->GetPath().Text(), "Models/Box.mdl|");
  prbc->SetPath("Models/");
  Paint(prbc);
  ASSERT_TRUE(prbc->FocusItemByPath("Models/Box.mdl"));
  // The browser is already in the file's folder, so the path stays and the file becomes the one to
  // focus.
  EXPECT_TRUE(prbc->LocateFocusedFile());
  EXPECT_STREQ(prbc->GetPath().Text(), "Models/");
  EXPECT_STREQ(prbc->rbc_strFocusPath.Text(), "Models/Box.mdl");
  // The ".." row is a location: no contents to open.
  Paint(prbc);
  prbc->SetFocusedItem(0, FALSE, TRUE);
  EXPECT_FALSE(prbc->OpenItemContents());
}

TEST_F(ResourceBrowserNavigation, ToolBarButtonsMoveTheBrowser) {
  MakeFolders({"A/Sub"});
  CResourceBrowserControl *prbc = NewBrowser();
  // Finds a button by its tip among the children of the bar, as the buttons have no other name
  // used here. It gives null if no tip matches.
  const auto Button = [prbc](const char *strTip) -> CBaseControl * {
    CBaseControl *pbcDrives = guiFindControl(prbc, Id("Drives"), GFC_RECURSIVE);
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(guiGetNodeParent(pbcDrives), apgn);
    for (INDEX i = 0; i < apgn.Count(); i++) {
      IInfoTipAugment *pita = guiGetInfoTipAugment(apgn[i]);
      if (pita != nullptr && guiGetTypedImpl<CInfoTipAugment>(pita)->ita_strSimple == strTip) {
        return guiAsControl(apgn[i]);
      }
    }
    return nullptr;
  };
  Visit(prbc, {"A/", "A/Sub/"});
  const struct {
    const char *strTip;
    const char *strPath;
  } acase[] = {
      {"Go one level up (Backspace)", "A/"},         {"Go to previous directory (Alt+Left)", "A/Sub/"},
      {"Go to previous directory (Alt+Left)", "A/"}, {"Go to next directory (Alt+Right)", "A/Sub/"},
      {"Go to root directory (Ctrl+\\)", "@"},
  };
  // The steps build on each other. The history starts as "A/", "A/Sub/"; going up adds "A/" as a
  // third entry. Back then gives "A/Sub/" and back again the first "A/", and forward returns to
  // "A/Sub/". The root button ends at "@", where GoToDrives also leads in this style.
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strTip);
    CBaseControl *pbc = Button(c.strTip);
    ASSERT_NE(pbc, nullptr);
    guiExecuteControl(pbc);
    EXPECT_STREQ(prbc->GetPath().Text(), c.strPath);
  }
}

TEST_F(ResourceBrowserNavigation, CtrlDoubleClickOpensAFilesContents) {
  af_tt.WriteFile("Models/Box.mdl", "x");
  CResourceBrowserControl *prbc = NewBrowser();
  prbc->SetPath("Models/");
  Paint(prbc);
  ASSERT_EQ(Rows(prbc), (std::vector<std::string>{"", "Models/Box.mdl"}));
  const Vector2l v = RowPoint(prbc, 1);
  // A full double click is played: press, release, second press. Ctrl is held for the second press
  // alone, which is enough to open the file's contents.
  Mouse(v, MET_LMOUSE_DOWN);
  Mouse(v, MET_LMOUSE_UP);
  HoldModifiers(WND_MOD_CONTROL);
  Mouse(v, MET_LMOUSE_DOWN2X);
  HoldModifiers(WND_MOD_CONTROL, FALSE);
  Mouse(v, MET_LMOUSE_UP);
  EXPECT_STREQ(prbc->GetPath().Text(), "Models/Box.mdl|");
}
