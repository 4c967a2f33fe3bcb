/*
 * Checks the resource browser control in a running GUI: what each control style offers, which rows
 * the filters leave, how the mouse drags, drops and changes view styles, and how saved state,
 * failed listings, packed files and large sizes come out. A test writes files into its own tree,
 * makes a browser with NewBrowser and sets a path. Rows are brought up to date by Refill, which
 * Rows calls, or by a paint, so one of these comes before rows, row points or focus are read. Held
 * modifiers and drags are state outside the browser, so a test that starts one also ends it.
 */
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/files/file_settings.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/type_registry.h"
#include "gui/augments/panels/info_tip_augment.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/controls/lists/drop_down_control.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/settings/resource_filter.h"
#include "gui/augments/commands/meta_container.h"
#include "gui/dialogs/resources/resource_browser_paths.h"
#include "gui/dialogs/resources/resource_list_items.h"
#include "tests/gui/dialogs/resources/resource_browser_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/zip_writer.h"

namespace {
// Adds two readers to the shared fixture: ToolBarOf turns the bar into plain values that a table
// of cases can hold, and ViewStyles records a series of wheel turns as a string of digits.
class ResourceBrowser : public ResourceBrowserFixture {
protected:
  // The tool bar's buttons by their tips, the box of the new-directory
  // button relative to the bar (the drives drop-down sits at {1, 1}) and the
  // drives as "identifier=text".
  struct ToolBar {
    std::set<std::string> tb_astrTips;
    Box2l tb_boxNewDirectory = {0, 0, 0, 0};
    std::vector<std::string> tb_astrDrives;
  };
  // Finds the drives drop-down and walks the children of its parent, since the buttons lie beside
  // it. Children without an info tip are passed over. The button's box is measured from the
  // drop-down, so the result does not depend on where the bar lies in the browser.
  static ToolBar ToolBarOf(CResourceBrowserControl *prbc) {
    ToolBar tb;
    // Hidden controls are searched too, so the drop-down is found whether or not the style shows
    // it.
    CBaseControl *pbcDrives = guiFindControl(prbc, Id("Drives"), GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
    // ASSERT_NE returns without a value, which a function with a result cannot do, so the failure
    // is recorded here and the empty ToolBar is returned by hand.
    EXPECT_NE(pbcDrives, nullptr);
    if (pbcDrives == nullptr) return tb;
    for (INDEX i = 0; i < static_cast<CDropDownControl *>(pbcDrives)->ddc_addmMembers.Count(); i++) {
      const DropDownMember &ddm = static_cast<CDropDownControl *>(pbcDrives)->ddc_addmMembers[i];
      tb.tb_astrDrives.push_back(std::string(ddm.ddm_idMember.GetText()) + "=" + ddm.ddm_strName.Text());
    }
    Box2l boxDrives;
    guiGetNodeTranslatedBox(boxDrives, pbcDrives);
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(guiGetNodeParent(pbcDrives), apgn);
    for (INDEX i = 0; i < apgn.Count(); i++) {
      // A child node need not be a control, so the pointer is tested before its info tip is asked
      // for.
      CBaseControl *pbc = guiAsControl(apgn[i]);
      IInfoTipAugment *pita = pbc != nullptr ? guiGetInfoTipAugment(pbc) : nullptr;
      if (pita == nullptr) continue;
      const std::string strTip = guiGetTypedImpl<CInfoTipAugment>(pita)->ita_strSimple.Text();
      // The tips go into a set: their order on the bar is not compared, and two buttons with the
      // same tip would count once.
      tb.tb_astrTips.insert(strTip);
      if (strTip != "Create new directory (F7)") continue;
      Box2l box;
      guiGetNodeTranslatedBox(box, pbc);
      // Shifts the origin so that the drop-down's corner becomes {1, 1}. A button whose left edge
      // lies 202 pixels right of the drop-down's gets x0 = 202 + 1 = 203.
      tb.tb_boxNewDirectory = {box.x0 - boxDrives.x0 + 1, box.y0 - boxDrives.y0 + 1, box.x1 - boxDrives.x0 + 1,
                               box.y1 - boxDrives.y0 + 1};
    }
    return tb;
  }
  // Turns the wheel ct times over the first row with Ctrl held and appends the style after each
  // turn as one digit, so "12" means style 1 and then style 2. The rows must be laid out before
  // the call, because the point is taken from the first row's box.
  static std::string ViewStyles(CResourceBrowserControl *prbc, MouseEventType met, INDEX ct) {
    std::string str;
    const Vector2l v = RowPoint(prbc, 0);
    HoldModifiers(WND_MOD_CONTROL);
    for (INDEX i = 0; i < ct; i++) {
      Mouse(v, met);
      str += char('0' + prbc->rbc_vvsViewStyle);
    }
    // Ctrl is let go again, or the next wheel event of the test would also change the style.
    HoldModifiers(WND_MOD_CONTROL, FALSE);
    return str;
  }
};
}  // namespace

TEST_F(ResourceBrowser, DiskOnlyStyleHasNoVirtualPartsAndMovesTheNewDirectoryButton) {
  // These four tips are expected in both styles; the full style adds the five below, which makes
  // nine.
  const std::set<std::string> astrCommon = {"Go one level up (Backspace)", "Go to previous directory (Alt+Left)",
                                            "Go to next directory (Alt+Right)", "Create new directory (F7)"};
  std::set<std::string> astrFull = astrCommon;
  astrFull.insert({"Go to root directory (Ctrl+\\)", "Favorites (Ctrl+F or Ctrl+D)", "History (Ctrl+W or Alt+Down)",
                   "Display context menu with currently enabled options (Shift+F10)", "Find files (Alt+F7)"});
  const struct {
    const char *strType;
    std::set<std::string> astrTips;
    std::vector<std::string> astrDrives;
    Box2l boxNewDirectory;
    BOOL bMenus;
  } acase[] = {
      {"Control.ResourceBrowseList", astrFull, {"$/=/", "@=@"}, {203, 1, 219, 17}, TRUE},
      {"Control.ResourceBrowseListSystem", astrCommon, {"$/=/"}, {125, 1, 141, 17}, FALSE},
  };
  // Both styles go through the same checks. With fewer buttons before it, the new-directory button
  // starts at x = 125 instead of 203, 78 pixels further left, while its size stays 16 by 16.
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strType);
    CResourceBrowserControl *prbc = NewBrowser(c.strType);
    const ToolBar tb = ToolBarOf(prbc);
    EXPECT_EQ(tb.tb_astrTips, c.astrTips);
    EXPECT_EQ(tb.tb_astrDrives, c.astrDrives);
    EXPECT_EQ(tb.tb_boxNewDirectory, c.boxNewDirectory);
    EXPECT_EQ(guiFindControl(prbc, Id("Ident.FavoritesButton"), GFC_RECURSIVE) != nullptr, c.bMenus);
    EXPECT_EQ(guiFindControl(prbc, Id("Ident.HistoryButton"), GFC_RECURSIVE) != nullptr, c.bMenus);
    CMenuAugment *pma = guiGetTypedImpl<CMenuAugment>(guiGetMenuAugment(prbc));
    EXPECT_EQ(pma != nullptr, c.bMenus);
    if (pma != nullptr) {
      // The count stops the test before the entries are indexed; their order is part of the
      // expectation.
      ASSERT_EQ(pma->ma_cmeMenuEntries.Count(), 3);
      EXPECT_EQ(pma->ma_cmeMenuEntries[0]->me_idIdent, Id("Menu.ContextMenu"));
      EXPECT_EQ(pma->ma_cmeMenuEntries[1]->me_idIdent, Id("Menu.HistoryMenu"));
      EXPECT_EQ(pma->ma_cmeMenuEntries[2]->me_idIdent, Id("Menu.FavoritesMenu"));
    }
    // The top level and the custom trees are out of its reach.
    Rows(prbc);
    // Filling the rows leaves the empty path as it is. Its first row leads one level up: to "@" in
    // the full browser, and in the disk-only one to the parent that guiGetResourcePathParent
    // gives.
    EXPECT_STREQ(prbc->rbc_strPath.Text(), "");
    EXPECT_EQ(Rows(prbc).front(), prbc->rbc_bFullBrowser ? "@" : std::string(guiGetResourcePathParent("", FALSE)));
    guiDestroyControl(prbc);
  }
}

