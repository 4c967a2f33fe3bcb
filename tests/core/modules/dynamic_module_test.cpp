/*
 * Loads module files, lets their services catch up with the group's run level and frees the files
 * again, for modules linked into the test program as well as for a real library. A linked module
 * is reached through static symbols: its startup function creates the module, registers its
 * declarations and adds the beacon, and the load then starts its services. What happened, and in
 * which order, is read from g_astrCalls and from the service log that the fixture installs. Run
 * levels and module records outlast a test, so the fixture restores the level and the tests look
 * for the newest module.
 */
#include "core/modules/dynamic_module.h"

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/dynamic_module_symbols.h"
#include "core/modules/module.h"
#include "core/modules/module_loader.h"
#include "core/modules/service.h"
#include "core/modules/service_log.h"
#include "core/resources/stock.h"
#include "core/threads/thread_list.h"

#include <gtest/gtest.h>
#include "tests/support/thrown_message.h"
#include "tests/support/console_capture.h"

using QuorvelEngine::CException;

namespace {
// Shared by the startup, cleanup and service functions below, so that the order of calls between
// them can be compared as one list. SetUp empties it.
std::vector<std::string> g_astrCalls;

// Creating the module opens registration, so the declarations that follow belong to it, and ending
// registration keeps later ones out. The beacon is added under the fixed name and ID by which the
// tests and CModuleLoader's entries identify it.
void StaticModStartup(CDynamicModuleFile *pdmf) {
  g_astrCalls.push_back("startup");
  modCreateModule("StatMod");
  mdProcessModuleDeclarations("StatMod");
  modEndRegistration();
  pdmf->AddNamedResource(MOD_BEACON_ID, MOD_BEACON_NAME, modCreateModuleBeacon());
}
// Runs before the module's services are stopped: the static test expects "cleanup" and then
// "service stop". A cleanup function must therefore leave alone whatever a service's stop function
// still needs.
void StaticModCleanup(CDynamicModuleFile *) { g_astrCalls.push_back("cleanup"); }
void StatModServiceStart(void) { g_astrCalls.push_back("service start"); }
void StatModServiceStop(void) { g_astrCalls.push_back("service stop"); }
// Registers nothing: its file stays loaded without services.
void SilentModStartup(CDynamicModuleFile *) { g_astrCalls.push_back("silent startup"); }

CStaticSymbol _ssStatModStartup("StatMod_Startup_t", &StaticModStartup);
// Lookup ignores case, so this lower-case name still serves as the cleanup symbol of StatMod.
CStaticSymbol _ssStatModCleanup("statmod_cleanup", &StaticModCleanup);
// SilentMod has no cleanup symbol beside it, which is why its loaded file ends up with a null
// dmf_pfCleanup.
CStaticSymbol _ssSilentStartup("SilentMod_Startup_t", &SilentModStartup);
}  // namespace

// The service's block takes its names from its line: in a namespace of its
// own it cannot meet a block that another file of the same compile unit
// opens on the same line.
namespace DynamicModuleDeclarations {
// Run level 2 with automatic start: a group already raised to 20 has passed that level, so loading
// the module is enough to start the service.
SVC_SERVICE(StatMod, dmt_svcStatMod, "StatModService", "Application", 2, 100, SST_AUTOMATIC, &StatModServiceStart,
            &StatModServiceStop)
}  // namespace DynamicModuleDeclarations
using DynamicModuleDeclarations::dmt_svcStatMod;

namespace {
IDENT ApplicationGroup(void) { return IDENT::FromText("Group.Application"); }

class DynamicModule : public ::testing::Test {
protected:
  CServiceLog dm_sl;
  // The level found before the test. Group levels belong to the process, so a test that raises the
  // group to 20 would otherwise change what the next load starts.
  SLONG dm_slApplicationLevel = 0;
  // The level is saved before a test can change it. The current thread is marked as the main one
  // because loads from other threads are refused.
  void SetUp() override {
    g_astrCalls.clear();
    dm_slApplicationLevel = svcGetGroupRunLevel(ApplicationGroup());
    mdRegisterBuiltInTypes();
    modCreateModuleFileType();
    filInitPaths();
    thrSetMainThread();
    svcSetServiceLog(&dm_sl);
  }
  // The log is detached first: it is a member of the fixture and about to be destroyed, and
  // restoring the level may stop services, which would be logged.
  void TearDown() override {
    svcSetServiceLog(nullptr);
    svcSetGroupRunLevel(ApplicationGroup(), dm_slApplicationLevel);
    thrClearMainThread();
  }

