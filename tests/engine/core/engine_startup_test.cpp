#include "engine/core/engine_startup.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/file_settings.h"
#include "core/log/console.h"
#include "core/meta/meta_global.h"
#include "core/modules/module.h"
#include "core/modules/module_loader.h"
#include "core/modules/service.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/system_report.h"
#include "tests/core/ident/log_lines.h"

#include <gtest/gtest.h>

namespace {
std::vector<std::string> g_astrCalls;
SLONG g_slLevelAtMain = -2;
SLONG g_slLevelAtShutdown = -2;
BOOL g_bEngineBeaconFound = FALSE;

IDENT ApplicationGroup(void) { return IDENT::FromText("Group.Application"); }

void Record(const char *strCall) { g_astrCalls.push_back(strCall); }

void InstallRecordingHooks(void) {
  eng_pfRegisterScriptModuleFile = [] { Record("script files"); };
  eng_pfRegisterTGALoader = [] { Record("tga files"); };
  eng_pfRegisterWaveLoader = [] { Record("wave files"); };
  eng_pfRegisterMP3Loader = [] { Record("mp3 files"); };
  eng_pfInitDefaultMaterialAttributes = [] {
    Record(svcGetGroupRunLevel(ApplicationGroup()) == ENG_APPLICATION_TOP_LEVEL ? "materials at top" : "materials");
  };
  eng_pfCreateDefaultInputDevices = [] { Record("input"); };
  eng_pfStartGraphicsAPI = [](SLONG slAPI) { Record(slAPI == 0 ? "graphics 0" : "graphics"); };
  eng_pfStartSound = [](SLONG slBackEnd) { Record(slBackEnd == 0 ? "sound 0" : "sound"); };
  eng_pfStartForceFeedback = [](void *&, ULONG &) -> BOOL {
    Record("force feedback");
    return FALSE;
  };
  eng_pfShutdownForceFeedback = [] {
    g_slLevelAtShutdown = svcGetGroupRunLevel(ApplicationGroup());
    Record("force feedback off");
  };
}

void RecordingMain(void) {
  Record("main");
  g_slLevelAtMain = svcGetGroupRunLevel(ApplicationGroup());
  CResourceFile *prf = resObtainResourceFile(ENG_MODULE_FILE_NAME);
  Ptr<CResource> pres = prf->FindResourceByName(MOD_BEACON_NAME);
  g_bEngineBeaconFound = pres != nullptr && pres->rs_iID == MOD_BEACON_ID &&
                         dynamic_cast<CModuleBeacon *>(pres.Get()) != nullptr;
  conLog("application main\n");
}

// Index of the first logged line at or after iFrom that contains the text;
// -1 when there is none.
int FindLine(const std::vector<std::string> &astr, const char *strPart, int iFrom = 0) {
  for (int i = iFrom; i < int(astr.size()); i++) {
    if (astr[i].find(strPart) != std::string::npos) return i;
  }
  return -1;
}

void FatalTextToStderr(const char *strText) { fprintf(stderr, "%s", strText); }

INDEX CountErrorLines(void) {
  INDEX ct = 0;
  for (INDEX iLine = 0;; iLine++) {
    ULONG ulType = 0;
    CString strText;
    conGetHistoryLine(iLine, ulType, strText);
    if (ulType == 0) return ct;
    ct += (ulType & (CMT_ERR | CMT_FTL)) != 0;
  }
}
}  // namespace

TEST(EngineStartup, RunsTheApplicationBetweenStartupAndShutdown) {
  InstallRecordingHooks();
  // As the application's entry does: the script-language module is optional
  // and not part of this system.
  svcSetStartTypeOverride(IDENT::FromText("Service.ScriptInterface"), SST_MANUAL);
  EXPECT_EQ(engRunApplication(&RecordingMain, "", 0, "notimer nozips"), 0);

  const std::vector<std::string> astrExpected = {
      "script files", "tga files", "wave files", "mp3 files", "materials at top", "input", "graphics 0",
      "sound 0",      "force feedback", "main", "force feedback off"};
  EXPECT_EQ(g_astrCalls, astrExpected);
  EXPECT_EQ(g_slLevelAtMain, ENG_APPLICATION_TOP_LEVEL);
  EXPECT_EQ(g_slLevelAtShutdown, ENG_APPLICATION_SHUTDOWN_LEVEL);
  EXPECT_EQ(svcGetGroupRunLevel(ApplicationGroup()), -1);
  EXPECT_TRUE(g_bEngineBeaconFound);

  // Both modules registered, with the engine's console variables.
  EXPECT_NE(modFindModule("Core"), nullptr);
  EXPECT_NE(modFindModule("Engine"), nullptr);
  CMetaGlobal *pmg = mdFindMetaGlobal("sys_iRAMPhys");
  ASSERT_NE(pmg, nullptr);
  EXPECT_EQ(pmg->mg_pmodModule, modFindModule("Engine"));
  EXPECT_GT(sys_iRAMPhys, 0);
  EXPECT_GT(sys_iHDDSize, 0);
  EXPECT_EQ(md_bAllowRawLoading, 2);

  // The start-up report, the application, then the shut-down.
  const std::vector<std::string> astr = LoggedLines();
  const char *const astrOrder[] = {
      "Core version: ", "--- Quorvel Engine Startup ---", "Examining underlying OS...", "  Type: ",
      "  Version: ",    "  Misc: ",  "Detecting CPU...", "Vendor: ", "  Type: ", "   MMX: ", "   SSE: ",
      "  CMOV: ",       " Clock: ",  "application main", "Number of handles used: ", "Core is shutting down"};
  int iLine = 0;
  for (const char *strPart : astrOrder) {
    const int iFound = FindLine(astr, strPart, iLine);
    EXPECT_GE(iFound, 0) << "missing or out of order: " << strPart;
    if (iFound >= 0) iLine = iFound + 1;
  }
  EXPECT_EQ(CountErrorLines(), 0);
}

