// The wizard's pages on the offscreen window: buttons, their states and
// focus, Next with custom actions, Back, the confirmed cancel, the header.

#include "gui/augments/panels/work_panel.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "installer/dialogs/wizard_page.h"
#include "tests/installer/installer_fixture.h"

namespace {
// Makes wizard pages from settings and gives the tests access to their buttons and to node boxes
// in page or holder coordinates.
class WizardPage : public InstallerFixture {
protected:
  // A page named "Page" of the class with the settings ("Key=Value" of the
  // page), made in the started window.
  CInsDlgWizard *MakePage(const char *strClass, std::initializer_list<std::pair<const char *, const char *>> aKeys) {
    if (!if_bWindow) StartWindow();
    if_pins->SetSetting("Page.Class", strClass);
    // Keys are given without the page's name: "Next" is stored as "Page.Next". They must be set
    // before CreateDialog, which makes the page from them.
    for (const auto &key : aKeys) if_pins->SetSetting(std::string("Page.").append(key.first).c_str(), key.second);
    if_pins->CreateDialog("Page");
    return static_cast<CInsDlgWizard *>(if_pins->GetDialog());
  }
  // These accessors take the base dialog type so that they can be handed to Press, as in
  // Press(&Back). The cast holds only while the current dialog is a wizard page.
  static CBaseControl *Next(CInstallerDialog *pdlg) { return static_cast<CInsDlgWizard *>(pdlg)->dlg_pbtnNext.Get(); }
  static CBaseControl *Back(CInstallerDialog *pdlg) { return static_cast<CInsDlgWizard *>(pdlg)->dlg_pbtnBack.Get(); }
  static CBaseControl *Cancel(CInstallerDialog *pdlg) {
    return static_cast<CInsDlgWizard *>(pdlg)->dlg_pbtnCancel.Get();
  }
  // The node's box relative to the page's host, after the layout ran.
  static Box2l InHost(CInstallerDialog *pdlg, CGuiNode *pgn) {
    guiRunResizePass();
    Box2l box, boxHost;
    guiGetNodeAbsoluteBox(box, pgn);
    guiGetNodeAbsoluteBox(boxHost, pdlg->GetHostNode());
    // Shifts the box so that the host's top left corner is the origin. For the host itself this
    // gives (0, 0, width, height).
    return Box2l(box.x0 - boxHost.x0, box.y0 - boxHost.y0, box.x1 - boxHost.x0, box.y1 - boxHost.y0);
  }
  // The node's box in its holder strip's own client space.
  static Box2l InHolder(CGuiNode *pgn) {
    guiRunResizePass();
    Box2l box, boxHolder;
    guiGetNodeAbsoluteBox(box, pgn);
    // Measures from the parent's client box, where InHost measures from the host's whole box.
    guiGetNodeClientBox(boxHolder, guiGetNodeParent(pgn));
    return Box2l(box.x0 - boxHolder.x0, box.y0 - boxHolder.y0, box.x1 - boxHolder.x0, box.y1 - boxHolder.y0);
  }
};
}  // namespace

TEST_F(WizardPage, ButtonStatesFollowTheSettings) {
  // One page: its settings, then the expected caption of Next, the enabled state of the three
  // buttons and the target kept in dlg_strNext. NextAsInstall wins over Next, so P2 and Copy
  // together give Copy; a finishing page has no target, yet its Next is enabled.
  struct Case {
    std::initializer_list<std::pair<const char *, const char *>> aKeys;
    const char *strNextCaption;
    BOOL bNext, bBack, bCancel;
    const char *strNext;
  } const acases[] = {
      {{{"Next", "P2"}, {"Back", "P0"}}, "&Next >", TRUE, TRUE, TRUE, "P2"},
      {{{"Next", "P2"}}, "&Next >", TRUE, FALSE, TRUE, "P2"},
      {{}, "&Next >", FALSE, FALSE, TRUE, ""},
      {{{"Next", "P2"}, {"NextAsInstall", "Copy"}}, "&Install", TRUE, FALSE, TRUE, "Copy"},
      {{{"NextAsInstall", "Copy"}, {"Uninstalling", "1"}}, "&Uninstall", TRUE, FALSE, TRUE, "Copy"},
      // Finish beats Install, and a finished wizard cannot be cancelled.
      {{{"NextAsInstall", "Copy"}, {"NextAsFinish", "1"}}, "&Finish", TRUE, FALSE, FALSE, ""},
  };
  for (const Case &c : acases) {
    CInsDlgWizard *pdlg = MakePage("CInsDlgWizard", c.aKeys);
    ASSERT_NE(pdlg, nullptr);
    CBaseControl *pbcNext = pdlg->dlg_pbtnNext.Get();
    EXPECT_EQ(std::string(pbcNext->GetCaption().Text()), c.strNextCaption);
    EXPECT_EQ(guiIsControlEnabled(pbcNext), c.bNext) << c.strNextCaption;
    EXPECT_EQ(guiIsControlEnabled(pdlg->dlg_pbtnBack.Get()), c.bBack) << c.strNextCaption;
    EXPECT_EQ(guiIsControlEnabled(pdlg->dlg_pbtnCancel.Get()), c.bCancel) << c.strNextCaption;
    EXPECT_EQ(std::string(pdlg->dlg_strNext.Text()), c.strNext);
    // Enter presses Next whenever Next can be pressed.
    EXPECT_EQ(guiGetFocusedControl() == pbcNext, c.bNext) << c.strNextCaption;
    // A blocked Next is disabled and gives the focus away.
    pdlg->BlockNext();
    EXPECT_FALSE(guiIsControlEnabled(pbcNext));
    EXPECT_NE(guiGetFocusedControl(), pbcNext);
    // Unblocking returns Next to the state its settings give and does not simply enable it: on the
    // page without settings it stays disabled.
    pdlg->UnblockNext();
    EXPECT_EQ(guiIsControlEnabled(pbcNext), c.bNext);
    // The settings outlive the page, so they are emptied for the next case. Otherwise Back from
    // the first case would enable the Back button in the second, which expects it disabled.
    for (const auto &key : c.aKeys) if_pins->SetSetting(std::string("Page.").append(key.first).c_str(), "");
  }
}

