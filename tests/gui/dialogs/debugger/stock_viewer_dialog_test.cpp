/*
 * Puts resource files into the stock, opens the stock viewer by its toggle command and reads back
 * the captions and file rows of its tabs. A recorded state adds a tab with the files loaded since,
 * and the last tab lists them all. The teardown closes the viewer before it frees unused stock,
 * because an open viewer holds references to what it lists.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/resources/stock_free.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/controls/lists/tab_item_control.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/debugger/stock_viewer_dialog.h"
#include "tests/gui/dialogs/debugger/debug_dialog_fixture.h"

namespace {
typedef std::vector<std::string> Texts;

// The stock finds the file without a further call, so tests may drop the returned pointer;
// TearDown() leaves the removal to resFreeUnusedStock().
CResourceFile *StockFile(const char *strName) {
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName(strName);
  return prf;
}

class StockViewer : public DebugDialogFixture {
protected:
  void TearDown(void) override {
    if (guiGetStockViewer() != nullptr) Toggle();
    // The files the test stocked, which the stock would keep for the next
    // test (or the next run of this one) to find loaded already.
    resFreeUnusedStock();
    DebugDialogFixture::TearDown();
  }
  static void Toggle(void) {
    guiExecuteCommand(IDENT::FromText("Command.OpenStockViewer"));
    guiProcessMessages();
  }
  // Searches depth first, the node itself included, and returns null if there is no tab control.
  static CTabControl *Tabs(CGuiNode *pgn) {
    if (guiIsObjectOfType(pgn, mdGetType<CTabControl>())) return static_cast<CTabControl *>(pgn);
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(pgn, apgn);
    for (INDEX i = 0; i < apgn.Count(); i++) {
      CTabControl *ptc = Tabs(apgn[i]);
      if (ptc != nullptr) return ptc;
    }
    return nullptr;
  }
  // Each tab's caption, then its file rows.
  static std::vector<Texts> TabRows(void) {
    std::vector<Texts> aastr;
    CTabControl *ptc = Tabs(guiGetStockViewer()->GetHostNode());
    // An empty result lets the size assertions of the tests fail instead of following a null
    // pointer.
    if (ptc == nullptr) return aastr;
    ITabControl *ptci = static_cast<ITabControl *>(guiGetObjectInterface(ptc));
    for (INDEX i = 0; i < ptc->tc_ctmMembers.Count(); i++) {
      IGuiNode *pgniPage = ptc->tc_ctmMembers[i]->ti_pgniPage;
      // Caption and rows come from two nodes: the tab item carries the caption, the page holds the
      // grid.
      CGuiNode *pgnItem = guiGetNode(ITabControl::GetTabItem(ptci, pgniPage));
      Texts astr = {ICaptionAugment::GetText(guiGetCaptionAugment(pgnItem)).Text()};
      for (const std::string &str : Rows(FindGrid(guiGetNode(pgniPage)), "Column.Name")) {
        // Indented rows lie below a file and are dropped, so each entry after the caption is a
        // file.
        if (str[0] != ' ') astr.push_back(str);
      }
      aastr.push_back(astr);
    }
    return aastr;
  }
  static BOOL Has(const Texts &astr, const char *str) { return std::find(astr.begin(), astr.end(), str) != astr.end(); }
};
}  // namespace

TEST_F(StockViewer, EachStateHasATabOfTheFilesLoadedSinceAndCompleteHasThemAll) {
  StockFile("Viewer/Before.txt");
  guiExecuteCommand(IDENT::FromText("Command.RecordStockState"));
  EXPECT_NE(LastLine().find("Stock state '1', recorded. Stock diff can be examined with StockViewer."),
            std::string::npos);
  StockFile("viewer/after.txt");
  // Differs from the file stocked before the state only in case and so does not count as loaded
  // since: "State 1" lists neither spelling, while "Complete" lists both.
  StockFile("VIEWER/BEFORE.TXT");
  Toggle();
  ASSERT_NE(guiGetStockViewer(), nullptr);
  const std::vector<Texts> aastr = TabRows();
  ASSERT_EQ(aastr.size(), 2u);
  EXPECT_EQ(aastr[0][0], "State 1");
  EXPECT_TRUE(Has(aastr[0], "viewer/after.txt"));
  EXPECT_FALSE(Has(aastr[0], "Viewer/Before.txt"));
  EXPECT_FALSE(Has(aastr[0], "VIEWER/BEFORE.TXT"));
  EXPECT_EQ(aastr[1][0], "Complete");
  for (const char *str : {"viewer/after.txt", "Viewer/Before.txt", "VIEWER/BEFORE.TXT"}) {
    EXPECT_TRUE(Has(aastr[1], str)) << str;
  }
}

TEST_F(StockViewer, WithoutStatesOnlyCompleteAndTheToggleClosesAnOpenViewer) {
  // Each recorded state would add a tab, so the single tab expected below depends on this 0.
  EXPECT_EQ(guiGetStockStateCount(), 0);
  Toggle();
  ASSERT_NE(guiGetStockViewer(), nullptr);
  const std::vector<Texts> aastr = TabRows();
  ASSERT_EQ(aastr.size(), 1u);
  EXPECT_EQ(aastr[0][0], "Complete");
  Toggle();
  EXPECT_EQ(guiGetStockViewer(), nullptr);
}

TEST_F(StockViewer, TheViewerHoldsWhatItListsOnlyWhileOpen) {
  CResourceFile *prf = StockFile("Viewer/Held.txt");
  CDummyResource *pres = new (mdGetType<CDummyResource>()) CDummyResource;
  prf->AddNamedResource(7, "Held", pres);
  // Read after the file has taken the resource, so that the file's own hold is part of the
  // starting count.
  const SLONG slBefore = pres->GetRefCount();
  Toggle();
  const std::vector<Texts> aastr = TabRows();
  EXPECT_GT(pres->GetRefCount(), slBefore);
  Toggle();
  // Has to run before the count is read, so that objects of the closed viewer still waiting for
  // destruction have let go of the resource.
  guiRunDeferredDestruction();
  EXPECT_EQ(pres->GetRefCount(), slBefore);
}
