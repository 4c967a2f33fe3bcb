/*
 * Covers three augments that keep data on a node: a stock of actions, a dialog and a custom data
 * holder. For the stock, actions are added under identifiers, changed through the static setters
 * and run with Execute, which either sends the host a message or runs a command with the action's
 * arguments. An age that grows with changes lets others notice them. The dialog and custom data
 * tests are about lifetime: what the augment holds must go when its host is terminated and the
 * deferred destruction has run.
 */
#include <gtest/gtest.h>

#include "gui/augments/commands/action_stock_augment.h"
#include "gui/augments/state/custom_data_augment.h"
#include "gui/augments/state/dialog_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/type_registry.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
// The command callback is a plain function, so its results go into globals. They outlive a test
// and must be reset before they are counted.
INDEX g_ctStockRuns = 0;
CString g_strRunArgument;
ULONG RecordStockRun(void *) {
  g_ctStockRuns++;
  // The argument is copied during the run, because the test looks at it only after Execute has
  // returned.
  g_strRunArgument = guiGetArgumentString(0);
  guiArgumentsOk();
  return 1;
}

class ActionStock : public AugmentFixture {
protected:
  // Gives back the augment and, through the reference, its host. The host hears Message.TestAction
  // but does not take it until a test adds the message to tp_astrTaken.
  IActionStockAugment *Stock(CTestPanel *&ptp) {
    ptp = NewPanel({0, 0, 10, 10}, nullptr, {"Message.TestAction"});
    return guiAddActionStockAugment(ptp);
  }
  // Goes past the interface to the stored entry itself, which lets a test set the action's
  // command.
  static CStockAction *Action(IActionStockAugment *pasa, const char *strAction) {
    return static_cast<CActionStockAugment *>(guiGetObjectImpl(pasa))->FindAction(Id(strAction));
  }
  // Identifiers come in stock order, each followed by a space, so two actions read "Action.X
  // Action.Y " with a space at the end.
  static std::string List(IActionStockAugment *pasa) {
    CStaticStackArray<IDENT> aid;
    IActionStockAugment::ListActions(pasa, aid);
    std::string str;
    for (INDEX i = 0; i < aid.Count(); i++) str += std::string(aid[i].GetText()) + " ";
    return str;
  }
};
class DialogAugment : public AugmentFixture {};
class CustomDataAugment : public AugmentFixture {};

// A dialog that counts its own end.
class CCountedDialog : public CDialog {
public:
  static INDEX cd_ctDestroyed;
  // The destructor is virtual, so the count also rises when the dialog is released through a Ptr
  // to CDialog.
  ~CCountedDialog(void) override { cd_ctDestroyed++; }
};
INDEX CCountedDialog::cd_ctDestroyed = 0;
}  // namespace

TEST_F(ActionStock, AnIdentifierAddedAgainUpdatesItsOneEntry) {
  CTestPanel *ptp = nullptr;
  IActionStockAugment *pasa = Stock(ptp);
  ASSERT_NE(pasa, nullptr);
  // A second add on the same host hands back the augment already there.
  EXPECT_EQ(guiAddActionStockAugment(ptp), pasa);
  CCmdArgHolder cah = CCmdArgHolder::FromString("first");
  IActionStockAugment::AddAction(pasa, "&Close", Id("Message.Close"), cah.cah_pcalList, Id("Icon.A"), Id("Action.X"));
  IActionStockAugment::AddAction(pasa, "&Other", Id("Message.Other"), nullptr, Id("Icon.B"), Id("Action.Y"));
  // The third add reuses the identifier of the first. The entry keeps its place ahead of Action.Y
  // while caption, message, icon and arguments are all replaced; the null list drops "first"
  // instead of leaving it in place.
  IActionStockAugment::AddAction(pasa, "&Again", Id("Message.Again"), nullptr, Id("Icon.C"), Id("Action.X"));
  EXPECT_EQ(List(pasa), "Action.X Action.Y ");
  EXPECT_EQ(std::string(IActionStockAugment::GetCaption(pasa, Id("Action.X")).Text()), "&Again");
  EXPECT_EQ(IActionStockAugment::GetMessage(pasa, Id("Action.X")), Id("Message.Again"));
  EXPECT_EQ(IActionStockAugment::GetIcon(pasa, Id("Action.X")), Id("Icon.C"));
  EXPECT_EQ(IActionStockAugment::GetArgList(pasa, Id("Action.X")), nullptr);
}

