/*
 * Checks the rows of the resource browser list: how they sort, what their cells say, what
 * executing, selecting, describing and painting them does. The fixture builds a real browser
 * control with its columns, but the tests add the rows themselves, so no directory listing takes
 * part. Files are written into the fixture's temporary tree, some of them packed into a group file
 * that has to be written before the archives are mounted. Mounted archives and the archive
 * preference are global state, which the fixture puts back after a test.
 */
#include <string>

#include "core/files/file_settings.h"
#include "core/files/zip_archives.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/resources/resource.h"
#include "core/resources/resource_file.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/resources/resource_browse_items.h"
#include "gui/dialogs/resources/resource_browser_control.h"
#include "gui/dialogs/resources/resource_list_items.h"
#include "tests/gui/dialogs/resources/thumbnail_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/zip_writer.h"

namespace {
// Modifier bit handed to HoldModifiers. The unsigned literal matters, since shifting a signed
// 32-bit 1 into bit 31 would reach the sign bit.
constexpr ULONG CTRL = 1ul << 31;

class BrowseItem : public ThumbnailFixture {
protected:
  // Archives a test mounted and the preference it changed would otherwise leak into the next test.
  // Unmounting is harmless to repeat in the tests that mount nothing, so it is done
  // unconditionally, ahead of the base fixture's own teardown.
  void TearDown(void) override {
    filUnmountArchives();
    fil_bPreferZips = bi_bPreferZipsSaved;
    ThumbnailFixture::TearDown();
  }
  // A browser with the eight columns of the resource browser, at the path.
  CResourceBrowserControl *NewBrowser(const char *strPath) {
    // The control is brought up by hand in a fixed order: creation, parent, placement, style and
    // initialization, and then the columns. Rows are added by the callers afterwards, because
    // their cells are counted against these columns.
    CGuiNode *pgn = guiNewResourceBrowserControl();
    guiCallNodeOnCreate(pgn);
    guiSetNodeParent(pgn, af_pgnRoot);
    CGNodeRect rc;
    guiRectFromCodes(rc, {0, 0, 400, 300});
    guiApplyNodePlacement(pgn, rc);
    CResourceBrowserControl *prbc = static_cast<CResourceBrowserControl *>(pgn);
    prbc->BuildStyle(Id("Control.List"));
    guiInitializeNode(pgn);
    struct Column {
      const char *c_strName;
      FLOAT c_fWidth;
      BOOL c_bDetails, c_bIcons, c_bSearch;
      INDEX c_iPriority;
      BOOL c_bAscending;
    };
    // The position in this table is the column index the tests pass to Text: 2 is the name, 3 the
    // extension, 4 the size, 5 the file name, 6 the info and 7 the date. Moving an entry means
    // changing those indices too.
    const Column ac[] = {{"Texture", 30, FALSE, TRUE, TRUE, 0, TRUE},  {"", 18, TRUE, FALSE, TRUE, 0, TRUE},
                         {"Name", 165, TRUE, FALSE, TRUE, 4, TRUE},    {"Ext", 40, TRUE, FALSE, TRUE, 3, TRUE},
                         {"Size", 80, TRUE, FALSE, FALSE, 2, FALSE},   {"File name", 100, FALSE, TRUE, TRUE, 5, TRUE},
                         {"Info", 200, FALSE, TRUE, FALSE, 0, TRUE},   {"Date", 140, TRUE, FALSE, TRUE, 1, TRUE}};
    for (const Column &c : ac) {
      prbc->AddColumn(c.c_strName, c.c_fWidth, c.c_bDetails, c.c_bIcons, c.c_bSearch, c.c_iPriority, c.c_bAscending,
                      FALSE);
    }
    // The path is written straight into the field and no refill follows, so the list stays empty
    // until a test adds rows.
    prbc->rbc_strPath = strPath;
    return prbc;
  }
  static std::string Text(CListControlItem *plci, INDEX iColumn) {
    // A cell that is not a string sub-item fails the cast and reads as "-", which lets a test tell
    // it from an empty string cell.
    CStringSubItem *pssi = dynamic_cast<CStringSubItem *>(plci->lci_aplcsiSubItems[iColumn]);
    return pssi != nullptr ? pssi->ssi_strText.Text() : std::string("-");
  }
  // The rows' kinds in display order: P parent, R drive, D directory, F file.
  static std::string Kinds(CListControl *plc) {
    std::string str;
    for (INDEX i = 0; i < plc->lc_aplciItems.Count(); i++) {
      // Types are compared for identity, not by inheritance, and whatever is none of the three
      // named kinds counts as F.
      CDataType *pdt = plc->lc_aplciItems[i]->mdGetDataType();
      str += pdt == mdGetType<CResourceBrowseParentItem>()      ? 'P'
             : pdt == mdGetType<CResourceBrowseDriveItem>()     ? 'R'
             : pdt == mdGetType<CResourceBrowseDirectoryItem>() ? 'D'
                                                                : 'F';
    }
    return str;
  }

