/*
 * Tests the debug command router: the toggle that attaches it under the super router, its rows in
 * the command path, the debug menu, and stopping and starting the service. Whether it is attached
 * is global state, so TearDown switches it off again, and tests that stop the service start it
 * once more. Shortcuts are pressed as chords through the pump, and their effect is read from the
 * newest information line of the console.
 */
#include <gtest/gtest.h>

#include "core/log/console.h"
#include "core/objects/ptr.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/nodes/gui_node.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/dialogs/debugger/command_path_dialog.h"
#include "gui/dialogs/debugger/debug_command_handler.h"
#include "gui/dialogs/menus/menu_templates.h"
#include "tests/gui/dialogs/debugger/debug_dialog_fixture.h"

namespace {
const std::string SEPARATOR = "#----------------------------------------------------------------#";
const char *const TOGGLE = "GuiDebug.ToggleDebuggerCommands";

class GuiDebug : public DebugDialogFixture {
protected:
  // The command flips the state, so it runs only while the router is active; otherwise it would
  // switch the router on for the next test.
  void TearDown(void) override {
    if (guiIsGuiDebugActive()) guiExecuteCommand(IDENT::FromText(TOGGLE));
    DebugDialogFixture::TearDown();
  }
  static void Toggle(void) { Chord({SC_LCTRL, SC_LALT, SC_LSHIFT}, SC_D); }
};
}  // namespace

TEST_F(GuiDebug, TheToggleWakesAndKillsTheDebugShortcutsAndLogsEachTurn) {
  // A known newest line makes silence testable: if Ctrl+T logs nothing, LastLine still returns it.
  conInfo("before\n");
  Chord({SC_LCTRL}, SC_T);
  EXPECT_EQ(LastLine(), "before\n");
  Toggle();
  EXPECT_TRUE(guiIsGuiDebugActive());
  EXPECT_NE(LastLine().find("Gui debug command router activated"), std::string::npos);
  Chord({SC_LCTRL}, SC_T);
  EXPECT_NE(LastLine().find(SEPARATOR), std::string::npos);
  Toggle();
  EXPECT_FALSE(guiIsGuiDebugActive());
  EXPECT_NE(LastLine().find("Gui debug command router deactivated"), std::string::npos);
  // The same check for the way back: the deactivation message stays newest because Ctrl+T no
  // longer writes a separator.
  Chord({SC_LCTRL}, SC_T);
  EXPECT_NE(LastLine().find("deactivated"), std::string::npos);
}

TEST_F(GuiDebug, TheCommandPathShowsTheDebugRouterFirstUnderTheSuperRouter) {
  // Toggled before the dialog is built, so that the router is already attached when the grid gets
  // its rows.
  guiExecuteCommand(IDENT::FromText(TOGGLE));
  Ptr<CCommandPathDlg> pcpd(new (mdGetType<CDialog>()) CCommandPathDlg);
  ASSERT_NE(pcpd->CreateHost(guiCenterRect(640, 480, nullptr), "Command path", IDENT(), 0x1271,
                             IDENT::FromText("Panel.Base"), nullptr),
            nullptr);
  const std::vector<std::string> astr = Rows(FindGrid(pcpd->GetHostNode()), "Column.RouterName");
  // Fatal if there are too few, since three rows are indexed next. Depth first, the debug router
  // follows the super router with one level of indent, and its handler with two.
  ASSERT_GE(astr.size(), 3u);
  EXPECT_EQ(astr[0], "CommandRouter.Super [1000] +");
  EXPECT_EQ(astr[1], "  CommandRouter.GuiDebug [1000] +");
  EXPECT_EQ(astr[2], "    HANDLER<CommandHandler.Debug>");
  pcpd->DestroyHost();
}