TEST_F(WizardPage, EnterPressesNextAfterTheCustomActionsRan) {
  // The custom actions are numbered from 00 and end at the first gap: CustomAction01 is missing,
  // so CustomAction02 does not run.
  CInsDlgWizard *pdlg =
      MakePage("CInsDlgWizard", {{"Next", "Second"}, {"CustomAction00", "Mark"}, {"CustomAction02", "Unreached"}});
  for (const char *strAction : {"Mark", "Unreached"}) {
    // Both actions get the same condition, and it holds although neither the setting Always nor a
    // ConditionValue is set. Since Mark runs under it, Unreached can only be held back by the gap
    // in the numbering.
    if_pins->SetSetting(std::string(strAction).append(".ConditionVar").c_str(), "Always");
    if_pins->SetSetting(std::string(strAction).append(".SetVar").c_str(), strAction);
    if_pins->SetSetting(std::string(strAction).append(".SetValue").c_str(), "ran");
  }
  // Input is queued before Run, which does not return until the page has ended.
  QueueKey(SC_ENTER);
  pdlg->Run();
  EXPECT_EQ(pdlg->dlg_iResult, IDR_NEXT);
  EXPECT_EQ(std::string(pdlg->dlg_strTarget.Text()), "Second");
  EXPECT_EQ(std::string(if_pins->GetSetting("Mark").Text()), "ran");
  EXPECT_EQ(std::string(if_pins->GetSetting("Unreached").Text()), "");
  // The page's nodes are gone after Run; the result and the target stay readable in the dialog
  // object.
  EXPECT_EQ(pdlg->GetHostNode(), nullptr);
}

TEST_F(WizardPage, BackLeadsToTheBackPage) {
  CInsDlgWizard *pdlg = MakePage("CInsDlgWizard", {{"Next", "Second"}, {"Back", "First"}});
  Press(&Back);
  pdlg->Run();
  EXPECT_EQ(pdlg->dlg_iResult, IDR_BACK);
  EXPECT_EQ(std::string(pdlg->dlg_strTarget.Text()), "First");
}

// Escape ends a finishing page although its Cancel button is disabled. The result is still
// IDR_CANCEL, but no question box appears.
TEST_F(WizardPage, AFinishPageEndsOnEscapeWithoutAsking) {
  CInsDlgWizard *pdlg = MakePage("CInsDlgWizard", {{"NextAsFinish", "1"}});
  QueueKey(SC_ESCAPE);
  pdlg->Run();
  EXPECT_EQ(pdlg->dlg_iResult, IDR_CANCEL);
  EXPECT_TRUE(if_asbBoxes.empty());
}

// DontConfirmCancel skips the question on a page that could otherwise go on to Second.
TEST_F(WizardPage, CancelWithoutConfirmationEndsAtOnce) {
  CInsDlgWizard *pdlg = MakePage("CInsDlgWizard", {{"Next", "Second"}, {"DontConfirmCancel", "1"}});
  Press(&Cancel);
  pdlg->Run();
  EXPECT_EQ(pdlg->dlg_iResult, IDR_CANCEL);
  EXPECT_TRUE(if_asbBoxes.empty());
}