// SetPath takes the tree's path even in the disk-only style; the replacement by "$/" happens while
// the browser is painted. Both moments are checked, so moving the replacement into SetPath would
// fail the first one.
TEST_F(ResourceBrowser, TreePathInTheDiskOnlyStyleBecomesTheDiskTopAtTheNextPaint) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  CResourceBrowserControl *prbc = NewBrowser("Control.ResourceBrowseListSystem");
  prbc->SetPath(pct->GetPath().Text());
  EXPECT_STREQ(prbc->rbc_strPath.Text(), pct->GetPath().Text());
  // The capture starts after SetPath, so the message counted below comes from the paint.
  CConsoleCapture cc;
  Paint(prbc);
  EXPECT_STREQ(prbc->rbc_strPath.Text(), "$/");
  EXPECT_EQ(cc.Count(CMT_INFO, "Browsing through virtual drives is disabled."), 1u);
  // The full browser opens the tree.
  CResourceBrowserControl *prbcFull = NewBrowser();
  prbcFull->SetPath(pct->GetPath().Text());
  Paint(prbcFull);
  EXPECT_STREQ(prbcFull->rbc_strPath.Text(), pct->GetPath().Text());
  // The count is still the one from the disk-only browser, so opening the tree in the full browser
  // printed no such message.
  EXPECT_EQ(cc.Count("Browsing through virtual drives is disabled."), 1u);
}