  // The caller owns the returned file and frees it with memDeleteObject. The stream closes on
  // return, so the file is used without it from then on.
  static CDynamicModuleFile *Load(const char *strPath) {
    CStream strm;
    strm.Open(strPath, "r");
    return modLoadModuleFile(strm);
  }

  // Gives the text of the exception that the load throws. Should the load succeed after all, the
  // file is freed at once, so a failed check doesn't leave its module registered for later tests.
  static std::string Message(const char *strPath) {
    return ThrownMessage([&] { memDeleteObject(Load(strPath)); });
  }

  // Short names of the services the log saw with the kind, in order.
  std::vector<std::string> Events(SLONG slKind) {
    std::vector<std::string> astr;
    for (INDEX i = 0; i < dm_sl.sl_asleEntries.Count(); i++) {
      // The entry holds a pointer to the service and not its name. The library tests read the log
      // after freeing the file, which works only because the library stays mapped.
      const CServiceLogEntry &sle = dm_sl.sl_asleEntries[i];
      if (sle.sle_slKind != slKind) continue;
      // Without the "Service." prefix.
      std::string strName = sle.sle_psvcService->svc_idName.GetText();
      // "Service." is eight characters long, so "Service.TestModEarly" becomes "TestModEarly".
      astr.push_back(strName.erase(0, 8));
    }
    return astr;
  }
};
}  // namespace

TEST(DynamicModuleSymbols, FoundByNameIgnoringCase) {
  EXPECT_EQ(CStaticSymbol::Find("STATMOD_STARTUP_T"), reinterpret_cast<void *>(&StaticModStartup));
  EXPECT_EQ(CStaticSymbol::Find("StatMod_Cleanup"), reinterpret_cast<void *>(&StaticModCleanup));
  // A prefix isn't enough: the whole name has to match, apart from case.
  EXPECT_EQ(CStaticSymbol::Find("StatMod"), nullptr);
  EXPECT_EQ(CStaticSymbol::Find(nullptr), nullptr);
}

TEST_F(DynamicModule, StaticModuleStartsCatchesUpAndCleansUp) {
  // Raised before the load, so that the load itself has to bring the level 2 service up.
  svcSetGroupRunLevel(ApplicationGroup(), 20);
  CDynamicModuleFile *pdmf = Load("Bin/StatMod.module");
  // No library is opened for a module whose symbols are registered in the program.
  EXPECT_FALSE(pdmf->dmf_dlLoader.IsLoaded());
  // A module of the name from an earlier load stays behind emptied: this
  // load's module is the newest.
  ASSERT_NE(pdmf->dmf_pmodModule, nullptr);
  EXPECT_EQ(pdmf->dmf_pmodModule, modGetModule(modGetModuleCount() - 1));
  EXPECT_STREQ(pdmf->dmf_pmodModule->mod_idName.GetText(), "StatMod");
  EXPECT_EQ(g_astrCalls, (std::vector<std::string>{"startup", "service start"}));
  EXPECT_TRUE(dmt_svcStatMod.svc_ulFlags & SVCF_RUNNING);
  Ptr<CResource> pres = pdmf->FindResourceByName(MOD_BEACON_NAME);
  ASSERT_NE(pres, nullptr);
  EXPECT_EQ(pres->rs_iID, MOD_BEACON_ID);

  // The beacon came out of the file, so this reference is dropped before the file is freed.
  pres.Reset();
  memDeleteObject(pdmf);
  EXPECT_EQ(g_astrCalls, (std::vector<std::string>{"startup", "service start", "cleanup", "service stop"}));
  EXPECT_FALSE(dmt_svcStatMod.svc_ulFlags & SVCF_RUNNING);
  // Its globals left with it; the group stays where it was.
  EXPECT_EQ(mdFindMetaGlobal("_svc_StatModService"), nullptr);
  // Unloading stops the module's own services and doesn't lower the group, so other modules in it
  // keep running.
  EXPECT_EQ(svcGetGroupRunLevel(ApplicationGroup()), 20);
}