TEST_F(GuiDebug, ARouterWithoutHandlerOrSubRoutersIsOneLeafRowAndEachFlagAddsItsRow) {
  // The dialog is needed here for its grid, which is cleared of its own rows so that
  // guiAddRouterRows can be tried on it directly.
  Ptr<CCommandPathDlg> pcpd(new (mdGetType<CDialog>()) CCommandPathDlg);
  ASSERT_NE(pcpd->CreateHost({0, 0, 300, 300}, "", IDENT(), 0, IDENT::FromText("Panel.Base"), nullptr), nullptr);
  CBaseControl *pbcGrid = FindGrid(pcpd->GetHostNode());
  guiClearTreeGrid(pbcGrid);
  // Made with nulls and given no sub-routers, so it yields one row without a +, built from the
  // name and the last argument: R [5].
  CCommandRouter *pcr = guiCreateCommandRouter(nullptr, nullptr, nullptr, nullptr);
  guiAddRouterRows(pbcGrid, nullptr, pcr, IDENT::FromText("R"), 5);
  EXPECT_EQ(Rows(pbcGrid, "Column.RouterName"), std::vector<std::string>{"R [5]"});
  guiClearTreeGrid(pbcGrid);
  // The two flags together make the row expandable and give it four children; the comparison also
  // fixes their order.
  pcr->cr_ulFlags = CRF_BLOCK_COMMANDS | CRF_BLOCK_KEYBOARD;
  guiAddRouterRows(pbcGrid, nullptr, pcr, IDENT::FromText("R"), 5);
  EXPECT_EQ(Rows(pbcGrid, "Column.RouterName"),
            (std::vector<std::string>{"R [5] +", "  (R.ShortcutsDisabled)", "  (R.CommandsDisabled())",
                                      "  (*R.BlockCommands()*)", "  (*R.BlockKeyboards()*)"}));
  // The test created this router and did not attach it anywhere, so it deletes it itself.
  guiDeleteCommandRouter(pcr);
  pcpd->DestroyHost();
}

TEST_F(GuiDebug, TheDebugMenuHoldsItsSevenParts) {
  CMenuTemplate *pmt = guiGetMenuTemplate(IDENT::FromText("ContextMenu.Application_Debug"));
  ASSERT_NE(pmt, nullptr);
  // The two arrays run in step. Null at index 4 marks the separator, which has neither caption nor
  // command to compare.
  static const char *const astrItems[] = {"&Free resource stock", "Show &service log",
                                          "Sho&w resource stock", "&Record stock state",
                                          nullptr,                "&Dump resource stock",
                                          "&View needed resources files"};
  static const char *const astrCommands[] = {"FreeResourceStock",        "Command.ShowServicesLog",
                                             "Command.OpenStockViewer",  "Command.RecordStockState",
                                             nullptr,                    "DumpResourceStock",
                                             "ViewNeededResourceFiles"};
  // Fatal, because the loop below indexes the parts from 0 to 6.
  ASSERT_EQ(pmt->mt_cbmpParts.Count(), 7);
  for (INDEX i = 0; i < 7; i++) {
    CBaseMenuPart *pbmp = pmt->mt_cbmpParts[i];
    if (astrItems[i] == nullptr) {
      EXPECT_NE(dynamic_cast<CMenuSeparatorPart *>(pbmp), nullptr) << i;
      continue;
    }
    CMenuItemPart *pmip = dynamic_cast<CMenuItemPart *>(pbmp);
    ASSERT_NE(pmip, nullptr) << i;
    EXPECT_STREQ(pmip->mip_strCaption.Text(), astrItems[i]);
    EXPECT_STREQ(pmip->mip_idCommand.GetText(), astrCommands[i]);
  }
}

TEST_F(GuiDebug, StoppingTheServiceDetachesAnAttachedRouter) {
  guiExecuteCommand(IDENT::FromText(TOGGLE));
  CCommandRouter *pcrSuper = guiGetSuperCommandRouter();
  // Counted while the debug router is attached, so stopping the service must lower it by exactly
  // one.
  const INDEX ctAttached = pcrSuper->cr_acrSubRouters.Count();
  guiStopGuiDebugger();
  EXPECT_FALSE(guiIsGuiDebugActive());
  EXPECT_EQ(pcrSuper->cr_acrSubRouters.Count(), ctAttached - 1);
  EXPECT_NE(LastLine().find("deactivated"), std::string::npos);
  // Brings the service back for later tests. The checks above are non-fatal, so this line is
  // reached even when one of them fails.
  guiStartGuiDebugger();
}