TEST(EngineStartup, WorksWithEveryHookEmpty) {
  EXPECT_EQ(engRunApplication(nullptr, "", 0, "notimer nozips"), 0);
  EXPECT_EQ(svcGetGroupRunLevel(ApplicationGroup()), -1);
}

TEST(EngineStartup, FailingGraphicsStartIsFatal) {
  EXPECT_EXIT(
      {
        con_pfFatalMessageBox = FatalTextToStderr;
        eng_pfStartGraphicsAPI = [](SLONG) { throw QuorvelEngine::CSimpleException("no device here"); };
        engRunApplication(&RecordingMain, "", 0, "notimer nozips");
      },
      ::testing::ExitedWithCode(1), "no device here");
}

namespace {
struct ForceFeedbackCase {
  BOOL ffc_bAvailable;
  const char *ffc_strDeviceProject;
  BOOL ffc_bLoadSucceeds;
  std::vector<std::string> ffc_astrLoads;
};
std::string g_strDeviceProject;
BOOL g_bLoadSucceeds = FALSE;
BOOL g_bAvailable = FALSE;
}  // namespace

TEST(EngineStartup, ForceFeedbackProjectFallsBackOnce) {
  const ForceFeedbackCase affc[] = {
      {FALSE, "Dev.ifr", TRUE, {}},
      {TRUE, "", FALSE, {"Data/Default.ifr"}},
      {TRUE, "Dev.ifr", TRUE, {"Dev.ifr"}},
      {TRUE, "Dev.ifr", FALSE, {"Dev.ifr", "Data/Default.ifr"}},
      {TRUE, "Data/Default.ifr", FALSE, {"Data/Default.ifr"}},
  };
  eng_pfStartForceFeedback = [](void *&, ULONG &ulOut) -> BOOL { return ulOut == 0 && g_bAvailable; };
  eng_pfGetForceFeedbackProjectForDevice = [] { return CString(g_strDeviceProject.c_str()); };
  eng_pfLoadForceFeedbackProject = [](const CString &strProject) -> BOOL {
    g_astrCalls.push_back(strProject.Text());
    return g_bLoadSucceeds;
  };
  for (const ForceFeedbackCase &ffc : affc) {
    g_bAvailable = ffc.ffc_bAvailable;
    g_strDeviceProject = ffc.ffc_strDeviceProject;
    g_bLoadSucceeds = ffc.ffc_bLoadSucceeds;
    g_astrCalls.clear();
    engStartForceFeedback();
    EXPECT_EQ(g_astrCalls, ffc.ffc_astrLoads) << "device project '" << ffc.ffc_strDeviceProject << "'";
  }
}

TEST(EngineStartupReport, ReleaseTexts) {
  struct Case {
    const char *strRelease;
    SLONG slMajor, slMinor, slBuild;
  };
  const Case acase[] = {
      {"6.1.0-18-amd64", 6, 1, 0},
      {"5.15.153.1-microsoft-standard", 5, 15, 153},
      {"4.19", 4, 19, 0},
      {"70000.1.70000", 70000, 1, 70000 & 0xFFFF},
      {"", 0, 0, 0},
      {"custom", 0, 0, 0},
  };
  for (const Case &c : acase) {
    SLONG slMajor = -1, slMinor = -1, slBuild = -1;
    engParseOSRelease(c.strRelease, slMajor, slMinor, slBuild);
    EXPECT_EQ(slMajor, c.slMajor) << c.strRelease;
    EXPECT_EQ(slMinor, c.slMinor) << c.strRelease;
    EXPECT_EQ(slBuild, c.slBuild) << c.strRelease;
  }
}

TEST(EngineStartupReport, ProcessorSignatureAndSizes) {
  SLONG slType = -1, slFamily = -1, slModel = -1, slStepping = -1;
  engDecodeCPUSignature(0x000026C3, slType, slFamily, slModel, slStepping);
  EXPECT_EQ(slType, 2);
  EXPECT_EQ(slFamily, 6);
  EXPECT_EQ(slModel, 0xC);
  EXPECT_EQ(slStepping, 3);

  EXPECT_EQ(engBytesToMB(0), 0);
  EXPECT_EQ(engBytesToMB((UQUAD(1) << 20) - 1), 0);
  EXPECT_EQ(engBytesToMB(UQUAD(3) << 20), 3);
  EXPECT_EQ(engBytesToMB(~UQUAD(0)), 0x7FFFFFFF);
}