  // Initialized when the fixture is constructed, before a test body can change the global, so
  // TearDown restores the value from before the test.
  BOOL bi_bPreferZipsSaved = fil_bPreferZips;
};

// A resource that stands for another, as a reloaded one or one whose load is
// pending does: it names itself as its source file.
class CStandInResource : public CResource {
public:
  CString sir_strName;
  Ptr<CResource> sir_presFor;
  CDataType *mdGetDataType(void) const override { return mdGetType<CResource>(); }
  CSmartObject *Resolve(void) override { return sir_presFor != nullptr ? sir_presFor.Get() : this; }
  // The second string is left as the caller passed it.
  void GetSourceFileName(CString &strFileName, CString &) override { strFileName = sir_strName; }
};

CStandInResource *NewStandIn(const char *strName, CResource *presFor) {
  CStandInResource *psir = new (mdGetType<CResource>()) CStandInResource;
  psir->sir_strName = strName;
  psir->sir_presFor = presFor;
  // The flag marks a resource that has to be resolved, so the last one of a chain, which has no
  // target, goes without it.
  if (presFor != nullptr) psir->so_ulFlags |= RSF_RESOLVE;
  return psir;
}
}  // namespace

TEST_F(BrowseItem, ParentFirstAndDirectoriesBeforeFilesInBothDirections) {
  af_tt.WriteFile("Data/Sub/x.txt", "x");
  af_tt.WriteFile("Data/a.txt", "a");
  CResourceBrowserControl *prbc = NewBrowser("Data/");
  // The rows go in as file, drive, directory, parent, an order that matches neither expected
  // result, so the sort has to do the work.
  prbc->AddFileItem("Data/a.txt");
  prbc->AddDriveItem("$C:/");
  prbc->AddDirectoryItem("Data/Sub/");
  prbc->AddParentItem();
  prbc->Sort(FALSE);
  EXPECT_EQ(Kinds(prbc), "PDRF");
  // With the columns turned to descending, the parent and the directory keep their places while
  // drive and file swap: "PDRF" becomes "PDFR".
  for (INDEX i = 0; i < prbc->lc_alccColumns.Count(); i++) prbc->lc_alccColumns[i].lcc_bAscending = FALSE;
  prbc->Sort(FALSE);
  EXPECT_EQ(Kinds(prbc), "PDFR");
  // The ".." row of a top folder leads to the root folder.
  EXPECT_STREQ(static_cast<CResourceBrowseItem *>(prbc->lc_aplciItems[0])->rbi_strPath.Text(), "");
}

TEST_F(BrowseItem, NamesExtensionsAndFileNames) {
  af_tt.WriteFile("Models/Box.mdl", "12345");
  af_tt.WriteFile("Models/README", "1");
  CResourceBrowserControl *prbc = NewBrowser("Models/");
  // Box.mdl holds five bytes, hence size "5". README has no dot and so an empty extension. The
  // entry behind the "|" lies inside a module: it is named by what follows the bar, shows no
  // extension and has size "-1".
  struct Case {
    const char *c_strPath, *c_strName, *c_strExt, *c_strFileName, *c_strSize;
  } ac[] = {{"Models/Box.mdl", "Box", "mdl", "Box.mdl", "5"},
            {"Models/README", "README", "", "README", "1"},
            {"Models/Pack.module|Crate.mdl", "Crate", "", "Crate", "-1"}};
  for (const Case &c : ac) {
    SCOPED_TRACE(c.c_strPath);
    CResourceBrowseItem *prbi = prbc->AddFileItem(c.c_strPath);
    ASSERT_EQ(prbi->lci_aplcsiSubItems.Count(), 8);
    EXPECT_EQ(Text(prbi, 2), c.c_strName);
    EXPECT_EQ(Text(prbi, 3), c.c_strExt);
    EXPECT_EQ(Text(prbi, 4), c.c_strSize);
    EXPECT_EQ(Text(prbi, 5), c.c_strFileName);
    EXPECT_EQ(Text(prbi, 6), "-");
  }
  EXPECT_EQ(Text(prbc->AddDirectoryItem("Models/Sub/"), 4), "<DIR>");
  EXPECT_EQ(Text(prbc->AddParentItem(), 2), "..");
}