TEST_F(GuiDebug, TheMemoryTrackerCommandsAreDebugCommands) {
  CCommandHandler *pch = guiGetGuiDebugHandler();
  ASSERT_NE(pch, nullptr);
  EXPECT_EQ(pch, guiFindCommandHandler(IDENT::FromText("CommandHandler.Debug")));
  INDEX ctTracker = 0;
  for (INDEX i = 0; i < pch->ch_arcCommands.Count(); i++) {
    // rfind with position 0 can match only at the start, so this tests for the prefix. The router
    // was not toggled on here: the handler holds its commands without that.
    if (std::string(pch->ch_arcCommands[i].rc_idCommand.GetText()).rfind("Command.MemTracking_", 0) == 0) ctTracker++;
  }
  EXPECT_EQ(ctTracker, 4);
}

namespace {
// Counting the matches, rather than looking a command up, is what reveals one that is registered
// twice.
class GuiDebuggerRestart : public GuiDebug {
protected:
  static INDEX CommandCount(const CCommandHandler *pch, const char *strCommand) {
    INDEX ct = 0;
    for (INDEX i = 0; i < pch->ch_arcCommands.Count(); i++) {
      ct += pch->ch_arcCommands[i].rc_idCommand == IDENT::FromText(strCommand) ? 1 : 0;
    }
    return ct;
  }
};
}  // namespace

TEST_F(GuiDebuggerRestart, ARestartKeepsTheOneDebugHandlerWithEveryCommandOnce) {
  // Two rounds, so that anything a restart registered again would pile up and show in the counts
  // below.
  for (INDEX iRestart = 0; iRestart < 2; iRestart++) {
    guiStopGuiDebugger();
    guiStartGuiDebugger();
  }
  CCommandHandler *pch = guiGetGuiDebugHandler();
  ASSERT_NE(pch, nullptr);
  EXPECT_EQ(pch, guiFindCommandHandler(IDENT::FromText("CommandHandler.Debug")));
  // A lookup by name returns a single handler even if two shared that name, so the whole list is
  // counted.
  CStaticStackArray<IDENT> aidHandlers;
  guiListCommandHandlers(aidHandlers);
  INDEX ctDebugHandlers = 0;
  for (INDEX i = 0; i < aidHandlers.Count(); i++) {
    ctDebugHandlers += aidHandlers[i] == IDENT::FromText("CommandHandler.Debug") ? 1 : 0;
  }
  EXPECT_EQ(ctDebugHandlers, 1);
  for (const char *strCommand : {"GuiDebug.RecordCommandPath", "GuiDebug.AddConsoleSeparator", "Command.OpenGNodeSpy",
                                 "Command.ShowActiveNodes", "Command.MemTracking_SetBeginAge"}) {
    EXPECT_EQ(CommandCount(pch, strCommand), 1) << strCommand;
  }
  // The toggle is in the super handler, where its shortcut works while the debug router is
  // detached.
  EXPECT_EQ(CommandCount(guiGetSuperCommandHandler(), TOGGLE), 1);
  // The router reaches the spy's and the active nodes' shortcuts.
  EXPECT_EQ(pch->FindShortcutCode(nullptr, IDENT::FromText("Command.OpenGNodeSpy")), 0xA0000031u);
  EXPECT_EQ(pch->FindShortcutCode(nullptr, IDENT::FromText("Command.ShowActiveNodes")), 0xA0000030u);
  // Ends with the whole path after the restarts: the chord attaches the router and Ctrl+T writes
  // its separator.
  Toggle();
  ASSERT_TRUE(guiIsGuiDebugActive());
  Chord({SC_LCTRL}, SC_T);
  EXPECT_NE(LastLine().find(SEPARATOR), std::string::npos);
}
