/*
 * Checks in which order services start and stop as the run level of their group moves, and what
 * the service log keeps of it. The fixture registers the modules SvcBeta and Svcalpha, while
 * SvcGamma is left for tests that need a module arriving late. A raise climbs level by level and
 * starts the automatic services; a lowering undoes this from the top. Results are read from the
 * log, the running flags and two counters. Levels, history and overrides belong to the process, so
 * the fixture lowers its groups after each test, and tests that depend on a clean history or
 * overrides run in a fresh process.
 */
#include "core/modules/service.h"

#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/meta_global.h"
#include "core/modules/module.h"
#include "core/modules/service_log.h"
#include "tests/core/meta/meta_test_support.h"

#include <gtest/gtest.h>
#include "tests/support/console_capture.h"
#include "tests/support/fresh_process.h"

namespace {
// Only the service Zeta is declared with the counting functions, so these are the numbers of its
// starts and stops alone. A service that starts without them leaves both unchanged.
INDEX svt_ctStarts = 0;
INDEX svt_ctStops = 0;
void CountStart(void) { svt_ctStarts++; }
void CountStop(void) { svt_ctStops++; }
// Used by the one service in the group SvcThrow. Being in a group of its own, it can't interrupt
// the raises of SvcTest in the other tests.
void ThrowOnStart(void) { throw QuorvelEngine::CSimpleException("no start"); }
}  // namespace

// The services' blocks take their names from their lines: in a namespace of
// their own they cannot meet a block that another file of the same compile
// unit opens on the same line.
namespace ServiceTestDeclarations {
// "alpha" sorts before "Beta" although upper case comes first in ASCII.
SVC_SERVICE(SvcBeta, svt_svcLate, "Late", "SvcTest", 2, 100, SST_AUTOMATIC, nullptr, nullptr)
SVC_SERVICE(SvcBeta, svt_svcZeta, "Zeta", "SvcTest", 0, 10, SST_AUTOMATIC, &CountStart, &CountStop)
SVC_SERVICE(SvcBeta, svt_svcAlphaSvc, "alphaSvc", "SvcTest", 0, 10, SST_AUTOMATIC, nullptr, nullptr)
SVC_SERVICE(SvcBeta, svt_svcManual, "Manual", "SvcTest", 1, 100, SST_MANUAL, nullptr, nullptr)
SVC_SERVICE(SvcBeta, svt_svcThrows, "Throws", "SvcThrow", 0, 0, SST_AUTOMATIC, &ThrowOnStart, nullptr)
SVC_SERVICE(Svcalpha, svt_svcZz, "Zz", "SvcTest", 0, 10, SST_AUTOMATIC, nullptr, nullptr)
SVC_SERVICE(Svcalpha, svt_svcFirst, "First", "SvcTest", 0, 2, SST_AUTOMATIC, nullptr, nullptr)
SVC_SERVICE(Svcalpha, svt_svcMid, "Mid", "SvcTest", 1, 100, SST_AUTOMATIC, nullptr, nullptr)
SVC_SERVICE(SvcGamma, svt_svcGammaLow, "GammaLow", "SvcTest", 0, 100, SST_AUTOMATIC, nullptr, nullptr)
SVC_SERVICE(SvcGamma, svt_svcGammaHigh, "GammaHigh", "SvcTest", 2, 0, SST_AUTOMATIC, nullptr, nullptr)
SVC_SERVICE(SvcGamma, svt_svcGammaTop, "GammaTop", "SvcTest", 8, 0, SST_AUTOMATIC, nullptr, nullptr)
}  // namespace ServiceTestDeclarations
using ServiceTestDeclarations::svt_svcAlphaSvc;
using ServiceTestDeclarations::svt_svcFirst;
using ServiceTestDeclarations::svt_svcGammaHigh;
using ServiceTestDeclarations::svt_svcGammaLow;
using ServiceTestDeclarations::svt_svcGammaTop;
using ServiceTestDeclarations::svt_svcLate;
using ServiceTestDeclarations::svt_svcManual;
using ServiceTestDeclarations::svt_svcMid;
using ServiceTestDeclarations::svt_svcThrows;
using ServiceTestDeclarations::svt_svcZeta;
using ServiceTestDeclarations::svt_svcZz;

