/*
 * Checks two augments: one that paints a node's background in a colour or an image, and one that
 * makes a node's scroll offset follow its parent's. The background tests read the augment's
 * fields, the count of queued repaints and the pixels of a canvas. The offset tests move the
 * parent's offset and read the child's, after Idle has let the layout settle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/handles/handles.h"
#include "gui/augments/decorators/background_augment.h"
#include "gui/augments/layout/clone_offset_augment.h"
#include "gui/augments/layout/holder_augment.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/gfx/draw_port.h"
#include "platform/textures/tga_file_type.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"
#include "tests/support/tga_writer.h"

namespace {
class Background : public DecoratorFixture {
protected:
  // Paints the node's background into a port at the box of the canvas.
  void PaintAt(IBackgroundAugment *pba, const Box2l &box) {
    CDrawPort dp;
    // The sub-port limits painting to the box, so pixels outside it show whether the background
    // spills over.
    dp.InitSubPortFromBox(*df_pcv->cv_pdpDrawPort, box);
    IBackgroundAugment::PaintBackground(pba, &dp);
  }
};
class CloneOffset : public AugmentFixture {
protected:
  // A node at the box whose logical size is at least 1000 x 1000, so that
  // its offset can move on both axes.
  CTestPanel *Scrollable(const Box2l &box, CGuiNode *pgnParent = nullptr) {
    CTestPanel *ptp = NewPanel(box, pgnParent);
    guiAddHolderAugment(ptp);
    NewPanel({0, 0, 1000, 1000}, ptp);
    return ptp;
  }
  static Vector2l OffsetOf(CGuiNode *pgn) {
    Vector2l v;
    guiGetNodePhysicalOffset(v, pgn);
    return v;
  }
};
}  // namespace

TEST_F(Background, AColourAndAnImageReplaceEachOther) {
  CTestPanel *ptp = NewPanel({0, 0, 50, 50});
  IBackgroundAugment *pba = guiAddBackgroundAugment(ptp);
  ASSERT_NE(pba, nullptr);
  CBackgroundAugment *pbaImpl = static_cast<CBackgroundAugment *>(guiGetObjectImpl(pba));
  // Empties the repaint queue, so that the count after SetColor holds only what that call asked
  // for.
  Idle();
  IBackgroundAugment::SetColor(pba, Id("Color.Back_Normal"));
  EXPECT_EQ(guiGetLayoutQueueCount(GNF_QUEUED_INV), 1);
  Idle();
  // The same colour again asks for no repaint.
  IBackgroundAugment::SetColor(pba, Id("Color.Back_Normal"));
  EXPECT_EQ(guiGetLayoutQueueCount(GNF_QUEUED_INV), 0);
  IBackgroundAugment::SetImage(pba, Id("Icon.Some"));
  EXPECT_EQ(pbaImpl->ba_idColor, IDENT());
  EXPECT_EQ(pbaImpl->ba_idImage, Id("Icon.Some"));
  IBackgroundAugment::SetColor(pba, Id("Color.Back_Normal"));
  EXPECT_EQ(pbaImpl->ba_idImage, IDENT());
  EXPECT_EQ(pbaImpl->ba_idColor, Id("Color.Back_Normal"));
  CCodeGuardCounter cgc;
  // A second add on the same node gives null, not the augment that is already there.
  EXPECT_EQ(guiAddBackgroundAugment(ptp), nullptr);
  IBackgroundAugment::SetColor(nullptr, Id("Color.Back_Normal"));
  EXPECT_GE(cgc.Count(), 1);
}

TEST_F(Background, PaintingFillsStretchesOrLeavesThePort) {
  // The loader has to be registered before the icon's TGA file can be read.
  texRegisterTGALoader();
  af_tt.WriteFile("Blue.tga", tgaEncode(std::vector<uint32_t>(2 * 2, 0xFF0000FFu), 2, 2, 32, TGA_TOP_LEFT, false));
  guiRegisterIcon(Id("Icon.Test_Blue"), ("$" + af_tt.Path("Blue.tga")).c_str(), 0, 0, -1, -1);
  CTestPanel *ptp = NewPanel({0, 0, 50, 50});
  IBackgroundAugment *pba = guiAddBackgroundAugment(ptp);
  // With neither colour nor image set, painting leaves the port as it was.
  PaintAt(pba, {10, 10, 50, 30});
  EXPECT_EQ(At(10, 10), 0u);
  IBackgroundAugment::SetColor(pba, Id("Color.Blue_VeryDark"));
  PaintAt(pba, {10, 10, 50, 30});
  EXPECT_EQ(At(10, 10), guiGetColor(Id("Color.Blue_VeryDark")));
  // The box's right and bottom edges are exclusive: 49, 29 is the last painted pixel and 50, 30 is
  // already outside.
  EXPECT_EQ(At(49, 29), guiGetColor(Id("Color.Blue_VeryDark")));
  EXPECT_EQ(At(50, 30), 0u);
  // Wipes the colour, so that nonzero pixels below can come only from the image.
  Clear();
  // The 2 x 2 image covers the whole 40 x 20 port.
  IBackgroundAugment::SetImage(pba, Id("Icon.Test_Blue"));
  PaintAt(pba, {10, 10, 50, 30});
  // The four corners of the port show that the image is stretched and not drawn at its own size;
  // the exact colour is not checked.
  for (const Vector2l &v : {Vector2l{10, 10}, Vector2l{49, 10}, Vector2l{10, 29}, Vector2l{49, 29}}) {
    EXPECT_NE(At(v.x, v.y), 0u) << v.x << "," << v.y;
  }
  EXPECT_EQ(At(50, 30), 0u);
  EXPECT_EQ(At(9, 9), 0u);
}

TEST_F(CloneOffset, OnlyTheClonedAxisFollowsTheParent) {
  CTestPanel *ptpParent = Scrollable({0, 0, 100, 100});
  CTestPanel *ptpHeader = Scrollable({0, 0, 100, 20}, ptpParent);
  // The flags are horizontal, then vertical. A parent offset of {0, 40} therefore leaves the
  // header at {0, 0}, and {30, 40} moves it to {30, 0}.
  ASSERT_NE(guiAddCloneOffsetAugment(ptpHeader, TRUE, FALSE), nullptr);
  Idle();
  guiSetNodePhysicalOffset(ptpParent, {0, 40});
  EXPECT_EQ(OffsetOf(ptpHeader), (Vector2l{0, 0}));
  guiSetNodePhysicalOffset(ptpParent, {30, 40});
  EXPECT_EQ(OffsetOf(ptpHeader), (Vector2l{30, 0}));
}

TEST_F(CloneOffset, ItStaysWithTheParentOfItsAttachment) {
  CCodeGuardCounter cgc;
  CTestPanel *ptpLoose = NewLoosePanel();
  // Without a parent there is nothing to follow: the augment is still made, with exactly one
  // report.
  ICloneOffsetAugment *pcoaLoose = guiAddCloneOffsetAugment(ptpLoose, TRUE, TRUE);
  EXPECT_NE(pcoaLoose, nullptr);
  EXPECT_EQ(cgc.Count(), 1);

  CTestPanel *ptpOld = Scrollable({0, 0, 100, 100});
  CTestPanel *ptpNew = Scrollable({0, 0, 100, 100});
  CTestPanel *ptpNode = Scrollable({0, 0, 100, 20}, ptpOld);
  ICloneOffsetAugment *pcoa = guiAddCloneOffsetAugment(ptpNode, FALSE, TRUE);
  Idle();
  guiSetNodeParent(ptpNode, ptpNew);
  Idle();
  guiSetNodePhysicalOffset(ptpNew, {0, 10});
  // The node now sits under the new parent but does not follow it: the new parent's 10 has no
  // effect, while the old one's 20 does.
  EXPECT_EQ(OffsetOf(ptpNode).y, 0);
  guiSetNodePhysicalOffset(ptpOld, {0, 20});
  EXPECT_EQ(OffsetOf(ptpNode).y, 20);
  // Detached, it no longer hears the old parent, which must not call it.
  guiTerminateObject(guiGetObjectImpl(pcoa));
  // Frees the augment before the old parent moves, so a call still going to it would reach a dead
  // object. The offset stays at 20 and does not become 50.
  guiRunDeferredDestruction();
  guiSetNodePhysicalOffset(ptpOld, {0, 50});
  EXPECT_EQ(OffsetOf(ptpNode).y, 20);
}
