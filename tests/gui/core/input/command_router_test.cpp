/*
 * Checks how a command or shortcut travels through a tree of routers and which answer comes back.
 * The fixture builds handler and router pairs that all register the same command, and each
 * callback appends its handler's name to one shared log, so the log string shows the visiting
 * order. The later tests use the global routers, which exist only while their service group runs;
 * they therefore save the group's run level, set it to 0 and put it back.
 */
#include "gui/core/input/command_router.h"

#include <string>
#include <vector>

#include "gui/core/nodes/gui_record.h"

#include "core/modules/service.h"
#include "gui/core/input/gui_commands.h"
#include "platform/window/keyboard_state.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/gui/core/gui_core_test_support.h"

namespace {
class CommandRouter : public GuiCoreTest {
protected:
  // A router whose handler logs "<name> " for every command it runs.
  CCommandRouter *Router(const char *strName, ULONG ulResult = 1) {
    // Every router gets a handler of its own; the fixture keeps both and deletes them in TearDown.
    CCommandHandler *pch = guiNewRecord<CCommandHandler>(IDENT::FromText(strName));
    cr_apch.push_back(pch);
    // Only zero or nonzero matters in ulResult: a nonzero value picks the callback that returns 1,
    // zero the one that returns 0 and lets the walk go on.
    guiRegisterCommand(pch, "Command.Probe", strName, "", ulResult != 0 ? &Logged : &LoggedUnhandled, nullptr);
    // The handler is passed as the router's context, so HandlerOf only has to cast it back.
    CCommandRouter *pcr = guiCreateCommandRouter(pch, nullptr, &HandlerOf, nullptr);
    cr_apcr.push_back(pcr);
    return pcr;
  }
  // Detaches everything before the first deletion, because deleting a router that still has
  // sub-routers reports them on the console.
  void TearDown(void) override {
    for (CCommandRouter *pcr : cr_apcr) {
      // Takes entry 0 each time and relies on the detach shrinking the array.
      while (pcr->cr_acrSubRouters.Count() > 0)
        CCommandRouter::DetachFromParent(pcr->cr_acrSubRouters[0].csr_pcrRouter);
    }
    for (CCommandRouter *pcr : cr_apcr) guiDeleteCommandRouter(pcr);
    // Handlers go last, since the routers hold them as context.
    for (CCommandHandler *pch : cr_apch) guiDeleteCommandHandler(pch);
    GuiCoreTest::TearDown();
  }
  static CCommandHandler *HandlerOf(void *pvContext) { return static_cast<CCommandHandler *>(pvContext); }
  static ULONG Logged(void *pvContext) {
    Log() += std::string(static_cast<CCommandHandler *>(pvContext)->ch_idName.GetText()) + " ";
    return 1;
  }
  static ULONG LoggedUnhandled(void *pvContext) {
    Logged(pvContext);
    return 0;
  }
  // The string is static and outlives a test, so tests clear it before the walk they want to
  // check.
  static std::string &Log(void) {
    static std::string str;
    return str;
  }
  static SLONG Execute(CCommandRouter *pcr) {
    return CCommandRouter::ExecuteCommand(pcr, IDENT::FromText("Command.Probe"));
  }

  std::vector<CCommandRouter *> cr_apcr;
  // Filled in step with cr_apcr, so back() is the handler of the router made last.
  std::vector<CCommandHandler *> cr_apch;
};
}  // namespace