namespace {
// The declarations name the group "SvcTest"; its identifier carries the "Group." prefix, as a
// service's identifier carries "Service.".
const IDENT svt_idGroup = IDENT::FromText("Group.SvcTest");
const IDENT svt_idThrowGroup = IDENT::FromText("Group.SvcThrow");

// The name has to match the first argument of the SVC_SERVICE blocks, which is how their services
// are picked. They join the module just created, so the three calls must stay in this order.
CModule *RegisterServiceModule(const char *strName) {
  CModule *pmod = modCreateModule(strName);
  mdProcessModuleDeclarations(strName);
  modEndRegistration();
  return pmod;
}

class ServiceRunLevel : public ::testing::Test {
protected:
  CServiceLog sv_sl;
  void SetUp() override {
    svt_ctStarts = 0;
    svt_ctStops = 0;
    mdRegisterBuiltInTypes();
    // SvcBeta is registered before Svcalpha, yet Svcalpha's services are expected to start first
    // at equal level and priority. The order therefore has to come from the names and can't come
    // from registration.
    RegisterServiceModule("SvcBeta");
    RegisterServiceModule("Svcalpha");
    // Installed after the registrations, so the log begins with what the test itself does.
    svcSetServiceLog(&sv_sl);
  }
  // The groups' levels last as long as the process: each test's groups go
  // down again, so the next test raises them from the bottom.
  void TearDown() override {
    // Detached before the groups go down: the log is a member of the fixture, and the stops that
    // follow aren't part of the test.
    svcSetServiceLog(nullptr);
    // -1 lies below the lowest level, 0, so no service of the group is left running by level.
    svcSetGroupRunLevel(svt_idGroup, -1);
    svcSetGroupRunLevel(svt_idThrowGroup, -1);
  }

  // Short names of the services the log saw start (kind 0) or stop (kind 2),
  // from the entry given on.
  std::vector<std::string> Events(SLONG slKind, INDEX iFrom = 0) {
    std::vector<std::string> astr;
    // A test notes the entry count before an action and passes it as iFrom, to see only what that
    // action logged.
    for (INDEX i = iFrom; i < sv_sl.sl_asleEntries.Count(); i++) {
      const CServiceLogEntry &sle = sv_sl.sl_asleEntries[i];
      // Without the "Service." prefix.
      if (sle.sle_slKind == slKind) astr.push_back(std::string(sle.sle_psvcService->svc_idName.GetText()).substr(8));
    }
    return astr;
  }
};
}  // namespace

TEST_F(ServiceRunLevel, RaiseStartsByLevelPriorityModuleAndName) {
  EXPECT_EQ(svcSetGroupRunLevel(svt_idGroup, 2), 2);
  // Level counts first, then priority with the lower number ahead, then module, then service name.
  // At level 0 First has priority 2 and leads; the other three share priority 10, so Zz of
  // Svcalpha precedes alphaSvc and Zeta of SvcBeta. Mid follows at level 1 and Late at level 2.
  // Manual is missing although its level 1 is passed, because its start type isn't automatic.
  const std::vector<std::string> astrExpected = {"First", "Zz", "alphaSvc", "Zeta", "Mid", "Late"};
  EXPECT_EQ(Events(SLE_STARTING), astrExpected);
  EXPECT_EQ(svt_ctStarts, 1);
  EXPECT_EQ(svcGetGroupRunLevel(svt_idGroup), 2);
  EXPECT_EQ(svt_svcZz.svc_pmodModule, modFindModule("Svcalpha"));
  // Back at zero: each event that opened a nesting step in the log was followed by the one that
  // closes it.
  EXPECT_EQ(sv_sl.sl_ctNested, 0);
}

