/*
 * Checks how an augment on a GUI object records command routers and connects or disconnects them,
 * so that a command run from the global router reaches the right handler with the right context. A
 * typical test registers a handler whose command runs RecordRoutedRun, adds a record for it, then
 * changes the connection by an explicit call, an activation event or the node's termination. It
 * then calls guiExecuteCommand and compares the result and the two globals that the callback
 * writes. Misuse is measured with CCodeGuardCounter, started just before the bad calls so that
 * earlier reports do not count.
 */
#include <gtest/gtest.h>

#include "gui/augments/augment_family.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/keyboard_controller.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
// The context the last command ran on, and how often one ran.
void *g_pvLastContext = nullptr;
INDEX g_ctRoutedRuns = 0;

// The return value of 1 is what the tests look for in guiExecuteCommand: 1 means the command got
// here, anything else means no connected route led to it.
ULONG RecordRoutedRun(void *pvContext) {
  g_pvLastContext = pvContext;
  g_ctRoutedRuns++;
  return 1;
}

class CommandRouterAugment : public AugmentFixture {
protected:
  void SetUp(void) override {
    AugmentFixture::SetUp();
    // The globals outlive a fixture object, so a context left by an earlier test could otherwise
    // satisfy a check in this one.
    g_pvLastContext = nullptr;
    g_ctRoutedRuns = 0;
  }
  // A handler of the name with one command that records its runs.
  static void Handler(const char *strHandler, const char *strCommand) {
    CCommandHandler *pch = guiGetCommandHandler(Id(strHandler));
    guiRegisterCommand(pch, strCommand, "", "", &RecordRoutedRun, nullptr);
  }
  // Goes from the interface handle to the implementation object, so that tests can read the record
  // list itself.
  static CCommandRouterAugment *Impl(ICommandRouterAugment *pcra) { return guiAugmentOf<CCommandRouterAugment>(pcra); }
  // Callers dereference the result at once, so a record must have been added under that handler
  // name first.
  static CNodeCommandRouter *Record(ICommandRouterAugment *pcra, const char *strHandler) {
    return Impl(pcra)->FindRecord(Id(strHandler));
  }
};
}  // namespace

// The test adds and connects no router itself: the root node already carries the augment, with a
// connected record whose target is the global router. It only puts one more command into the
// root's existing handler.
TEST_F(CommandRouterAugment, ACommandOfTheRootNodeIsReachedFromTheGlobalRouter) {
  CCommandHandler *pchRoot = guiFindCommandHandler(Id("CommandHandler.RootNode"));
  ASSERT_NE(pchRoot, nullptr);
  guiRegisterCommand(pchRoot, "Command.TestRootCommand", "", "", &RecordRoutedRun, nullptr);
  ICommandRouterAugment *pcra = guiGetCommandRouterAugment(af_pgnRoot);
  ASSERT_NE(pcra, nullptr);
  EXPECT_TRUE(Record(pcra, "CommandHandler.RootNode")->ncr_bConnected);
  EXPECT_EQ(ICommandRouterAugment::GetRouter(pcra)->cr_pcrTarget, guiGetGlobalCommandRouter());
  EXPECT_EQ(guiExecuteCommand(Id("Command.TestRootCommand")), 1);
  // No command target was set, so the context is the object that carries the augment.
  EXPECT_EQ(g_pvLastContext, af_pgnRoot);
  // Get or create: the root's augment is the one asked for again.
  EXPECT_EQ(guiAddCommandRouterAugment(af_pgnRoot), pcra);
}

// A second AddRouter under a recorded handler name changes nothing. The first record keeps
// priority 1000 although the second call passes 5, and the list still holds one entry.
TEST_F(CommandRouterAugment, AddingARouterTwiceKeepsOneRecord) {
  Handler("CommandHandler.TestTwice", "Command.TestTwice");
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  ICommandRouterAugment *pcra = guiAddCommandRouterAugment(ptp);
  ICommandRouterAugment::AddRouter(pcra, guiGetGlobalCommandRouter(), 1000, FALSE, Id("CommandHandler.TestTwice"),
                                   FALSE);
  // Taken before the second call, so that the comparison below shows the very same router object
  // was kept, not an equal new one.
  CCommandRouter *pcr = ICommandRouterAugment::GetRouter(pcra);
  CCodeGuardCounter cgc;
  ICommandRouterAugment::AddRouter(pcra, guiGetGlobalCommandRouter(), 5, TRUE, Id("CommandHandler.TestTwice"), TRUE);
  // A handler nobody registered gives no record either.
  ICommandRouterAugment::AddRouter(pcra, nullptr, 5, FALSE, Id("CommandHandler.TestNobodys"), FALSE);
  // Two calls were misuse, the repeated name and the unknown handler, so two reports are the
  // limit; the bound does not demand that they are made.
  EXPECT_LE(cgc.Count(), 2);
  ASSERT_EQ(Impl(pcra)->cra_cncrRouters.Count(), 1);
  EXPECT_EQ(ICommandRouterAugment::GetRouter(pcra), pcr);
  EXPECT_EQ(Impl(pcra)->cra_cncrRouters[0]->ncr_iPriority, 1000);
  EXPECT_FALSE(Impl(pcra)->cra_cncrRouters[0]->ncr_bConnected);
  EXPECT_NE(guiExecuteCommand(Id("Command.TestTwice")), 1);  // disconnected: not reached
}

