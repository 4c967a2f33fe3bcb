/*
 * Checks label and image controls: what a bound label shows, how alignment and margin go together,
 * which colours a label paints with, where an image lands and when a change asks for a repaint.
 * Painting tests draw into a canvas and count pixels or take the box that was drawn. State tests
 * look into the caption and background augments or the node's invalidation flag.
 */
#include <gtest/gtest.h>

#include "gui/augments/augment_family.h"
#include "gui/augments/decorators/background_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/controls/basic/image_control.h"
#include "gui/controls/basic/label_control.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/nodes/node_coords.h"
#include "core/meta/types/type_registry.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
class LabelControl : public ControlFixture {
protected:
  // The cast is unchecked and rests on the control type named in the line before.
  CLabelControl *NewLabel(CGuiNode *pgnParent, const Box2l &box) {
    CBaseControl *pbc = guiCreateControl(pgnParent, Id("Control.Label"), box, IDENT());
    return static_cast<CLabelControl *>(pbc);
  }
};

class ImageControl : public ControlFixture {
protected:
  // Tells whether the node is waiting for a repaint, so a test can detect an invalidation without
  // painting. The node's gn_pgnp must be set.
  BOOL Queued(CGuiNode *pgn) const { return (pgn->gn_pgnp->gnp_ulFlags & GNF_QUEUED_INV) != 0; }
};
}  // namespace

TEST_F(LabelControl, ABoundLabelShowsTheCommonValue) {
  CLabelControl *plc = NewLabel(af_pgnRoot, {0, 0, 100, 20});
  INDEX aiValues[3] = {4, 4, 4};
  CDataPathObjectList dpol(mdFindDataTypeByName("INDEX"));
  // The loop variable has to be a reference: the list gets the address of each array element, so
  // later changes to the array are seen.
  for (INDEX &i : aiValues) dpol.AddObject(&i);
  guiBindControlToObject(plc, &dpol);
  EXPECT_STREQ(plc->GetCaption().Text(), "4");
  aiValues[1] = 5;
  // The values are now 4, 5, 4. The idle pass reads them again, and one that differs is enough for
  // the mixed text.
  Idle();
  EXPECT_STREQ(plc->GetCaption().Text(), "(mixed)");
  aiValues[1] = 4;
  aiValues[2] = 4;
  // TRUE because the shown text changes from "(mixed)" back to "4"; the same call with the text
  // already right gives FALSE.
  EXPECT_TRUE(plc->ReadValue());
  EXPECT_STREQ(plc->GetCaption().Text(), "4");
  EXPECT_FALSE(plc->ReadValue());  // nothing changed
  // With no path there is nothing to read. Clearing it here also ends the binding before the local
  // list and array go out of scope.
  guiClearControlDataPath(plc);
  EXPECT_FALSE(plc->ReadValue());
}

TEST_F(LabelControl, SetUpAlignmentAndStyle) {
  CLabelControl *plc = NewLabel(af_pgnRoot, {0, 0, 100, 20});
  ICaptionAugment *pca = guiGetCaptionAugment(plc);
  ASSERT_NE(pca, nullptr);
  EXPECT_STREQ(ICaptionAugment::GetText(pca).Text(), "Label");
  EXPECT_EQ(ICaptionAugment::GetAlign(pca), (CGNodeAlign{GNAH_LEFT, GNAV_CENTER}));
  EXPECT_EQ(guiAugmentOf<CCaptionAugment>(pca)->ca_taAdapter.ta_tai->tai_boxMargin, (Box2l{4, 0, 0, 0}));
  EXPECT_EQ(guiGetControlStyle(plc), Id("Control.Label"));
  guiSetLabelAlignment(plc, GNAH_RIGHT);
  EXPECT_EQ(ICaptionAugment::GetAlign(pca).gna_gnah, GNAH_RIGHT);
  // Setting an alignment also drops the 4-pixel left margin a new label starts with.
  EXPECT_EQ(guiAugmentOf<CCaptionAugment>(pca)->ca_taAdapter.ta_tai->tai_boxMargin, (Box2l{0, 0, 0, 0}));
  // The margin is put back, so that the zeros found after the next call are that call's doing.
  ICaptionAugment::SetMargin(pca, {4, 0, 0, 0});
  guiSetLabelAlignment(plc, 3);  // not an alignment: kept, margin cleared
  EXPECT_EQ(ICaptionAugment::GetAlign(pca).gna_gnah, GNAH_RIGHT);
  EXPECT_EQ(guiAugmentOf<CCaptionAugment>(pca)->ca_taAdapter.ta_tai->tai_boxMargin, (Box2l{0, 0, 0, 0}));
  // The desired size is the text's, whatever the box.
  guiSetControlCaption(plc, "Four");
  Vector2l v;
  plc->GetDesiredSize(v);
  EXPECT_EQ(v, ICaptionAugment::GetUnboundedTextSize(pca));
}

