/*
 * Follows a command augment that binds a node to a command or a message. Once locking is enabled,
 * the augment locks its node in a group of its own while the bound action cannot run, and looks
 * again on every idle step and whenever the binding changes. ExecuteAction runs the action at once
 * or after the current dispatch. The last tests cover the shortcut text and the info tip, which
 * are both drawn from the registered command, and what ends when the augment is detached.
 */
#include <gtest/gtest.h>

#include "gui/augments/augment_family.h"
#include "gui/augments/commands/command_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/info_tips.h"
#include "gui/core/nodes/node_functions.h"
#include "platform/window/cursor.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
const char *const INACCESSIBLE_COMMAND = "LockGroup.InaccessibleCommand";

INDEX g_ctCommandRuns = 0;
ULONG CountRun(void *) {
  g_ctCommandRuns++;
  return 1;
}

class CommandAugment : public AugmentFixture {
protected:
  void SetUp(void) override {
    AugmentFixture::SetUp();
    // The counter is global and would otherwise carry over runs from an earlier test.
    g_ctCommandRuns = 0;
  }
  // A handled command: registered with the super router's handler.
  static void Handle(const char *strCommand, const char *strCaption = "") {
    guiRegisterCommand(guiGetSuperCommandHandler(), strCommand, strCaption, "", &CountRun, nullptr);
  }
  // A button-like node bound to the command, locking allowed.
  ICommandAugment *Button(CTestPanel *&ptp, const char *strCommand) {
    ptp = NewPanel({0, 0, 40, 20});
    ICommandAugment *pca = guiAddCommandAugment(ptp);
    ICommandAugment::SetCommand(pca, Id(strCommand), nullptr);
    // Enabling checks the binding at once, so with an unhandled command the node is locked before
    // any idle step.
    ICommandAugment::EnableLocking(pca);
    return pca;
  }
};
}  // namespace

TEST_F(CommandAugment, AnUnhandledCommandLocksTheButtonUntilAHandlerComes) {
  CTestPanel *ptp = nullptr;
  Button(ptp, "Command.TestLater");
  Idle();
  EXPECT_TRUE(guiIsNodeLockedInGroup(ptp, Id(INACCESSIBLE_COMMAND)));
  // Registering a handler does not itself reach the node. The augment finds the handler when it
  // looks again on idle.
  Handle("Command.TestLater");
  EXPECT_TRUE(guiIsNodeLocked(ptp));  // until the next idle step
  Idle();
  EXPECT_FALSE(guiIsNodeLocked(ptp));
  // A further step must not bring the lock back while the handler is there.
  Idle();
  EXPECT_FALSE(guiIsNodeLocked(ptp));
}

TEST_F(CommandAugment, RebindingToAnAvailableCommandUnlocksAtOnce) {
  Handle("Command.TestAvailable");
  CTestPanel *ptp = nullptr;
  ICommandAugment *pca = Button(ptp, "Command.TestMissing");
  EXPECT_TRUE(guiIsNodeLocked(ptp));
  // A new binding is checked within the call, so no idle step is needed here, unlike when a
  // handler is registered later.
  ICommandAugment::SetCommand(pca, Id("Command.TestAvailable"), nullptr);
  EXPECT_FALSE(guiIsNodeLocked(ptp));
  // Locking is allowed once.
  CCodeGuardCounter cgc;
  ICommandAugment::EnableLocking(pca);
  EXPECT_LE(cgc.Count(), 1);
}

TEST_F(CommandAugment, AFreedMessageTargetLocksTheNodeAndExecutingReports) {
  // The target is a node apart from the button, so that it can be freed while the button lives on.
  // The fixture keeps only weak handles to loose panels, which allows a test to free one early.
  CTestPanel *ptpTarget = NewLoosePanel({"Message.TestPressed"});
  ptpTarget->tp_astrTaken.push_back("Message.TestPressed");
  CTestPanel *ptp = NewPanel({0, 0, 40, 20});
  ICommandAugment *pca = guiAddCommandAugment(ptp);
  ICommandAugment::SetMessage(pca, Id("Message.TestPressed"), nullptr, ptpTarget);
  ICommandAugment::EnableLocking(pca);
  EXPECT_FALSE(guiIsNodeLocked(ptp));
  // TRUE runs the action within the call, so the target has heard the message by the next line.
  EXPECT_TRUE(ICommandAugment::ExecuteAction(pca, TRUE));
  EXPECT_EQ(ptpTarget->Heard("Message.TestPressed"), 1);
  guiTerminateNode(ptpTarget);
  guiRunDeferredDestruction();
  // The loss of the target is noticed on idle, as a new handler is.
  Idle();
  EXPECT_TRUE(guiIsNodeLocked(ptp));
  CCodeGuardCounter cgc;
  EXPECT_FALSE(ICommandAugment::ExecuteAction(pca, TRUE));
  EXPECT_LE(cgc.Count(), 1);
}

TEST_F(CommandAugment, ExecutingLaterAnswersAtOnceAndRunsAfterTheDispatch) {
  Handle("Command.TestDeferred");
  CTestPanel *ptp = NewPanel({0, 0, 40, 20});
  ICommandAugment *pca = guiAddCommandAugment(ptp);
  EXPECT_FALSE(ICommandAugment::ExecuteAction(pca, TRUE));  // nothing bound
  ICommandAugment::SetCommand(pca, Id("Command.TestDeferred"), nullptr);
  // With FALSE the action is only scheduled. The TRUE answer says that something is bound, not
  // that it has run: the count stays 0 until the actions after the dispatch are run.
  EXPECT_TRUE(ICommandAugment::ExecuteAction(pca, FALSE));
  EXPECT_EQ(g_ctCommandRuns, 0);
  RunAfterDispatch();
  EXPECT_EQ(g_ctCommandRuns, 1);
  EXPECT_TRUE(ICommandAugment::ExecuteAction(pca, TRUE));
  EXPECT_EQ(g_ctCommandRuns, 2);
  // An unhandled command did not run.
  ICommandAugment::SetCommand(pca, Id("Command.TestNobodyHandles"), nullptr);
  // Run at once, the answer does depend on the outcome, so a command without a handler gives
  // FALSE.
  EXPECT_FALSE(ICommandAugment::ExecuteAction(pca, TRUE));
}

