/*
 * Drives the modal resource file dialog from inside its own run and checks what it returns. The
 * dialog call blocks, so the fixture registers RunScript as an idle callback, which finds the
 * controls by identifier, selects rows, types a name and presses a button. BrowserScript carries
 * the inputs in and the observations out, and needs a fresh value before each run because its step
 * only moves forward. The chosen paths arrive in fbd_arp, which Results turns into string pairs
 * for comparison.
 */
#include "gui/dialogs/resources/resource_file_browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/virtual_paths.h"
#include "core/resources/resource.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/text/edit_control.h"
#include "gui/core/gui_loop.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/resources/custom_trees.h"
#include "gui/dialogs/resources/resource_browse_items.h"
#include "gui/dialogs/resources/resource_browser_control.h"
#include "os/os_events.h"
#include "tests/gui/dialogs/dialog_run_fixture.h"

namespace {
// A file and the name inside it: "Pack.scm|Door" gives {"Data/Pack.scm", "Door"}. The second part
// is empty when the whole file was chosen.
typedef std::pair<std::string, std::string> Pair;

// What the test does inside the dialog's modal run, one step per idle pass
// once the queued input is gone: select rows and type a name, press the
// accept button; when the dialog is still there, note where its browser
// stands and cancel.
struct BrowserScript {
  std::vector<std::string> bs_astrSelect;
  std::string bs_strTyped;
  // Press cancel in the first step, before any row is selected or name typed; bs_bStayed then
  // remains false.
  bool bs_bCancelFirst = false;
  // 0 until a button is pressed, 1 afterwards, 2 once the state is noted. Nothing sets it back.
  INDEX bs_iStep = 0;
  bool bs_bStayed = false;
  std::string bs_strPathAfter;
  std::string bs_strFilterAfter;
};

// Searches from the root node, because the dialog exists only while the blocking call runs and the
// tests hold no pointer to it.
CBaseControl *Find(const char *strIdent) {
  return guiAsControl(guiFindChild(guiGetRootNode(), IDENT::FromText(strIdent), GFC_RECURSIVE));
}

void RunScript(void *pvScript) {
  BrowserScript &bs = *static_cast<BrowserScript *>(pvScript);
  if (osEventPending()) return;
  CResourceBrowserControl *prbc = dynamic_cast<CResourceBrowserControl *>(Find("@@ Resource browser control @@"));
  CBaseControl *pbcName = Find("@@ File browser file selection text control @@");
  // An idle pass may find no dialog. The step is left as it is, so the next pass tries again.
  if (prbc == nullptr || pbcName == nullptr) return;
  if (bs.bs_iStep == 0) {
    // Advanced before the press, so that a call of this script from within the press would not
    // repeat the step.
    bs.bs_iStep = 1;
    if (bs.bs_bCancelFirst) {
      guiExecuteControl(Find("@@ File browser cancel button @@"));
      return;
    }
    // Makes sure the rows are there to search: a path that matches no row is skipped without an
    // error.
    prbc->Refill();
    // As a selection made while several rows could be selected.
    if (bs.bs_astrSelect.size() > 1) prbc->SetMultiSelection(TRUE);
    for (const std::string &str : bs.bs_astrSelect) {
      for (INDEX i = 0; i < prbc->lc_aplciItems.Count(); i++) {
        if (static_cast<CResourceBrowseItem *>(prbc->lc_aplciItems[i])->rbi_strPath == str.c_str()) {
          prbc->SelectItem(i);
        }
      }
    }
    // Set after the selection, and even when empty, so the accept button finds exactly this text
    // whatever selecting the rows did to it.
    guiSetEditText(pbcName, bs.bs_strTyped.c_str());
    guiExecuteControl(Find("@@ File browser open button @@"));
    return;
  }
  // Reached only if the dialog is still open on a later pass, which means that the accept button
  // was refused or only moved or filtered the browser.
  if (bs.bs_iStep == 1) {
    bs.bs_iStep = 2;
    bs.bs_bStayed = true;
    bs.bs_strPathAfter = prbc->rbc_strPath.Text();
    bs.bs_strFilterAfter = prbc->rbc_strCustomExtMask.Text();
    // Ends the modal run; without it the blocking call would not return.
    guiExecuteControl(Find("@@ File browser cancel button @@"));
  }
}

class FileBrowserDlg : public DialogRun {
protected:
  void SetUp(void) override {
    DialogRun::SetUp();
    // The root directory is global, so the old one is kept as an own copy for TearDown to put
    // back.
    fbd_strOldRoot = filGetRootDirectory().Text();
    filSetRootDirectory(af_tt.Root().c_str());
    guiReleaseCustomTrees();
    af_tt.WriteFile("Data/Wall.tex", "w");
    af_tt.WriteFile("Data/Floor.tex", "f");
    af_tt.WriteFile("Data/Pack.scm", "p");
    af_tt.MakeFolder("Data.v2");
  }
  void TearDown(void) override {
    // The callback points into this fixture and must go before the fixture does. A test that
    // registers it directly relies on this removal.
    guiRemoveIdleCallback(&RunScript, &fbd_bs);
    guiReleaseCustomTrees();
    filSetRootDirectory(fbd_strOldRoot.c_str());
    DialogRun::TearDown();
  }
  // Runs the dialog at the folder with the script; TRUE when it accepted.
  BOOL Browse(SLONG slMode, const char *strStart, BOOL bDirectoriesOnly = FALSE) {
    // Removed before it is added, so the script is registered once even if a test has added it
    // already.
    guiRemoveIdleCallback(&RunScript, &fbd_bs);
    guiAddIdleCallback(&RunScript, &fbd_bs);
    // Emptied so that Results() speaks of this run alone.
    fbd_arp.Clear();
    const ResourceFilter rf("Resources", "*.tex;*.scm", "");
    const BOOL bAccepted = guiBrowseForResourceFile("Pick", IDENT::FromText("Test browser"), slMode, strStart, rf,
                                                    fbd_arp, TRUE, TRUE, bDirectoriesOnly, 470.0f, 400.0f);
    guiRemoveIdleCallback(&RunScript, &fbd_bs);
    return bAccepted;
  }
  std::vector<Pair> Results(void) const {
    std::vector<Pair> ap;
    for (INDEX i = 0; i < fbd_arp.Count(); i++) {
      ap.emplace_back(fbd_arp[i].rp_strFileName.Text(), fbd_arp[i].rp_strName.Text());
    }
    return ap;
  }

