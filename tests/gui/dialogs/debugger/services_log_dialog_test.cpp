/*
 * Fills a service log with handmade entries, or the run level journal through real level changes,
 * and checks the rows the viewer makes of them. The fixture owns the log and installs its address
 * for the length of a test. Since one command both opens and closes the viewer, the helpers ask
 * guiGetServicesLog() before they send it.
 */
#include <gtest/gtest.h>

#include "core/modules/service.h"
#include "core/modules/service_log.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/gui_loop.h"
#include "gui/dialogs/debugger/services_log_dialog.h"
#include "tests/gui/core/run_name.h"
#include "tests/gui/dialogs/debugger/debug_dialog_fixture.h"

namespace {
typedef std::vector<std::string> Texts;

class ServicesLog : public DebugDialogFixture {
protected:
  void SetUp(void) override {
    DebugDialogFixture::SetUp();
    svcSetServiceLog(&sl_sl);
  }
  void TearDown(void) override {
    if (guiGetServicesLog() != nullptr) Toggle();
    // The log is a member of this fixture and goes with it, so the installed pointer must be taken
    // back first.
    svcSetServiceLog(nullptr);
    DebugDialogFixture::TearDown();
  }
  static void Toggle(void) {
    guiExecuteCommand(IDENT::FromText("Command.ShowServicesLog"));
    guiProcessMessages();
  }
  // The rows of the tab (0 services, 1 plain log, 2 journal) of a new viewer.
  static Texts TabRows(INDEX iTab) {
    // An open viewer is closed first; otherwise the toggle below would close it instead of opening
    // a new one.
    if (guiGetServicesLog() != nullptr) Toggle();
    Toggle();
    EXPECT_NE(guiGetServicesLog(), nullptr);
    return Rows(FindGrid(guiGetServicesLog()->GetHostNode(), iTab), "Column.Name");
  }
  static CServiceLogEntry Entry(SLONG slKind, INDEX ctServices, CService *psvc = nullptr) {
    CServiceLogEntry sle;
    sle.sle_slKind = slKind;
    sle.sle_idGroup = IDENT::FromText("Group.Probe");
    sle.sle_slLevel = 3;
    sle.sle_ctServices = ctServices;
    sle.sle_psvcService = psvc;
    return sle;
  }
  CServiceLog sl_sl;
};
}  // namespace

TEST_F(ServicesLog, ARunLevelWithoutServicesIsOnlyInThePlainLog) {
  CService svc("Probe", "Probe", 3, 7, SST_AUTOMATIC, nullptr, nullptr);
  // The first pair of level entries has 0 services and the second has 1, with the service's start
  // between them. Only the second pair gives a row in tab 0, while tab 1 shows all six entries.
  for (const CServiceLogEntry &sle :
       {Entry(SLE_LEVEL_RAISING, 0), Entry(SLE_LEVEL_RAISED, 0), Entry(SLE_LEVEL_RAISING, 1),
        Entry(SLE_STARTING, 0, &svc), Entry(SLE_STARTED, 0, &svc), Entry(SLE_LEVEL_RAISED, 1)}) {
    sl_sl.Add(sle);
  }
  sl_sl.AddMessage(0, "Loose words");
  EXPECT_EQ(TabRows(0), (Texts{"Starting services in 'Group.Probe' runlevel '3'.", "  Service.Probe", "Loose words"}));
  const Texts astrPlain = TabRows(1);
  // Six entries and one message make 7 rows. The loop stops at 6 because the message has no entry
  // to describe.
  ASSERT_EQ(astrPlain.size(), 7u);
  for (INDEX i = 0; i < 6; i++) EXPECT_EQ(astrPlain[i], svcDescribeServiceEvent(&sl_sl.sl_asleEntries[i]).Text());
  CBaseControl *pbcServices = FindGrid(guiGetServicesLog()->GetHostNode(), 0);
  CStaticStackArray<CTreeGridNode *> aptgnLevels, aptgnServices;
  guiGetTreeGridChildren(pbcServices, nullptr, aptgnLevels);
  // The loose message is a root row beside the one level with a service, hence 2.
  ASSERT_EQ(aptgnLevels.Count(), 2);
  guiGetTreeGridChildren(pbcServices, aptgnLevels[0], aptgnServices);
  ASSERT_EQ(aptgnServices.Count(), 1);
  // A service without module has an empty module cell.
  EXPECT_STREQ(guiGetTreeGridNodeText(pbcServices, aptgnServices[0], IDENT::FromText("Column.Module")).Text(), "");
  EXPECT_STREQ(guiGetTreeGridNodeText(pbcServices, aptgnServices[0], IDENT::FromText("Column.Priority")).Text(), "7");
}

TEST_F(ServicesLog, RaisingAGroupToALevelItReachedAddsNoJournalRow) {
  // A level a group reached stays reached until the program ends: the group
  // is the run's own, so that it has reached none.
  const std::string strGroup = RunName("Group.JournalProbe");
  const IDENT idGroup = IDENT::FromText(strGroup.c_str());
  svcSetGroupRunLevel(idGroup, 2);
  const INDEX ctJournal = svcGetRunLevelHistoryCount();
  const Texts astr = TabRows(2);
  ASSERT_EQ(INDEX(astr.size()), ctJournal);
  EXPECT_EQ(astr.back(), "Group '" + strGroup + "' runlevel set to '2'");
  // Going down to 0 and back to 2 adds no row in either step, so the journal count taken above
  // still holds.
  svcSetGroupRunLevel(idGroup, 0);
  svcSetGroupRunLevel(idGroup, 2);
  EXPECT_EQ(INDEX(TabRows(2).size()), ctJournal);
  // The empty level changes are in the plain log only.
  const Texts astrServices = TabRows(0);
  for (const std::string &str : astrServices) EXPECT_EQ(str.find("JournalProbe"), std::string::npos) << str;
  EXPECT_FALSE(TabRows(1).empty());
}

TEST_F(ServicesLog, WithoutALogTheViewerIsEmptyAndTheToggleClosesIt) {
  svcSetServiceLog(nullptr);
  Toggle();
  ASSERT_NE(guiGetServicesLog(), nullptr);
  // With no log the viewer has a host but no grid, so FindGrid has nothing to return.
  EXPECT_EQ(FindGrid(guiGetServicesLog()->GetHostNode()), nullptr);
  Toggle();
  EXPECT_EQ(guiGetServicesLog(), nullptr);
}
