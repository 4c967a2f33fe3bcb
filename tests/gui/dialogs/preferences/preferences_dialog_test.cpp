/*
 * Drives the preferences dialog with queued keys and checks its section tree, the reset key,
 * saving on close and the box about faulty modules. Open() comes back only when the dialog has
 * closed again, so a test queues all its keys first and leaves the code that must look inside the
 * open dialog in g_afProbes. A press of the probe key runs the next entry, in turn with the
 * dialog's own keys, and the test compares what the probes recorded once Open() is back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/log/console.h"
#include "gui/augments/activation/modal_augment.h"
#include "gui/controls/text/text_control.h"
#include "gui/controls/lists/tree_grid_node.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/settings/preferences.h"
#include "gui/dialogs/preferences/preference_path_tree.h"
#include "gui/dialogs/preferences/preferences_dialog.h"
#include "tests/gui/dialogs/debugger/debug_dialog_fixture.h"

namespace {
typedef std::vector<std::string> Texts;
constexpr SLONG SC_C = 0x2E;
constexpr SLONG SC_N = 0x31;

std::vector<std::function<void(void)>> g_afProbes;
size_t g_iProbe = 0;
ULONG RunProbe(void *) {
  // The index moves on before the probe runs, and presses beyond the list do nothing.
  if (g_iProbe < g_afProbes.size()) g_afProbes[g_iProbe++]();
  return TRUE;
}

// Lists the tree depth first with two spaces per level and leaves out the name of the node passed
// in: a Button under Gui/Controls becomes "    Button".
Texts Names(const CPreferencePathNode &ppn, INDEX iDepth = 0) {
  Texts astr;
  for (INDEX i = 0; i < ppn.ppn_appnChildren.Count(); i++) {
    const CPreferencePathNode &ppnChild = *ppn.ppn_appnChildren[i];
    astr.push_back(std::string(size_t(iDepth * 2), ' ') + ppnChild.ppn_strName.Text());
    for (const std::string &str : Names(ppnChild, iDepth + 1)) astr.push_back(str);
  }
  return astr;
}

class PreferencesDlg : public DebugDialogFixture {
protected:
  void SetUp(void) override {
    DebugDialogFixture::SetUp();
    g_afProbes.clear();
    g_iProbe = 0;
    guiRegisterCommand(guiGetSuperCommandHandler(), "Test.Probe", "", "", &RunProbe, nullptr);
    guiRegisterShortcut(guiGetSuperCommandHandler(), "Test.Probe", "", 0x52, CAE_KEYPRESS, nullptr);
  }
  void TearDown(void) override {
    CPreferenceHolder *pph = guiGetPreferenceModules();
    // Locks set by a test are cleared here rather than at its end, since TearDown also runs after
    // an ASSERT has left the test early.
    for (INDEX i = 0; pph != nullptr && i < pph->ph_cmpModules.Count(); i++) pph->ph_cmpModules[i]->mp_bLocked = FALSE;
    DebugDialogFixture::TearDown();
  }
  static CDialog *Dialog(void) { return guiFindDialog(IDENT::FromText("Ident.PreferencesDialog"), GFC_RECURSIVE); }
  // Focuses the section tree's row of the name.
  static void FocusRow(const char *strName) {
    CBaseControl *pbcTree =
        Dialog()->FindControl(IDENT::FromText("PreferencesDialog.SectionTreeControl"), GFC_RECURSIVE);
    ASSERT_NE(pbcTree, nullptr);
    CTreeGridNode *ptgnFound = nullptr;
    // A null parent starts the walk at the top rows. It doesn't stop at a match, so of several
    // rows with one name the last is focused.
    std::function<void(CTreeGridNode *)> fWalk = [&](CTreeGridNode *ptgn) {
      CStaticStackArray<CTreeGridNode *> aptgn;
      guiGetTreeGridChildren(pbcTree, ptgn, aptgn);
      for (INDEX i = 0; i < aptgn.Count(); i++) {
        if (guiGetTreeGridNodeText(pbcTree, aptgn[i], IDENT::FromText("Preference section columns")) == strName) {
          ptgnFound = aptgn[i];
        }
        fWalk(aptgn[i]);
      }
    };
    fWalk(nullptr);
    ASSERT_NE(ptgnFound, nullptr) << strName;
    guiSetTreeGridFocus(pbcTree, ptgnFound);
  }
  static BOOL RecentLine(const std::string &strPart) {
    for (INDEX i = 0; i < 40; i++) {
      ULONG ulType = 0;
      CString str;
      conGetHistoryLine(i, ulType, str);
      if (std::string(str.Text()).find(strPart) != std::string::npos) return TRUE;
    }
    return FALSE;
  }
  static void Open(void) { guiExecuteCommand(IDENT::FromText("Command.OpenPreferences")); }
};
}  // namespace

TEST_F(PreferencesDlg, PathsMakeFoldersFirstThenNamesIgnoringCase) {
  CPreferenceSection ps1, ps2, ps3, ps4;
  CPreferencePathNode ppn;
  // Paths match without regard to case, so the fourth call finds the node of the first, keeps its
  // spelling "DevEnv" and puts ps4 in place of ps1.
  ppn.AddSection("Gui/DevEnv", &ps1);
  ppn.AddSection("Gui/Controls/TextControl", &ps2);
  ppn.AddSection("Gui/Controls/Button", &ps3);
  ppn.AddSection("gui/devenv", &ps4);
  ppn.Sort();
  EXPECT_EQ(Names(ppn), (Texts{"Gui", "  Controls", "    Button", "    TextControl", "  DevEnv"}));
  EXPECT_EQ(ppn.FindChild("GUI")->FindChild("devENV")->ppn_ppsSection, &ps4);
  EXPECT_EQ(ppn.FindChild("Gui")->ppn_ppsSection, nullptr);
}

TEST_F(PreferencesDlg, RResetsTheFocusedSectionAndDoesNothingOnAFolder) {
  CTextControlPreferences &tcp = guiGetTextControlPreferences();
  INDEX iSeenAfterReset = -1, iSeenOnFolder = -1;
  g_afProbes = {[&] {
                  FocusRow("TextControl");
                  tcp.tcp_iTabSpaces = 9;
                },
                [&] {
                  iSeenAfterReset = tcp.tcp_iTabSpaces;
                  FocusRow("Controls");
                  tcp.tcp_iTabSpaces = 9;
                },
                [&] { iSeenOnFolder = tcp.tcp_iTabSpaces; }};
  // The first F2 focuses TextControl and sets 9, R resets it to 2, the second F2 records that and
  // sets 9 with the folder focused, R leaves it, and the third F2 records 9 before Escape closes.
  for (SLONG sl : {SC_F2, SC_R, SC_F2, SC_R, SC_F2, SC_ESCAPE}) QueueChord({}, sl);
  Open();
  EXPECT_EQ(iSeenAfterReset, 2);
  EXPECT_EQ(iSeenOnFolder, 9);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(guiGetFocusedPreferenceSection(), nullptr);
  // The preferences outlive the dialog, so the folder case's 9 is undone by hand.
  tcp.tcp_iTabSpaces = 2;
}

TEST_F(PreferencesDlg, OkAndEscapeBothSave) {
  for (BOOL bOk : {TRUE, FALSE}) {
    conInfo("marker\n");
    // Only the F2 round reaches this probe; the other closes by Escape and leaves it unused.
    g_afProbes = {[] { guiExecuteCommand(IDENT::FromText("Command.Accept")); }};
    g_iProbe = 0;
    QueueChord({}, bOk ? SC_F2 : SC_ESCAPE);
    Open();
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(RecentLine("preference modules for profile")) << bOk;
  }
}


TEST_F(PreferencesDlg, CancelInTheFaultyModulesBoxKeepsTheDialogAndTheBoxReturns) {
  CPreferenceHolder *pph = guiGetPreferenceModules();
  ASSERT_TRUE(pph != nullptr && pph->ph_cmpModules.Count() > 0);
  // Escape picks the box's escape button, which is "&Cancel"; C is its
  // accelerator.
  for (SLONG slCancel : {SC_ESCAPE, SC_C}) {
    SCOPED_TRACE(slCancel);
    pph->ph_cmpModules[0]->mp_bLocked = TRUE;
    std::vector<INDEX> actDepth;
    std::vector<BOOL> abDialog;
    const auto fSee = [&] {
      actDepth.push_back(guiGetModalDepth());
      abDialog.push_back(Dialog() != nullptr);
    };
    g_afProbes = {fSee, fSee, fSee};
    g_iProbe = 0;
    // Close: the box asks; cancel it; close again: it asks again; No ends.
    for (SLONG sl : {SC_ESCAPE, SC_F2, slCancel, SC_F2, SC_ESCAPE, SC_F2, SC_N}) QueueChord({}, sl);
    Open();
    // Depth 2 is the dialog with the box over it, 1 the dialog alone after the cancel, and 2 again
    // when the second Escape brings the box back.
    EXPECT_EQ(actDepth, (std::vector<INDEX>{2, 1, 2}));
    EXPECT_EQ(abDialog, (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(guiGetModalDepth(), 0);
  }
}