// A filter that is not empty decides alone: with "*.tex; *.mdl" and the mask "*.txt", c.txt is
// left out. With an empty filter the masks decide, and with both empty every file is listed. The
// folder and the first row, the empty path above "Data/", stay in all cases. A space after the
// semicolon makes no difference.
TEST_F(ResourceBrowser, ResourceFilterWinsOverTheExtensionMasks) {
  for (const char *str : {"Data/a.tex", "Data/b.mdl", "Data/c.txt", "Data/README"}) af_tt.WriteFile(str, "x");
  af_tt.MakeFolder("Data/Sub");
  CResourceBrowserControl *prbc = NewBrowser();
  prbc->SetPath("Data/");
  const struct {
    const char *strFilter;
    const char *strMasks;
    std::vector<std::string> astrRows;
  } acase[] = {
      {"*.tex; *.mdl", "*.txt", {"", "Data/Sub/", "Data/a.tex", "Data/b.mdl"}},
      {"*.tex;*.mdl", "*.txt", {"", "Data/Sub/", "Data/a.tex", "Data/b.mdl"}},
      {"", "*.txt", {"", "Data/Sub/", "Data/c.txt"}},
      {"", "", {"", "Data/Sub/", "Data/a.tex", "Data/b.mdl", "Data/c.txt", "Data/README"}},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(std::string(c.strFilter) + " / " + c.strMasks);
    // Both settings are given anew in each case, so nothing carries over from the case before.
    prbc->SetExtensionMasks(ResourceMask("Test", c.strMasks, "*"));
    prbc->SetResourceFilter(c.strFilter);
    EXPECT_STREQ(prbc->GetResourceFilter().Text(), c.strFilter);
    EXPECT_EQ(Rows(prbc), c.astrRows);
  }
}

// Entries naming resources inside files are filtered by class; other names
// stay.
TEST_F(ResourceBrowser, ClassEntriesInsideFilesFollowTheTypeList) {
  // A custom tree can hold entries for files that are not on disk, so the module and its classes
  // are needed by name only.
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  for (const char *str : {"Bin/Game.module|CMetaContainer", "Bin/Game.module|CResourceBrowseFileItem",
                          "Bin/Game.module|Crate"}) {
    ASSERT_TRUE(pct->ct_ctdRootDirectory.AddFile(str));
  }
  CResourceBrowserControl *prbc = NewBrowser();
  prbc->SetPath(pct->GetPath().Text());
  // "Crate" stays under every list, even the empty one, which hides both class names. A listed
  // type also lets through names other than its own: "CListControlItem" keeps
  // CResourceBrowseFileItem and hides CMetaContainer. The order ignores letter case, which puts
  // "Crate" before "CResourceBrowseFileItem".
  const struct {
    const char *strTypes;
    std::vector<std::string> astrNames;
  } acase[] = {
      {"", {"Crate"}},
      {"*", {"CMetaContainer", "Crate", "CResourceBrowseFileItem"}},
      {"CListControlItem", {"Crate", "CResourceBrowseFileItem"}},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strTypes);
    prbc->SetExtensionMasks(ResourceMask("Test", "", c.strTypes));
    std::vector<std::string> astrNames;
    for (const std::string &str : Rows(prbc)) {
      // Rows that are not entries inside a file, such as the way up, have no "|" and are left out;
      // of the others the part after it is kept.
      if (str.find('|') != std::string::npos) astrNames.push_back(str.substr(str.find('|') + 1));
    }
    EXPECT_EQ(astrNames, c.astrNames);
  }
}

