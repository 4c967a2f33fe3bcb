/*
 * Checks the main work panel and the base panel: how creation flags turn into window flags, how a
 * floating panel gets its own child window, and what a panel is told when it loses the activation.
 * The work panel is reached through a global getter and can exist just once at a time, so each
 * test that needs one creates it itself. Base panels are put together step by step, either from
 * the registered type or from a test class that records its deactivations. Window details are read
 * from the window augment's implementation.
 */
#include <gtest/gtest.h>

#include "core/meta/types/declare.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/panels/base_panel.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/state/close_augment.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/type_registry.h"
#include "gui/core/drawing/window_augment.h"
#include "platform/window/window.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class BasePanel : public AugmentFixture {};
class WorkPanel : public AugmentFixture {};

// The cast is unchecked, so the node must carry a window augment whose implementation is a
// CWindowAugment.
CWindowAugment *WindowOf(CGuiNode *pgn) {
  return static_cast<CWindowAugment *>(guiGetObjectImpl(guiGetWindowAugment(pgn)));
}

// Records the panel handed to OnDeactivate.
class CTestBasePanel : public CBasePanel {
public:
  // Gives the class its own meta type, which mdGetType and the typed new below need; the MD_CLASS
  // entry further down completes the declaration.
  MD_DECLARE_TYPE()
  INDEX tbp_ctDeactivated = 0;
  // Starts at a value that is neither null nor a real panel, so a null stored by OnDeactivate can
  // be told from no call at all. It must not be dereferenced.
  CBasePanel *tbp_pbpNext = reinterpret_cast<CBasePanel *>(1);
  BOOL OnDeactivate(CBasePanel *pbpNext) override {
    tbp_ctDeactivated++;
    tbp_pbpNext = pbpNext;
    return TRUE;
  }
};
}  // namespace

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(CTestBasePanel, CBasePanel, 1)
  MD_END_CLASS()
}  // clang-format on

TEST_F(WorkPanel, ItIsMadeOnceWithTheWindowItsFlagsAsk) {
  EXPECT_EQ(guiGetMainWorkPanel(), nullptr);
  IWorkPanel *pwp = guiCreateMainWorkPanel({0, 0, 320, 240}, "Setup", 0);
  ASSERT_NE(pwp, nullptr);
  EXPECT_EQ(guiGetNodeInterface(guiGetMainWorkPanel()), pwp);
  CWindowAugment *pwa = WindowOf(guiGetMainWorkPanel());
  ASSERT_NE(pwa, nullptr);
  EXPECT_EQ(pwa->wa_ulCreateFlags, 0x21u);
  // With creation flags 0 there is no canvas, and the next check shows that none was wanted and
  // missed either.
  EXPECT_EQ(pwa->wa_pcv, nullptr);
  EXPECT_EQ(pwa->wa_ulCanvasFlags & WACF_MISSING, 0u);
  EXPECT_TRUE(pwa->wa_bExternalControl);
  EXPECT_EQ(pwa->wa_idBackColor, Id("Color.Blue_VeryDark"));
  EXPECT_EQ(std::string(static_cast<CBasePanel *>(guiGetMainWorkPanel())->GetCaption().Text()), "Setup");
  CCodeGuardCounter cgc;
  // A second creation returns null with one report, and the first panel remains the main one.
  EXPECT_EQ(guiCreateMainWorkPanel({0, 0, 10, 10}, "Again", 0), nullptr);
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(guiGetNodeInterface(guiGetMainWorkPanel()), pwp);
}

// The mapping is checked first by itself, then through a created panel: 10 gives 0x60 in both
// places.
TEST_F(WorkPanel, FlagsGiveTheWindowFlags) {
  EXPECT_EQ(guiGetWorkPanelWindowFlags(0), 0x21u);
  EXPECT_EQ(guiGetWorkPanelWindowFlags(10), 0x60u);
  EXPECT_EQ(guiGetWorkPanelWindowFlags(3), 0x22u);
  IWorkPanel *pwp = guiCreateMainWorkPanel({0, 0, 320, 240}, "Setup", 10);
  ASSERT_NE(pwp, nullptr);
  CWindowAugment *pwa = WindowOf(guiGetNode(pwp));
  EXPECT_EQ(pwa->wa_ulCreateFlags, 0x60u);
  // Either a canvas exists or the window is marked as lacking one, so the test also holds where a
  // canvas cannot be made.
  EXPECT_TRUE(pwa->wa_pcv != nullptr || (pwa->wa_ulCanvasFlags & WACF_MISSING));
}