TEST_F(CommandRouter, PrioritiesDecideTheOrderAndBlockingSubRoutersStopTheWalk) {
  CCommandRouter *pcrParent = Router("parent");
  CCommandRouter *pcrLow = Router("low", 0);
  CCommandRouter *pcrHigh = Router("high", 0);
  // The last argument chooses the side of the parent's own handler: FALSE asks the sub-router
  // before it, TRUE after it.
  CCommandRouter::AddSubRouter(pcrParent, pcrLow, IDENT::FromText("Low"), 0, FALSE);
  CCommandRouter::AddSubRouter(pcrParent, pcrHigh, IDENT::FromText("High"), 1000, FALSE);
  Log().clear();
  // High (1000) and low (0) both return 0, so the walk reaches the parent, whose callback gives
  // the 1.
  EXPECT_EQ(Execute(pcrParent), 1);
  EXPECT_EQ(Log(), "high low parent ");
  // A blocking pre router answers for its parent before the parent's handler.
  pcrLow->cr_ulFlags |= CRF_BLOCK_COMMANDS;
  Log().clear();
  // The result is 1 although low's callback returned 0: the blocking flag itself counts as an
  // answer.
  EXPECT_EQ(Execute(pcrParent), 1);
  EXPECT_EQ(Log(), "high low ");
  // As a post router it makes the parent answer -1.
  CCommandRouter::AddSubRouter(pcrParent, pcrLow, IDENT::FromText("Low"), 0, TRUE);
  // With its own handling off, the parent cannot answer between the pre router high and the post
  // router low.
  pcrParent->cr_ulFlags &= ~ULONG(CRF_HANDLE_COMMANDS);
  Log().clear();
  EXPECT_EQ(Execute(pcrParent), -1);
  EXPECT_EQ(Log(), "high low ");
  EXPECT_EQ(pcrParent->cr_acrSubRouters.Count(), 2);  // re-attaching moved it
}

TEST_F(CommandRouter, BlockKeyboardStopsShortcutWalksAfterItsOwnHandler) {
  CCommandRouter *pcrParent = Router("parent");
  CCommandRouter *pcrBlocking = Router("blocking");
  CCommandRouter *pcrAfter = Router("after");
  CCommandHandler *pchAfter = cr_apch.back();
  // Only the handler of "after" knows the shortcut, so an answer of 1 must come from there.
  guiRegisterShortcut(pchAfter, "Command.Probe", "Shortcut.RouterTest", 0x80000041, CAE_KEYPRESS, nullptr);
  CCommandRouter::AddSubRouter(pcrParent, pcrBlocking, IDENT::FromText("Blocking"), 10, TRUE);
  CCommandRouter::AddSubRouter(pcrParent, pcrAfter, IDENT::FromText("After"), 0, TRUE);
  Log().clear();
  EXPECT_EQ(CCommandRouter::HandleShortcut(pcrParent, 0x80000041, CAE_KEYPRESS), 1);
  EXPECT_EQ(Log(), "after ");
  pcrBlocking->cr_ulFlags |= CRF_BLOCK_KEYBOARD;
  Log().clear();
  // The blocking router has priority 10 and is met before "after" with 0, so the walk ends with -1
  // and no command runs.
  EXPECT_EQ(CCommandRouter::HandleShortcut(pcrParent, 0x80000041, CAE_KEYPRESS), -1);
  EXPECT_EQ(Log(), "");
  // The lookup still finds the code behind the blocking router, whose flag is still set.
  EXPECT_EQ(CCommandRouter::FindShortcutCode(pcrParent, IDENT::FromText("Command.Probe")), SLONG(0x80000041));
}

TEST_F(CommandRouter, DeletingARouterLogsItsAttachments) {
  // Made without Router(), so TearDown does not delete it a second time.
  CCommandRouter *pcrParent = guiCreateCommandRouter(nullptr, nullptr, nullptr, nullptr);
  CCommandRouter *pcrChild = Router("child");
  CCommandRouter::AddSubRouter(pcrParent, pcrChild, IDENT::FromText("CommandRouter.LeftAttached"), 0, FALSE);
  CConsoleCapture cc;
  guiDeleteCommandRouter(pcrParent);
  EXPECT_EQ(CountOccurrences(cc.Text(), "CommandRouter.LeftAttached\n"), 1u);
  // Keeps the child's later deletion in TearDown from following a pointer to the freed parent.
  pcrChild->cr_pcrTarget = nullptr;
}