  std::string fbd_strOldRoot;
  BrowserScript fbd_bs;
  CStaticStackArray<CResourcePath> fbd_arp;
};
}  // namespace

TEST_F(FileBrowserDlg, TheTypedNameDecides) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  // Kept in a std::string because the cases store its c_str(), which must stay valid until the
  // loop ends.
  const std::string strTree = pct->GetPath().Text();
  // A typed absolute path is native; inside the root it is the root's.
  const std::string strNative = af_tt.Path("Data/Floor.tex");
  struct Case {
    SLONG slMode;
    const char *strStart;
    std::vector<std::string> astrSelect;
    const char *strTyped;
    std::vector<Pair> apExpected;  // empty: the dialog stays
    const char *strPathAfter;      // where it stays
    const char *strFilterAfter;
  };
  // clang-format off
  const Case acase[] = {
    {FBM_OPEN,     "Data/",    {}, "*.tex;*.scm",   {},                                 "Data/",    "*.tex;*.scm"},
    {FBM_SAVE,     "Data/",    {}, "NewWall",       {{"Data/NewWall.tex", ""}},         "",         ""},
    // A folder with a dot in its name does not stop the extension.
    {FBM_SAVE,     "Data.v2/", {}, "NewWall",       {{"Data.v2/NewWall.tex", ""}},      "",         ""},
    {FBM_SAVE,     "Data/",    {}, "New:Wall",      {},                                 "Data/",    ""},
    {FBM_SAVE,     strTree.c_str(), {}, "Plain",    {},                                 strTree.c_str(), ""},
    {FBM_OPENMANY, "Data/",    {"Data/Floor.tex", "Data/Wall.tex"}, "",
                                  {{"Data/Floor.tex", ""}, {"Data/Wall.tex", ""}},          "",         ""},
    {FBM_SAVE,     "Data/",    {"Data/Floor.tex", "Data/Wall.tex"}, "Wall.tex", {},    "Data/",    ""},
    {FBM_OPEN,     "Data/",    {}, "Wall",          {{"Data/Wall.tex", ""}},            "",         ""},
    {FBM_OPEN,     "Data/",    {}, "Pack.scm|Door", {{"Data/Pack.scm", "Door"}},        "",         ""},
    {FBM_OPEN,     "Data/",    {}, "Data.v2/",      {},                                 "Data.v2/", ""},
    {FBM_OPEN,     "Data.v2/", {}, strNative.c_str(), {{"Data/Floor.tex", ""}},         "",         ""},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << c.slMode << " " << c.strStart << " " << c.strTyped);
    // After a refused case the step stands at 2, where the script does nothing, and the next
    // dialog would wait for ever.
    fbd_bs = BrowserScript();
    fbd_bs.bs_astrSelect = c.astrSelect;
    fbd_bs.bs_strTyped = c.strTyped;
    const BOOL bAccepted = Browse(c.slMode, c.strStart);
    // Accepting and having results go together. "NewWall" saved in "Data/" becomes
    // "Data/NewWall.tex", with the extension of the filter's first mask, while a typed
    // "*.tex;*.scm" becomes the browser's filter and leaves the dialog open.
    EXPECT_EQ(bAccepted, !c.apExpected.empty());
    EXPECT_EQ(Results(), c.apExpected);
    EXPECT_EQ(fbd_bs.bs_bStayed, c.apExpected.empty());
    if (!fbd_bs.bs_bStayed) continue;
    EXPECT_EQ(fbd_bs.bs_strPathAfter, c.strPathAfter);
    EXPECT_EQ(fbd_bs.bs_strFilterAfter, c.strFilterAfter);
  }
}

