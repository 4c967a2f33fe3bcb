/*
 * Runs the whole engine start-up and shut-down around a small application function, and checks the
 * helpers behind the start-up report. The application function notes in globals what it sees while
 * the engine is up; the test compares that with the state after the run has returned. The captured
 * console lines then prove the order of report, application and shut-down. Further tests feed
 * fixed values to the parsing and decoding helpers, and check that the processor clock's line
 * keeps its place in the log even if its measurement ends late.
 */
#include "engine/core/engine_startup.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/file_settings.h"
#include "core/log/console.h"
#include "core/meta/types/meta_global.h"
#include "core/modules/module.h"
#include "core/modules/module_loader.h"
#include "core/modules/service.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "engine/core/system_report.h"
#include "core/time/timer.h"

#include <gtest/gtest.h>
#include "tests/support/console_capture.h"

namespace {
// The application is handed over as a plain function without a context argument, so its findings
// reach the test through these globals.
std::vector<std::string> g_astrCalls;
// A group that is not running reports level -1, so -2 can only mean that main never ran.
SLONG g_slLevelAtMain = -2;
BOOL g_bEngineBeaconFound = FALSE;

IDENT ApplicationGroup(void) { return IDENT::FromText("Group.Application"); }

void Record(const char *strCall) { g_astrCalls.push_back(strCall); }

void RecordingMain(void) {
  Record("main");
  // Has to be read here: the group is back at -1 once engRunApplication returns.
  g_slLevelAtMain = svcGetGroupRunLevel(ApplicationGroup());
  CResourceFile *prf = resObtainResourceFile(ENG_MODULE_FILE_NAME);
  Ptr<CResource> pres = prf->FindResourceByName(MOD_BEACON_NAME);
  // The null check comes first because the lookup may find nothing; the cast then confirms the
  // resource's type as well as its ID.
  g_bEngineBeaconFound =
      pres != nullptr && pres->rs_iID == MOD_BEACON_ID && dynamic_cast<CModuleBeacon *>(pres.Get()) != nullptr;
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

}  // namespace

TEST(EngineStartup, RunsTheApplicationBetweenStartupAndShutdown) {
  // As the application's entry does: the script-language module is optional
  // and not part of this system.
  // The errors of this run only: the history holds earlier tests' as well.
  CConsoleCapture ccRun;
  // What an earlier run of the application recorded.
  g_astrCalls.clear();
  // Reset so that the test also holds when it is repeated in the same process.
  g_slLevelAtMain = -2;
  g_bEngineBeaconFound = FALSE;
  // Has to precede the run, because the services are started inside engRunApplication.
  svcSetStartTypeOverride(IDENT::FromText("Service.ScriptInterface"), SST_MANUAL);
  EXPECT_EQ(engRunApplication(&RecordingMain, "", 0, "notimer nozips"), 0);

  // Comparing the whole list also proves that main was called exactly once.
  EXPECT_EQ(g_astrCalls, std::vector<std::string>{"main"});
  EXPECT_EQ(g_slLevelAtMain, ENG_APPLICATION_TOP_LEVEL);
  EXPECT_EQ(svcGetGroupRunLevel(ApplicationGroup()), -1);
  EXPECT_TRUE(g_bEngineBeaconFound);

  // Both modules registered, with the engine's console variables.
  EXPECT_NE(modFindModule("Core"), nullptr);
  // Checked after the run: the modules stay registered past the shut-down.
  EXPECT_NE(modFindModule("Engine"), nullptr);
  CMetaGlobal *pmg = mdFindMetaGlobal("sys_iRAMPhys");
  ASSERT_NE(pmg, nullptr);
  EXPECT_EQ(pmg->mg_pmodModule, modFindModule("Engine"));
  EXPECT_GT(sys_iRAMPhys, 0);
  EXPECT_GT(sys_iHDDSize, 0);
  EXPECT_EQ(md_bAllowRawLoading, 2);

  // The start-up report, the application, then the shut-down, of this run.
  std::vector<std::string> astr;
  for (const CapturedLine &cl : ccRun.Lines()) astr.push_back(cl.cl_str);
  const char *const astrOrder[] = {"Core version: ",
                                   "--- Quorvel Engine Startup ---",
                                   "Examining underlying OS...",
                                   "  Type: ",
                                   "  Version: ",
                                   "  Misc: ",
                                   "Detecting CPU...",
                                   "Vendor: ",
                                   "  Type: ",
                                   "   MMX: ",
                                   "   SSE: ",
                                   "  CMOV: ",
                                   " Clock: ",
                                   "application main",
                                   "Number of handles used: ",
                                   "Core is shutting down"};
  int iLine = 0;
  for (const char *strPart : astrOrder) {
    const int iFound = FindLine(astr, strPart, iLine);
    EXPECT_GE(iFound, 0) << "missing or out of order: " << strPart;
    // The next search starts behind the hit, so the second "  Type: " has to be the processor's
    // and not the system's again. After a miss the position stays, so one missing line does not
    // make the later ones fail too.
    if (iFound >= 0) iLine = iFound + 1;
  }
  size_t ctErrors = 0;
  // The comparison adds 1 for a line with either error bit set, and 0 otherwise.
  for (const CapturedLine &cl : ccRun.Lines()) ctErrors += (cl.cl_ulType & (CMT_ERROR | CMT_FATAL)) != 0;
  EXPECT_EQ(ctErrors, 0u);
  // The capture saw the run to its end.
  EXPECT_EQ(ccRun.Count("Core is shutting down"), 1u);
}

// A null application is allowed: start-up and shut-down still run and return 0.
TEST(EngineStartup, RunsWithoutAnApplication) {
  EXPECT_EQ(engRunApplication(nullptr, "", 0, "notimer nozips"), 0);
  EXPECT_EQ(svcGetGroupRunLevel(ApplicationGroup()), -1);
}

TEST(EngineStartupReport, ReleaseTexts) {
  struct Case {
    const char *strRelease;
    SLONG slMajor, slMinor, slBuild;
  };
  // Missing parts read as 0, and a fourth part is ignored. The build is cut to 16 bits, so 70000
  // becomes 4464, while the major number is kept whole.
  const Case acase[] = {
      {"6.1.0-18-amd64", 6, 1, 0},
      {"5.15.153.1-microsoft-standard", 5, 15, 153},
      {"4.19", 4, 19, 0},
      {"70000.1.70000", 70000, 1, 70000 & 0xFFFF},
      {"", 0, 0, 0},
      {"custom", 0, 0, 0},
  };
  for (const Case &c : acase) {
    // Starting at -1 exposes a field that the parser leaves unwritten, since 0 is a valid result.
    SLONG slMajor = -1, slMinor = -1, slBuild = -1;
    engParseOSRelease(c.strRelease, slMajor, slMinor, slBuild);
    EXPECT_EQ(slMajor, c.slMajor) << c.strRelease;
    EXPECT_EQ(slMinor, c.slMinor) << c.strRelease;
    EXPECT_EQ(slBuild, c.slBuild) << c.strRelease;
  }
}

TEST(EngineStartupReport, ProcessorSignatureAndSizes) {
  SLONG slType = -1, slFamily = -1, slModel = -1, slStepping = -1;
  // From the low end, 0x26C3 holds the stepping 3, the model 0xC and the family 6 in four bits
  // each, then the type 2 in two bits.
  engDecodeCPUSignature(0x000026C3, slType, slFamily, slModel, slStepping);
  EXPECT_EQ(slType, 2);
  EXPECT_EQ(slFamily, 6);
  EXPECT_EQ(slModel, 0xC);
  EXPECT_EQ(slStepping, 3);

  EXPECT_EQ(engBytesToMB(0), 0);
  // One byte short of a megabyte rounds down to 0.
  EXPECT_EQ(engBytesToMB((UQUAD(1) << 20) - 1), 0);
  EXPECT_EQ(engBytesToMB(UQUAD(3) << 20), 3);
  // The largest size is 2^44 - 1 megabytes, too much for the signed 32-bit result, so it is held
  // at the maximum.
  EXPECT_EQ(engBytesToMB(~UQUAD(0)), 0x7FFFFFFF);
}

TEST(EngineStartupReport, ClockLineKeepsItsPlaceMeasuredOrNot) {
  struct Case {
    BOOL bMeasure;
  } const acases[] = {{FALSE}, {TRUE}};
  for (const Case &c : acases) {
    timUseProcessorClock(c.bMeasure);
    testing::internal::CaptureStdout();
    timInitTimer();
    testing::internal::GetCapturedStdout();
    const ULONG ulMask = conGetChannelMask(0);
    // The log type is switched on for channel 0 so that the report reaches the captured output;
    // the old mask is put back at the end of each case.
    conSetChannelMask(0, ulMask | CMT_LOG);
    testing::internal::CaptureStdout();
    engDetectCPU();
    conLog("after the report\n");
    const std::string strAtOnce = testing::internal::GetCapturedStdout();
    // Asked for only after the first capture has ended, because timGetProcessorClock waits for a
    // running measurement and would hide a line that was held back.
    const std::string strClock = strPrintF(" Clock: %1 MHz\n", SLONG(timGetProcessorClock() / 1000000)).Text();
    // A known clock holds nothing back.
    if (!c.bMeasure) {
      EXPECT_NE(strAtOnce.find(strClock + conGetTypePrefix(CMT_LOG) + "after the report\n"), std::string::npos);
    }

    // However long the clock took, the facts and the log end the same.
    testing::internal::CaptureStdout();
    EXPECT_EQ(engGetSystemFacts().sf_slCPUMHz, SLONG(timGetProcessorClock() / 1000000)) << c.bMeasure;
    const char *const astrNewestFirst[] = {"after the report\n", strClock.c_str(), "  CMOV: "};
    for (INDEX i = 0; i < 3; i++) {
      ULONG ulType = 0;
      CString strText;
      conGetHistoryLine(i, ulType, strText);
      // Searching backwards from position 0 can match only at the start, which makes this a
      // "begins with" test.
      EXPECT_EQ(std::string(strText.Text()).rfind(astrNewestFirst[i], 0), 0u) << c.bMeasure << " " << strText.Text();
    }
    conSetChannelMask(0, ulMask);
    testing::internal::GetCapturedStdout();
  }
}