TEST_F(CommandRouter, GlobalRoutersStartWithTheGuiGroup) {
  const IDENT idGroup = IDENT::FromText("Group.DovuvaDUZ");
  const SLONG slLevelBefore = svcGetGroupRunLevel(idGroup);
  svcSetGroupRunLevel(idGroup, 0);
  CCommandRouter *pcrSuper = guiGetSuperCommandRouter();
  ASSERT_NE(pcrSuper, nullptr);
  ASSERT_NE(guiGetGlobalCommandRouter(), nullptr);
  // The global router hangs under the super router, which is why a command run on the super router
  // below reaches the global handler.
  EXPECT_EQ(guiGetGlobalCommandRouter()->cr_pcrTarget, pcrSuper);
  EXPECT_STREQ(guiGetSuperCommandHandler()->ch_idName.GetText(), "CommandHandler.Super");
  // An unknown command is handled by nobody.
  EXPECT_EQ(CCommandRouter::ExecuteCommand(pcrSuper, IDENT::FromText("Command.Unknown")), 0);
  // Even with a null callback the registered command counts as handled and answers 1.
  guiRegisterCommand(guiGetGlobalCommandHandler(), "Command.GlobalProbe", "", "", nullptr, nullptr);
  EXPECT_EQ(CCommandRouter::ExecuteCommand(pcrSuper, IDENT::FromText("Command.GlobalProbe")), 1);
  svcSetGroupRunLevel(idGroup, slLevelBefore);
  EXPECT_EQ(guiGetSuperCommandRouter(), nullptr);
  EXPECT_EQ(guiGetGlobalCommandRouter(), nullptr);
}

TEST_F(CommandRouter, ShortcutsAndCommandsAreAskedOfTheSuperRouter) {
  EXPECT_EQ(guiDispatchShortcut(KET_KEY_PRESS, 84, 0), 0);  // no router yet
  const IDENT idGroup = IDENT::FromText("Group.DovuvaDUZ");
  const SLONG slLevelBefore = svcGetGroupRunLevel(idGroup);
  svcSetGroupRunLevel(idGroup, 0);
  CCommandHandler *pchSuper = guiGetSuperCommandHandler();
  struct Probe {
    static ULONG Run(void *) {
      Log() += "probe ";
      return 1;
    }
  };
  guiRegisterCommand(pchSuper, "Command.AltF4Probe", "Closes the probe", "", &Probe::Run, nullptr);
  // Key 84 is 0x54, the low part of the code; the remaining bit matches only while Alt is held, as
  // the dispatches below show.
  guiRegisterShortcut(pchSuper, "Command.AltF4Probe", "", 0x40000054, CAE_KEYPRESS, nullptr);
  EXPECT_EQ(guiFindShortcutCode(IDENT::FromText("Command.AltF4Probe")), 0x40000054u);
  EXPECT_STREQ(guiGetCommandTooltip(IDENT::FromText("Command.AltF4Probe")).Text(), "Closes the probe");
  EXPECT_EQ(guiIsCommandEnabled("Command.AltF4Probe"), 1);
  EXPECT_EQ(guiIsCommandEnabled("Command.NoSuchCommand"), 0);
  wndNoteKey(0x38, TRUE);  // left Alt
  Log().clear();
  EXPECT_EQ(guiDispatchShortcut(KET_KEY_PRESS, 84, 0), 1);
  EXPECT_EQ(guiDispatchShortcut(KET_KEY_PRESS, 84, 1), 0);  // held: a key-press shortcut stays quiet
  EXPECT_EQ(guiDispatchShortcut(KET_KEY_RELEASE, 84, 0), 0);
  // The key state is kept outside the test, so Alt must be released before F4 is tried alone.
  wndNoteKey(0x38, FALSE);
  EXPECT_EQ(guiDispatchShortcut(KET_KEY_PRESS, 84, 0), 0);  // F4 alone
  // Four dispatches since the log was cleared, but only the first press with Alt ran the command.
  EXPECT_EQ(Log(), "probe ");
  svcSetGroupRunLevel(idGroup, slLevelBefore);
}