TEST_F(LabelControl, ALockedLabelPaintsItsCaptionDisabled) {
  OpenCanvas(60, 20);
  CTestPanel *ptp = NewPanel({0, 0, 60, 20});
  CLabelControl *plc = NewLabel(ptp, {0, 0, 60, 20});
  guiSetControlCaption(plc, "HHHH");
  const COLOR colNormal = guiGetColor(Id("Color.Text_Normal"));
  const COLOR colDisabled = guiGetColor(Id("Color.Text_Disabled"));
  // If the two colours were equal, the pixel counts below would prove nothing.
  ASSERT_NE(colNormal, colDisabled);
  Idle();
  EXPECT_TRUE(plc->PaintContent(cf_pdp));
  EXPECT_GT(CountColor(colNormal), 0);
  EXPECT_EQ(CountColor(colDisabled), 0);
  // The lock is put on the panel, so the label has to take the disabled state from its parent. No
  // idle pass runs before the next paint, which must show the new state at once.
  guiLockNodeInGroup(ptp, Id("LockGroup.DisableState"));
  // Pixels of the previous paint would otherwise still be counted.
  ClearCanvas();
  plc->PaintContent(cf_pdp);
  EXPECT_EQ(CountColor(colNormal), 0);
  EXPECT_GT(CountColor(colDisabled), 0);
  guiUnlockNodeInGroup(ptp, Id("LockGroup.DisableState"));
  ClearCanvas();
  plc->PaintContent(cf_pdp);
  EXPECT_GT(CountColor(colNormal), 0);
  EXPECT_EQ(CountColor(colDisabled), 0);
}

TEST_F(LabelControl, OnlyTheBackColourTypeSpeltExactlySetsTheBackground) {
  OpenCanvas(40, 10);
  CLabelControl *plc = NewLabel(af_pgnRoot, {0, 0, 40, 10});
  // Without text the background alone is painted, and the count can be the full 400 pixels.
  guiSetControlCaption(plc, "");
  CBackgroundAugment *pba = guiAugmentOf<CBackgroundAugment>(guiGetBackgroundAugment(plc));
  ASSERT_NE(pba, nullptr);
  // Near misses: other letter case, another colour type and a trailing space. Each must leave the
  // background without a colour.
  for (const char *str : {"colortype.back", "ColorType.Text", "ColorType.Back "}) {
    plc->SetColor(str, Id("Color.Blue"));
    EXPECT_EQ(pba->ba_idColor, IDENT()) << str;
  }
  plc->SetColor("ColorType.Back", Id("Color.Blue"));
  EXPECT_EQ(pba->ba_idColor, Id("Color.Blue"));
  plc->PaintContent(cf_pdp);
  EXPECT_EQ(CountColor(guiGetColor(Id("Color.Blue"))), 40 * 10);
}

TEST_F(ImageControl, ImagesLandWhereTheirAlignmentSays) {
  OpenCanvas(100, 50);
  RegisterIcon("Icon.Test_Square", 10, 10, 0xFFFF0000u);
  IImageControl *pici = guiCreateImageControl(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 100, 50), Id("Image"));
  ASSERT_NE(pici, nullptr);
  CImageControl *pic = guiGetTypedImpl<CImageControl>(pici);
  Vector2l v;
  pic->GetDesiredSize(v);
  // With no image set the desired size is -1 in both directions, and painting returns FALSE and
  // draws nothing.
  EXPECT_EQ(v, (Vector2l{-1, -1}));
  EXPECT_FALSE(pic->PaintContent(cf_pdp));
  EXPECT_EQ(DrawnBox().x1, -1);
  IImageControl::SetImage(pici, Id("Icon.Test_Square"));
  pic->GetDesiredSize(v);
  EXPECT_EQ(v, (Vector2l{10, 10}));
  // The expected boxes follow from a 10 x 10 icon in a 100 x 50 control: centred it starts at (100
  // - 10) / 2 = 45 and (50 - 10) / 2 = 20, at the right edge at 90, at the bottom at 40.
  const struct {
    CGNodeAlign gna;
    Box2l boxExpected;
  } acase[] = {
      {{GNAH_CENTER, GNAV_CENTER}, {45, 20, 55, 30}},
      {{GNAH_LEFT, GNAV_BOTTOM}, {0, 40, 10, 50}},
      {{GNAH_RIGHT, GNAV_CENTER}, {90, 20, 100, 30}},
      {{GNAH_LEFT, GNAV_TOP}, {0, 0, 10, 10}},
  };
  for (const auto &c : acase) {
    IImageControl::SetAlignment(pici, c.gna);
    // DrawnBox covers everything on the canvas, so the icon of the previous case has to go first.
    ClearCanvas();
    EXPECT_TRUE(pic->PaintContent(cf_pdp));
    EXPECT_EQ(DrawnBox(), c.boxExpected) << c.gna.gna_gnah << "," << c.gna.gna_gnav;
  }
}

TEST_F(ImageControl, EqualValuesRepaintNothing) {
  RegisterIcon("Icon.Test_Square", 10, 10, 0xFFFF0000u);
  IImageControl *pici = guiCreateImageControl(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 100, 50), Id("Image"));
  CImageControl *pic = guiGetTypedImpl<CImageControl>(pici);
  // Works off the invalidation left by creation, so that the flag below can only come from
  // SetImage.
  Idle();
  IImageControl::SetImage(pici, Id("Icon.Test_Square"));
  EXPECT_TRUE(Queued(pic));
  Idle();
  IImageControl::SetImage(pici, Id("Icon.Test_Square"));
  // A new image control is centred both ways already, so this counts as an equal value and queues
  // nothing.
  IImageControl::SetAlignment(pici, {GNAH_CENTER, GNAV_CENTER});
  EXPECT_FALSE(Queued(pic));
  // Only the vertical part differs, which is enough for a repaint.
  IImageControl::SetAlignment(pici, {GNAH_CENTER, GNAV_TOP});
  EXPECT_TRUE(Queued(pic));
  CCodeGuardCounter cgc;
  IImageControl::SetImage(nullptr, Id("Icon.Test_Square"));
  // A null interface is tolerated with one report at most.
  EXPECT_LE(cgc.Count(), 1);
}
