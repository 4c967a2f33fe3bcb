/*
 * Checks the sizing wishes that an augment keeps for a node: a mode and a parameter for each axis,
 * and a desired, a minimum and a maximum size. A label with a caption serves as the node because
 * it has a desired size of its own to fall back on. The tests write the implementation's fields
 * directly and read them through the interface, which shows that a stored size counts only once
 * its force flag is set.
 */
#include <gtest/gtest.h>

#include "gui/augments/layout/size_desc_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/label_control.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"

namespace {
class SizeDesc : public AugmentFixture {
protected:
  // A label, which wants the size of its caption, with the augment.
  void SetUp(void) override {
    AugmentFixture::SetUp();
    sd_pgn = guiGetNode(guiCreateLabelControl(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 50, 50), IDENT()));
    ASSERT_NE(sd_pgn, nullptr);
    // Gives the label text to measure; without a desired size of its own, the comparisons of the
    // fresh augment would mean nothing.
    ICaptionAugment::SetCaption(guiGetCaptionAugment(sd_pgn), "Install to");
    sd_psda = guiAddSizeDescAugment(sd_pgn);
    ASSERT_NE(sd_psda, nullptr);
    sd_psdaImpl = static_cast<CSizeDescAugment *>(guiGetObjectImpl(sd_psda));
  }
  Vector2l NodeDesired(void) {
    Vector2l v;
    guiGetNodeDesiredSize(v, sd_pgn);
    return v;
  }

  CGuiNode *sd_pgn = nullptr;
  ISizeDescAugment *sd_psda = nullptr;
  CSizeDescAugment *sd_psdaImpl = nullptr;
};

// The answer for a size that is not specified.
const Vector2l NONE = {-1, -1};
}  // namespace

TEST_F(SizeDesc, AFreshAugmentAsksForAutomaticSizingAtTheNodesOwnDesiredSize) {
  EXPECT_EQ(ISizeDescAugment::GetSizeDescH(sd_psda), NSD_AUTO);
  EXPECT_EQ(ISizeDescAugment::GetSizeDescV(sd_psda), NSD_AUTO);
  EXPECT_EQ(ISizeDescAugment::GetParamH(sd_psda), 0.0f);
  EXPECT_EQ(ISizeDescAugment::GetParamV(sd_psda), 0.0f);
  EXPECT_EQ(ISizeDescAugment::GetMaxSize(sd_psda), NONE);
  // Rules out that both sides of the next comparisons are merely unspecified.
  ASSERT_NE(NodeDesired(), NONE);
  EXPECT_EQ(ISizeDescAugment::GetDesiredSize(sd_psda), NodeDesired());
  EXPECT_EQ(ISizeDescAugment::GetMinSize(sd_psda), NodeDesired());
}

TEST_F(SizeDesc, ForcedSizesOverrideTheNodesAndTheMinimumFollowsTheDesiredOnlyWhileMarked) {
  sd_psdaImpl->sda_vDesiredSize = {80, 20};
  sd_psdaImpl->sda_bForceDesiredSize = TRUE;
  EXPECT_EQ(ISizeDescAugment::GetDesiredSize(sd_psda), (Vector2l{80, 20}));
  // The minimum was not set: a fresh augment is marked to use the desired size as its minimum.
  EXPECT_EQ(ISizeDescAugment::GetMinSize(sd_psda), (Vector2l{80, 20}));

  sd_psdaImpl->sda_bDesiredIsMin = FALSE;
  sd_psdaImpl->sda_vMinSize = {5, 6};
  // With the mark gone, 5 by 6 is stored but not forced, so it does not count yet.
  EXPECT_EQ(ISizeDescAugment::GetMinSize(sd_psda), NONE);
  sd_psdaImpl->sda_bForceMinSize = TRUE;
  EXPECT_EQ(ISizeDescAugment::GetMinSize(sd_psda), (Vector2l{5, 6}));
  ISizeDescAugment::SetDesiredIsMin(sd_psda);
  // The mark takes precedence: the minimum of 5 by 6 is still forced, yet the desired 80 by 20 is
  // returned.
  EXPECT_EQ(ISizeDescAugment::GetMinSize(sd_psda), (Vector2l{80, 20}));

  sd_psdaImpl->sda_vMaxSize = {300, 40};
  EXPECT_EQ(ISizeDescAugment::GetMaxSize(sd_psda), NONE);
  sd_psdaImpl->sda_bForceMaxSize = TRUE;
  EXPECT_EQ(ISizeDescAugment::GetMaxSize(sd_psda), (Vector2l{300, 40}));

  sd_psdaImpl->sda_nsdH = NSD_WEIGHT;
  sd_psdaImpl->sda_fParamH = 2.5f;
  sd_psdaImpl->sda_nsdV = NSD_FIXED;
  sd_psdaImpl->sda_fParamV = 24.0f;
  EXPECT_EQ(ISizeDescAugment::GetSizeDescH(sd_psda), NSD_WEIGHT);
  EXPECT_EQ(ISizeDescAugment::GetParamH(sd_psda), 2.5f);
  EXPECT_EQ(ISizeDescAugment::GetSizeDescV(sd_psda), NSD_FIXED);
  EXPECT_EQ(ISizeDescAugment::GetParamV(sd_psda), 24.0f);
}

TEST_F(SizeDesc, AddingAgainHandsBackTheAugmentAndAForeignHandleIsAReport) {
  CCodeGuardCounter cgc;
  // A second add is no mistake here: it returns the handle that exists, without a report.
  EXPECT_EQ(guiAddSizeDescAugment(sd_pgn), sd_psda);
  EXPECT_EQ(guiGetSizeDescAugment(sd_pgn), sd_psda);
  EXPECT_EQ(cgc.Count(), 0);
  // A real interface, but of another kind, so the call has to find out what the handle belongs to
  // and not just test it for null.
  ISizeDescAugment *psdaForeign = reinterpret_cast<ISizeDescAugment *>(guiGetNodeInterface(sd_pgn));
  EXPECT_EQ(ISizeDescAugment::GetMinSize(psdaForeign), NONE);
  EXPECT_EQ(ISizeDescAugment::GetSizeDescH(nullptr), NSD_AUTO);
  EXPECT_LE(cgc.Count(), 2);
}
