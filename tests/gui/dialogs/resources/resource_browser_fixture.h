#pragma once
// What the resource browser suites share: the started GUI with the root
// folder in the test's own tree, browsers made by control type under the
// root, no custom trees and default browser preferences at the start and
// the end of a test, and no group file left mounted.

#include <string>
#include <vector>

#include "core/files/zip_archives.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/input/drag_drop.h"
#include "gui/dialogs/resources/custom_trees.h"
#include "gui/dialogs/resources/resource_browse_items.h"
#include "gui/dialogs/resources/resource_browser_control.h"
#include "gui/dialogs/resources/resource_browser_preferences.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/dialogs/resources/thumbnail_fixture.h"

class ResourceBrowserFixture : public ThumbnailFixture {
protected:
  void SetUp(void) override {
    ThumbnailFixture::SetUp();
    guiReleaseCustomTrees();
    ResetPreferences();
  }
  void TearDown(void) override {
    if (guiIsDragging()) guiCancelDataDrag();
    filUnmountArchives();
    guiReleaseCustomTrees();
    ResetPreferences();
    ThumbnailFixture::TearDown();
  }
  static void ResetPreferences(void) {
    CResourceBrowserPreferences *prbp = guiGetResourceBrowserPreferences();
    if (prbp != nullptr) prbp->SetDefaults();
  }
  static CResourceBrowserPreferences &Preferences(void) { return *guiGetResourceBrowserPreferences(); }
  // A browser of the control type under the root, laid out.
  CResourceBrowserControl *NewBrowser(const char *strType = "Control.ResourceBrowseList",
                                      const Box2l &box = {0, 0, 400, 300}) {
    CResourceBrowserControl *prbc = dynamic_cast<CResourceBrowserControl *>(
        guiCreateControl(af_pgnRoot, IDENT::FromText(strType), box, IDENT()));
    EXPECT_NE(prbc, nullptr);
    Idle();
    return prbc;
  }
  // The rows' paths in display order, refilled when needed.
  static std::vector<std::string> Rows(CResourceBrowserControl *prbc) {
    prbc->Refill();
    CStaticStackArray<CString> astr;
    prbc->GetAllPaths(astr);
    std::vector<std::string> astrOut;
    for (INDEX i = 0; i < astr.Count(); i++) astrOut.push_back(astr[i].Text());
    return astrOut;
  }
  // A layout pass and a paint of the browser on the canvas.
  void Paint(CResourceBrowserControl *prbc) {
    if (cf_pdp == nullptr) OpenCanvas(400, 300);
    Idle();
    prbc->PaintContent(cf_pdp);
  }
  static std::string FocusedPath(CResourceBrowserControl *prbc) {
    CListControlItem *plci = prbc->GetFocusedItem();
    return plci != nullptr ? static_cast<CResourceBrowseItem *>(plci)->rbi_strPath.Text() : std::string("-");
  }
  // The root point at the middle of the row.
  static Vector2l RowPoint(CResourceBrowserControl *prbc, INDEX iRow) {
    const Box2l &box = prbc->lc_aplciItems[iRow]->lci_boxBox;
    return guiClientToRoot(prbc, {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2});
  }
  static std::vector<std::string> Locations(const CStaticStackArray<CUserVirtualDir> &auvd) {
    std::vector<std::string> astr;
    for (INDEX i = 0; i < auvd.Count(); i++) astr.push_back(auvd[i].uvd_strVirtualDir.Text());
    return astr;
  }
};
