/*
 * Checks how a command handler finds and runs commands, how shortcuts lead to them with their
 * arguments, and how registered meta functions are run over a list of objects. The callbacks are
 * plain functions that write to one shared log, which the tests clear before the runs they check.
 * Commands and meta functions read their input from the GUI argument stack, so whoever pushes
 * arguments has to pop them again.
 */
#include "gui/core/input/command_handler.h"

#include <string>

#include "core/meta/variants/variant_list.h"
#include "gui/core/gui_args.h"
#include "gui/core/gui_registries.h"
#include "gui/core/meta_functions.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/gui/core/run_name.h"

namespace {
class CommandHandler : public GuiCoreTest {
protected:
  void SetUp(void) override {
    GuiCoreTest::SetUp();
    // Each call makes a new handler, even for a name already used, so every test starts without
    // commands or shortcuts from the one before.
    ch_pch = guiGetCommandHandler(IDENT::FromText("CommandHandler.Test"));
  }
  std::string ch_strLog;
  CCommandHandler *ch_pch = nullptr;
};

// The callbacks have no fixture to write to. The string outlives each test, so old text stays in
// it until it is cleared.
std::string &HandlerLog(void) {
  static std::string str;
  return str;
}
ULONG First(void *) {
  HandlerLog() += "first ";
  return 1;
}
// The context is read as a C string, so a test that runs this command must pass one.
ULONG Second(void *pvContext) {
  HandlerLog() += "second:" + std::string(static_cast<const char *>(pvContext)) + " ";
  return 2;
}
BOOL Disabled(void *) { return FALSE; }
ULONG ReadArgument(void *) {
  HandlerLog() += "arg:" + std::to_string(guiGetArgumentIndex(0)) + " ";
  return 1;
}
}  // namespace

TEST_F(CommandHandler, TheLatestRegistrationWinsAndADisabledOneIsNotRun) {
  char achContext[] = "ctx";
  guiRegisterCommand(ch_pch, "Command.X", "Tip one", "", &First, nullptr);
  guiRegisterCommand(ch_pch, "Command.X", "Tip two", "", &Second, nullptr);
  HandlerLog().clear();
  EXPECT_EQ(ch_pch->ExecuteCommand(achContext, IDENT::FromText("Command.X")), 2u);
  EXPECT_EQ(HandlerLog(), "second:ctx ");
  CString strTip;
  EXPECT_TRUE(ch_pch->GetTooltip(achContext, IDENT::FromText("Command.X"), strTip));
  EXPECT_STREQ(strTip.Text(), "Tip two");
  EXPECT_EQ(ch_pch->ExecuteCommand(achContext, IDENT::FromText("Command.Absent")), 0u);
  // The newest registration decides even when it is disabled: the lookup does not fall back to the
  // enabled one before it, and the command answers 0.
  guiRegisterCommand(ch_pch, "Command.X", "", "", &First, &Disabled);
  HandlerLog().clear();
  EXPECT_EQ(ch_pch->ExecuteCommand(achContext, IDENT::FromText("Command.X")), 0u);
  EXPECT_FALSE(ch_pch->IsCommandEnabled(achContext, IDENT::FromText("Command.X")));
  EXPECT_EQ(HandlerLog(), "");
  // Below a bound, earlier registrations are found.
  INDEX iBound = 1;
  // With a bound of 1 the disabled third registration is passed over and Second answers 2. The
  // bound is passed by address and comes back as 1.
  EXPECT_EQ(ch_pch->ExecuteCommand(achContext, IDENT::FromText("Command.X"), &iBound), 2u);
  EXPECT_EQ(iBound, 1);
}

TEST_F(CommandHandler, UnnamedShortcutsAndActivationEvents) {
  guiRegisterCommand(ch_pch, "Command.Press", "", "", &ReadArgument, nullptr);
  guiRegisterCommand(ch_pch, "Command.Held", "", "", &First, nullptr);
  CCmdArgHolder cah = CCmdArgHolder::FromIndex(42);
  guiRegisterShortcut(ch_pch, "Command.Press", "", 0x40000054, CAE_PRESSANDRELEASE, cah.cah_pcalList);
  guiRegisterShortcut(ch_pch, "Command.Held", "", 0x20000033, CAE_PRESSANDHELD, nullptr);
  // A shortcut registered without a name is called after its command and its index in the
  // handler's list, so the second one ends in 1 although it is the first for its command.
  EXPECT_STREQ(ch_pch->ch_acsShortcuts[0].cs_idShortcut.GetText(), "Command.Press 0");
  EXPECT_STREQ(ch_pch->ch_acsShortcuts[1].cs_idShortcut.GetText(), "Command.Held 1");
  EXPECT_EQ(ch_pch->FindShortcutCode(nullptr, IDENT::FromText("Command.Press")), 0x40000054u);
  struct Case {
    ULONG c_ulCode;
    CommandActivationEvent c_cae;
    BOOL c_bHandled;
    const char *c_strLog;
  };
  // Both kinds act on the press. CAE_PRESSANDRELEASE acts again on the release and ignores
  // holding, CAE_PRESSANDHELD the reverse. An event that doesn't fit and an unknown code both
  // count as not handled, and nothing runs.
  const Case ac[] = {
      {0x40000054, CAE_KEYPRESS, TRUE, "arg:42 "}, {0x40000054, CAE_KEYRELEASE, TRUE, "arg:42 "},
      {0x40000054, CAE_KEYHELD, FALSE, ""},        {0x20000033, CAE_KEYPRESS, TRUE, "first "},
      {0x20000033, CAE_KEYHELD, TRUE, "first "},   {0x20000033, CAE_KEYRELEASE, FALSE, ""},
      {0x12345, CAE_KEYPRESS, FALSE, ""},
  };
  for (const Case &c : ac) {
    HandlerLog().clear();
    EXPECT_EQ(ch_pch->HandleShortcut(nullptr, c.c_ulCode, c.c_cae), c.c_bHandled) << c.c_ulCode << " " << c.c_cae;
    EXPECT_EQ(HandlerLog(), c.c_strLog) << c.c_ulCode << " " << c.c_cae;
  }
  // The arguments pushed for the shortcut's command, such as the 42, are off the stack again after
  // every case.
  EXPECT_EQ(guiGetArgumentDepth(), 0);
}