TEST_F(DynamicModule, ModuleThatRegistersNothingStaysLoadedWithAWarning) {
  CConsoleCapture cc;
  CDynamicModuleFile *pdmf = Load("Bin/SilentMod.module");
  EXPECT_EQ(pdmf->dmf_pmodModule, nullptr);
  // With no cleanup symbol there is nothing to call on free, and the call list at the end holds
  // the startup alone.
  EXPECT_EQ(pdmf->dmf_pfCleanup, nullptr);
  EXPECT_EQ(cc.Count("Can't start services for 'Bin/SilentMod.module' module."), 1u);
  memDeleteObject(pdmf);
  EXPECT_EQ(g_astrCalls, (std::vector<std::string>{"silent startup"}));
}

TEST_F(DynamicModule, RefusedOrMissingModules) {
  // The message names the native path, so the expected text is built with the same conversion and
  // holds on each platform.
  const std::string strNative = filVirtualToNativePath("Bin/Missing.module").Text();
  EXPECT_EQ(Message("Bin/Missing.module"), "Dynamic module \"" + strNative + "\" not found!");
  // Names that could reach a library outside the executable's folder are
  // refused before anything is looked up.
  for (const char *strPath : {"Bin/../StatMod.module", "Data/StatMod.module", "StatMod.module", "Bin/.module"}) {
    // In turn: a path that climbs out of Bin, another folder, no folder at all, and an empty
    // module name. The first three end in the name of a module that could be started, so the empty
    // call list below shows that they were refused before its startup.
    EXPECT_EQ(Message(strPath), std::string("Invalid module file name \"") + strPath + "\"!") << strPath;
  }
  EXPECT_TRUE(g_astrCalls.empty());
}

TEST_F(DynamicModule, OnlyTheMainThreadLoadsModules) {
  std::string strMessage;
  // The same path loads on the main thread, so only the calling thread can cause this refusal. The
  // message is read after the join, when the other thread no longer writes to it.
  std::thread thr([&strMessage] { strMessage = Message("Bin/StatMod.module"); });
  thr.join();
  EXPECT_EQ(strMessage, "Resources from module files must be obtained with resObtainFromModule_t() function.");
  EXPECT_TRUE(g_astrCalls.empty());
}

TEST_F(DynamicModule, LibraryModuleCatchesUpInHistoryOrderAndStopsFromTheTop) {
  svcSetGroupRunLevel(ApplicationGroup(), 20);
  CDynamicModuleFile *pdmf = Load("Bin/TestMod.module");
  EXPECT_TRUE(pdmf->dmf_dlLoader.IsLoaded());
  ASSERT_NE(pdmf->dmf_pmodModule, nullptr);
  EXPECT_EQ(pdmf->dmf_pmodModule, modGetModule(modGetModuleCount() - 1));
  EXPECT_STREQ(pdmf->dmf_pmodModule->mod_idName.GetText(), "TestMod");
  EXPECT_EQ(Events(SLE_STARTING), (std::vector<std::string>{"TestModEarly", "TestModLate"}));
  EXPECT_NE(pdmf->FindResourceByName(MOD_BEACON_NAME), nullptr);

  // A library answers only for what it exports.
  try {
    // A failed lookup throws and doesn't return null, so getting past this line is itself a
    // failure.
    pdmf->dmf_dlLoader.GetSymbol("TestMod_Nothing");
    ADD_FAILURE() << "no exception";
  } catch (const CException &ex) {
    EXPECT_STREQ(ex.GetMessage(), "Symbol \"TestMod_Nothing\" not found!");
  }
  // The library stays mapped after a free, and its count with it: earlier
  // loads in this process counted theirs.
  const INDEX *pctCleanups = static_cast<const INDEX *>(pdmf->dmf_dlLoader.GetSymbol("tmod_ctCleanups"));
  // Copied as a number because pctCleanups points at the library's live counter, which the free
  // below raises by one.
  const INDEX ctCleanupsBefore = *pctCleanups;

  memDeleteObject(pdmf);
  EXPECT_EQ(*pctCleanups, ctCleanupsBefore + 1);
  EXPECT_EQ(Events(SLE_STOPPING), (std::vector<std::string>{"TestModLate", "TestModEarly"}));
  EXPECT_EQ(svcFindService(IDENT::FromText("Service.TestModEarly")), nullptr);
}