TEST_F(BrowseItem, ExecutingModulesListsTheirResourcesUnlessCtrlIsHeld) {
  af_tt.WriteFile("Levels/Map.scm", "x");
  af_tt.WriteFile("Levels/Base.Module", "x");
  CResourceBrowserControl *prbc = NewBrowser("Levels/");
  for (const char *strFile : {"Levels/Map.scm", "Levels/Base.Module"}) {
    // The pass before left the browser inside its file, so the starting path is set again.
    prbc->rbc_strPath = "Levels/";
    CResourceBrowseItem *prbi = prbc->AddFileItem(strFile);
    // Execute reports success with and without Ctrl, so the path is what tells the cases apart.
    // With Ctrl held it stays "Levels/"; after the release it becomes, for the first file,
    // "Levels/Map.scm|".
    HoldModifiers(CTRL);
    EXPECT_TRUE(prbi->Execute());
    HoldModifiers(CTRL, FALSE);
    EXPECT_STREQ(prbc->rbc_strPath.Text(), "Levels/");
    EXPECT_TRUE(prbi->Execute());
    EXPECT_EQ(std::string(prbc->rbc_strPath.Text()), std::string(strFile) + "|");
  }
  prbc->rbc_strPath = "Levels/Sub/";
  // Going up from "Levels/Sub/" cuts the last part off and remembers the directory just left as
  // the one to focus.
  prbc->AddParentItem()->Execute();
  EXPECT_STREQ(prbc->rbc_strPath.Text(), "Levels/");
  EXPECT_STREQ(prbc->rbc_strFocusPath.Text(), "Levels/Sub/");
}

TEST_F(BrowseItem, DriveAndParentRowsCannotBeSelected) {
  af_tt.WriteFile("Data/a.txt", "a");
  CResourceBrowserControl *prbc = NewBrowser("Data/");
  prbc->AddParentItem();
  prbc->AddDriveItem("$C:/");
  prbc->AddDirectoryItem("Data/Sub/");
  prbc->AddFileItem("Data/a.txt");
  // Nothing sorts the list here, so the indices follow the order of adding: parent 0, drive 1,
  // directory 2, file 3. The expected "0011" reads in that order.
  for (INDEX i = 0; i < 4; i++) prbc->SelectItem(i);
  std::string str;
  for (INDEX i = 0; i < 4; i++) str += prbc->lc_aplciItems[i]->lci_bSelected ? '1' : '0';
  EXPECT_EQ(str, "0011");
}

TEST_F(BrowseItem, ThumbnailViewsKeepRowsForDirectoriesAndFilesWithoutThumbnail) {
  WriteImage("Images/Crate.tga", 32, 32, TF_GREEN);
  af_tt.WriteFile("Images/notes.txt", "n");
  CResourceBrowserControl *prbc = NewBrowser("Images/");
  CResourceBrowseItem *prbiPicture = prbc->AddFileItem("Images/Crate.tga");
  CResourceBrowseItem *prbiText = prbc->AddFileItem("Images/notes.txt");
  CResourceBrowseItem *prbiDirectory = prbc->AddDirectoryItem("Images/Sub/");
  CResourceBrowseItem *prbiParent = prbc->AddParentItem();
  prbc->SetViewMode(1);
  // With thumbnails on, a row without a picture falls back to mode 0 although the list is in mode
  // 1. With them off, the directory row follows the list's mode again.
  prbc->rbc_bThumbnails = TRUE;
  EXPECT_EQ(prbiPicture->GetViewMode(), 1);
  EXPECT_EQ(prbiText->GetViewMode(), 0);
  EXPECT_EQ(prbiDirectory->GetViewMode(), 0);
  EXPECT_EQ(prbiParent->GetViewMode(), 0);
  prbc->rbc_bThumbnails = FALSE;
  EXPECT_EQ(prbiDirectory->GetViewMode(), 1);
}