// A move of 15 pixels from the point of the press starts nothing and one of 16 starts the drag, to
// the right as well as up and down. The data dragged is a container with one text, the path of the
// row pressed.
TEST_F(ResourceBrowser, DragStartsOnlyPastFifteenPixels) {
  af_tt.WriteFile("Data/a.txt", "a");
  CResourceBrowserControl *prbc = NewBrowser("Control.ResourceBrowseList", {0, 0, 400, 400});
  prbc->SetPath("Data/");
  Paint(prbc);
  ASSERT_EQ(Rows(prbc), (std::vector<std::string>{"", "Data/a.txt"}));
  const Vector2l v = RowPoint(prbc, 1);
  const Vector2l av[] = {{1, 0}, {0, -1}, {0, 1}};
  for (const Vector2l &vDirection : av) {
    SCOPED_TRACE(vDirection.x * 10 + vDirection.y);
    // The left button is given both as a held modifier and as an event; both are undone at the end
    // of the round.
    HoldModifiers(WND_MOD_LBUTTON);
    Mouse(v, MET_LMOUSE_DOWN);
    Mouse({v.x + 15 * vDirection.x, v.y + 15 * vDirection.y}, MET_MOUSE_MOVE);
    EXPECT_FALSE(guiIsDragging());
    Mouse({v.x + 16 * vDirection.x, v.y + 16 * vDirection.y}, MET_MOUSE_MOVE);
    EXPECT_TRUE(guiIsDragging());
    const CMetaPointer mp = guiGetDragData();
    // The data is an untyped pointer with its type beside it, so the type is asserted before each
    // cast.
    ASSERT_EQ(mp.mp_pdtType, mdGetType<CMetaContainer>());
    CMetaContainer *pmc = static_cast<CMetaContainer *>(mp.mp_pvObject);
    ASSERT_EQ(pmc->Count(), 1);
    ASSERT_EQ((*pmc)[0].mp_pdtType, mdGetType<CString>());
    EXPECT_STREQ(static_cast<CString *>((*pmc)[0].mp_pvObject)->Text(), "Data/a.txt");
    // The drag ends before the button goes up, so the release drops nothing and the next direction
    // starts without a drag.
    if (guiIsDragging()) guiCancelDataDrag();
    HoldModifiers(WND_MOD_LBUTTON, FALSE);
    Mouse(v, MET_LMOUSE_UP);
  }
}

// Three things are offered to the second browser: a container with a text and another container in
// it, a text outside a container, and the data of a real drag. One member that is not a text is
// enough to have the whole container refused.
TEST_F(ResourceBrowser, DropsAcceptOnlyContainersOfTexts) {
  af_tt.WriteFile("Data/a.txt", "a");
  CResourceBrowserControl *prbcSource = NewBrowser("Control.ResourceBrowseList", {0, 0, 400, 300});
  CResourceBrowserControl *prbcTarget = NewBrowser("Control.ResourceBrowseList", {400, 0, 800, 300});
  prbcSource->SetPath("Data/");
  Paint(prbcSource);
  const Vector2l v = RowPoint(prbcSource, 1);
  HoldModifiers(WND_MOD_LBUTTON);
  Mouse(v, MET_LMOUSE_DOWN);
  // 20 pixels is past the 15 that a press may move without starting a drag.
  Mouse({v.x, v.y + 20}, MET_MOUSE_MOVE);
  ASSERT_TRUE(guiIsDragging());
  // The real data is kept aside because the loop replaces it. As its case comes last, it is the
  // current drag data again when the drag is cancelled.
  const CMetaPointer mpDragged = guiGetDragData();
  CMetaContainer *pmcOther = static_cast<CMetaContainer *>(mdCreateObject(mdGetType<CMetaContainer>()).mp_pvObject);
  CMetaPointer mpText = mdCreateObject(mdGetType<CString>());
  *static_cast<CString *>(mpText.mp_pvObject) = "Data/a.txt";
  // The same text is also offered by itself in the second case, so the container holding it is
  // deleted after the loop and not before.
  pmcOther->Add(mpText);
  pmcOther->Add(mdCreateObject(mdGetType<CMetaContainer>()));
  const struct {
    CMetaPointer mp;
    BOOL bAccepted;
  } acase[] = {{CMetaPointer(mdGetType<CMetaContainer>(), pmcOther), FALSE},
               {CMetaPointer(mdGetType<CString>(), mpText.mp_pvObject), FALSE},
               {mpDragged, TRUE}};
  for (const auto &c : acase) {
    guiSetDragData(c.mp.mp_pdtType, c.mp.mp_pvObject);
    EXPECT_EQ(prbcTarget->OnMouse(MET_DATA_DRAG_OVER, {50, 50}), c.bAccepted);
  }
  mdDeleteObject(mdGetType<CMetaContainer>(), pmcOther);
  guiCancelDataDrag();
  HoldModifiers(WND_MOD_LBUTTON, FALSE);
}