TEST_F(ServiceRunLevel, LowerStopsInReverseAndClampsAtMinusOne) {
  // The manual service never runs, so its stop passes silently.
  CConsoleCapture cc;
  svcSetGroupRunLevel(svt_idGroup, 2);
  const INDEX iMark = sv_sl.sl_asleEntries.Count();
  EXPECT_EQ(svcSetGroupRunLevel(svt_idGroup, 0), 0);
  // Lowering to 0 leaves levels 2 and 1, so Late stops before Mid while the services of level 0
  // keep running.
  EXPECT_EQ(Events(SLE_STOPPING, iMark), (std::vector<std::string>{"Late", "Mid"}));
  EXPECT_TRUE(svt_svcFirst.svc_ulFlags & SVCF_RUNNING);
  // A request below -1 is cut to -1, and the value returned is the level reached, not the one
  // asked for. Level 0 is now left too, and its services stop in the reverse of their starting
  // order.
  EXPECT_EQ(svcSetGroupRunLevel(svt_idGroup, -5), -1);
  EXPECT_EQ(Events(SLE_STOPPING, iMark), (std::vector<std::string>{"Late", "Mid", "Zeta", "alphaSvc", "Zz", "First"}));
  EXPECT_EQ(svt_ctStops, 1);
  EXPECT_EQ(cc.Count("isn't running"), 0u);
}

TEST_F(ServiceRunLevel, SameLevelDoesNothing) {
  svcSetGroupRunLevel(svt_idGroup, 1);
  const INDEX ct = sv_sl.sl_asleEntries.Count();
  // Not even level events may be logged when the group is already at the level asked for.
  EXPECT_EQ(svcSetGroupRunLevel(svt_idGroup, 1), 1);
  EXPECT_EQ(sv_sl.sl_asleEntries.Count(), ct);
}

TEST_F(ServiceRunLevel, ManualServiceStartsOnlyOnRequest) {
  // Passes level 1, to which Manual belongs, so only its start type can have kept it stopped.
  svcSetGroupRunLevel(svt_idGroup, 1);
  EXPECT_FALSE(svt_svcManual.svc_ulFlags & SVCF_RUNNING);
  svcStartService(IDENT::FromText("Service.Manual"));
  EXPECT_TRUE(svt_svcManual.svc_ulFlags & SVCF_RUNNING);
  // Leaving level 1 stops Manual as well: the start type decides who starts with a level, not who
  // stops with it.
  svcSetGroupRunLevel(svt_idGroup, 0);
  EXPECT_FALSE(svt_svcManual.svc_ulFlags & SVCF_RUNNING);
  // An unknown name is reported on the console and nothing is thrown.
  svcStartService(IDENT::FromText("Service.Nowhere"));
  EXPECT_NE(ConsoleText().find("Can't start service 'Service.Nowhere' because it isn't registered properly.\n"),
            std::string::npos);
}

