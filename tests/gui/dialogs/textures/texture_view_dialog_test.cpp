/*
 * Opens the texture view dialog on two small textures in the test's root folder and checks its
 * layout modes, the sync and tiling switches, the reuse of its window and the dropping of files.
 * Each test opens the dialog through a gui call, finds it again by its identifier, then reads its
 * fields and display controls. Clicked check boxes and a changed byte count are checked after an
 * idle pass, while mode changes, centres and drops are checked straight after the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/virtual_paths.h"
#include "core/meta/types/create_by_type.h"
#include "engine/render/texture_obtain.h"
#include "gui/controls/basic/check_box_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/lists/drop_down_control.h"
#include "gui/core/input/drag_drop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/meta_functions.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/augments/commands/meta_container.h"
#include "gui/dialogs/textures/texture_view_dialog.h"
#include "platform/textures/tga_file_type.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/tga_writer.h"

namespace {
// Two textures in the test's own root folder, a text file beside them.
class TextureView : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    // Copied into a std::string because the next call replaces the root and TearDown needs the old
    // one.
    tv_strOldRoot = filGetRootDirectory().Text();
    filSetRootDirectory(af_tt.Root().c_str());
    // The loader and both files must be in place before the textures are obtained, by names
    // relative to the root set above.
    texRegisterTGALoader();
    for (const char *strName : {"Wall.tga", "Sky.tga"}) {
      // The 16 equal pixels fill a 4 x 4 image, so the vector's size has to change together with
      // the width and height.
      af_tt.WriteFile(strName, tgaEncode(std::vector<uint32_t>(16, 0xFF336699u), 4, 4, 32, TGA_TOP_LEFT, false));
    }
    af_tt.WriteFile("Notes.txt", "no picture");
    tv_ptexWall = texObtainTexture("Wall.tga", "");
    tv_ptexSky = texObtainTexture("Sky.tga", "");
  }
  void TearDown(void) override {
    CTextureViewDlg *ptvd = View();
    // Null when a test stopped before opening a window. The dialog goes first, while its textures
    // are still held and the test root is still set; its destruction is deferred, so the pass
    // below has to run before the fixture ends.
    if (ptvd != nullptr) ptvd->DestroyHost();
    guiRunDeferredDestruction();
    tv_ptexWall.Reset();
    tv_ptexSky.Reset();
    filSetRootDirectory(tv_strOldRoot.c_str());
    ControlFixture::TearDown();
  }
  static CTextureViewDlg *View(void) {
    // The cast yields null when no such dialog is open, so callers check the result before using
    // it.
    return dynamic_cast<CTextureViewDlg *>(guiFindDialog(Id("Texture view dialog"), 0));
  }
  static INDEX CountViews(void) {
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(guiGetRootNode(), apgn);
    INDEX ct = 0;
    for (INDEX i = 0; i < apgn.Count(); i++) {
      // A terminated node can still be listed as a child, so it is left out. Only direct children
      // of the root are looked at.
      ct += !guiIsNodeTerminated(apgn[i]) && guiGetNodeIdentifier(apgn[i]) == Id("Texture view dialog");
    }
    return ct;
  }
  // A display's box relative to the host's client area.
  static Box2l DisplayBox(CTextureViewDlg *ptvd, INDEX i) {
    Box2l box;
    guiGetNodeAbsoluteBox(box, ptvd->GetDisplay(i));
    return box;
  }
  // The check box of the caption below the node.
  static CBaseControl *CheckBox(CGuiNode *pgn, const char *strCaption) {
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(pgn, apgn);
    for (INDEX i = 0; i < apgn.Count(); i++) {
      CBaseControl *pbc = guiAsControl(apgn[i]);
      // The type test stands first so that the caption is asked of check boxes only. Captions are
      // compared whole, with the ampersand of the accelerator.
      if (guiIsObjectOfType(pbc, mdGetType<CCheckBoxControl>()) && pbc->GetCaption() == strCaption) return pbc;
      // Searches depth first, so the first match in child order wins; null means the whole subtree
      // has none.
      CBaseControl *pbcInside = CheckBox(apgn[i], strCaption);
      if (pbcInside != nullptr) return pbcInside;
    }
    return nullptr;
  }
  static Vector2f Centre(CTextureViewDlg *ptvd, INDEX i) {
    FLOAT fU = 0, fV = 0, fZoom = 0;
    // The call hands out the zoom as well, which is dropped here.
    guiGetTextureDisplayView(ptvd->GetDisplay(i), fU, fV, fZoom);
    return {fU, fV};
  }

  std::string tv_strOldRoot;
  Ptr<CTexture> tv_ptexWall;
  Ptr<CTexture> tv_ptexSky;
};
}  // namespace

TEST_F(TextureView, ModesLayEachViewOutAsASquareBelowItsLabel) {
  guiViewTexture(tv_ptexWall.Get());
  CTextureViewDlg *ptvd = View();
  ASSERT_NE(ptvd, nullptr);
  // Scroll bars come and go while the views of the old size still show:
  // sized and laid out until the size holds.
  for (INDEX i = 0; i < 3; i++) {
    ptvd->SetHostClientSize(300, 200);
    // The box itself is ignored; the call is made for what reading a box does to the layout.
    DisplayBox(ptvd, 0);
    ptvd->LayoutViews();
    DisplayBox(ptvd, 0);
  }
  const Vector2l vClient = ptvd->GetHostClientSize();
  // Every box below is worked out from 300 x 200, so the test stops here if the size did not hold.
  ASSERT_EQ(vClient, Vector2l(300, 200));
  // Mode 0: 3 x 2 cells of 100 x 100, squares of 2 * ((min(100 - 17, 100) - 8) / 2).
  for (INDEX i = 0; i < GUI_TEXTURE_VIEWS; i++) {
    const Box2l box = DisplayBox(ptvd, i);
    EXPECT_EQ(box.x1 - box.x0, 74) << i;
    EXPECT_EQ(box.y1 - box.y0, 74) << i;
  }
  // View 4 is column 1, row 1, with its cell starting at (100, 100). Half of 74 on each side of
  // the middle, 150, gives 113 to 187; 100 + 17 for the label + 4 of margin gives 121, and 74 more
  // gives 195.
  EXPECT_EQ(DisplayBox(ptvd, 4), Box2l(113, 121, 187, 195));
  EXPECT_EQ(guiGetTextureDisplayChannel(ptvd->GetDisplay(2)), TC_A);
  // The drop-down chooses mode 3: one view of RGBA, the others hidden.
  CBaseControl *pbcMode = ptvd->FindControl(Id("Mode drop down in texture view dialog"), GFC_RECURSIVE);
  ASSERT_NE(pbcMode, nullptr);
  guiSetDropDownSelection(pbcMode, Id("Member: 3"), TRUE);
  EXPECT_EQ(ptvd->tvd_iMode, 3);
  // The same rule with one cell of 300 x 200: min(183, 300) - 8 = 175, halved to 87 and doubled to
  // 174. Around 150 that is 63 to 237, and from 17 + 4 = 21 down to 195.
  EXPECT_EQ(DisplayBox(ptvd, 0), Box2l(63, 21, 237, 195));
  // A hidden view keeps its display control, which shrinks to no width and shows no channel.
  const Box2l boxHidden = DisplayBox(ptvd, 1);
  EXPECT_EQ(boxHidden.x1 - boxHidden.x0, 0);
  EXPECT_EQ(guiGetTextureDisplayChannel(ptvd->GetDisplay(0)), TC_RGBA);
  EXPECT_EQ(guiGetTextureDisplayChannel(ptvd->GetDisplay(1)), TC_NONE);
}

TEST_F(TextureView, SyncPansEveryDisplayAndTilingReachesEvenHiddenOnes) {
  guiViewTexture(tv_ptexWall.Get());
  CTextureViewDlg *ptvd = View();
  ASSERT_NE(ptvd, nullptr);
  // Moving any one display is enough; number 2 shows that the first is not special.
  guiSetTextureDisplayCentre(ptvd->GetDisplay(2), 0.25f, 0.75f);
  for (INDEX i = 0; i < GUI_TEXTURE_VIEWS; i++) EXPECT_EQ(Centre(ptvd, i), Vector2f(0.25f, 0.75f)) << i;

  // The check boxes, clicked, switch both off on the next idle pass.
  for (const char *strCaption : {"&Sync", "&Tiling"}) {
    CBaseControl *pbc = CheckBox(ptvd->GetHostNode(), strCaption);
    ASSERT_NE(pbc, nullptr) << strCaption;
    guiExecuteControl(pbc);
  }
  Idle();
  EXPECT_FALSE(ptvd->tvd_wvSync.wv_bValue);
  EXPECT_FALSE(ptvd->tvd_wvTiling.wv_bValue);
  guiSetDropDownSelection(ptvd->FindControl(Id("Mode drop down in texture view dialog"), GFC_RECURSIVE),
                          Id("Member: 3"), TRUE);
  guiSetTextureDisplayCentre(ptvd->GetDisplay(0), 0.125f, 0.5f);
  EXPECT_EQ(Centre(ptvd, 0), Vector2f(0.125f, 0.5f));
  // These stood at (0.25, 0.75) before, so they have been centred again since, and the move of
  // display 0 did not reach them.
  for (INDEX i = 1; i < GUI_TEXTURE_VIEWS; i++) EXPECT_EQ(Centre(ptvd, i), Vector2f(0.5f, 0.5f)) << i;
  for (INDEX i = 0; i < GUI_TEXTURE_VIEWS; i++) {
    EXPECT_FALSE(static_cast<CTextureDisplayControl *>(ptvd->GetDisplay(i))->tdc_bTiling) << i;
  }
}

TEST_F(TextureView, ViewOnASecondTextureReusesTheWindow) {
  // "View" as the start-up registered it on textures.
  CStaticStackArray<CRegisteredMetaFunction *> aprmf;
  guiGetRegisteredMetaFunctions(aprmf, tv_ptexWall->mdGetDataType());
  GuiMetaFunctionAction pfView = nullptr;
  for (INDEX i = 0; i < aprmf.Count(); i++) {
    // The loop runs on after a match, so the last function with this caption counts; without one
    // the pointer stays null.
    if (aprmf[i]->rmf_strCaption == "View") pfView = aprmf[i]->rmf_pfAction;
  }
  ASSERT_NE(pfView, nullptr);
  const CMetaPointer mpNone;
  pfView(CMetaPointer(tv_ptexWall->mdGetDataType(), tv_ptexWall.Get()), mpNone);
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(View()->tvd_ptoTexture.Get(), tv_ptexWall.Get());
  pfView(CMetaPointer(tv_ptexSky->mdGetDataType(), tv_ptexSky.Get()), mpNone);
  EXPECT_EQ(CountViews(), 1);
  EXPECT_EQ(View()->tvd_ptoTexture.Get(), tv_ptexSky.Get());
  CBaseControl *pbcPath = View()->FindControl(Id("Path label in texture view dialog"), GFC_RECURSIVE);
  ASSERT_NE(pbcPath, nullptr);
  EXPECT_STREQ(pbcPath->GetCaption().Text(), "Sky.tga");
  // A reload elsewhere is noticed on the next idle pass.
  tv_ptexSky->rs_sqLoadedBytes += 64;
  Idle();
  EXPECT_EQ(View()->tvd_uqLoadedBytes, UQUAD(tv_ptexSky->rs_sqLoadedBytes));
}

TEST_F(TextureView, OnlyOneDroppedTextureFileIsTaken) {
  guiViewTexture(tv_ptexWall.Get());
  CTextureViewDlg *ptvd = View();
  ASSERT_NE(ptvd, nullptr);
  CMetaContainer *pmc = new (mdGetType<CMetaContainer>()) CMetaContainer;
  for (const char *strName : {"Sky.tga", "Wall.tga"}) {
    CString *pstr = static_cast<CString *>(mdCreateObject(mdGetType<CString>()).mp_pvObject);
    *pstr = strName;
    pmc->Add(CMetaPointer(mdGetType<CString>(), pstr));
  }
  // The drag data refers to this very container, so the edits to it below are seen without setting
  // it again.
  guiSetDragData(mdGetType<CMetaContainer>(), pmc);
  EXPECT_FALSE(ptvd->OnMouse(MET_DATA_DRAG_OVER, {5, 5}));
  // Dropped although the drag was refused: the drop has to check the number of files for itself.
  ptvd->OnDropData();
  EXPECT_EQ(ptvd->tvd_ptoTexture.Get(), tv_ptexWall.Get());
  // One file that is no texture: a warning, and the texture stays.
  mdDeleteObject(mdGetType<CString>(), pmc->mc_ampObjects[1].mp_pvObject);
  pmc->mc_ampObjects.RemoveAt(1);
  *static_cast<CString *>(pmc->mc_ampObjects[0].mp_pvObject) = "Notes.txt";
  // The drag is accepted on the number of files alone; whether the file is a texture shows only on
  // the drop.
  EXPECT_TRUE(ptvd->OnMouse(MET_DATA_DRAG_OVER, {5, 5}));
  {
    CConsoleCapture cc;
    // The result says that the drop was handled, not that a texture was shown.
    EXPECT_TRUE(ptvd->OnDropData());
    EXPECT_EQ(cc.Lines().size(), 1u);
  }
  EXPECT_EQ(ptvd->tvd_ptoTexture.Get(), tv_ptexWall.Get());
  // One texture file is shown.
  *static_cast<CString *>(pmc->mc_ampObjects[0].mp_pvObject) = "Sky.tga";
  EXPECT_TRUE(ptvd->OnDropData());
  EXPECT_EQ(ptvd->tvd_ptoTexture.Get(), tv_ptexSky.Get());
  // Cleared before the container is deleted, so that the drag data does not point at a freed
  // object.
  guiSetDragData(nullptr, nullptr);
  mdDeleteObject(mdGetType<CMetaContainer>(), pmc);
}