TEST_F(ActionStock, TheAgeMovesWithEveryChangeButTheDefault) {
  CTestPanel *ptp = nullptr;
  IActionStockAugment *pasa = Stock(ptp);
  EXPECT_EQ(IActionStockAugment::GetAge(pasa), 0u);
  IActionStockAugment::AddAction(pasa, "A", Id("Message.A"), nullptr, IDENT(), Id("Action.A"));
  // One add moves the age from 0 to 5. Each of the four setters below adds 1, which gives 9.
  EXPECT_EQ(IActionStockAugment::GetAge(pasa), 5u);
  IActionStockAugment::SetCaption(pasa, Id("Action.A"), "B");
  IActionStockAugment::SetIcon(pasa, Id("Action.A"), Id("Icon.B"));
  IActionStockAugment::SetArgList(pasa, Id("Action.A"), nullptr);
  IActionStockAugment::SetMessage(pasa, Id("Action.A"), Id("Message.B"));
  EXPECT_EQ(IActionStockAugment::GetAge(pasa), 9u);
  // Choosing the default action leaves the age at 9, so whoever compares ages sees no change.
  IActionStockAugment::SetDefaultAction(pasa, Id("Action.A"));
  EXPECT_EQ(IActionStockAugment::GetAge(pasa), 9u);
  EXPECT_EQ(IActionStockAugment::GetDefaultAction(pasa), Id("Action.A"));
}

TEST_F(ActionStock, MessagesAndCommandsRunWithTheActionsArguments) {
  CTestPanel *ptp = nullptr;
  IActionStockAugment *pasa = Stock(ptp);
  ptp->tp_astrTaken.push_back("Message.TestAction");
  CCmdArgHolder cah = CCmdArgHolder::FromString("payload");
  IActionStockAugment::AddAction(pasa, "Run", Id("Message.TestAction"), cah.cah_pcalList, IDENT(), Id("Action.Run"));
  // Execute puts the action's arguments in place for the receiver. The same depth before and after
  // shows that it also takes them away again.
  const INDEX ctDepth = guiGetArgumentDepth();
  EXPECT_TRUE(IActionStockAugment::Execute(pasa, Id("Action.Run")));
  ASSERT_EQ(ptp->tp_astrHeard.size(), 1u);
  EXPECT_EQ(ptp->tp_astrHeard[0], "Message.TestAction(payload)");
  EXPECT_EQ(guiGetArgumentDepth(), ctDepth);
  // A command (only its member sets one) wins over the message, until a
  // message is set again.
  g_ctStockRuns = 0;
  // The command needs a handler before it is executed, and the super handler provides one.
  guiRegisterCommand(guiGetSuperCommandHandler(), "Command.TestStock", "", "", &RecordStockRun, nullptr);
  // The message stays set beside the command. That the host's list still has one entry after the
  // next Execute shows that the message was not sent as well.
  Action(pasa, "Action.Run")->sa_idCommand = Id("Command.TestStock");
  EXPECT_TRUE(IActionStockAugment::Execute(pasa, Id("Action.Run")));
  EXPECT_EQ(g_ctStockRuns, 1);
  EXPECT_EQ(std::string(g_strRunArgument.Text()), "payload");
  EXPECT_EQ(ptp->tp_astrHeard.size(), 1u);
  // Setting a message clears the command, even when it is the message the action already had. The
  // run count therefore stays at 1 below.
  IActionStockAugment::SetMessage(pasa, Id("Action.Run"), Id("Message.TestAction"));
  EXPECT_EQ(IActionStockAugment::GetCommand(pasa, Id("Action.Run")), IDENT());
  EXPECT_TRUE(IActionStockAugment::Execute(pasa, Id("Action.Run")));
  EXPECT_EQ(g_ctStockRuns, 1);
  // Neither: FALSE without a report.
  IActionStockAugment::AddAction(pasa, "Nothing", IDENT(), nullptr, IDENT(), Id("Action.Nothing"));
  // The counter starts after the action is added, so it covers Execute alone.
  CCodeGuardCounter cgc;
  EXPECT_FALSE(IActionStockAugment::Execute(pasa, Id("Action.Nothing")));
  EXPECT_EQ(cgc.Count(), 0);
}