TEST_F(ServiceRunLevel, StartTypeOverrideHoldsAcrossRaise) {
  // Counts of starts and overrides that only this test made.
  ExpectInFreshProcess([&] {
    struct {
      CService *psvc;
      SLONG slType;
      bool bRunning;
    } aCases[] = {
        {&svt_svcZeta, SST_MANUAL, false},
        {&svt_svcManual, SST_AUTOMATIC, true},
        {&svt_svcMid, SST_AUTOMATIC, true},
    };
    // Set before the first raise, because the start type is looked at when a level is passed. Zeta
    // is turned from automatic to manual, Manual the other way round, and Mid keeps the type it
    // was declared with.
    for (const auto &c : aCases) svcSetStartTypeOverride(c.psvc->svc_idName, c.slType);
    svcSetGroupRunLevel(svt_idGroup, 1);
    // Going down and up again shows that an override isn't used up by the first raise.
    svcSetGroupRunLevel(svt_idGroup, -1);
    svcSetGroupRunLevel(svt_idGroup, 2);
    for (const auto &c : aCases) {
      EXPECT_EQ(bool(c.psvc->svc_ulFlags & SVCF_RUNNING), c.bRunning) << c.psvc->svc_idName.GetText();
    }
    // Zeta is the service that counts its starts, and its override to manual held it back in both
    // raises.
    EXPECT_EQ(svt_ctStarts, 0);
    // A suppressed service stays stopped whatever its start type.
    svcSetGroupRunLevel(svt_idGroup, -1);
    // Exists because the loop above set an override for Mid. The record found is the live one, so
    // changes to it act on the next raise.
    CServiceOverride *pso = svcFindStartTypeOverride(svt_svcMid.svc_idName);
    ASSERT_NE(pso, nullptr);
    pso->so_ulFlags |= SOF_SUPPRESS;
    pso->so_slSuppress = 1;
    svcSetGroupRunLevel(svt_idGroup, 1);
    EXPECT_FALSE(svt_svcMid.svc_ulFlags & SVCF_RUNNING);
  });
}

TEST_F(ServiceRunLevel, RecordStartAndStopErrors) {
  // Counts of starts and stops that only this test made.
  ExpectInFreshProcess([&] {
    svcStartServiceRecord(&svt_svcZeta);
    // The second call finds the service running and only prints a message. The start function
    // isn't called again, so the counter stays at 1; the second stop below behaves the same way.
    svcStartServiceRecord(&svt_svcZeta);
    EXPECT_EQ(svt_ctStarts, 1);
    svcStopServiceRecord(&svt_svcZeta);
    svcStopServiceRecord(&svt_svcZeta);
    EXPECT_EQ(svt_ctStops, 1);
    const std::string strText = ConsoleText();
    EXPECT_NE(strText.find("Can't start service 'Service.Zeta' because it is already started.\n"), std::string::npos);
    EXPECT_NE(strText.find("Can't stop service 'Service.Zeta' because it isn't running.\n"), std::string::npos);
  });
}

TEST_F(ServiceRunLevel, ThrowingStartLeavesServiceStopped) {
  // The exception from the start function passes through the raise to the caller, and the service
  // must not be marked as running by then.
  EXPECT_THROW(svcSetGroupRunLevel(svt_idThrowGroup, 0), QuorvelEngine::CSimpleException);
  EXPECT_FALSE(svt_svcThrows.svc_ulFlags & SVCF_RUNNING);
}

TEST_F(ServiceRunLevel, LateModuleCatchesUpAndStops) {
  // Level 5 lies between GammaHigh at 2 and GammaTop at 8, so a late module should start two of
  // its three services.
  svcSetGroupRunLevel(svt_idGroup, 5);
  CModule *pmod = RegisterServiceModule("SvcGamma");
  const INDEX iMark = sv_sl.sl_asleEntries.Count();
  svcStartModuleServices(pmod);
  // Levels are passed in order for a late module too: GammaLow at level 0 with priority 100 comes
  // before GammaHigh at level 2 with priority 0.
  EXPECT_EQ(Events(SLE_STARTING, iMark), (std::vector<std::string>{"GammaLow", "GammaHigh"}));
  EXPECT_FALSE(svt_svcGammaTop.svc_ulFlags & SVCF_RUNNING);
  // The first entry after the mark announces the module's catch-up, ahead of any of its services
  // starting.
  EXPECT_EQ(sv_sl.sl_asleEntries[iMark].sle_slKind, SLE_MODULE_RAISING);
  EXPECT_EQ(sv_sl.sl_asleEntries[iMark].sle_pmodModule, pmod);
  const INDEX iStop = sv_sl.sl_asleEntries.Count();
  svcStopModuleServices(pmod);
  EXPECT_EQ(Events(SLE_STOPPING, iStop), (std::vector<std::string>{"GammaHigh", "GammaLow"}));
  // Belongs to Svcalpha: stopping one module's services leaves the others in the group alone.
  EXPECT_TRUE(svt_svcFirst.svc_ulFlags & SVCF_RUNNING);
  // The late module leaves as an unloaded module file does, its services
  // with it: they would otherwise join the group in every later test.
  mdUnregisterModuleGlobals(pmod);
  mdForgetModuleDeclarations("SvcGamma");
  EXPECT_EQ(svcFindService(svt_svcGammaLow.svc_idName), nullptr);
}

