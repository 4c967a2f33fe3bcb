#include "gui/dialogs/resources/resource_file_browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/virtual_paths.h"
#include "gui/augments/state/dialog_augment.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/dialogs/resources/custom_trees.h"
#include "os/os_events.h"
#include "platform/gfx/gfx_api.h"
#include "platform/window/window.h"
#include "tests/gui/dialogs/dialog_run_fixture.h"

namespace {
CGuiNode *FindHost(CGuiNode *pgn) {
  if (guiGetDialogAugment(pgn) != nullptr) return pgn;
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgn, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    CGuiNode *pgnHost = FindHost(apgn[i]);
    if (pgnHost != nullptr) return pgnHost;
  }
  return nullptr;
}

constexpr ULONG BROWSER_FACE = 0xFFD4D0C8;
constexpr ULONG BROWSER_LIGHT = 0xFFFFFFFF;
constexpr ULONG BROWSER_SHADOW = 0xFF808080;
constexpr ULONG BROWSER_DARK = 0xFF404040;
constexpr ULONG BROWSER_LIST = 0xFFFFFFFF;

// What the composed frame showed around the host's client box.
struct FrameSeen {
  bool fs_bSeen = false;
  Box2l fs_boxClient = {0, 0, 0, 0};  // in the main window's frame
  std::vector<ULONG> fs_aulPixels;
  SLONG fs_slWidth = 0;
  ULONG At(SLONG x, SLONG y) const { return fs_aulPixels[size_t(y) * size_t(fs_slWidth) + size_t(x)]; }
};

// The browser dialog over a windowed root on the software back end, its
// frame read from inside its modal run, as a user sees it while it waits.
class FileBrowserDlgPicture : public DialogRun {
protected:
  void SetUp(void) override {
    gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
    DialogRun::SetUp();
    fbp_strOldRoot = filGetRootDirectory().Text();
    filSetRootDirectory(af_tt.Root().c_str());
    guiReleaseCustomTrees();
    af_tt.WriteFile("Data/Wall.tex", "w");
  }
  void TearDown(void) override {
    guiRemoveIdleCallback(&LookThenEscape, &fbp_fs);
    guiReleaseCustomTrees();
    filSetRootDirectory(fbp_strOldRoot.c_str());
    DialogRun::TearDown();
    gfxShutdown();
  }
  // The first idle pass of the run comes after the host's first paint.
  static void LookThenEscape(void *pvSeen) {
    FrameSeen &fs = *static_cast<FrameSeen *>(pvSeen);
    if (fs.fs_bSeen || osEventPending()) return;
    CGuiNode *pgnHost = FindHost(guiGetRootNode());
    const COSWindow *pwnd = wndGetMainWindow();
    if (pgnHost == nullptr || pwnd->wnd_aulComposed.Count() == 0) return;
    fs.fs_bSeen = true;
    guiGetNodeTranslatedClientBox(fs.fs_boxClient, pgnHost);
    fs.fs_slWidth = pwnd->wnd_slComposedWidth;
    fs.fs_aulPixels.assign(&pwnd->wnd_aulComposed[0], &pwnd->wnd_aulComposed[0] + pwnd->wnd_aulComposed.Count());
    QueueKey(SC_ESCAPE);
  }

  std::string fbp_strOldRoot;
  FrameSeen fbp_fs;
};
}  // namespace

TEST_F(FileBrowserDlgPicture, TheButtonsSitBottomRightUnderTheList) {
  guiAddIdleCallback(&LookThenEscape, &fbp_fs);
  CStaticStackArray<CResourcePath> arp;
  const ResourceFilter rf("Resources", "*.tex", "");
  EXPECT_FALSE(guiBrowseForResourceFile("Pick", IDENT::FromText("Pictured browser"), FBM_OPEN, "Data/", rf, arp, TRUE,
                                        TRUE, FALSE, 470.0f, 400.0f));
  ASSERT_TRUE(fbp_fs.fs_bSeen);
  const FrameSeen &fs = fbp_fs;
  const Box2l &box = fs.fs_boxClient;
  ASSERT_GT(box.x1 - box.x0, 200);
  ASSERT_GT(box.y1 - box.y0, 200);
  const SLONG xLeft = box.x1 - 80, xRight = box.x1 - 3;  // a button's first and last column
  const SLONG xMid = (xLeft + xRight) / 2;
  const PIX aRows[2][2] = {{43, 23}, {21, 1}};  // above the bottom: the accept row, then the cancel row
  for (const auto &aRow : aRows) {
    SCOPED_TRACE(aRow[0]);
    const SLONG yTop = box.y1 - aRow[0], yBottom = box.y1 - aRow[1] - 1;
    const SLONG yMid = (yTop + yBottom) / 2;
    // Raised, 78 columns wide: light on its left and top, dark with the
    // shadow inside it on its right and bottom.
    EXPECT_EQ(fs.At(xLeft, yMid + 3), BROWSER_LIGHT);
    EXPECT_EQ(fs.At(xLeft - 1, yMid + 3), BROWSER_FACE);
    EXPECT_EQ(fs.At(xRight, yMid + 3), BROWSER_DARK);
    EXPECT_EQ(fs.At(xRight - 1, yMid + 3), BROWSER_SHADOW);
    EXPECT_EQ(xRight - xLeft + 1, 78);
    EXPECT_EQ(fs.At(xMid, yTop), BROWSER_LIGHT);
    EXPECT_EQ(fs.At(xMid, yBottom), BROWSER_DARK);
    EXPECT_EQ(fs.At(xMid, yBottom - 1), BROWSER_SHADOW);
    EXPECT_EQ(fs.At(xMid, yTop + 2), BROWSER_FACE);
    // The two columns right of it show the dialog's face.
    EXPECT_EQ(fs.At(box.x1 - 2, yMid + 3), BROWSER_FACE);
    EXPECT_EQ(fs.At(box.x1 - 1, yMid + 3), BROWSER_FACE);
  }
  // The list's background from the client's left to its right and from near
  // its top down to right above the buttons; the dialog's face below it.
  const SLONG xCentre = (box.x0 + box.x1) / 2;
  for (const Vector2l &v : {Vector2l(box.x0 + 10, box.y1 - 60), Vector2l(xCentre, box.y1 - 60),
                            Vector2l(box.x1 - 10, box.y1 - 60), Vector2l(box.x0 + 10, box.y1 - 47),
                            Vector2l(xCentre, (box.y0 + box.y1) / 2)}) {
    EXPECT_EQ(fs.At(v.x, v.y), BROWSER_LIST) << v.x - box.x0 << "," << v.y - box.y0;
  }
  EXPECT_EQ(fs.At(xCentre, box.y1 - 44), BROWSER_FACE);
  EXPECT_NE(BROWSER_LIST, BROWSER_FACE);
}
