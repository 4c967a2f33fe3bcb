// The splash page on the offscreen window: its buttons from the settings,
// their availability from their actions' conditions, hover colours and the
// click posted at mouse down.

#include <string>
#include <vector>

#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/controls/basic/control_interface.h"

#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/text_adapter.h"
#include "installer/dialogs/simple_button.h"
#include "installer/dialogs/splash_page.h"
#include "tests/installer/installer_fixture.h"

namespace {
// Makes a page named "Splash" from settings and finds its buttons by walking the node tree.
class SplashPage : public InstallerFixture {
protected:
  // Takes full setting names with their values. They are assigned before CreateDialog because the
  // page builds its buttons from them; the result can be null, which callers check or rely on not
  // happening.
  CInsDlgSplash *MakePage(std::initializer_list<std::pair<const char *, const char *>> aKeys) {
    if (!if_bWindow) StartWindow();
    if_pins->SetSetting("Splash.Class", "CInsDlgSplash");
    for (const auto &key : aKeys) if_pins->SetSetting(key.first, key.second);
    if_pins->CreateDialog("Splash");
    // As its run makes it: active, so that its own commands are routed.
    CInsDlgSplash *pdlg = static_cast<CInsDlgSplash *>(if_pins->GetDialog());
    if (pdlg != nullptr) pdlg->ActivateHost();
    return pdlg;
  }
  // The page's simple buttons in the order they were made.
  static std::vector<CSimpleButton *> Buttons(CInsDlgSplash *pdlg) {
    std::vector<CSimpleButton *> apsb;
    Collect(pdlg->GetHostNode(), apsb);
    return apsb;
  }
  // Walks depth first, adding a button before searching below it. Tests index the result by button
  // number, which relies on guiGetChildren listing siblings in the order they were made.
  static void Collect(CGuiNode *pgn, std::vector<CSimpleButton *> &apsb) {
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(pgn, apgn);
    for (INDEX i = 0; i < apgn.Count(); i++) {
      if (guiIsObjectOfType(apgn[i], mdGetType<CSimpleButton>())) apsb.push_back(static_cast<CSimpleButton *>(apgn[i]));
      Collect(apgn[i], apsb);
    }
  }
  // Reads the colour from the text adapter of the caption itself, not from the button's colour
  // settings, so a test sees what the caption currently uses. The cast needs the object behind the
  // interface to be a CCaptionAugment.
  static IDENT CaptionColor(CSimpleButton *psb) {
    ICaptionAugment *pca = guiGetCaptionAugment(psb);
    return static_cast<CCaptionAugment *>(guiGetObjectImpl(pca))->ca_taAdapter.ta_tai->tai_idColor;
  }
};
}  // namespace

// Button00 has no label, and that ends the search for buttons, so the labelled Button01 is not
// made either.
TEST_F(SplashPage, AnEmptyFirstLabelGivesNoButtons) {
  CInsDlgSplash *pdlg = MakePage({{"Splash.Button01.Label", "Second"}});
  ASSERT_NE(pdlg, nullptr);
  EXPECT_TRUE(Buttons(pdlg).empty());
}

TEST_F(SplashPage, BoxesFillInTheirDefaults) {
  CInsDlgSplash *pdlg = MakePage({{"Splash.Button00.Label", "Play"},
                                  {"Splash.Button00.Box", "10,20"},
                                  {"Splash.Button01.Label", "Read me"},
                                  {"Splash.Button01.Box", "5,30,80,50"},
                                  {"Splash.Button01.HAlign", "left"},
                                  {"Splash.Button01.VAlign", "BOTTOM"}});
  const std::vector<CSimpleButton *> apsb = Buttons(pdlg);
  ASSERT_EQ(apsb.size(), 2u);
  // Boxes are valid only after the layout pass, so it has to run before they are read.
  guiRunResizePass();
  Box2l box;
  guiGetNodeAbsoluteBox(box, apsb[0]);
  Box2l boxHolder;
  guiGetNodeAbsoluteBox(boxHolder, guiGetNodeParent(apsb[0]));
  // Button00's box names just left and top. The missing values become 100 and 20, and they are
  // edges, not a width and height: "10,20" gives (10, 20, 100, 20) relative to the parent.
  EXPECT_EQ(Box2l(box.x0 - boxHolder.x0, box.y0 - boxHolder.y0, box.x1 - boxHolder.x0, box.y1 - boxHolder.y0),
            Box2l(10, 20, 100, 20));
  EXPECT_STREQ(apsb[0]->GetCaption().Text(), "Play");
  const CGNodeAlign gna = ICaptionAugment::GetAlign(guiGetCaptionAugment(apsb[1]));
  // The alignment words are accepted in either case, "left" as well as "BOTTOM"; a button without
  // them is centred, as the check on the first button shows.
  EXPECT_EQ(gna.gna_gnah, GNAH_LEFT);
  EXPECT_EQ(gna.gna_gnav, GNAV_BOTTOM);
  EXPECT_EQ(ICaptionAugment::GetAlign(guiGetCaptionAugment(apsb[0])).gna_gnah, GNAH_CENTER);
}