TEST_F(BasePanel, AFloatingPanelIsAChildWindowOfTheMainWindowAbove) {
  IWorkPanel *pwp = guiCreateMainWorkPanel({0, 0, 320, 240}, "Setup", 2);
  ASSERT_NE(pwp, nullptr);
  IGuiObject *pgoi = guiCreateObject(Id("Panel.Base"));
  ASSERT_NE(pgoi, nullptr);
  // Creation is opened and closed by hand so that parent and placement are set before
  // guiInitializeNode runs. The window checks below depend on the parent being known by then.
  guiBeginObjectCreation(pgoi);
  CGuiNode *pgnPanel = guiGetNode(pgoi);
  guiCallNodeOnCreate(pgnPanel);
  guiSetNodeParent(pgnPanel, guiGetNode(pwp));
  guiSetNodePlacementBox(pgnPanel, 10, 10, 110, 60);
  guiInitializeNode(pgnPanel);
  guiEndObjectCreation(pgoi);
  CWindowAugment *pwa = WindowOf(pgnPanel);
  ASSERT_NE(pwa, nullptr);
  ASSERT_NE(pwa->wa_pwnd, nullptr);
  EXPECT_TRUE(pwa->wa_pwnd->IsChild());
  // The window's parent is the main window, although the node's parent is the work panel.
  EXPECT_EQ(pwa->wa_pwnd->wnd_pwndParent, wndGetMainWindow());
  EXPECT_NE(guiGetCloseAugment(pgnPanel), nullptr);
  EXPECT_NE(guiGetActivationAugment(pgnPanel), nullptr);
  EXPECT_EQ(IActivationAugment::GetDefaultGroup(guiGetActivationAugment(pgnPanel)), Id("ActivationGroup.ActivePanel"));
  EXPECT_EQ(std::string(static_cast<CBasePanel *>(pgnPanel)->GetCaption().Text()), "Panel");
  // The work panel sorts after its siblings.
  EXPECT_LT(guiGetNode(pwp)->GetPriority(), pgnPanel->GetPriority());
}

TEST_F(BasePanel, DeactivationNamesTheNextPanelOrNull) {
  // Implementation and interface are made separately and linked by hand, which lets the test class
  // stand behind an ordinary IBasePanel.
  CTestBasePanel *ptbp = new (mdGetType<CTestBasePanel>()) CTestBasePanel;
  CTestBasePanel *ptbpNext = new (mdGetType<CTestBasePanel>()) CTestBasePanel;
  IBasePanel *pbpi = new (mdGetType<IBasePanel>()) IBasePanel;
  IBasePanel *pbpiNext = new (mdGetType<IBasePanel>()) IBasePanel;
  guiLinkObject(ptbp, pbpi);
  guiLinkObject(ptbpNext, pbpiNext);
  guiSetNodeParent(ptbp, af_pgnRoot);
  guiSetNodeParent(ptbpNext, af_pgnRoot);
  CTestPanel *ptpOther = NewPanel({0, 0, 10, 10});
  // Sends the event as the activation code would: argument 0 is the group, argument 1 a reference
  // to the node that comes next. The push and pop enclose the send so that the argument frame is
  // gone afterwards.
  const auto Deactivate = [&](CGuiNode *pgnNext) {
    guiPushArguments();
    guiPushArgumentString("ActivationGroup.ActivePanel");
    guiPushArgumentHandle(guiMakeObjectReference(pgnNext));
    EXPECT_TRUE(guiSendMessage(ptbp, Id("Event.Deactivate")));
    guiPopArguments();
  };
  Deactivate(ptbpNext);
  EXPECT_EQ(ptbp->tbp_pbpNext, ptbpNext);
  Deactivate(ptpOther);
  // A count of 2 proves that the second event arrived too, so the null means "the next node is no
  // base panel" and not a lost call.
  EXPECT_EQ(ptbp->tbp_ctDeactivated, 2);
  EXPECT_EQ(ptbp->tbp_pbpNext, nullptr);
  // Caption operations without a caption augment report.
  CCodeGuardCounter cgc;
  // Without a caption augment the caption reads as empty text, and setting one is reported instead
  // of creating the augment.
  EXPECT_EQ(std::string(ptbp->GetCaption().Text()), "");
  IBasePanel::SetCaption(pbpi, "x");
  EXPECT_GE(cgc.Count(), 1);
}