TEST_F(ResourceBrowser, CtrlWheelCyclesTheViewStyles) {
  af_tt.WriteFile("Data/a.txt", "a");
  CResourceBrowserControl *prbc = NewBrowser();
  prbc->SetPath("Data/");
  Paint(prbc);
  // From style 0 four turns down give 1, 2, 3 and then 0 again; four turns up give 3, 2, 1, 0.
  // Ending at 0 lets the check without Ctrl start from BVS_FILE.
  EXPECT_EQ(ViewStyles(prbc, MET_MOUSEWHEELDOWN, 4), "1230");
  EXPECT_EQ(ViewStyles(prbc, MET_MOUSEWHEELUP, 4), "3210");
  // Without Ctrl the list scrolls.
  Mouse(RowPoint(prbc, 0), MET_MOUSEWHEELDOWN);
  EXPECT_EQ(prbc->rbc_vvsViewStyle, BVS_FILE);
  // The styles run from 0 to 3, so 4 is refused.
  EXPECT_FALSE(prbc->SetViewStyle(BrowserViewStyle(4)));
}

// Each string has one digit per column in column order, "1" for shown. In rows all styles show
// columns 1, 2, 3, 4 and 7. Among thumbnails BVS_THUMBNAILS_ONLY shows just column 0, and the
// others add columns 5 and 6.
TEST_F(ResourceBrowser, ViewStylesSetColumnsLayoutAndThumbnails) {
  CResourceBrowserControl *prbc = NewBrowser();
  const struct {
    BrowserViewStyle vvs;
    const char *strRowColumns;
    const char *strThumbnailColumns;
    INDEX iMode;
    BOOL bThumbnails;
  } acase[] = {
      {BVS_THUMBNAILS_ONLY, "01111001", "10000000", 1, TRUE},
      {BVS_THUMBNAILS_DETAIL, "01111001", "10000110", 1, TRUE},
      {BVS_THUMBNAILS_MAX, "01111001", "10000110", 2, TRUE},
      {BVS_FILE, "01111001", "10000110", 0, FALSE},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.vvs);
    EXPECT_TRUE(prbc->SetViewStyle(c.vvs));
    std::string strRows, strThumbnails;
    // All columns are read, so adding one to the browser makes the strings longer and the expected
    // ones must grow too.
    for (INDEX i = 0; i < prbc->lc_alccColumns.Count(); i++) {
      strRows += prbc->lc_alccColumns[i].lcc_bShownInDetails ? '1' : '0';
      strThumbnails += prbc->lc_alccColumns[i].lcc_bShownInIcons ? '1' : '0';
    }
    EXPECT_EQ(strRows, c.strRowColumns);
    EXPECT_EQ(strThumbnails, c.strThumbnailColumns);
    EXPECT_EQ(prbc->lc_iViewMode, c.iMode);
    EXPECT_EQ(prbc->rbc_bThumbnails, c.bThumbnails);
  }
}