TEST_F(FileBrowserDlg, PickingAFolderReturnsItsVirtualPath) {
  fbd_bs.bs_strTyped = "/tmp/some folder";
  EXPECT_TRUE(Browse(FBM_PICKFOLDER, "Data/", TRUE));
  // The typed native path gains the "$" of an absolute virtual path and a closing slash that marks
  // it as a folder. The test does not create that folder.
  EXPECT_EQ(Results(), std::vector<Pair>({{"$/tmp/some folder/", ""}}));
  EXPECT_EQ(dr_ds.ds_strCaption, "Pick");
  ASSERT_EQ(dr_ds.OfClass("CButtonControl").size(), 2u);
  EXPECT_EQ(dr_ds.OfClass("CButtonControl")[0].sc_strText, "Select");
}

TEST_F(FileBrowserDlg, CancelAppendsNothingAndKeepsTheBrowserState) {
  fbd_bs.bs_bCancelFirst = true;
  // Put in beforehand to show that cancelling neither adds to nor empties the caller's array.
  // Browse would clear it, so the dialog is called directly here.
  fbd_arp.Push() = CResourcePath("Kept.tex", "");
  guiAddIdleCallback(&RunScript, &fbd_bs);
  const ResourceFilter rf("Textures", "*.tex", "");
  EXPECT_FALSE(guiBrowseForResourceFile("Pick", IDENT::FromText("Cancelled browser"), FBM_OPEN, "Data.v2/", rf,
                                        fbd_arp, TRUE, TRUE, FALSE, 470.0f, 400.0f));
  EXPECT_EQ(Results(), std::vector<Pair>({{"Kept.tex", ""}}));
  // The browser remembers its folder under the identifier given to the dialog, even though the run
  // was cancelled.
  CResourceBrowserInstanceData *prbid = guiFindBrowserInstanceData(IDENT::FromText("Cancelled browser"));
  ASSERT_NE(prbid, nullptr);
  EXPECT_STREQ(prbid->rbid_epExtendedPath.ep_strVirtualDir.Text(), "Data.v2/");
}

TEST_F(FileBrowserDlg, TheButtonsKeepToTheBottomRightAndTheListFillsTheRest) {
  fbd_bs.bs_bCancelFirst = true;
  EXPECT_FALSE(Browse(FBM_OPEN, "Data/"));
  const Vector2l vClient = dr_ds.ds_vClient;
  const std::vector<SeenControl> ascButtons = dr_ds.OfClass("CButtonControl");
  ASSERT_EQ(ascButtons.size(), 2u);
  // Each pair is the distance of a button's top and bottom from the client's bottom: both are 20
  // pixels high, with 2 pixels between them.
  const PIX aRows[2][2] = {{43, 23}, {21, 1}};  // above the bottom: the accept row, then the cancel row
  for (size_t i = 0; i < 2; i++) {
    SCOPED_TRACE(ascButtons[i].sc_strText);
    const Box2l &box = ascButtons[i].sc_box;
    EXPECT_EQ(box.x1 - box.x0, 78);
    // With a width of 78 and 2 pixels left free, a button starts 80 pixels from the client's right
    // edge.
    EXPECT_EQ(box.x1, vClient.x - 2);
    EXPECT_EQ(box.y0, vClient.y - aRows[i][0]);
    EXPECT_EQ(box.y1, vClient.y - aRows[i][1]);
  }
  EXPECT_EQ(ascButtons[0].sc_strText, "Open");
  EXPECT_EQ(ascButtons[1].sc_strText, "Cancel");
  bool bListSeen = false;
  for (const SeenControl &sc : dr_ds.ds_ascControls) {
    if (sc.sc_strClass != "CResourceBrowserControl") continue;
    bListSeen = true;
    EXPECT_EQ(sc.sc_box.x0, 0);
    EXPECT_EQ(sc.sc_box.x1, vClient.x);
    // The list ends 1 pixel above the accept button, whose top is 43 above the bottom.
    EXPECT_EQ(sc.sc_box.y1, vClient.y - 44);
  }
  // Without this the test would pass if the loop met no list at all.
  EXPECT_TRUE(bListSeen);
}

namespace {
class BrowserSmallFaultsSaveNames : public FileBrowserDlg {};
}  // namespace

// "." and ".." name folders: saving under them is refused like any name
// that is no file's.
TEST_F(BrowserSmallFaultsSaveNames, DotsAreNoFileNames) {
  for (const char *strTyped : {".", ".."}) {
    SCOPED_TRACE(strTyped);
    fbd_bs = BrowserScript();
    fbd_bs.bs_strTyped = strTyped;
    EXPECT_FALSE(Browse(FBM_SAVE, "Data/"));
    EXPECT_TRUE(Results().empty());
    EXPECT_TRUE(fbd_bs.bs_bStayed);
    // ".." does not move the browser up either, unlike a typed "Data.v2/" when opening, which does
    // change the folder.
    EXPECT_EQ(fbd_bs.bs_strPathAfter, "Data/");
  }
}
