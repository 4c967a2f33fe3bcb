/*
 * Checks how a label augment shows a text in a strip beside a node's content: its placement, its
 * size, where its caption comes from and how it goes away. The tests read the text from the node
 * tree, going from the node to its holder decorator, then to the label control below it and that
 * control's caption. A size of -1 fits the strip to the text, while a size such as 110 is used as
 * it stands. In automatic mode the text follows the node's own caption augment until the label is
 * given a caption.
 */
#include <gtest/gtest.h>

#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/augments/decorators/label_augment.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class LabelAugment : public DecoratorFixture {
protected:
  static IHolderDecorator *Holder(CGuiNode *pgn) {
    return guiGetHolderDecorator(pgn, Id("Ident.LabelAugment_LabelHolder"), GFC_INCLUDE_HIDDEN);
  }
  // Hidden nodes are searched too, so null means that the holder or the label does not exist, not
  // that it is out of sight.
  static ICaptionAugment *LabelCaption(CGuiNode *pgn) {
    IHolderDecorator *phd = Holder(pgn);
    if (phd == nullptr) return nullptr;
    CGuiNode *pgnLabel = guiFindChild(guiGetNode(phd), Id("Ident.LabelAugment_LabelControl"), GFC_INCLUDE_HIDDEN);
    return pgnLabel != nullptr ? guiGetCaptionAugment(pgnLabel) : nullptr;
  }
  static std::string LabelText(CGuiNode *pgn) { return ICaptionAugment::GetText(LabelCaption(pgn)).Text(); }
};
}  // namespace

TEST_F(LabelAugment, TheTextStandsRightAlignedLeftOfTheNodesContent) {
  CTestPanel *ptp = NewPanel({0, 0, 300, 30});
  NewPanel({0, 0, 50, 30}, ptp);
  ILabelAugment *pla = guiAddLabelAugment(ptp, "Enter command(s)", 110);
  ASSERT_NE(pla, nullptr);
  EXPECT_EQ(guiGetLabelAugment(ptp), pla);
  EXPECT_EQ(LabelText(ptp), "Enter command(s)");
  // The strip comes first among the node's children.
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(ptp, apgn);
  ASSERT_GE(apgn.Count(), 2);
  EXPECT_EQ(apgn[0], guiGetNode(Holder(ptp)));
  Box2l boxClient;
  Paint(ptp);
  guiGetNodeClientBox(boxClient, ptp);
  EXPECT_EQ(boxClient.x0, 110);
  // Ink: any pixel that differs from the label's background.
  const ULONG ulBack = At(1, 1);
  // With no ink at all the vertical check would still pass, since 30 + -1 is 29; the lower limit
  // on xInkMax is what catches a missing text.
  PIX xInkMax = -1, yInkMin = 30, yInkMax = -1;
  for (PIX y = 0; y < 30; y++) {
    for (PIX x = 0; x < 300; x++) {
      // From x = 110 on the background is the blank canvas, 0, so anything drawn there counts as
      // ink and pushes xInkMax past the strip.
      if (x < 110 ? At(x, y) == ulBack : At(x, y) == 0) continue;
      xInkMax = std::max(xInkMax, x);
      yInkMin = std::min(yInkMin, y);
      yInkMax = std::max(yInkMax, y);
    }
  }
  EXPECT_LT(xInkMax, 110);
  EXPECT_GE(xInkMax, 100);
  // Rows run from 0 to 29, so the first and last row of centred ink add up to 29. A sum that is
  // off by 3 means a centre off by 1.5 pixels.
  EXPECT_LE(std::abs((yInkMin + yInkMax) - 29), 3) << yInkMin << " " << yInkMax;
}

TEST_F(LabelAugment, FittingTheTextAddsSixPixelsAcrossTheSide) {
  CTestPanel *ptp = NewPanel({0, 0, 300, 100});
  ILabelAugment *pla = guiAddLabelAugment(ptp, "Name", -1);
  IHolderDecorator *phd = Holder(ptp);
  ASSERT_NE(phd, nullptr);
  const Vector2l vText = ICaptionAugment::GetTextSize(LabelCaption(ptp));
  ASSERT_GT(vText.x, 0);
  EXPECT_EQ(IHolderDecorator::GetSize(phd), vText.x + 6);
  IHolderDecorator::SetSide(phd, GNS_TOP);
  // The side decides which extent counts, the width on the left and the height on top, so the fit
  // is asked for again after the change of side.
  ILabelAugment::SetSize(pla, -1);
  EXPECT_EQ(IHolderDecorator::GetSize(phd), vText.y + 6);
  ILabelAugment::SetSize(pla, 40);
  EXPECT_EQ(IHolderDecorator::GetSize(phd), 40);
  // A new caption reaches a label of fixed size at once.
  ILabelAugment::SetCaption(pla, "Other");
  EXPECT_EQ(LabelText(ptp), "Other");
}

TEST_F(LabelAugment, AutomaticModeFollowsTheCaptionUntilACaptionIsSet) {
  CTestPanel *ptp = NewPanel({0, 0, 300, 30});
  ICaptionAugment *pca = guiAddCaptionAugment(ptp, "First");
  ILabelAugment *pla = guiAddLabelAugment(ptp, "Own", -1);
  ILabelAugment::SetAutoCaption(pla, TRUE);
  EXPECT_EQ(LabelText(ptp), "First");
  ICaptionAugment::SetCaption(pca, "Second");
  EXPECT_EQ(LabelText(ptp), "Second");
  {
    CCodeGuardCounter cgc;
    ILabelAugment::SetAutoCaption(pla, TRUE);
    EXPECT_LE(cgc.Count(), 1);
  }
  ILabelAugment::SetCaption(pla, "Mine");
  EXPECT_EQ(LabelText(ptp), "Mine");
  // If SetCaption had left the automatic mode on, this would replace "Mine".
  ICaptionAugment::SetCaption(pca, "Third");
  EXPECT_EQ(LabelText(ptp), "Mine");
}

TEST_F(LabelAugment, WithoutACaptionTheAutomaticLabelIsEmpty) {
  CTestPanel *ptp = NewPanel({0, 0, 300, 30});
  ILabelAugment *pla = guiAddLabelAugment(ptp, "Own", -1);
  ILabelAugment::SetAutoCaption(pla, TRUE);
  EXPECT_EQ(LabelText(ptp), "");
  EXPECT_EQ(guiAddLabelAugment(ptp, "Again", -1), nullptr);
  EXPECT_EQ(guiGetLabelAugment(ptp), pla);
}

TEST_F(LabelAugment, TerminatingItTakesHolderAndLabelAway) {
  CTestPanel *ptp = NewPanel({0, 0, 300, 30});
  ILabelAugment *pla = guiAddLabelAugment(ptp, "Gone", 50);
  ILabelAugment::SetAutoCaption(pla, TRUE);
  pla->Terminate();
  EXPECT_EQ(guiGetLabelAugment(ptp), nullptr);
  EXPECT_EQ(Holder(ptp), nullptr);
  // The label sits below the holder, so a search of the direct children alone would not look deep
  // enough.
  EXPECT_EQ(guiFindChild(ptp, Id("Ident.LabelAugment_LabelControl"), GFC_INCLUDE_HIDDEN | GFC_RECURSIVE), nullptr);
  RunAfterDispatch();
  guiRunDeferredDestruction();
  // The automatic mode's subscription went with it.
  guiAddCaptionAugment(ptp, "Later");
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, ptp);
  EXPECT_EQ(boxClient.x0, 0);
}