TEST_F(SplashPage, ConditionsLockButtonsOnEveryIdleStep) {
  CInsDlgSplash *pdlg = MakePage({{"Splash.Button00.Label", "Play"},
                                  {"Splash.Button00.Action", "PlayGame"},
                                  {"PlayGame.ConditionVar", "Installed"},
                                  {"PlayGame.ConditionValue", "1"},
                                  {"Splash.Button01.Label", "Always"},
                                  {"Splash.Button01.Action", "NoCondition"}});
  const std::vector<CSimpleButton *> apsb = Buttons(pdlg);
  ASSERT_EQ(apsb.size(), 2u);
  // Each step runs after an idle pass of the page's modal run.
  Step([&] {
    // Installed is still unset and so differs from the wanted "1", which locks Play. The action of
    // the second button names no condition, so that button stays open.
    EXPECT_TRUE(guiIsNodeLocked(apsb[0]));
    EXPECT_FALSE(guiIsNodeLocked(apsb[1]));
    // Nothing tells the page about this change; the idle pass before the next step evaluates the
    // condition again and unlocks the button.
    if_pins->SetSetting("Installed", "1");
  });
  Step([&] {
    EXPECT_FALSE(guiIsNodeLocked(apsb[0]));
    // Run returns only when the page ends, so the last step has to queue a key that closes it.
    QueueKey(SC_ESCAPE);
  });
  pdlg->Run();
  EXPECT_EQ(pdlg->dlg_iResult, IDR_CANCEL);
}

TEST_F(SplashPage, HoverSwapsTheColours) {
  CInsDlgSplash *pdlg = MakePage({{"Splash.Button00.Label", "Play"}});
  // With at(), a page without buttons fails the test by an exception instead of reading past the
  // end.
  CSimpleButton *psb = Buttons(pdlg).at(0);
  ISimpleButton *psbi = static_cast<ISimpleButton *>(guiGetObjectInterface(psb));
  ISimpleButton::SetHoveredColor(psbi, IDENT::FromText("Color.Blue"));
  // Setting the normal colour shows at once, as the pointer is not over the button; the hovered
  // colour set before it stays out of sight until OnHoverGained.
  ISimpleButton::SetNormalColor(psbi, IDENT::FromText("Color.Green"));
  EXPECT_EQ(CaptionColor(psb), IDENT::FromText("Color.Green"));
  psb->OnHoverGained();
  EXPECT_EQ(CaptionColor(psb), IDENT::FromText("Color.Blue"));
  psb->OnHoverLost();
  EXPECT_EQ(CaptionColor(psb), IDENT::FromText("Color.Green"));
}

TEST_F(SplashPage, AClickRunsTheActionAtTheNextStep) {
  CInsDlgSplash *pdlg = MakePage({{"Splash.Button00.Label", "Mark"},
                                  {"Splash.Button00.Action", "MarkIt"},
                                  {"MarkIt.SetVar", "Marked"},
                                  {"MarkIt.SetValue", "yes"}});
  CSimpleButton *psb = Buttons(pdlg).at(0);
  Step([&] {
    // Mouse down is handled but only posts the command: Marked is still empty when the call
    // returns, and the action runs before the next step.
    EXPECT_TRUE(psb->OnMouse(MET_LMOUSE_DOWN, {2, 2}));
    EXPECT_EQ(std::string(if_pins->GetSetting("Marked").Text()), "");
  });
  Step([&] {
    EXPECT_EQ(std::string(if_pins->GetSetting("Marked").Text()), "yes");
    // The release does nothing more.
    if_pins->SetSetting("Marked", "");
    // Marked was emptied just before, so a second run of the action by the release would show as
    // "yes" in the following step.
    psb->OnMouse(MET_LMOUSE_UP, {2, 2});
  });
  Step([&] {
    EXPECT_EQ(std::string(if_pins->GetSetting("Marked").Text()), "");
    QueueKey(SC_ESCAPE);
  });
  pdlg->Run();
}