// Freeing a module takes its types, globals and services with it; loading
// the file again registers them afresh under the module that load creates.
TEST_F(DynamicModule, LibraryModuleFreedAndLoadedAgainRegistersAfresh) {
  svcSetGroupRunLevel(ApplicationGroup(), 20);
  // Kept for comparing addresses only. The record of a freed module stays in the module list, so
  // the second load can't be given the same address.
  CModule *pmodEarlier = nullptr;
  for (INDEX iLoad = 0; iLoad < 2; iLoad++) {
    SCOPED_TRACE(iLoad);
    // Events reads the log from its start, so without this the second round would also see the
    // names from the first.
    dm_sl.sl_asleEntries.Clear();
    CDynamicModuleFile *pdmf = Load("Bin/TestMod.module");
    ASSERT_NE(pdmf->dmf_pmodModule, nullptr);
    EXPECT_EQ(pdmf->dmf_pmodModule, modGetModule(modGetModuleCount() - 1));
    EXPECT_NE(pdmf->dmf_pmodModule, pmodEarlier);
    EXPECT_NE(mdFindDataTypeByName("ETestModState"), nullptr);
    ASSERT_NE(mdFindMetaGlobal("_svc_TestModEarly"), nullptr);
    // The global must belong to the module of this load and not to the emptied record from the
    // round before.
    EXPECT_EQ(mdFindMetaGlobal("_svc_TestModEarly")->mg_pmodModule, pdmf->dmf_pmodModule);
    EXPECT_EQ(Events(SLE_STARTING), (std::vector<std::string>{"TestModEarly", "TestModLate"}));
    pmodEarlier = pdmf->dmf_pmodModule;

    memDeleteObject(pdmf);
    EXPECT_EQ(Events(SLE_STOPPING), (std::vector<std::string>{"TestModLate", "TestModEarly"}));
    EXPECT_EQ(mdFindDataTypeByName("ETestModState"), nullptr);
    EXPECT_EQ(mdFindMetaGlobal("_svc_TestModEarly"), nullptr);
  }
}

TEST_F(DynamicModule, LoaderHoldsBeaconsAndReportsFailures) {
  CConsoleCapture cc;
  CModuleLoader ml;
  // FALSE makes a failure non-fatal: LoadModule then reports it to the console and returns false,
  // as the missing file below shows. With TRUE the process ends.
  EXPECT_TRUE(ml.LoadModule("Bin/StatMod.module", FALSE));
  ASSERT_EQ(ml.Count(), 1);
  EXPECT_EQ(ml.GetEntry(0).ml_strFileName, "Bin/StatMod.module");
  ASSERT_NE(ml.GetEntry(0).ml_pBeacon.Get(), nullptr);
  EXPECT_EQ(ml.GetEntry(0).ml_pBeacon->rs_iID, MOD_BEACON_ID);
  EXPECT_EQ(cc.Count("Module 'Bin/StatMod.module' loaded in '"), 1u);

  const std::string strNative = filVirtualToNativePath("Bin/Missing.module").Text();
  EXPECT_FALSE(ml.LoadModule("Bin/Missing.module", FALSE));
  // A failed load adds no entry, so the count still stands for the one module that was loaded.
  EXPECT_EQ(ml.Count(), 1);
  EXPECT_EQ(cc.Count(("Dynamic module \"" + strNative + "\" not found!").c_str()), 1u);

  ml.UnloadAll();
  EXPECT_EQ(ml.Count(), 0);
  // Without its beacon the file stays in the stock, module and services
  // registered, until freed: freed here, so that later loads start it again.
  CString strReplaced;
  CResourceFile *prf = resFindFileInStock("Bin/StatMod.module", strReplaced);
  ASSERT_NE(prf, nullptr);
  memDeleteObject(prf);
  EXPECT_EQ(svcFindService(IDENT::FromText("Service.StatModService")), nullptr);
}

TEST_F(DynamicModule, FatalLoadFailureEndsTheProcess) {
  // The block runs in a child process, so the exit doesn't end the test program. The pattern is
  // matched against what the child writes to stderr, and the exit code has to be 1.
  EXPECT_EXIT(
      {
        CModuleLoader ml;
        ml.LoadModule("Bin/Missing.module", TRUE);
      },
      ::testing::ExitedWithCode(1), "Dynamic module .* not found!");
}