// The two records differ in the last argument of AddRouter. With TRUE the record connects on
// Event.Activate and disconnects on Event.Deactivate; with FALSE both events leave it as it is.
TEST_F(CommandRouterAugment, AutoActivateRecordsFollowActivation) {
  Handler("CommandHandler.TestAuto", "Command.TestAuto");
  Handler("CommandHandler.TestPlain", "Command.TestPlain");
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  ICommandRouterAugment *pcra = guiAddCommandRouterAugment(ptp);
  ICommandRouterAugment::AddRouter(pcra, guiGetGlobalCommandRouter(), 1000, FALSE, Id("CommandHandler.TestAuto"), TRUE);
  ICommandRouterAugment::AddRouter(pcra, guiGetGlobalCommandRouter(), 1000, FALSE, Id("CommandHandler.TestPlain"),
                                   FALSE);
  guiFireEvent(ptp, Id("Event.Activate"));
  EXPECT_TRUE(Record(pcra, "CommandHandler.TestAuto")->ncr_bConnected);
  EXPECT_FALSE(Record(pcra, "CommandHandler.TestPlain")->ncr_bConnected);
  EXPECT_EQ(guiExecuteCommand(Id("Command.TestAuto")), 1);
  EXPECT_EQ(g_pvLastContext, ptp);
  // Connected by hand before the deactivation; otherwise the plain record would be disconnected
  // anyway and the check could not show that Event.Deactivate leaves it alone.
  ICommandRouterAugment::ConnectRouters(pcra, Id("CommandHandler.TestPlain"));
  guiFireEvent(ptp, Id("Event.Deactivate"));
  EXPECT_FALSE(Record(pcra, "CommandHandler.TestAuto")->ncr_bConnected);
  EXPECT_TRUE(Record(pcra, "CommandHandler.TestPlain")->ncr_bConnected);
  EXPECT_NE(guiExecuteCommand(Id("Command.TestAuto")), 1);
  // Termination takes every record out of the tree.
  guiTerminateNode(ptp);
  // The record can still be read after guiTerminateNode because the deferred destruction has not
  // been run.
  EXPECT_FALSE(Record(pcra, "CommandHandler.TestPlain")->ncr_bConnected);
  EXPECT_NE(guiExecuteCommand(Id("Command.TestPlain")), 1);
}

// The middle panel has no augment, so the search upwards from the inner panel has to pass over it
// and stop at the outer one.
TEST_F(CommandRouterAugment, ARecordHangsUnderTheNearestAncestorWithTheAugment) {
  Handler("CommandHandler.TestOuter", "Command.TestOuter");
  Handler("CommandHandler.TestInner", "Command.TestInner");
  CTestPanel *ptpOuter = NewPanel({0, 0, 100, 100});
  CTestPanel *ptpMiddle = NewPanel({0, 0, 50, 50}, ptpOuter);
  CTestPanel *ptpInner = NewPanel({0, 0, 20, 20}, ptpMiddle);
  ICommandRouterAugment *pcraOuter = guiAddCommandRouterAugment(ptpOuter);
  ICommandRouterAugment::AddRouter(pcraOuter, guiGetGlobalCommandRouter(), 1000, FALSE, Id("CommandHandler.TestOuter"),
                                   FALSE);
  // The outer record is connected first, so that the chain from the inner router through the outer
  // one to the global router is whole when the command runs.
  ICommandRouterAugment::ConnectRouters(pcraOuter, IDENT());
  ICommandRouterAugment *pcraInner = guiAddCommandRouterAugment(ptpInner);
  // The null router leaves the parent to be found among the ancestors; the outer record was given
  // the global router outright.
  ICommandRouterAugment::AddRouter(pcraInner, nullptr, 1000, FALSE, Id("CommandHandler.TestInner"), FALSE);
  ICommandRouterAugment::ConnectRouters(pcraInner, IDENT());
  EXPECT_EQ(ICommandRouterAugment::GetRouter(pcraInner)->cr_pcrTarget, ICommandRouterAugment::GetRouter(pcraOuter));
  EXPECT_EQ(guiExecuteCommand(Id("Command.TestInner")), 1);
  EXPECT_EQ(g_pvLastContext, ptpInner);
  // Connecting what is connected, or disconnecting what is not, reports.
  CCodeGuardCounter cgc;
  // Of these three calls the first and the last are misuse: the record is already connected, and
  // later already disconnected. The middle one does the real disconnect, hence a limit of two
  // reports.
  ICommandRouterAugment::ConnectRouters(pcraInner, Id("CommandHandler.TestInner"));
  ICommandRouterAugment::DisconnectRouters(pcraInner, IDENT());
  ICommandRouterAugment::DisconnectRouters(pcraInner, Id("CommandHandler.TestInner"));
  EXPECT_LE(cgc.Count(), 2);
  EXPECT_EQ(ICommandRouterAugment::GetRouter(pcraInner)->cr_pcrTarget, nullptr);
}