TEST_F(CommandHandler, TableMakesANewHandlerEveryTime) {
  // Handlers stay listed until the GUI module stops: the run's own name has
  // none from earlier.
  const IDENT id = RunId("CommandHandler.Twice");
  CCommandHandler *pchFirst = guiGetCommandHandler(id);
  CCommandHandler *pchSecond = guiGetCommandHandler(id);
  EXPECT_NE(pchFirst, pchSecond);
  // Of two handlers with the same name the search gives the first one made, while the list below
  // names both.
  EXPECT_EQ(guiFindCommandHandler(id), pchFirst);
  EXPECT_EQ(guiFindCommandHandler(IDENT::FromText("CommandHandler.None")), nullptr);
  CStaticStackArray<IDENT> aid;
  guiListCommandHandlers(aid);
  INDEX ctTwice = 0;
  for (INDEX i = 0; i < aid.Count(); i++) ctTwice += aid[i] == id ? 1 : 0;
  EXPECT_EQ(ctTwice, 2);
  CGuardCounter gc;
  // A null handler is reported instead of being used.
  guiRegisterCommand(nullptr, "Command.Y", "", "", nullptr, nullptr);
  EXPECT_EQ(gc.Count(), 1);
}

namespace {
ULONG CountObject(const CMetaPointer &mp, const CMetaPointer &) {
  HandlerLog() += mp.mp_pvObject != nullptr ? "object " : "null ";
  return 0;
}

// Pushes the command's arguments: the entry, a list of the objects, the user.
void PushCustomCall(CRegisteredMetaFunction *prmf, INDEX ctObjects, BOOL bUser) {
  guiPushArguments();
  guiPushArgumentPointer(CMetaPointer(mdGetType<CRegisteredMetaFunction>(), prmf));
  CVariant vntList = CVariant::FromVariantList();
  // The entries are empty variants, so the meta function sees each object as null: two of them
  // give "null null ".
  for (INDEX i = 0; i < ctObjects; i++) vntList.GetVariantList()->Add(CVariant());
  guiPushArgument(vntList);
  if (bUser) guiPushArgumentPointer(CMetaPointer());
}
}  // namespace

TEST_F(CommandHandler, CustomMetaFunctionCommand) {
  // Meta functions stay registered until their service stops: counted from
  // what an earlier test or run left, the new one last.
  const INDEX ctBefore = guiCountRegisteredMetaFunctions(mdGetType<CTestObject>());
  const INDEX ctOtherBefore = guiCountRegisteredMetaFunctions(mdGetType<IGuiObject>());
  guiRegisterMetaFunction(mdGetType<CGuiObject>(), "&Count", &CountObject, nullptr);
  // Registered for CGuiObject, the function also counts for the derived CTestObject but not for
  // the interface IGuiObject. A lookup thus takes in what was registered for base classes.
  EXPECT_EQ(guiCountRegisteredMetaFunctions(mdGetType<CTestObject>()), ctBefore + 1);
  EXPECT_EQ(guiCountRegisteredMetaFunctions(mdGetType<IGuiObject>()), ctOtherBefore);
  CStaticStackArray<CRegisteredMetaFunction *> aprmf;
  guiGetRegisteredMetaFunctions(aprmf, mdGetType<CTestObject>());
  ASSERT_EQ(aprmf.Count(), ctBefore + 1);
  CRegisteredMetaFunction *prmf = aprmf[ctBefore];
  HandlerLog().clear();
  PushCustomCall(prmf, 2, TRUE);
  EXPECT_TRUE(guiIsCustomMetaFunctionEnabled(nullptr));
  // CountObject itself answers 0, so the 1 says that the function was run over objects. With the
  // empty list below the answer is 0.
  EXPECT_EQ(guiExecuteCustomMetaFunction(nullptr), 1u);
  guiPopArguments();
  EXPECT_EQ(HandlerLog(), "null null ");
  PushCustomCall(prmf, 0, TRUE);
  EXPECT_EQ(guiExecuteCustomMetaFunction(nullptr), 0u);
  guiPopArguments();
  // Two arguments: malformed, nothing runs, no success.
  HandlerLog().clear();
  PushCustomCall(prmf, 1, FALSE);
  CGuardCounter gc;
  EXPECT_FALSE(guiIsCustomMetaFunctionEnabled(nullptr));
  EXPECT_EQ(guiExecuteCustomMetaFunction(nullptr), 0u);
  // The enabled check and the execution both meet the malformed arguments, yet together they leave
  // a single report.
  EXPECT_EQ(gc.Count(), 1);
  EXPECT_EQ(HandlerLog(), "");
  guiPopArguments();
}