TEST_F(BrowseItem, FilesServedFromGroupFilesAreMarked) {
  af_tt.WriteFile("Data/disk.txt", "d");
  af_tt.WriteFile("Data/both.txt", "d");
  CZipWriter zw;
  zw.AddFile("Data/packed.txt", "p");
  // This name exists on disk and in the group file, so fil_bPreferZips decides which copy serves
  // it, and the mark has to follow that choice.
  zw.AddFile("Data/both.txt", "p");
  af_tt.WriteFile("data.gro", zw.Finish());
  filMountArchivesFor(af_tt.Path("Bin/Setup").c_str(), FALSE, TRUE);
  CResourceBrowserControl *prbc = NewBrowser("Data/");
  struct Case {
    const char *c_strPath;
    BOOL c_bPreferZips, c_bMarked;
  } ac[] = {{"Data/packed.txt", FALSE, TRUE}, {"Data/disk.txt", FALSE, FALSE},
            {"Data/both.txt", FALSE, FALSE},  {"Data/both.txt", TRUE, TRUE}};
  for (const Case &c : ac) {
    SCOPED_TRACE(c.c_strPath);
    // Set before the row is added, since the mark is read from the fresh row.
    fil_bPreferZips = c.c_bPreferZips;
    EXPECT_EQ(prbc->AddFileItem(c.c_strPath)->rbi_bInArchive, c.c_bMarked);
  }
}

TEST_F(BrowseItem, DescriptionOfAnEntryThatCannotBeLoadedWarnsAndKeepsTheTexts) {
  CResourceBrowserControl *prbc = NewBrowser("Data/");
  CResourceBrowseItem *prbi = prbc->AddFileItem("Data/missing.tex");
  CString strFile = "kept", strExtra = "also kept";
  // The capture starts after the row was added, so the one warning counted comes from asking for
  // the description.
  CConsoleCapture cc;
  prbi->GetDescription(strFile, strExtra);
  EXPECT_EQ(cc.Count(CMT_WARNING, "missing.tex"), 1u);
  EXPECT_STREQ(strFile.Text(), "kept");
  EXPECT_STREQ(strExtra.Text(), "also kept");
  EXPECT_EQ(Text(prbi, 4), "-1");
  EXPECT_EQ(Text(prbi, 7), "-");
}

TEST_F(BrowseItem, GroupFileEntriesPaintTheirChecks) {
  af_tt.WriteFile("Data/disk.txt", "d");
  CZipWriter zw;
  zw.AddFile("Data/packed.txt", "p");
  af_tt.WriteFile("data.gro", zw.Finish());
  filMountArchivesFor(af_tt.Path("Bin/Setup").c_str(), FALSE, TRUE);
  CResourceBrowserControl *prbc = NewBrowser("Data/");
  OpenCanvas(16, 8);
  const Box2l boxCanvas = {0, 0, 16, 8};
  const ULONG aulColors[] = {0x60DFDFDF, 0x60BFBFFF};
  // The row of the disk file is painted first, while the canvas is clean: once the packed row has
  // drawn its checks, their absence could no longer be shown.
  prbc->AddFileItem("Data/disk.txt")->Paint(cf_pdp);
  for (ULONG ul : aulColors) EXPECT_EQ(CountColor(ul, &boxCanvas), 0);
  prbc->AddFileItem("Data/packed.txt")->Paint(cf_pdp);
  // 4-pixel cells, alternating along both axes.
  EXPECT_EQ(At(0, 0), aulColors[0]);
  EXPECT_EQ(At(3, 3), aulColors[0]);
  EXPECT_EQ(At(4, 0), aulColors[1]);
  EXPECT_EQ(At(0, 4), aulColors[1]);
  EXPECT_EQ(At(4, 4), aulColors[0]);
  // The canvas has 16 x 8 = 128 pixels, or eight cells of 4 x 4. Half of them take each colour, 4
  // x 16 = 64 pixels.
  for (ULONG ul : aulColors) EXPECT_EQ(CountColor(ul, &boxCanvas), 64);
}

TEST_F(BrowseItem, DescriptionIsTheResourceAStandInStandsFor) {
  // The stock resolves the file's default once; what that gives may still
  // stand for another, and the row describes the last one.
  Ptr<CResource> presLast = NewStandIn("last", nullptr);
  Ptr<CResource> presMiddle = NewStandIn("middle", presLast.Get());
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  // Nothing is written to disk under this name. The file object in memory carries it, and the row
  // added below reaches its resources through the same name.
  prf->SetFileName("Data/standin.rsc");
  prf->AddResource(NewStandIn("first", presMiddle.Get()), -1);
  ASSERT_NE(prf->GetDefaultResource(), nullptr);
  CResourceBrowserControl *prbc = NewBrowser("Data/");
  CResourceBrowseItem *prbi = prbc->AddFileItem("Data/standin.rsc");
  CString strFile, strExtra;
  prbi->GetDescription(strFile, strExtra);
  EXPECT_STREQ(strFile.Text(), "last");
  memDeleteObject(prf);
}