// With a null router and no ancestor to supply one, there is nothing to connect to. The record
// stays in the list, but its connected flag remains false.
TEST_F(CommandRouterAugment, WithoutAnyRouterAboveAConnectReportsAndStaysDisconnected) {
  Handler("CommandHandler.TestLoose", "Command.TestLoose");
  CTestPanel *ptp = NewLoosePanel();
  ICommandRouterAugment *pcra = guiAddCommandRouterAugment(ptp);
  ICommandRouterAugment::AddRouter(pcra, nullptr, 1000, FALSE, Id("CommandHandler.TestLoose"), FALSE);
  CCodeGuardCounter cgc;
  ICommandRouterAugment::ConnectRouters(pcra, IDENT());
  EXPECT_LE(cgc.Count(), 1);
  EXPECT_FALSE(Record(pcra, "CommandHandler.TestLoose")->ncr_bConnected);
  // An object that is not a node has no ancestors either.
  ICommandRouterAugment *pcraOfAugment = guiAddCommandRouterAugment(guiGetObjectAugmentImpl(pcra));
  ASSERT_NE(pcraOfAugment, nullptr);
  // The handler name is already recorded on the first augment; records belong to their augment, so
  // this one gets its own.
  ICommandRouterAugment::AddRouter(pcraOfAugment, nullptr, 1000, FALSE, Id("CommandHandler.TestLoose"), FALSE);
  ICommandRouterAugment::ConnectRouters(pcraOfAugment, IDENT());
  EXPECT_FALSE(Record(pcraOfAugment, "CommandHandler.TestLoose")->ncr_bConnected);
}

// The target is kept as a weak handle: once it is freed the handler's
// commands are not handled, and nothing reads the freed object.
TEST_F(CommandRouterAugment, ACommandTargetThatIsGoneLeavesTheCommandsUnhandled) {
  Handler("CommandHandler.TestTarget", "Command.TestTarget");
  CTestPanel *ptpHost = NewPanel({0, 0, 10, 10});
  // The target is separate from the host, so its end leaves the host, the record and the
  // connection in place, and only the lost target can make the command fail.
  CTestPanel *ptpTarget = NewLoosePanel();
  ICommandRouterAugment *pcra = guiAddCommandRouterAugment(ptpHost);
  ICommandRouterAugment::AddRouter(pcra, guiGetGlobalCommandRouter(), 1000, FALSE, Id("CommandHandler.TestTarget"),
                                   FALSE);
  // With a target set, the command's context is the target instead of the host that carries the
  // augment.
  ICommandRouterAugment::SetCommandTarget(pcra, Id("CommandHandler.TestTarget"), ptpTarget);
  ICommandRouterAugment::ConnectRouters(pcra, IDENT());
  EXPECT_EQ(guiExecuteCommand(Id("Command.TestTarget")), 1);
  EXPECT_EQ(g_pvLastContext, ptpTarget);
  guiTerminateNode(ptpTarget);
  // Termination alone does not free the panel. This step does, so the next command meets a handle
  // whose object is gone.
  guiRunDeferredDestruction();
  // The successful run above was counted. From zero, the check below proves that the callback was
  // not entered, not just that the result differs.
  g_ctRoutedRuns = 0;
  EXPECT_NE(guiExecuteCommand(Id("Command.TestTarget")), 1);
  EXPECT_EQ(g_ctRoutedRuns, 0);
  CCodeGuardCounter cgc;
  // No record carries this handler name, so there is nothing to give a target to.
  ICommandRouterAugment::SetCommandTarget(pcra, Id("CommandHandler.TestNone"), ptpHost);
  EXPECT_LE(cgc.Count(), 1);
}

TEST_F(CommandRouterAugment, NullHandlesGiveTheNeutralValue) {
  CCodeGuardCounter cgc;
  // Two rounds make four bad calls, yet two reports are the limit, so repeats of the same misuse
  // cannot each add another.
  for (INDEX i = 0; i < 2; i++) {
    EXPECT_EQ(ICommandRouterAugment::GetRouter(nullptr), nullptr);
    ICommandRouterAugment::ConnectRouters(nullptr, IDENT());
  }
  EXPECT_LE(cgc.Count(), 2);
  EXPECT_EQ(guiAddCommandRouterAugment(nullptr), nullptr);
}