TEST_F(ServiceRunLevel, HistoryRecordsRaisesBeyondTheHighest) {
  // The run-level history as this test alone makes it.
  ExpectInFreshProcess([&] {
    svcSetGroupRunLevel(svt_idGroup, 10);
    // Lowering adds nothing to the history, and neither does the climb back to 7, since 10 was
    // reached before.
    svcSetGroupRunLevel(svt_idGroup, 5);
    svcSetGroupRunLevel(svt_idGroup, 7);  // below the highest: not recorded
    svcSetGroupRunLevel(svt_idGroup, 20);
    // 0..10, then 8..20 (the raise from 7 goes beyond the highest, 10).
    ASSERT_EQ(svcGetRunLevelHistoryCount(), 11 + 13);
    // Entries 0 to 10 hold the levels 0 to 10 of the first raise, so entry 11 is the first step of
    // the raise from 7 to 20.
    EXPECT_EQ(svcGetRunLevelHistoryLevel(11), 8);
    EXPECT_EQ(svcGetRunLevelHistoryGroup(11), svt_idGroup);
    // A late module passes the steps 8 to 10 twice.
    CModule *pmod = RegisterServiceModule("SvcGamma");
    svcStartModuleServices(pmod);
    EXPECT_TRUE(svt_svcGammaTop.svc_ulFlags & SVCF_RUNNING);
    // GammaTop starts at the first pass of level 8 and is found running at the second, which gives
    // exactly one message. GammaLow and GammaHigh belong to levels 0 and 2, recorded once each.
    EXPECT_EQ(CountOccurrences(ConsoleText(), "'Service.GammaTop' because it is already started"), 1u);
  });
}

TEST_F(ServiceRunLevel, NullRecordsAndModulesAreGuarded) {
  svcStartServiceRecord(nullptr);
  svcStopServiceRecord(nullptr);
  svcStartModuleServices(nullptr);
  svcStopModuleServices(nullptr);
  // A null argument returns before anything is logged.
  EXPECT_EQ(sv_sl.sl_asleEntries.Count(), 0);
}