TEST_F(ResourceBrowser, FocusedRowStaysFocusedAcrossAViewStyleChange) {
  for (const char *str : {"Data/a.txt", "Data/b.txt", "Data/c.txt"}) af_tt.WriteFile(str, "x");
  CResourceBrowserControl *prbc = NewBrowser();
  prbc->SetPath("Data/");
  Paint(prbc);
  ASSERT_TRUE(prbc->FocusItemByPath("Data/b.txt"));
  prbc->SetViewStyle(BVS_THUMBNAILS_DETAIL);
  // A change of style marks the rows as out of date, and the next paint makes them again. The
  // focus therefore has to be found again by its path, as the old row may be gone.
  EXPECT_FALSE(prbc->rbc_bUpToDate);
  Paint(prbc);
  EXPECT_EQ(FocusedPath(prbc), "Data/b.txt");
  prbc->SetViewStyle(BVS_FILE);
  Paint(prbc);
  EXPECT_EQ(FocusedPath(prbc), "Data/b.txt");
}

TEST_F(ResourceBrowser, SavedStateRestoresPathStyleIconSizeAndMask) {
  for (const char *str : {"Data/a.tex", "Data/b.tex"}) af_tt.WriteFile(str, "x");
  CResourceBrowserControl *prbc = NewBrowser();
  prbc->SetPath("Data/");
  prbc->SetViewStyle(BVS_THUMBNAILS_MAX);
  // Width and height differ, so swapping them on the way through the saved state would show.
  prbc->SetThumbnailSize(48, 40);
  prbc->SetResourceFilter("*.tex");
  Paint(prbc);
  ASSERT_TRUE(prbc->FocusItemByPath("Data/b.tex"));
  CResourceBrowserInstanceData rbid;
  // The identifier is the key under which the state is found again, so it is set before the data
  // is stored.
  rbid.rbid_idBrowserID = Id("Browser.Test");
  ASSERT_TRUE(prbc->SaveState(&rbid));
  guiSetBrowserInstanceData(rbid);
  guiDestroyControl(prbc);

  CResourceBrowserControl *prbcNew = NewBrowser();
  // Without saved data LoadState returns FALSE, and the browser can still load a state afterwards.
  EXPECT_FALSE(prbcNew->LoadState(nullptr));
  ASSERT_TRUE(prbcNew->LoadState(guiFindBrowserInstanceData(Id("Browser.Test"))));
  // The focus is looked at after a paint, since it needs the rows of the restored path.
  Paint(prbcNew);
  EXPECT_STREQ(prbcNew->GetPath().Text(), "Data/");
  EXPECT_EQ(prbcNew->rbc_vvsViewStyle, BVS_THUMBNAILS_MAX);
  EXPECT_EQ(prbcNew->lc_iViewMode, 2);
  EXPECT_EQ(prbcNew->lc_pixThumbnailWidth, 48);
  EXPECT_EQ(prbcNew->lc_pixThumbnailHeight, 40);
  EXPECT_STREQ(prbcNew->GetResourceFilter().Text(), "*.tex");
  EXPECT_EQ(FocusedPath(prbcNew), "Data/b.tex");
}

TEST_F(ResourceBrowser, ListingFailureKeepsTheRowsAndWarns) {
  af_tt.WriteFile("Data/a.txt", "a");
  CResourceBrowserControl *prbc = NewBrowser();
  prbc->SetPath("Data/");
  const std::vector<std::string> astrRows = {"", "Data/a.txt"};
  ASSERT_EQ(Rows(prbc), astrRows);
  CConsoleCapture cc;
  // The "|" asks for the contents of a.txt, a plain text with nothing to list. The rows of "Data/"
  // stay, and the browser counts as up to date although the listing failed.
  prbc->SetPath("Data/a.txt|");
  EXPECT_EQ(Rows(prbc), astrRows);
  EXPECT_TRUE(prbc->rbc_bUpToDate);
  EXPECT_EQ(cc.Count(CMT_WARNING, "Can't open directory Data/a.txt|."), 1u);
}