TEST_F(WizardPage, TheCancelQuestionIsAnsweredByKeys) {
  CInsDlgWizard *pdlg = MakePage("CInsDlgWizard", {{"Next", "Second"}});
  // Escape asks; Enter and Escape in the question both answer No, so the
  // page stays; Yes then ends it.
  QueueKey(SC_ESCAPE);
  // Of the five keys the first, third and fifth are the Escapes that open the question. The
  // second, Enter, and the fourth, Escape, close it with No, so the order of these steps matters.
  Step([] { QueueKey(SC_ENTER); });
  Step([] { QueueKey(SC_ESCAPE); });
  Step([] { QueueKey(SC_ESCAPE); });
  Step([] { QueueKey(SC_ESCAPE); });
  // Answers the third question with button 0, which is "&Yes" in the list checked below; without
  // it the page would not end.
  AnswerBox(0);
  pdlg->Run();
  EXPECT_EQ(pdlg->dlg_iResult, IDR_CANCEL);
  ASSERT_EQ(if_asbBoxes.size(), 3u);
  EXPECT_EQ(if_asbBoxes[0].sb_strText, "Are you sure you want to cancel the installation?");
  EXPECT_EQ(if_asbBoxes[0].sb_astrButtons, (std::vector<std::string>{"&Yes", "&No"}));
}

TEST_F(WizardPage, ButtonsAndHeaderLieWhereThePageSaysOnTheWindow) {
  // MakePage returns the wizard type, and the title and explanation labels are reached through
  // CInsDlgCommon. The cast is valid because that class is the one named in the settings.
  CInsDlgCommon *pdlg = static_cast<CInsDlgCommon *>(
      MakePage("CInsDlgCommon", {{"Next", "Second"}, {"Title", "Welcome to <Product>"}, {"Explanation", "Read on"}}));
  // Assigned after the page was made, and the title does not follow: its caption still reads
  // "Welcome to <Product>" at the end.
  if_pins->SetSetting("Product", "Quorvel");
  ASSERT_NE(pdlg, nullptr);
  // Measured against itself the host starts at 0,0, so its right and bottom edges are the page's
  // width and height.
  const Box2l boxHost = InHost(pdlg, pdlg->GetHostNode());
  const SLONG w = boxHost.x1, h = boxHost.y1;
  // The page fills the window's client area.
  Box2l boxWindow;
  guiGetNodeClientBox(boxWindow, guiGetMainWorkPanel());
  EXPECT_EQ(w, boxWindow.x1 - boxWindow.x0);
  EXPECT_EQ(h, boxWindow.y1 - boxWindow.y0);
  // The bar along the bottom and the header along the top hold the
  // buttons and the labels; each child is placed within its holder.
  CGuiNode *pgnBar = guiGetNodeParent(pdlg->dlg_pbtnCancel.Get());
  CGuiNode *pgnHeader = guiGetNodeParent(pdlg->dlg_plblTitle.Get());
  // The bar takes the lowest 45 rows and the header the top 60, both over the full width, whatever
  // size the window has.
  EXPECT_EQ(InHost(pdlg, pgnBar), Box2l(0, h - 45, w, h));
  EXPECT_EQ(InHost(pdlg, pgnHeader), Box2l(0, 0, w, 60));
  for (CBaseControl *pbc : {pdlg->dlg_pbtnNext.Get(), pdlg->dlg_pbtnBack.Get()}) {
    EXPECT_EQ(guiGetNodeParent(pbc), pgnBar);
  }
  EXPECT_EQ(guiGetNodeParent(pdlg->dlg_plblExplanation.Get()), pgnHeader);
  // The buttons are 80 wide and 22 high and are placed from the right edge: Cancel ends 8 before
  // it, Next ends 5 before Cancel starts (w - 93 and w - 88), and Back touches Next at w - 173.
  EXPECT_EQ(InHolder(pdlg->dlg_pbtnCancel.Get()), Box2l(w - 88, 14, w - 8, 36));
  EXPECT_EQ(InHolder(pdlg->dlg_pbtnNext.Get()), Box2l(w - 173, 14, w - 93, 36));
  EXPECT_EQ(InHolder(pdlg->dlg_pbtnBack.Get()), Box2l(w - 253, 14, w - 173, 36));
  EXPECT_EQ(InHolder(pdlg->dlg_plblTitle.Get()), Box2l(10, 5, w - 10, 30));
  // The explanation starts 10 further right than the title, and its lower edge lies 5 above the
  // end of the 60 high header.
  EXPECT_EQ(InHolder(pdlg->dlg_plblExplanation.Get()), Box2l(20, 15, w - 10, 55));
  EXPECT_EQ(std::string(pdlg->dlg_plblTitle.Get()->GetCaption().Text()), "Welcome to <Product>");
}