TEST(ServiceLog, DescribesEveryKind) {
  CModule *pmod = modCreateModule("SvcLogModule");
  modEndRegistration();
  CService svc("Logged", "SvcLog", 3, 7, SST_AUTOMATIC, nullptr, nullptr);
  // The service is built after registration has closed, so its module is set by hand; the texts
  // for starting and stopping name it.
  svc.svc_pmodModule = pmod;
  struct {
    SLONG slKind;
    const char *strText;
  } aCases[] = {
      {SLE_STARTING, "Service: 'Service.Logged' starting [Module: 'SvcLogModule', Priority: '7']."},
      {SLE_STARTED, "Service: 'Service.Logged' started."},
      {SLE_STOPPING, "Service: 'Service.Logged' stopping [Module: 'SvcLogModule', Priority: '7']."},
      {SLE_STOPPED, "Service: 'Service.Logged' stopped."},
      {SLE_LEVEL_RAISING, "Starting services in 'Group.SvcLog' runlevel '3'."},
      {SLE_LEVEL_RAISED, "Services in 'Group.SvcLog' runlevel '3' started."},
      {SLE_MODULE_RAISING, "Starting 'SvcLogModule' module services in group 'Group.SvcLog' runlevel '3'."},
      {SLE_MODULE_RAISED, "'SvcLogModule' module services in group 'Group.SvcLog' runlevel '3' started."},
      {SLE_LEVEL_LOWERING, "Stopping services in 'Group.SvcLog' runlevel '3'."},
      {SLE_LEVEL_LOWERED, "Services in 'Group.SvcLog' runlevel '3' stopped."},
      {SLE_MODULE_LOWERING, "Stopping 'SvcLogModule' module services in group 'Group.SvcLog' runlevel '3'."},
      {SLE_MODULE_LOWERED, "'SvcLogModule' module services in group 'Group.SvcLog' runlevel '3' stopped."},
      {SLE_MESSAGE, "free text"},
      {13, "<Error>"},
  };
  for (const auto &c : aCases) {
    // All fields are filled for each kind, so the text shows which of them that kind uses. Kind 13
    // has no wording of its own and gets the same "<Error>" as a null entry.
    CServiceLogEntry sle;
    sle.sle_slKind = c.slKind;
    sle.sle_psvcService = &svc;
    sle.sle_pmodModule = pmod;
    sle.sle_idGroup = svc.svc_idGroup;
    sle.sle_slLevel = 3;
    sle.sle_strMessage = "free text";
    EXPECT_STREQ(svcDescribeServiceEvent(&sle).Text(), c.strText) << c.slKind;
  }
  EXPECT_STREQ(svcDescribeServiceEvent(nullptr).Text(), "<Error>");
}

TEST(ServiceLog, EchoSkipsEmptyLevelEvents) {
  CServiceLog sl;
  sl.sl_bEcho = TRUE;
  sl.sl_bSkipEmpty = TRUE;
  svcSetServiceLog(&sl);
  const IDENT idEmpty = IDENT::FromText("Group.SvcEmpty");
  // The group has no services, so this raise logs nothing but the start and the end of level 0.
  svcSetGroupRunLevel(idEmpty, 0);
  sl.AddMessage(CMT_WARNING, "a free message\n");
  svcSetServiceLog(nullptr);
  // Down again unlogged, so that another run raises it as this one did.
  svcSetGroupRunLevel(idEmpty, -1);
  // The two level events and the message. Skipping empty levels affects only the echo to the
  // console: the events are stored all the same, while the group's name must not appear in the
  // console text.
  EXPECT_EQ(sl.sl_asleEntries.Count(), 3);
  const std::string strText = ConsoleText();
  EXPECT_EQ(strText.find("Group.SvcEmpty"), std::string::npos);
  EXPECT_NE(strText.find("a free message\n"), std::string::npos);
}

TEST(ServiceCore, CoreServicesRunWithTheApplicationGroup) {
  // The "Core" module registered once, as the program does.
  ExpectInFreshProcess([&] {
    mdRegisterBuiltInTypes();
    RegisterServiceModule("Core");
    CService *psvc = svcFindService(IDENT::FromText("Service.MultiThreading_System"));
    ASSERT_NE(psvc, nullptr);
    EXPECT_EQ(psvc->svc_pmodModule, modFindModule("Core"));
    const IDENT idApplication = IDENT::FromText("Group.Application");
    // Level 2 is high enough for both core services looked up here, and going down to -1 must stop
    // them again.
    svcSetGroupRunLevel(idApplication, 2);
    EXPECT_TRUE(psvc->svc_ulFlags & SVCF_RUNNING);
    CService *psvcFrame = svcFindService(IDENT::FromText("Service.PerFrameUpdates"));
    ASSERT_NE(psvcFrame, nullptr);
    EXPECT_TRUE(psvcFrame->svc_ulFlags & SVCF_RUNNING);
    svcSetGroupRunLevel(idApplication, -1);
    EXPECT_FALSE(psvc->svc_ulFlags & SVCF_RUNNING);
  });
}