TEST_F(ActionStock, MissingActionsAndBadHandlesAreReported) {
  CTestPanel *ptp = nullptr;
  IActionStockAugment *pasa = Stock(ptp);
  CCodeGuardCounter cgc;
  EXPECT_FALSE(IActionStockAugment::Execute(pasa, Id("Action.Missing")));
  EXPECT_EQ(std::string(IActionStockAugment::GetCaption(pasa, Id("Action.Missing")).Text()), "");
  // A setter with an unknown identifier creates no entry and does not move the age, which is why
  // the age is still 0 and the list empty at the end.
  IActionStockAugment::SetCaption(pasa, Id("Action.Missing"), "x");
  EXPECT_EQ(IActionStockAugment::GetAge(pasa), 0u);
  EXPECT_EQ(IActionStockAugment::GetAge(nullptr), 0u);
  EXPECT_EQ(guiAddActionStockAugment(nullptr), nullptr);
  // Lookups of missing actions and calls on null share this counter, so only a lower bound for
  // their sum is checked.
  EXPECT_GE(cgc.Count(), 1);
  EXPECT_EQ(List(pasa), "");
}

TEST_F(DialogAugment, ItHoldsOneDialogUntilItsHostGoes) {
  CCountedDialog::cd_ctDestroyed = 0;
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  // CCountedDialog declares no type of its own, so it is allocated under the type of its base.
  Ptr<CDialog> pdlgFirst = new (mdGetType<CDialog>()) CCountedDialog;
  Ptr<CDialog> pdlgSecond = new (mdGetType<CDialog>()) CCountedDialog;
  IDialogAugment *pda = guiAddDialogAugment(ptp, pdlgFirst);
  ASSERT_NE(pda, nullptr);
  EXPECT_EQ(guiGetDialogAugment(ptp), pda);
  CCodeGuardCounter cgc;
  // The augment already holds a dialog, so the second is refused with a report and the first
  // stays.
  IDialogAugment::SetDialog(pda, pdlgSecond);
  EXPECT_EQ(cgc.Count(), 1);
  CDialogAugment *pdaImpl = static_cast<CDialogAugment *>(guiGetObjectImpl(pda));
  EXPECT_EQ(pdaImpl->da_pdlgDialog.Get(), pdlgFirst.Get());
  // Unlike the action stock, adding to a host that already has a dialog augment gives null and not
  // the existing one.
  EXPECT_EQ(guiAddDialogAugment(ptp, pdlgSecond), nullptr);
  // The test gives up its own references. Nobody else holds the second dialog, so it ends at once
  // and the count is 1; the first lives on in the augment until the host goes, which makes 2.
  pdlgFirst.Reset();
  pdlgSecond.Reset();
  EXPECT_EQ(CCountedDialog::cd_ctDestroyed, 1);
  guiTerminateNode(ptp);
  guiRunDeferredDestruction();
  EXPECT_EQ(CCountedDialog::cd_ctDestroyed, 2);
}

TEST_F(CustomDataAugment, TheHolderGoesWithTheAugment) {
  IGuiObject *pgoi = guiCreateObject(Id("Augment.CustomData"));
  ASSERT_NE(pgoi, nullptr);
  CCustomDataAugment *pcda = static_cast<CCustomDataAugment *>(guiGetObjectImpl(pgoi));
  EXPECT_EQ(pcda->cda_pcdhHolder, nullptr);
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  guiAttachAugment(ptp, pcda);
  // The augment owns the holder from here on, and the test does not free it itself.
  pcda->cda_pcdhHolder = guiCreateCustomDataHolder();
  // Terminated with its host and freed: ASan sees the holder freed too.
  guiTerminateNode(ptp);
  guiRunDeferredDestruction();
}