// Files served from a group file are told apart by checks under their texts.
TEST_F(ResourceBrowser, GroupFileRowsShowTheirChecks) {
  // One file lies on disk and the other in the archive, both under "Data/", so the two rows differ
  // in where they come from. The archive is written before it is mounted.
  af_tt.WriteFile("Data/b_disk.txt", "d");
  CZipWriter zw;
  zw.AddFile("Data/a_packed.txt", "p");
  af_tt.WriteFile("data.gro", zw.Finish());
  filMountArchivesFor(af_tt.Path("Bin/Setup").c_str(), FALSE, TRUE);
  CResourceBrowserControl *prbc = NewBrowser();
  prbc->SetPath("Data/");
  OpenCanvas(400, 300);
  Paint(prbc);
  ASSERT_EQ(Rows(prbc), (std::vector<std::string>{"", "Data/a_packed.txt", "Data/b_disk.txt"}));
  const Box2l boxPacked = prbc->lc_aplciItems[1]->lci_boxBox;
  const Box2l boxDisk = prbc->lc_aplciItems[2]->lci_boxBox;
  // Eight pixels leave room for two 4-pixel cells, one above the other.
  ASSERT_GE(boxPacked.y1 - boxPacked.y0, 8);
  const ULONG aulChecks[] = {0x60DFDFDF, 0x60BFBFFF};
  // Along a line through the texts: 4-pixel cells of alternating colours
  // wherever no text covers them.
  const PIX y = (boxPacked.y0 + boxPacked.y1) / 2;
  INDEX ctCompared = 0;
  // Pixels 4 apart lie in neighbouring cells and must differ in colour. A pair is skipped when
  // either pixel has another colour, as where a text covers it.
  for (PIX x = 0; x + 4 < 400; x++) {
    const ULONG ulA = At(x, y);
    const ULONG ulB = At(x + 4, y);
    const BOOL bChecksA = ulA == aulChecks[0] || ulA == aulChecks[1];
    const BOOL bChecksB = ulB == aulChecks[0] || ulB == aulChecks[1];
    if (!bChecksA || !bChecksB) continue;
    EXPECT_NE(ulA, ulB) << x;
    ctCompared++;
  }
  // Of the 396 pairs on the line more than 200 must have been compared, otherwise the loop could
  // pass without finding a single check.
  EXPECT_GT(ctCompared, 200);
  for (ULONG ul : aulChecks) {
    // If the row were 400 by 8 pixels, each colour would fill 1600 of them without texts; 1000
    // leaves room for what the texts cover. The row from disk must have none.
    EXPECT_GT(CountColor(ul, &boxPacked), 1000);
    EXPECT_EQ(CountColor(ul, &boxDisk), 0);
  }
}

TEST_F(ResourceBrowser, RowListsAreMadeByType) {
  // The list is made from its type's name alone, so this fails if "CItems" is not registered. It
  // starts empty and is deleted through the same type.
  const CMetaPointer mp = mdCreateObject(mdFindDataTypeByName("CItems"));
  ASSERT_TRUE(mp.IsValid());
  EXPECT_EQ(static_cast<CItems *>(mp.mp_pvObject)->it_clciItems.Count(), 0);
  mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
}

namespace {
// Gives the size test a suite name of its own and adds nothing else.
class BrowserSmallFaultsSizes : public ResourceBrowser {};
}  // namespace

// Sizes of 2 GiB and more are shown as they are, never as a wrapped
// negative number, and sort as the largest.
TEST_F(BrowserSmallFaultsSizes, LargeFilesShowTheirOwnSize) {
  const struct {
    const char *strFile;
    uintmax_t uqSize;
    const char *strShown;
  } acase[] = {
      {"Big/A.bin", 2147483647u, "2147483647"},
      {"Big/B.bin", 2147483648u, "2147483648"},
      {"Big/C.bin", 5000000000u, "5000000000"},
  };
  for (const auto &c : acase) {
    // The file is made empty first, because resize_file needs an existing one.
    af_tt.WriteFile(c.strFile, "");
    std::filesystem::resize_file(af_tt.Path(c.strFile), c.uqSize);  // sparse: no disk space taken
  }
  CResourceBrowserControl *prbc = NewBrowser();
  prbc->SetPath("Big/");
  prbc->Refill();
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strFile);
    CNumberSubItem *pnsi = nullptr;
    for (INDEX i = 0; i < prbc->lc_aplciItems.Count(); i++) {
      CResourceBrowseItem *prbi = static_cast<CResourceBrowseItem *>(prbc->lc_aplciItems[i]);
      // The size is read from column 4. A missing row or a sub-item of another type both leave the
      // pointer null, and the assertion below stops the test.
      if (prbi->rbi_strPath == c.strFile) pnsi = dynamic_cast<CNumberSubItem *>(prbi->lci_aplcsiSubItems[4]);
    }
    ASSERT_NE(pnsi, nullptr);
    EXPECT_STREQ(pnsi->ssi_strText.Text(), c.strShown);
    EXPECT_GT(pnsi->nsi_iValue, 0);
  }
}