TEST_F(CommandAugment, DetachingUnlocksTheNode) {
  CTestPanel *ptp = nullptr;
  ICommandAugment *pca = Button(ptp, "Command.TestNeverHandled");
  EXPECT_TRUE(guiIsNodeLocked(ptp));
  // The command is still unhandled, so the lock goes because of the detaching alone. If idle steps
  // still reached the augment, the next one would lock the node again.
  guiDetachAugment(ptp, guiGetObjectAugmentImpl(pca));
  EXPECT_FALSE(guiIsNodeLocked(ptp));
  // Idle steps no longer reach it.
  Idle();
  EXPECT_FALSE(guiIsNodeLocked(ptp));
  // A detached augment no longer goes with its host, so the test has to terminate it.
  guiTerminateObject(guiGetObjectAugmentImpl(pca));
}

TEST_F(CommandAugment, TheTipReadsTheCommandAndItsShortcut) {
  const ULONG CTRL_S = 0x80000000u | 49;
  Handle("Command.TestSave", "Save");
  guiRegisterShortcut(guiGetSuperCommandHandler(), "Command.TestSave", "", CTRL_S, CAE_KEYPRESS, nullptr);
  // The same caption without a shortcut shows that the tip then leaves out the part in brackets.
  Handle("Command.TestSaveQuietly", "Save");
  CTestPanel *ptp = NewPanel({0, 0, 40, 20});
  ICommandAugment *pca = guiAddCommandAugment(ptp);
  CCommandAugment *pcaImpl = guiAugmentOf<CCommandAugment>(pca);
  ASSERT_NE(pcaImpl, nullptr);
  // The long form puts everything into the key text, "Ctrl+S", and leaves the modifiers empty. The
  // short form splits it into "S" and "c". The tip reads the same in both cases, as the choice is
  // passed to GetShortcutText only.
  const struct {
    const char *strCommand;
    BOOL bShort;
    const char *strKey;
    const char *strModifiers;
    const char *strTip;
  } aCases[] = {
      {"Command.TestSave", FALSE, "Ctrl+S", "", "Save (Ctrl+S)"},
      {"Command.TestSave", TRUE, "S", "c", "Save (Ctrl+S)"},
      {"Command.TestSaveQuietly", FALSE, "", "", "Save"},
  };
  for (const auto &c : aCases) {
    ICommandAugment::SetCommand(pca, Id(c.strCommand), nullptr);
    // Each case starts with empty strings, because GetShortcutText can leave them untouched and
    // text from the previous case would remain.
    CString strKey, strModifiers;
    ICommandAugment::GetShortcutText(pca, strKey, strModifiers, c.bShort);
    EXPECT_STREQ(strKey.Text(), c.strKey) << c.strCommand;
    EXPECT_STREQ(strModifiers.Text(), c.strModifiers) << c.strCommand;
    EXPECT_STREQ(pcaImpl->GetInfoTipText().Text(), c.strTip) << c.strCommand;
  }
  // A message has neither shortcut nor tip.
  ICommandAugment::SetMessage(pca, Id("Message.TestPressed"), nullptr, ptp);
  // The text set beforehand tells a string left alone from one that was emptied.
  CString strKey = "kept", strModifiers;
  ICommandAugment::GetShortcutText(pca, strKey, strModifiers, FALSE);
  EXPECT_STREQ(strKey.Text(), "kept");
  EXPECT_STREQ(pcaImpl->GetInfoTipText().Text(), "");
}

TEST_F(CommandAugment, ANodeWithTipsAsksForOneWhileTheCursorRestsOnIt) {
  Handle("Command.TestTipped", "Tipped");
  CTestPanel *ptp = NewPanel({0, 0, 40, 20});
  ICommandAugment *pca = guiAddCommandAugment(ptp);
  ICommandAugment::SetCommand(pca, Id("Command.TestTipped"), nullptr);
  // The point lies inside the 40 x 20 node and is set before the idle step, in which the augment
  // asks for its tip.
  wndSetCursorPos({10, 10});
  Idle();
  // Tips are off until enabled, so resting on the node is not enough.
  EXPECT_EQ(guiGetPendingInfoTip(), nullptr);
  ICommandAugment::SetEnabledInfoTips(pca, TRUE);
  Idle();
  CBaseInfoTip *pbit = guiGetPendingInfoTip();
  ASSERT_NE(pbit, nullptr);
  // Asked to build the tip, the augment answers it did.
  EXPECT_TRUE(guiSendMessage(ptp, Id("Message.CreateInfoTip")));
  // The command stays bound, so the refusal comes from the switch alone.
  ICommandAugment::SetEnabledInfoTips(pca, FALSE);
  EXPECT_FALSE(guiSendMessage(ptp, Id("Message.CreateInfoTip")));
  // Detached, the augment no longer answers for the node.
  ICommandAugment::SetEnabledInfoTips(pca, TRUE);
  guiDetachAugment(ptp, guiGetObjectAugmentImpl(pca));
  EXPECT_FALSE(guiSendMessage(ptp, Id("Message.CreateInfoTip")));
  guiTerminateObject(guiGetObjectAugmentImpl(pca));
}
